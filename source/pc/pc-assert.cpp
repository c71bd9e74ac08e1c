// PC assertion handlers: report on standard output, ask on standard input.
// Leaves to the platform: nothing; a closed standard input reads as an empty answer.
#include "vrel/vrel-assert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static const char* const ASSERT_PROMPT = "Input i to ignore this assert. Input nothing to proceed to assert handler\n";

static bool askForAnswers = true;

void vrel_SetAssertPrompts(bool ask) { askForAnswers = ask; }

// Prints the report and the prompt, then reads one answer line; true when it begins with 'i'.
static bool _Assert_AskIgnore(const char* file, int line, const char* message)
{
    printf("Assert failed! %s:%d:%s\n", file, line, message);
    if (!askForAnswers) { // a run that must not wait on a terminal takes the empty answer
        fflush(stdout);
        return false;
    }
    fputs(ASSERT_PROMPT, stdout);
    fflush(stdout);
    // Only the first character matters, but the whole line is consumed: the rest of a long answer
    // must not become the answer to the next prompt.
    int first = getchar();
    for (int c = first; c != '\n' && c != EOF;) c = getchar();
    return first == 'i'; // end of input is an empty answer
}

void AssertFunctionPrint(const char* file, int line, bool& ignoreThis, const char* message)
{
    if (_Assert_AskIgnore(file, line, message)) {
        ignoreThis = true;
        return;
    }
    fflush(stdout);
    _Exit(1);
}

void AssertFunctionPrintf(const char* file, int line, bool& ignoreThis, const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (_Assert_AskIgnore(file, line, message)) ignoreThis = true;
}
