// Runs the real GLUT loop and reports what the runtime called, as lines on standard output:
//   "init", "update <ms>", "draw", and at the end "ticks <n> seconds <s>".
// Usage: platform-probe loop TICKS   — main loop from the first tick, exits after TICKS updates
//        platform-probe hold TICKS   — hold-to-start gate with button A held from start-up
//        platform-probe slowhold TICKS — the same after an init that takes 1.5 s
//        platform-probe splash TICKS — the splash screen first, handing over when its animation ends
//        platform-probe splashhold TICKS — the splash with the hold gate, A held from start-up
//        platform-probe leak TICKS   — the main loop, losing a block on purpose before it exits
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "vrel/vrel-system.h"

static int ticksWanted = 0;
static int updates = 0;

static void init()
{
    printf("init %d\n", glutGet(GLUT_ELAPSED_TIME));
    fflush(stdout);
}

static bool leakOnPurpose = false;

// A block no pointer keeps: what a sanitizer build's exit check must report. It is lost on a thread
// of its own, which has ended by the check, so that no stale copy of the pointer on a live stack
// hides it.
static void __attribute__((noinline)) LoseABlockOnPurpose()
{
    std::thread([] {
        void* volatile block = malloc(4321);
        block = nullptr;
    }).join();
}

static void update()
{
    ++updates;
    if (leakOnPurpose && updates == 1) LoseABlockOnPurpose();
    printf("update %d\n", glutGet(GLUT_ELAPSED_TIME));
    if (updates >= ticksWanted) {
        printf("ticks %d seconds %.3f\n", updates, vrel_GetElapsedSeconds());
        vrel_DoProgramExit();
    }
}

static void draw() { printf("draw\n"); }

static void holdAFromStart()
{
    init();
    _WiiController_SetButtonDown(vrel_GetController(0), ButtonA); // as if the left mouse button went down
}

static void holdAAfterSlowInit()
{
    usleep(1500000);
    init();
    _WiiController_SetButtonDown(vrel_GetController(0), ButtonA);
}

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    ticksWanted = atoi(argv[2]);
    leakOnPurpose = strcmp(argv[1], "leak") == 0;
    if (strcmp(argv[1], "hold") == 0)
        vrel_InitSystem("Linux", vrx::Screen4x3, holdAFromStart, update, draw, FlagHoldA);
    else if (strcmp(argv[1], "splash") == 0)
        vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, FlagSplashScreen);
    else if (strcmp(argv[1], "splashhold") == 0)
        vrel_InitSystem("Linux", vrx::Screen4x3, holdAFromStart, update, draw, FlagSplashScreen | FlagHoldA);
    else if (strcmp(argv[1], "slowhold") == 0)
        vrel_InitSystem("Linux", vrx::Screen4x3, holdAAfterSlowInit, update, draw, FlagHoldA);
    else
        vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, 0);
    return 0;
}
