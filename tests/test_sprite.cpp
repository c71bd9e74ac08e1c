// Sprites: frame coordinates, placements in 2D and 3D, frame sizes, and the loader's fallback.
#include <GL/gl.h>

#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-sprite.h"

// Draws single frames from small sheets built in memory and counts lit pixels to pin down where
// each frame lands. SolidSheet wraps white texels in an image, a font and a sprite, so a drawn
// frame fills its whole box. When the count inside the expected box and the count over the whole
// screen both equal the box's area, the box is full and nothing spilled outside it. IsLit looks at
// red alone, enough to tell white from black.
static bool IsLit(Pixel p) { return p.r > 128; }

class SpriteTest : public GLFixture {
protected:
    // The identity matrix makes drawing coordinates match pixel coordinates, so the translation in
    // the 3D test is the frame's entire offset.
    void SetUp() override
    {
        GLFixture::SetUp();
        Draw_LoadIdentity();
    }
    // A sheet of fully inked frames.
    static Sprite* SolidSheet(int width, int height, short frameWidth, short frameHeight)
    {
        // Four bytes per texel, each 255, give opaque white; the cast makes the multiplication run
        // in size_t.
        std::vector<u8> texels(static_cast<size_t>(width) * height * 4, 255);
        Image* image = _Image_CreateRGBA(width, height, texels.data(), GL_NEAREST, 0);
        return Sprite_Load(Font_Load(image, frameWidth, frameHeight, 0));
    }
    static int LitAnywhere() { return CountPixels(0, 0, 640, 480, IsLit); }
};

TEST_F(SpriteTest, FramesAreCellsLeftToRightTopToBottom)
{
    Sprite* sprite = SolidSheet(64, 32, 16, 16);
    EXPECT_EQ(sprite->font->glyphCount, 8);
    // With four columns, frame 5 is row 5 / 4 = 1, column 5 % 4 = 1, so x is 16 / 64 = 0.25. The y
    // coordinate counts up from the bottom of the sheet: the lower row starts at 0, the upper one
    // at 0.5.
    vec2 frame5 = _Font_GetTextureCoordinate(sprite->font, 5); // row 1, column 1
    EXPECT_EQ(frame5.x, 0.25f);
    EXPECT_EQ(frame5.y, 0.0f);
    vec2 frame2 = _Font_GetTextureCoordinate(sprite->font, 2); // row 0, column 2
    EXPECT_EQ(frame2.x, 0.5f);
    EXPECT_EQ(frame2.y, 0.5f);
    // Width and height differ here, so swapping them would show.
    Sprite* tall = SolidSheet(64, 48, 16, 24);
    EXPECT_EQ(Sprite_GetWidth(tall), 16);
    EXPECT_EQ(Sprite_GetHeight(tall), 24);
}

TEST_F(SpriteTest, PlacementsIn2D)
{
    struct Row {
        const char* what;
        short frameWidth, frameHeight;
        vrx::AlignmentModes alignX, alignY;
        float scale;
        int left, bottom, right, top; // the covered box
    };
    // Scale is the height in pixels, and the width follows the frame's aspect: a 32 by 16 frame at
    // scale 10 covers 20 by 10. Since y grows upwards, a box placed from its top-left at y 100
    // reaches down to 68 at scale 32. Centred, it spans 100 - 16 to 100 + 16.
    const Row rows[] = {
        {"centred", 16, 16, vrx::Centered, vrx::Centered, 32, 84, 84, 116, 116},
        {"from the top-left", 16, 16, vrx::JustifyStart, vrx::JustifyStart, 32, 100, 68, 132, 100},
        {"to the bottom-right", 16, 16, vrx::JustifyEnd, vrx::JustifyEnd, 32, 68, 100, 100, 132},
        {"aspect 2", 32, 16, vrx::JustifyStart, vrx::JustifyStart, 10, 100, 90, 120, 100},
    };
    for (const Row& row : rows) {
        // Without this the previous row's frame would be counted as well.
        vrel_glClear(GL_COLOR_BUFFER_BIT);
        Sprite* sprite = SolidSheet(64, 32, row.frameWidth, row.frameHeight);
        Sprite_Draw2D(sprite, 1, 100, 100, row.alignX, row.alignY, row.scale, 0xFFFFFFFF);
        int area = (row.right - row.left) * (row.top - row.bottom);
        EXPECT_EQ(CountPixels(row.left, row.bottom, row.right, row.top, IsLit), area) << row.what;
        EXPECT_EQ(LitAnywhere(), area) << row.what;
        vec2 corner = Sprite_AdjustDrawingPosition(sprite, 100, 100, row.alignX, row.alignY, row.scale);
        EXPECT_EQ(corner.x, row.left) << row.what;
        EXPECT_EQ(corner.y, row.top) << row.what;
    }
    EXPECT_EQ(Draw_GetState().texture, 0u);
}

TEST_F(SpriteTest, ColourAndFrameContent)
{
    // A sheet of two frames: the left one white, the right one black; the colour tints the frame.
    std::vector<u8> texels(32 * 16 * 4, 255);
    // Blackens columns 16 to 31 but keeps their alpha at 255, so the right frame is opaque black,
    // not transparent.
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            for (int c = 0; c < 3; ++c) texels[(y * 32 + x) * 4 + c] = 0;
    Sprite* sprite = Sprite_Load(Font_Load(_Image_CreateRGBA(32, 16, texels.data(), GL_NEAREST, 0), 16, 16, 0));
    Sprite_Draw2D(sprite, 0, 200, 200, vrx::JustifyStart, vrx::JustifyStart, 16, 0xFF0000FF);
    EXPECT_TRUE(PixelNear(ReadPixel(208, 192), 255, 0, 0));
    Sprite_Draw2D(sprite, 1, 300, 200, vrx::JustifyStart, vrx::JustifyStart, 16, 0xFFFFFFFF);
    EXPECT_TRUE(PixelNear(ReadPixel(308, 192), 0, 0, 0));
}

TEST_F(SpriteTest, ThreeDimensionalFrameSitsAtTheModelViewOrigin)
{
    Sprite* sprite = SolidSheet(16, 16, 16, 16);
    // Sprite_Draw3D takes no position, so the matrix alone places the frame: centred at scale 20
    // it covers 390 to 410 by 290 to 310.
    Draw_Translate(400.0f, 300.0f, 0.0f);
    Sprite_Draw3D(sprite, 0, vrx::Centered, vrx::Centered, 20, 0xFFFFFFFF);
    EXPECT_EQ(CountPixels(390, 290, 410, 310, IsLit), 400);
    EXPECT_EQ(LitAnywhere(), 400);
}

TEST_F(SpriteTest, AMissingSheetIsOneFrameOfTheCheckerboard)
{
    AnswerPromptsWithEndOfInput();
    Sprite* sprite = nullptr;
    std::string out = CaptureStdout([&] { sprite = LoadSprite("/nonexistent/sheet.png", 16, 16); });
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(out.find("PNG_ReadFile did not find /nonexistent/sheet.png"), std::string::npos) << out;
    EXPECT_EQ(out.find("Rows and cpr at zero"), std::string::npos) << out;
    // The 16 by 16 cell asked for does not fit the 8 by 8 substitute, where 8 / 16 would give zero
    // columns, so the frame takes the size of the substitute.
    EXPECT_EQ(Sprite_GetWidth(sprite), 8);
    EXPECT_EQ(Sprite_GetHeight(sprite), 8);
    EXPECT_EQ(sprite->font->glyphCount, 1);
    Sprite_Draw2D(sprite, 0, 100, 100, vrx::JustifyStart, vrx::JustifyStart, 32, 0xFFFFFFFF);
    EXPECT_EQ(CountPixels(100, 68, 132, 100, IsLit), 32 * 32 / 2); // white where column + row is even
}
