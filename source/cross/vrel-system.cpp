// The framework facade: each vrel_ system function forwards to the platform layer.
#include "vrel/vrel-system.h"

#include <utility>

#include "vrel-platform.h"

// Gives the rest of the program one set of system calls and hands the work to the Platform_
// functions. The screen size, name and aspect ratio are read from the platform singleton at each
// call, so nothing is cached here. The only state kept in this layer is the exit handler.
void vrel_InitSystem(const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                     vrel_Callback update, vrel_Callback draw, u32 flags)
{
    Platform_Init(platformName, aspect, init, update, draw, flags);
}

// A single slot: setting a handler replaces the one before, and null means none.
static void (*exitHandler)(int status) = nullptr;

void _vrel_SetExitHandler(void (*handler)(int status)) { exitHandler = handler; }

void vrel_DoProgramExitWithStatus(int status)
{
    // The handler runs before the platform's exit; if it does not return, Platform_DoProgramExit
    // is not reached.
    if (exitHandler != nullptr) exitHandler(status);
    Platform_DoProgramExit(status);
}

void vrel_DoProgramExit() { vrel_DoProgramExitWithStatus(0); }
void vrel_CheckLeaks() { Platform_CheckLeaks(); }
void vrel_SetWindowTitle(const char* title) { Platform_SetWindowTitle(title); }

u16 vrel_GetScreenWidth() { return Platform_GetSingleton()->screenWidth; }
u16 vrel_GetScreenHeight() { return Platform_GetSingleton()->screenHeight; }
const char* vrel_GetPlatformName()
{
    const char* name = Platform_GetSingleton()->name;
    // Callers may print the result without a null test, as the splash screen does.
    return name != nullptr ? name : "";
}
vec2 vrel_WindowToScreen(vec2 windowPixel) { return Platform_WindowToScreen(windowPixel); }
vrel_Viewport vrel_FitViewport(int windowWidth, int windowHeight)
{
    PlatformViewport fitted = Platform_FitWindow(windowWidth, windowHeight);
    return {fitted.x, fitted.y, fitted.width, fitted.height};
}
float vrel_GetAspectRatio() { return Platform_GetSingleton()->aspectRatio; }
float vrel_GetElapsedSeconds() { return Platform_GetElapsedSeconds(); }
float vrel_GetDeltaTime() { return Platform_GetDeltaTime(); }

WiiController* vrel_GetController(int controllerNumber) { return Platform_GetController(controllerNumber); }

void vrel_SetKeyCallback(vrel_KeyCallback callback) { Platform_SetKeyCallback(callback); }
void vrel_SetPointerCallback(vrel_PointerCallback callback) { Platform_SetPointerCallback(callback); }
int vrel_GetKeyModifiers() { return Platform_GetKeyModifiers(); }

// One shared bit is enough: flags 4 with flag 6 is true. A flag of 0 is always false.
bool vrel_IsFlagSet(u32 flags, u32 flag) { return (flags & flag) != 0; }
