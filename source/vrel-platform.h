// vrel-platform: the narrow set of functions every platform layer implements. The portable code
// (source/cross, sync, the run modes) reaches a platform only through these; a new platform is a new
// folder beside source/pc that implements them.
#pragma once
#include <string>

#include "vrel/vrel-system.h"

struct Platform {
    const char* name;      // platform name given at start-up; not owned
    u16 screenWidth;       // logical screen, always 640
    u16 screenHeight;      // logical screen, always 480
    float aspectRatio;     // design aspect of the window
    float deltaTime;       // seconds, last value of Platform_GetDeltaTime
    float elapsedSeconds;  // seconds, last value of Platform_GetElapsedSeconds
    s32 elapsedUpdates;    // ticks run since the loop started
};

struct PlatformViewport {
    int x, y, width, height;
};

// Start-up and exit
void Platform_Init(const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                   vrel_Callback update, vrel_Callback draw, u32 flags); // window and frame loop; does not return
bool Platform_InitOffscreen(const char* platformName, vrx::ScreenAspect aspect, int width,
                            int height); // a GL context drawing into a width x height offscreen target (no window shown, no audio); false, told on stderr, without one
void Platform_EndOffscreenFrame(double seconds); // offscreen: the time base moves to seconds and the controller's frame ends
[[noreturn]] void Platform_DoProgramExit(int status); // the one exit path
[[noreturn]] void Platform_Fail(const std::string& text); // a fault the program cannot go on with: told, status 1
void Platform_CheckLeaks();                      // sanitizer builds: the leak check, now

// Queries
Platform* Platform_GetSingleton();
std::string Platform_ProgramPath(); // the running program's file, "" where it cannot be told
WiiController* Platform_GetController(int controllerNumber); // the one controller, for every number
float Platform_GetDeltaTime();       // seconds between this tick's time sample and the previous one
float Platform_GetElapsedSeconds();  // this tick's time sample
s32 Platform_GetElapsedUpdates();

// Window and input
PlatformViewport Platform_FitWindow(int width, int height); // the design window fitted into a window of that size
vec2 Platform_WindowToScreen(vec2 windowPixel);             // window pixel to logical screen units
void Platform_SetWindowTitle(const char* title);
// A file a loader did not find: the input's fault, told and never asked about. On the PC on standard
// output; in the browser on standard error, which the page shows, with the hint below.
void Platform_TellMissingFile(const char* loader, const char* path);
const char* Platform_MissingFileHint(); // how to make a missing file reach the show ("" on the PC)             // before or after the window opens; null: the program's name
void Platform_SetKeyCallback(vrel_KeyCallback callback);    // told of every key press; the keys it takes reach no controller
void Platform_SetPointerCallback(vrel_PointerCallback callback); // told of the left button's press, drags and release
int Platform_GetKeyModifiers();                             // vrel_KeyModifier bits at the latest key or button event

// Music
int Platform_DecodeThreads(); // how many threads may decode a long music at once (1 where there are none)
