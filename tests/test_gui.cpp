// Immediate-mode menu: row advances, hover bounds, clicks, toggles, flags, windows, no active menu,
// and the pointer mapped through the letterboxed window. Drawing is checked with pixels read back.
#include <GL/gl.h>

#include <cstring>

#include "gl-fixture.h"
#include "pc/pc-platform.h"
#include "vrel/vrel-gui.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-system.h"

static bool IsWhite(Pixel p) { return PixelNear(p, 255, 255, 255); }
static bool IsHighlight(Pixel p) { return PixelNear(p, 0x7F, 0x7F, 0xFF); }
static bool IsLit(Pixel p) { return p.r + p.g + p.b > 0; }

class MenuTest : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        menu = Menu_CreateDefault();
        Menu_SetActive(menu);
    }
    void TearDown() override { Menu_SetActive(nullptr); }
    static void Start(short x, short y, short width, vec2 cursor, bool press = false, bool down = false)
    {
        Menu_StartInput(x, y, width, press, down, cursor);
    }
    Menu* menu = nullptr;
};

TEST_F(MenuTest, RowsAdvanceByTheirHeights)
{
    struct Row {
        const char* what;
        void (*widget)();
        float advance;
    };
    static bool value = false;
    const Row rows[] = {
        {"text", [] { Menu_Text("a"); }, 8.8f},
        {"formatted text", [] { Menu_TextF("%d", 1); }, 8.8f},
        {"icon", [] { Menu_Icon(vrx::IconHeart, 0xFFFFFFFF); }, 8.8f},
        {"button", [] { Menu_Button("b"); }, 8.0f},
        {"toggle", [] { Menu_Toggle("t", &value); }, 9.0f},
        {"flag", [] { Menu_Flag("f", true); }, 8.0f},
        {"panel", [] { Menu_Panel(5, 0xFF0000FF); }, 5.0f},
        {"separator", [] { Menu_Separator(); }, 0.0f},
    };
    for (const Row& row : rows) {
        Start(10, 400, 100, {0, 0});
        row.widget();
        float first = menu->y;
        row.widget();
        EXPECT_NEAR(400.0f - first, row.advance, 1e-4) << row.what;
        EXPECT_NEAR(first - menu->y, row.advance, 1e-4) << row.what;
    }
}

TEST_F(MenuTest, ButtonHoverBoundsAreInclusiveAndOnlyAPressClicks)
{
    struct Row {
        float x, y;
        bool hovered;
    };
    const Row rows[] = {{100, 192, true}, {220, 200, true}, {160, 196, true}, {100, 200, true},  {220, 192, true},
                        {99, 200, false}, {100, 201, false}, {221, 196, false}, {100, 191, false}};
    for (const Row& row : rows) {
        Start(100, 200, 120, {row.x, row.y}, true, true);
        EXPECT_EQ(Menu_Button("b"), row.hovered) << row.x << ", " << row.y;
    }
    // Held but not pressed this frame: hovered, lit, but no click.
    Start(100, 200, 120, {160, 196}, false, true);
    EXPECT_FALSE(Menu_Button("b"));
    EXPECT_TRUE(IsHighlight(ReadPixel(215, 194)));
    Start(100, 180, 120, {0, 0}, true, true);
    EXPECT_FALSE(Menu_Button("b"));
    EXPECT_FALSE(IsHighlight(ReadPixel(215, 174)));
}

TEST_F(MenuTest, ToggleFlipsOnAClickAndShowsTheOldValueThatFrame)
{
    Menu* large = Menu_Create(Font_GetDebugFont(), 4.0f, 1.1f); // rows 35 units high: a box of 31 x 31
    Menu_SetActive(large);
    bool value = false;
    Start(100, 300, 200, {150, 290}, true, true);
    EXPECT_TRUE(Menu_Toggle("t", &value));
    EXPECT_TRUE(value);
    // The box spans (102, 298) to (133, 269): outlined this frame, its middle left empty.
    EXPECT_TRUE(IsWhite(ReadPixel(102, 283)));
    EXPECT_FALSE(IsLit(ReadPixel(117, 283)));
    EXPECT_TRUE(IsHighlight(ReadPixel(150, 300))); // the hovered row's outline

    Start(100, 300, 200, {150, 290}, false, true); // the next frame: filled, no second flip
    EXPECT_FALSE(Menu_Toggle("t", &value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(IsWhite(ReadPixel(117, 283)));
    EXPECT_NEAR(large->y, 300.0f - 36.0f, 1e-4);
}

TEST_F(MenuTest, FlagRowsTakeTheStateColour)
{
    Start(50, 300, 100, {0, 0});
    Menu_Flag("on", true);
    Menu_Flag("off", false);
    EXPECT_TRUE(IsHighlight(ReadPixel(52, 298)));
    EXPECT_FALSE(IsLit(ReadPixel(52, 290))); // the black background of the second row
    EXPECT_GT(CountPixels(50, 284, 150, 292, IsWhite), 0); // its centred text
}

TEST_F(MenuTest, WindowKeepsItsFirstPosition)
{
    static const char* title = "win";
    Menu* window = Menu_CreateWindowed(Font_GetDebugFont(), 120, 80, title, 1.0f, 1.1f);
    Menu_SetActive(window);
    Start(50, 400, 999, {10, 10});
    EXPECT_EQ(window->windowX, 50.0f);
    EXPECT_EQ(window->width, 120.0f);
    EXPECT_EQ(window->y, 392.0f); // rows begin under the 8-unit title bar
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    Start(300, 300, 10, {10, 10});
    EXPECT_EQ(window->x, 50.0f);
    EXPECT_EQ(window->windowY, 400.0f);
    EXPECT_TRUE(IsWhite(ReadPixel(165, 397)));       // the title bar, right of the title
    EXPECT_TRUE(IsHighlight(ReadPixel(110, 401)));   // the border one unit above the body
    EXPECT_FALSE(IsLit(ReadPixel(310, 297)));        // nothing where the second start asked
}

TEST_F(MenuTest, FirstGuideLineEndsAtTheWindow)
{
    Menu* window = Menu_CreateWindowed(Font_GetDebugFont(), 100, 60, "w", 1.0f, 1.1f);
    Menu_SetActive(window);
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    Start(200, 200, 0, {600, 50});
    // The line of this first frame runs from (0, 0) towards the window's corner, not to a stale point.
    EXPECT_GT(CountPixels(90, 90, 110, 110, IsWhite), 0);
    EXPECT_EQ(CountPixels(310, 0, 640, 130, IsLit), 0); // where a line to this frame's pointer would run
    EXPECT_EQ(window->cursor.x, 600.0f); // this frame's pointer is stored for the next line
}

TEST_F(MenuTest, WithoutAnActiveMenuNothingHappens)
{
    Menu_SetActive(nullptr);
    Start(10, 400, 100, {20, 396}, true, true);
    EXPECT_FALSE(Menu_Button("b"));
    bool value = false;
    EXPECT_FALSE(Menu_Toggle("t", &value));
    EXPECT_FALSE(value);
    Menu_Text("t");
    Menu_Flag("f", true);
    Menu_Panel(20, 0xFFFFFFFF);
    Menu_SetColors(1, 2, 3);
    EXPECT_EQ(CountPixels(0, 0, 640, 480, IsLit), 0);
    strcpy(vrel_GetPrintfBuffer(), "old text");
    Menu_TextF("%s %d", "new", 7);
    EXPECT_STREQ(vrel_GetPrintfBuffer(), "new 7");
}

TEST_F(MenuTest, DefaultInputsFollowTheLetterboxedWindow)
{
    // A 1280 x 720 window shows the 640 x 480 screen 1.5 times larger, 160 pixels in from each side.
    onWindowSizeChange(1280, 720);
    struct Row {
        vec2 window, screen;
    };
    const Row rows[] = {{{160, 720}, {0, 0}}, {{1120, 0}, {640, 480}}, {{640, 360}, {320, 240}}, {{310, 570}, {100, 100}}};
    for (const Row& row : rows) {
        vec2 screen = vrel_WindowToScreen(row.window);
        EXPECT_NEAR(screen.x, row.screen.x, 1e-3) << row.window.x << ", " << row.window.y;
        EXPECT_NEAR(screen.y, row.screen.y, 1e-3) << row.window.x << ", " << row.window.y;
    }
    // The pointer over a button at (100, 200)-(220, 192) on the screen, in window pixels.
    WiiController* controller = vrel_GetController(0);
    controller->cursorPosition = {160 + 160 * 1.5f, 720 - 196 * 1.5f};
    _WiiController_SetButtonDown(controller, ButtonA);
    Menu_ReadDefaultInputs();
    Menu_Start(100, 200, 120);
    EXPECT_TRUE(Menu_Button("b"));
    WiiController_ZeroAllInputs(controller);
    WiiController_StartFrame(controller);
    onWindowSizeChange(640, 480);
}
