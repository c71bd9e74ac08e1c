// vrel-log: the leveled console logger and the one shared formatting buffer.
//
// Text goes to standard output unchanged: no prefix, no level tag, no newline added.
// The level starts at 1. Info prints at 1 or more, warnings at 2 or more, errors only at exactly 3.
// The formatted calls (the ...F forms) format into the shared 256-byte buffer, cutting at 255 characters;
// when the level does not let a call through, nothing is formatted and the buffer keeps its text.
#pragma once

// Level
void Log_SetLevel(int level);                  // 1 at start; nothing in the framework changes it
int Log_GetLevel();                            // the current level

// Plain text
void Log_Info(const char* text);               // printed at level >= 1
void Log_Warning(const char* text);            // printed at level >= 2
void Log_Error(const char* text);              // printed at level == 3 only
void _Log_Print(const char* text);             // printed whatever the level

// Formatted text (printf-style, cut at 255 characters)
void Log_InfoF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log_WarningF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log_ErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _Log_PrintF(const char* format, ...) __attribute__((format(printf, 1, 2))); // printed whatever the level

// Shared formatting buffer
char* vrel_GetPrintfBuffer();                  // the 256-byte buffer behind every printf-style text function
constexpr int VREL_PRINTF_BUFFER_SIZE = 256;
