// vrel-system: the framework facade over the platform runtime.
//
// A program hands vrel_InitSystem its three callbacks. The runtime opens the audio device and a
// 640 x 480 logical screen in a GLUT window, calls init once, then runs update every 16 ms tick and
// draw after it, until vrel_DoProgramExit ends the process with status 0.
#pragma once
#include <functional>

#include "vrel/vrel-controller.h"
#include "vrel/vrel-types.h"

namespace vrx {
enum ScreenAspect : int {
    Screen16x9 = 0,      // 854 x 480 window, aspect 16/9
    Screen16x9Wide = 1,  // same as Screen16x9
    Screen4x3 = 2,       // 640 x 480 window, aspect 4/3
};
}

enum PlatformFlags : u32 {
    FlagHoldA = 1,        // start the main loop only after button A was held for one second
    FlagFullScreen = 2,   // switch the window to full screen right after it is created
    FlagSplashScreen = 4, // run the splash phase before the main loop
    FlagHidePointer = 8,  // hide the mouse pointer while the window fills the screen (with FlagFullScreen)
};

typedef std::function<void()> vrel_Callback;

// Start-up and exit
void vrel_InitSystem(const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                     vrel_Callback update, vrel_Callback draw, u32 flags); // does not return while the program runs
[[noreturn]] void vrel_DoProgramExit();                                    // logs "DoProgramExit", releases audio, exits 0
[[noreturn]] void vrel_DoProgramExitWithStatus(int status);                // the same with the show's own status (1: it could not start)
void vrel_SetWindowTitle(const char* title); // the window's title, before or after start-up; the program's name until set
void vrel_CheckLeaks(); // AddressSanitizer builds: closes the audio device and the display, then checks for leaks (the exit
                        // path runs it; call it only on the way out); nothing otherwise
void _vrel_SetExitHandler(void (*handler)(int status)); // the run modes' say in an exit: called first by vrel_DoProgramExit, it may end the run its own way; null for none

// Screen and time
u16 vrel_GetScreenWidth();        // logical screen width, always 640
u16 vrel_GetScreenHeight();       // logical screen height, always 480
const char* vrel_GetPlatformName(); // the name given to vrel_InitSystem ("" before it)
struct vrel_Viewport {
    int x, y, width, height;
};
vrel_Viewport vrel_FitViewport(int windowWidth, int windowHeight); // the design window letterboxed into one of that size, as the runtime fits it
vec2 vrel_WindowToScreen(vec2 windowPixel); // window pixel (origin top left, y down) to logical screen units (y up), through the letterbox
float vrel_GetAspectRatio();      // design aspect ratio of the window
float vrel_GetElapsedSeconds();   // seconds since GLUT started, sampled at the current tick
float vrel_GetDeltaTime();        // seconds since the previous tick (0 during draw)

// Input
WiiController* vrel_GetController(int controllerNumber); // the one controller, for every number

// Raw key presses, for tools that need more keys than the controller has. Character keys arrive as
// their character code, the others as these codes. Each press (and each key repeat) calls back once,
// before the controller sees it: a key the callback takes (returns true) never reaches the controller.
enum vrel_Key : int {
    KeyF1 = 257, KeyF2 = 258, KeyF12 = 268,
    KeyLeft = 356, KeyUp = 357, KeyRight = 358, KeyDown = 359,
    KeyPageUp = 360, KeyPageDown = 361, KeyHome = 362, KeyEnd = 363, KeyInsert = 364,
};
typedef bool (*vrel_KeyCallback)(int key);           // true: the key was taken, and the controller never sees it
void vrel_SetKeyCallback(vrel_KeyCallback callback); // null stops the calls

// Modifier keys, as held at the latest key press or pointer button event (with Ctrl held, letters
// arrive as control characters: Ctrl+Z as 26).
enum vrel_KeyModifier : int { KeyModShift = 1, KeyModCtrl = 2, KeyModAlt = 4 };
int vrel_GetKeyModifiers();

// The pointer's left button for tools: its press, its moves while held, and its release, in logical
// screen units (y up), and each notch of the wheel where the pointer is. Each event calls back once,
// after the controller has seen it.
enum vrel_PointerEvent : int { PointerPress = 0, PointerDrag = 1, PointerRelease = 2, PointerWheelUp = 3, PointerWheelDown = 4 };
typedef void (*vrel_PointerCallback)(vrel_PointerEvent event, vec2 screen);
void vrel_SetPointerCallback(vrel_PointerCallback callback); // null stops the calls

bool vrel_IsFlagSet(u32 flags, u32 flag); // true when the two words share a bit
