// vrel-controller: all input as one Wii-style controller.
//
// Buttons have three states per tick: pressed (went down since the tick started), released (went up
// since the tick started) and held (down now). The runtime clears pressed and released after each
// update, so a press is seen by exactly one update. On the PC the stick axes are -1, 0 or +1 and the
// roll is always 0.
#pragma once
#include "vrel/vrel-types.h"

enum WiiButtons : u32 {
    Button1 = 1,          // key "1"
    Button2 = 2,          // key "2"
    ButtonB = 4,          // right mouse button
    ButtonA = 8,          // left mouse button
    ButtonMinus = 16,     // key "q"
    ButtonHome = 128,     // Escape
    ButtonLeft = 256,     // Left arrow
    ButtonRight = 512,    // Right arrow
    ButtonDown = 1024,    // Down arrow
    ButtonUp = 2048,      // Up arrow
    ButtonPlus = 4096,    // key "e", and F5
};

struct WiiController {
    u32 pressedButtons;   // went down since the start of the current tick
    u32 releasedButtons;  // went up since the start of the current tick
    u32 heldButtons;      // down now
    vec2 nunchukJoystick; // each axis -1, 0 or +1 on the PC
    vec2 cursorPosition;  // window pixels, origin top left, y down
    float roll;           // always 0 on the PC
    u8 controllerNumber;
};

// Life cycle
void WiiController_Init(WiiController* controller, u8 controllerNumber); // stores the number, zeroes the rest
void WiiController_ZeroAllInputs(WiiController* controller);             // zeroes buttons, stick, cursor and roll
void WiiController_StartFrame(WiiController* controller);                // clears pressed and released; held stays

// Queries (a mask of several buttons asks whether any of them is in the state)
bool WiiController_ButtonPress(const WiiController* controller, u32 buttons);
bool WiiController_ButtonRelease(const WiiController* controller, u32 buttons);
bool WiiController_ButtonHeld(const WiiController* controller, u32 buttons);
vec2 WiiController_GetCursorPosition(const WiiController* controller);
vec2 WiiController_GetNunchukJoystickDirection(const WiiController* controller);
float WiiController_GetRoll(const WiiController* controller);

// Feeding from the platform's input events
void _WiiController_SetButtonDown(WiiController* controller, u32 button); // sets pressed and held
void _WiiController_SetButtonUp(WiiController* controller, u32 button);   // clears held, sets released
