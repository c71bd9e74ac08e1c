// pc-platform: the PC platform runtime behind the vrel_ system facade (GLUT window, 16 ms tick, OpenAL device).
#pragma once
#include "vrel/vrel-system.h"

struct Platform {
    const char* name;      // platform name given to vrel_InitSystem; not owned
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
                   vrel_Callback update, vrel_Callback draw, u32 flags); // enters the GLUT main loop
[[noreturn]] void Platform_DoProgramExit();                              // the one exit path, status 0
void Platform_CheckLeaks();                                              // sanitizer builds: the leak check, now

// Queries
Platform* Platform_GetSingleton();
WiiController* Platform_GetController(int controllerNumber); // the one controller, for every number
float Platform_GetDeltaTime();       // (this tick's sample - previous tick's sample) / 1000
float Platform_GetElapsedSeconds();  // this tick's sample / 1000
s32 Platform_GetElapsedUpdates();

// Window fitting: the design window scaled to fit, centred (letterbox or pillarbox)
PlatformViewport Platform_FitViewport(int width, int height, int designWidth, int designHeight);
PlatformViewport Platform_FitWindow(int width, int height); // the design window fitted into a window of that size
void onWindowSizeChange(int width, int height); // GLUT reshape callback: sets the fitted viewport
vec2 Platform_WindowToScreen(vec2 windowPixel);  // window pixel to logical screen units through the fitted viewport
