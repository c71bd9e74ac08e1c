// Leveled console logger and the shared formatting buffer.
#include "vrel/vrel-log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Writes text to stdout when level_ allows it; _Log_PrintF skips that test. At the starting level
// of 1 info passes while warnings and errors do not. The formatted calls share one static buffer,
// so each one that prints wipes the text of the one before.
static int level_ = 1;
static char printfBuffer[VREL_PRINTF_BUFFER_SIZE];

static bool _Log_InfoAllowed() { return level_ >= 1; }
static bool _Log_WarningAllowed() { return level_ >= 2; }
static bool _Log_ErrorAllowed() { return level_ == 3; }

static void _Log_PrintFormatted(const char* format, va_list args)
{
    memset(printfBuffer, 0, sizeof(printfBuffer));
    vsnprintf(printfBuffer, sizeof(printfBuffer), format, args);
    _Log_Print(printfBuffer);
}

void Log_SetLevel(int level) { level_ = level; }
int Log_GetLevel() { return level_; }

void _Log_Print(const char* text) { fputs(text, stdout); }

void Log_Info(const char* text) { if (_Log_InfoAllowed()) _Log_Print(text); }
void Log_Warning(const char* text) { if (_Log_WarningAllowed()) _Log_Print(text); }
void Log_Error(const char* text) { if (_Log_ErrorAllowed()) _Log_Print(text); }

// The return leaves the function that uses the macro, so this has to be the whole body, with its
// last named parameter called format.
#define VREL_LOG_FORMATTED(allowed)          \
    if (!allowed()) return;                  \
    va_list args;                            \
    va_start(args, format);                  \
    _Log_PrintFormatted(format, args);       \
    va_end(args)

void Log_InfoF(const char* format, ...) { VREL_LOG_FORMATTED(_Log_InfoAllowed); }
void Log_WarningF(const char* format, ...) { VREL_LOG_FORMATTED(_Log_WarningAllowed); }
void Log_ErrorF(const char* format, ...) { VREL_LOG_FORMATTED(_Log_ErrorAllowed); }
static bool _Log_Always() { return true; }
void _Log_PrintF(const char* format, ...) { VREL_LOG_FORMATTED(_Log_Always); }

// The next formatted log line that is printed overwrites what a caller keeps here.
char* vrel_GetPrintfBuffer() { return printfBuffer; }
