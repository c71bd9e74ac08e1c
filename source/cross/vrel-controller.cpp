// The Wii-style controller record and its per-tick button states.
#include "vrel/vrel-controller.h"

#include <cstring>

// Keeps a controller's buttons as bit masks: pressed and released mark changes since the last
// WiiController_StartFrame, while held lasts from button down to button up.
// WiiController_StartFrame has to run before a tick's new button events, or it would wipe them
// before they are read.
void WiiController_Init(WiiController* controller, u8 controllerNumber)
{
    memset(controller, 0, sizeof(*controller));
    controller->controllerNumber = controllerNumber;
}

// Held buttons are dropped without being marked as released; the controller number stays.
void WiiController_ZeroAllInputs(WiiController* controller)
{
    controller->pressedButtons = 0;
    controller->releasedButtons = 0;
    controller->heldButtons = 0;
    controller->nunchukJoystick = {0.0f, 0.0f};
    controller->cursorPosition = {0.0f, 0.0f};
    controller->roll = 0.0f;
}

void WiiController_StartFrame(WiiController* controller)
{
    controller->pressedButtons = 0;
    controller->releasedButtons = 0;
}

// With several bits in the mask one match is enough, and an empty mask gives false.
bool WiiController_ButtonPress(const WiiController* controller, u32 buttons) { return (controller->pressedButtons & buttons) != 0; }
bool WiiController_ButtonRelease(const WiiController* controller, u32 buttons) { return (controller->releasedButtons & buttons) != 0; }
bool WiiController_ButtonHeld(const WiiController* controller, u32 buttons) { return (controller->heldButtons & buttons) != 0; }

vec2 WiiController_GetCursorPosition(const WiiController* controller) { return controller->cursorPosition; }
vec2 WiiController_GetNunchukJoystickDirection(const WiiController* controller) { return controller->nunchukJoystick; }
float WiiController_GetRoll(const WiiController* controller) { return controller->roll; }

void _WiiController_SetButtonDown(WiiController* controller, u32 button)
{
    controller->pressedButtons |= button;
    controller->heldButtons |= button;
}

void _WiiController_SetButtonUp(WiiController* controller, u32 button)
{
    // The pressed bit is left alone, so a tap within one tick still reads as both pressed and
    // released.
    controller->heldButtons &= ~button;
    controller->releasedButtons |= button;
}
