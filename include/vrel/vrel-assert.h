// vrel-assert: interactive assertions.
//
// A failed site prints "Assert failed! file:line:message" and asks on the console whether to ignore
// the site from now on. Answers are read from standard input one line at a time; the end of input
// counts as an empty answer. AssertFunctionPrint ends the process (status 1) unless the answer begins
// with 'i'; AssertFunctionPrintf always returns. Each site owns a static ignoreThis flag and tests it
// itself before calling a handler; the VREL_ASSERT macros below write that pattern once.
#pragma once

void vrel_SetAssertPrompts(bool ask); // false: reports only, never reading an answer (the empty one is taken); true at start
void AssertFunctionPrint(const char* file, int line, bool& ignoreThis, const char* message); // may end the process
void AssertFunctionPrintf(const char* file, int line, bool& ignoreThis, const char* format, ...)
    __attribute__((format(printf, 4, 5)));                                                   // always returns

// Raise a failed fixed-message site (the caller's own failure path follows).
#define VREL_ASSERT_FAIL(sourcePath, message)                                   \
    do {                                                                        \
        static bool ignoreThis = false;                                         \
        if (!ignoreThis) AssertFunctionPrint(sourcePath, __LINE__, ignoreThis, message); \
    } while (0)

// Raise a failed formatted-message site.
#define VREL_ASSERT_FAILF(sourcePath, ...)                                      \
    do {                                                                        \
        static bool ignoreThis = false;                                         \
        if (!ignoreThis) AssertFunctionPrintf(sourcePath, __LINE__, ignoreThis, __VA_ARGS__); \
    } while (0)

// Check a condition at a fixed-message site.
#define VREL_ASSERT(sourcePath, condition, message)                             \
    do {                                                                        \
        if (!(condition)) VREL_ASSERT_FAIL(sourcePath, message);                \
    } while (0)
