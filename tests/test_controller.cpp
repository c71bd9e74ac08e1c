// Controller: per-tick button states and the GLUT key and mouse mapping.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstring>

#include "pc/pc-glut-input.h"
#include "vrel/vrel-controller.h"

// Calls the GLUT callbacks directly, as the window system would, and checks what they leave in a
// WiiController. SetUp registers the fixture's own controller, so each callback writes into the
// object the test then reads, through the query functions or straight from its fields. A tick
// lasts until the next WiiController_StartFrame, which drops the press and release edges but keeps
// the held buttons.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WiiController_Init(&controller, 0);
        WiiController_ZeroAllInputs(&controller);
        WiiController_StartFrame(&controller);
        // Every test runs on a new fixture object, so the callbacks must be pointed at its
        // controller again before any input is sent.
        GlutInput_SetController(&controller);
    }
    WiiController controller;
};

TEST_F(ControllerTest, InitKeepsOnlyTheNumber)
{
    WiiController c;
    // Filling the memory with a non-zero pattern first means the zeros checked below can only come
    // from WiiController_Init.
    memset(&c, 0xAB, sizeof(c));
    WiiController_Init(&c, 3);
    EXPECT_EQ(c.controllerNumber, 3);
    EXPECT_EQ(c.heldButtons | c.pressedButtons | c.releasedButtons, 0u);
    EXPECT_EQ(c.cursorPosition.x, 0.0f);
    EXPECT_EQ(WiiController_GetRoll(&c), 0.0f);
}

TEST_F(ControllerTest, HeldMouseButtonAcrossTicks)
{
    // Tick 1: the button goes down. Ticks 2 and 3: held. Between 3 and 4 it goes up.
    mouseKey(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5);
    struct Tick {
        bool press, held, release;
    };
    const Tick ticks[] = {{true, true, false}, {false, true, false}, {false, true, false}, {false, false, true},
                          {false, false, false}};
    for (int i = 0; i < 5; ++i) {
        // The release arrives after the third tick has ended and before the fourth is checked, so
        // it shows at i = 3 and is gone at i = 4.
        if (i == 3) mouseKey(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
        EXPECT_EQ(WiiController_ButtonPress(&controller, ButtonA), ticks[i].press) << "tick " << i;
        EXPECT_EQ(WiiController_ButtonHeld(&controller, ButtonA), ticks[i].held) << "tick " << i;
        EXPECT_EQ(WiiController_ButtonRelease(&controller, ButtonA), ticks[i].release) << "tick " << i;
        // The tick ends after its checks. Calling this at the top of the loop would wipe the press
        // sent before the loop before it was seen.
        WiiController_StartFrame(&controller);
    }
}

TEST_F(ControllerTest, PressAndReleaseWithinOneTickAreBothSeen)
{
    keyboardDown(27, 0, 0);
    keyboardUp(27, 0, 0);
    EXPECT_TRUE(WiiController_ButtonPress(&controller, ButtonHome));
    EXPECT_TRUE(WiiController_ButtonRelease(&controller, ButtonHome));
    EXPECT_FALSE(WiiController_ButtonHeld(&controller, ButtonHome));
}

TEST_F(ControllerTest, KeyAndMouseMappingTable)
{
    struct Row {
        const char* input;
        void (*down)();
        // The whole expected button mask; 0 marks an input that must set nothing.
        u32 button;
    };
    const Row rows[] = {
        {"1", [] { keyboardDown('1', 0, 0); }, Button1},
        {"2", [] { keyboardDown('2', 0, 0); }, Button2},
        {"q", [] { keyboardDown('q', 0, 0); }, ButtonMinus},
        {"Escape", [] { keyboardDown(27, 0, 0); }, ButtonHome},
        {"e", [] { keyboardDown('e', 0, 0); }, ButtonPlus},
        {"F5", [] { specialKeyDown(GLUT_KEY_F5, 0, 0); }, ButtonPlus},
        {"Left", [] { specialKeyDown(GLUT_KEY_LEFT, 0, 0); }, ButtonLeft},
        {"Right", [] { specialKeyDown(GLUT_KEY_RIGHT, 0, 0); }, ButtonRight},
        {"Down", [] { specialKeyDown(GLUT_KEY_DOWN, 0, 0); }, ButtonDown},
        {"Up", [] { specialKeyDown(GLUT_KEY_UP, 0, 0); }, ButtonUp},
        {"left mouse", [] { mouseKey(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0); }, ButtonA},
        {"right mouse", [] { mouseKey(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0); }, ButtonB},
        {"middle mouse", [] { mouseKey(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, 0); }, 0},
        {"upper-case Q", [] { keyboardDown('Q', 0, 0); }, 0},
        {"F1", [] { specialKeyDown(GLUT_KEY_F1, 0, 0); }, 0},
    };
    for (const Row& row : rows) {
        // Clears the previous row's button, which is never released: without this, row "2" would
        // read Button1 | Button2 and fail the exact comparison.
        SetUp();
        row.down();
        EXPECT_EQ(controller.heldButtons, row.button) << row.input;
        EXPECT_EQ(controller.pressedButtons, row.button) << row.input;
    }
}

TEST_F(ControllerTest, TwoKeysOfOneButton)
{
    // Held is one bit, not a count of keys: "e" and F5 both set it, and "e" is never released
    // here.
    keyboardDown('e', 0, 0);
    specialKeyDown(GLUT_KEY_F5, 0, 0);
    specialKeyUp(GLUT_KEY_F5, 0, 0);
    EXPECT_FALSE(WiiController_ButtonHeld(&controller, ButtonPlus)); // one release clears the shared button
}

TEST_F(ControllerTest, StickKeysWriteTheirAxisDirectly)
{
    keyboardDown('a', 0, 0);
    EXPECT_EQ(WiiController_GetNunchukJoystickDirection(&controller).x, -1.0f);
    keyboardDown('d', 0, 0);
    EXPECT_EQ(controller.nunchukJoystick.x, 1.0f);
    keyboardUp('d', 0, 0);
    EXPECT_EQ(controller.nunchukJoystick.x, 0.0f); // although "a" is still down
    keyboardDown('w', 0, 0);
    EXPECT_EQ(controller.nunchukJoystick.y, -1.0f);
    keyboardDown('s', 0, 0);
    EXPECT_EQ(controller.nunchukJoystick.y, 1.0f);
    // Upper-case letters are ignored: had they been mapped like "a" and "w", x and y would both
    // have become -1.
    keyboardDown('A', 0, 0);
    keyboardDown('W', 0, 0);
    EXPECT_EQ(controller.nunchukJoystick.y, 1.0f);
    EXPECT_EQ(controller.nunchukJoystick.x, 0.0f);
}

TEST_F(ControllerTest, CursorFollowsTheMouseInWindowPixels)
{
    mouseMove(1919, 7);
    vec2 cursor = WiiController_GetCursorPosition(&controller);
    EXPECT_EQ(cursor.x, 1919.0f);
    EXPECT_EQ(cursor.y, 7.0f);
}
