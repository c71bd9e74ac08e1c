// The run modes on Windows: playing, --capture and --png. Authoring reads and writes the show's table
// while it plays, which the Linux build does; here it is refused in words.
#include "win-headers.h"

#include <cstdio>

#include "modes/run-modes.h"

int AuthorMode_Run(const RunOptions&, const ShowCallbacks&)
{
    fprintf(stderr, "--author: authoring runs in the show's Linux build; this Windows program plays and captures\n");
    return 2;
}

// A program of the GUI subsystem starts without standard streams; started from a console, it writes
// to that console. Streams handed over by the starter (files, pipes) are kept.
static bool _Windows_HasStream(DWORD which)
{
    HANDLE stream = GetStdHandle(which);
    return stream != nullptr && stream != INVALID_HANDLE_VALUE;
}

static struct ParentConsole {
    ParentConsole()
    {
        if (_Windows_HasStream(STD_ERROR_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
        freopen("CONOUT$", "w", stdout);
        freopen("CONOUT$", "w", stderr);
    }
} parentConsole;
