// GLUT input callbacks: keys and mouse buttons become buttons, stick axes and the cursor of one controller.
// The browser build uses them as they are, on emscripten's GLUT.
// Leaves to the platform: key repeat (each repeated key-down counts as a new press).
#include "pc/pc-glut-input.h"

#include <GL/freeglut.h>

#include <cstddef>

#include "pc/pc-platform.h"

static WiiController* controller_ = nullptr;
static vrel_KeyCallback keyCallback_ = nullptr;
static vrel_PointerCallback pointerCallback_ = nullptr;
static int modifiers_ = 0;
static bool leftHeld_ = false;

// GLUT's modifier bits are vrel's; GLUT answers only inside key and button callbacks.
static_assert(GLUT_ACTIVE_SHIFT == KeyModShift && GLUT_ACTIVE_CTRL == KeyModCtrl && GLUT_ACTIVE_ALT == KeyModAlt,
              "vrel_KeyModifier follows GLUT's modifier bits");

// Special keys arrive as 256 + their GLUT code (vrel_Key names the ones tools use).
static const int SPECIAL_KEY_OFFSET = 256;
static_assert(GLUT_KEY_PAGE_UP + SPECIAL_KEY_OFFSET == KeyPageUp && GLUT_KEY_LEFT + SPECIAL_KEY_OFFSET == KeyLeft &&
                  GLUT_KEY_F1 + SPECIAL_KEY_OFFSET == KeyF1 && GLUT_KEY_INSERT + SPECIAL_KEY_OFFSET == KeyInsert,
              "vrel_Key follows GLUT's special key codes");

struct KeyButton {
    int key;
    u32 button;
};

static const KeyButton characterKeys[] = {
    {'1', Button1}, {'2', Button2}, {'q', ButtonMinus}, {27, ButtonHome}, {'e', ButtonPlus},
};

static const KeyButton specialKeys[] = {
    {GLUT_KEY_LEFT, ButtonLeft}, {GLUT_KEY_RIGHT, ButtonRight}, {GLUT_KEY_DOWN, ButtonDown},
    {GLUT_KEY_UP, ButtonUp},     {GLUT_KEY_F5, ButtonPlus},
};

static const KeyButton mouseButtons[] = {
    {GLUT_LEFT_BUTTON, ButtonA}, {GLUT_RIGHT_BUTTON, ButtonB},
};

// Stick keys: which axis each key drives and the value it writes while down.
struct StickKey {
    unsigned char key;
    bool xAxis;
    float downValue;
};

static const StickKey stickKeys[] = {
    {'a', true, -1.0f}, {'d', true, 1.0f}, {'w', false, -1.0f}, {'s', false, 1.0f},
};

template <size_t N>
static u32 _GlutInput_Lookup(const KeyButton (&table)[N], int key)
{
    for (const KeyButton& row : table)
        if (row.key == key) return row.button;
    return 0;
}

static void _GlutInput_SetButton(u32 button, bool down)
{
    if (button == 0 || controller_ == nullptr) return;
    if (down)
        _WiiController_SetButtonDown(controller_, button);
    else
        _WiiController_SetButtonUp(controller_, button);
}

static void _GlutInput_SetStick(unsigned char key, bool down)
{
    if (controller_ == nullptr) return;
    for (const StickKey& row : stickKeys) {
        if (row.key != key) continue;
        float value = down ? row.downValue : 0.0f;
        if (row.xAxis)
            controller_->nunchukJoystick.x = value;
        else
            controller_->nunchukJoystick.y = value;
    }
}

void GlutInput_SetController(WiiController* controller) { controller_ = controller; }
void GlutInput_SetKeyCallback(vrel_KeyCallback callback) { keyCallback_ = callback; }
void GlutInput_SetPointerCallback(vrel_PointerCallback callback) { pointerCallback_ = callback; }
int GlutInput_GetKeyModifiers() { return modifiers_; }

// Tests feed the callbacks without GLUT running; GLUT would end the process on the question then.
// The browser's GLUT always runs (and knows no GLUT_INIT_STATE).
#ifdef __EMSCRIPTEN__
static int _GlutInput_ReadModifiers() { return glutGetModifiers(); }
#else
static int _GlutInput_ReadModifiers() { return glutGet(GLUT_INIT_STATE) ? glutGetModifiers() : 0; }
#endif

static void _GlutInput_Pointer(vrel_PointerEvent event, int x, int y)
{
    if (pointerCallback_ != nullptr)
        pointerCallback_(event, Platform_WindowToScreen({static_cast<float>(x), static_cast<float>(y)}));
}

void keyboardDown(unsigned char key, int, int)
{
    modifiers_ = _GlutInput_ReadModifiers();
    if (keyCallback_ != nullptr && keyCallback_(key)) return;
    _GlutInput_SetButton(_GlutInput_Lookup(characterKeys, key), true);
    _GlutInput_SetStick(key, true);
}

void keyboardUp(unsigned char key, int, int)
{
    _GlutInput_SetButton(_GlutInput_Lookup(characterKeys, key), false);
    _GlutInput_SetStick(key, false);
}

void specialKeyDown(int key, int, int)
{
    modifiers_ = _GlutInput_ReadModifiers();
    if (keyCallback_ != nullptr && keyCallback_(key + SPECIAL_KEY_OFFSET)) return;
    _GlutInput_SetButton(_GlutInput_Lookup(specialKeys, key), true);
}
void specialKeyUp(int key, int, int) { _GlutInput_SetButton(_GlutInput_Lookup(specialKeys, key), false); }

void mouseKey(int button, int state, int x, int y)
{
    modifiers_ = _GlutInput_ReadModifiers();
    _GlutInput_SetButton(_GlutInput_Lookup(mouseButtons, button), state == GLUT_DOWN);
    const int wheelUp = 3, wheelDown = 4; // GLUT reports the wheel's notches as presses of these buttons
    if ((button == wheelUp || button == wheelDown) && state == GLUT_DOWN)
        return _GlutInput_Pointer(button == wheelUp ? PointerWheelUp : PointerWheelDown, x, y);
    if (button != GLUT_LEFT_BUTTON) return;
    leftHeld_ = state == GLUT_DOWN;
    _GlutInput_Pointer(leftHeld_ ? PointerPress : PointerRelease, x, y);
}

void mouseMove(int x, int y)
{
    if (controller_ != nullptr) controller_->cursorPosition = {static_cast<float>(x), static_cast<float>(y)};
    if (leftHeld_) _GlutInput_Pointer(PointerDrag, x, y);
}
