// Bitmap fonts: loading, the debug font's pictures and slots, printing layout, icons and DrawText;
// TrueType text; fontgen's grid fonts.
#include <GL/gl.h>

#include <algorithm>

#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-truetype.h"

class FontTest : public GLFixture {
protected:
    // A picture of fully inked cells, so every glyph draws as a filled square.
    static Font* SolidFont(int cells, char first)
    {
        std::vector<u8> texels(static_cast<size_t>(cells) * 8 * 8 * 4, 255);
        Image* image = _Image_CreateRGBA(cells * 8, 8, texels.data(), GL_NEAREST, 0);
        return Font_Load(image, 8, 8, first);
    }
    static bool IsLit(Pixel p) { return p.r > 128; }
    // Counts lit pixels in the box [x0, x1) x [y0, y1).
    static int Lit(int x0, int y0, int x1, int y1) { return CountPixels(x0, y0, x1, y1, IsLit); }
    static int LitAnywhere() { return Lit(0, 0, 640, 480); }
};

TEST_F(FontTest, LinesAndLettersLandWhereTheLayoutSays)
{
    Font* font = SolidFont(8, 'A');
    Font_Print(font, 0xFFFFFFFF, 10, 100, 8, "AB\nC");
    EXPECT_EQ(Lit(10, 92, 18, 100), 64); // A
    EXPECT_EQ(Lit(18, 92, 26, 100), 64); // B
    EXPECT_EQ(Lit(10, 84, 18, 92), 64);  // C on the next line
    EXPECT_EQ(LitAnywhere(), 3 * 64);
}

TEST_F(FontTest, CentringUsesTheByteLengthOfTheWholeText)
{
    Font* font = SolidFont(8, 'A');
    Font_PrintAligned(font, 0xFFFFFFFF, 100, 100, 8, vrx::Centered, vrx::Centered, "ABC");
    EXPECT_EQ(Lit(88, 96, 112, 104), 3 * 64); // starts 12 left of x, top edge 4 above y
    EXPECT_EQ(LitAnywhere(), 3 * 64);

    SetUp();
    Font_PrintAligned(font, 0xFFFFFFFF, 100, 100, 8, vrx::Centered, vrx::JustifyStart, "A\nB");
    EXPECT_EQ(Lit(88, 92, 96, 100), 64); // shifted by 1.5 characters (three bytes)
    EXPECT_EQ(Lit(88, 84, 96, 92), 64);

    SetUp();
    Font_PrintAligned(font, 0xFFFFFFFF, 100, 100, 8, vrx::JustifyEnd, vrx::JustifyEnd, "AB");
    EXPECT_EQ(Lit(84, 100, 100, 108), 2 * 64); // ends at x, moved up by one height
}

TEST_F(FontTest, SpacingAppliesToOnePrintOnly)
{
    Font* font = SolidFont(8, 'A');
    Font_SetSpacingOnce(font, 2, 4);
    Font_Print(font, 0xFFFFFFFF, 10, 100, 8, "AB\nC");
    EXPECT_EQ(Lit(20, 92, 28, 100), 64); // B 10 units after A
    EXPECT_EQ(Lit(10, 80, 18, 88), 64);  // the second line 12 units lower
    EXPECT_EQ(font->spacingX, 0.0f);
    SetUp();
    Font_Print(font, 0xFFFFFFFF, 10, 100, 8, "AB");
    EXPECT_EQ(Lit(18, 92, 26, 100), 64);
}

TEST_F(FontTest, CharactersOutsideTheFontDrawNothingButAdvance)
{
    Font* font = SolidFont(8, 'A');
    Font_Print(font, 0xFFFFFFFF, 10, 100, 8, "A\x01" "B\xC8" "C");
    EXPECT_EQ(Lit(10, 92, 18, 100), 64);
    EXPECT_EQ(Lit(18, 92, 26, 100), 0);
    EXPECT_EQ(Lit(26, 92, 34, 100), 64);
    EXPECT_EQ(Lit(34, 92, 42, 100), 0);
    EXPECT_EQ(Lit(42, 92, 50, 100), 64);
    EXPECT_EQ(LitAnywhere(), 3 * 64);
}

TEST_F(FontTest, PrintingLeavesTheStateItPromises)
{
    Font* font = SolidFont(8, 'A');
    Font_Print(font, 0xFF0000FF, 10, 100, 8, "A");
    EXPECT_TRUE(PixelNear(ReadPixel(14, 96), 255, 0, 0));
    EXPECT_FALSE(Draw_GetState().alphaTest);
    EXPECT_EQ(Draw_GetState().texture, 0u);
    // Untextured and without the alpha test, a half-transparent quad draws whole.
    Draw_Color4f(0, 1, 0, 0.1f);
    Draw_Begin(DrawQuads);
    Draw_Vertex2f(100, 100), Draw_Vertex2f(110, 100), Draw_Vertex2f(110, 110), Draw_Vertex2f(100, 110);
    Draw_End();
    EXPECT_TRUE(PixelNear(ReadPixel(105, 105), 0, 255, 0));
}

TEST_F(FontTest, FullPaddedAndSelectiveGrids)
{
    std::vector<u8> texels(64 * 16 * 4, 255);
    Image* image = _Image_CreateRGBA(64, 16, texels.data(), GL_NEAREST, 0);
    Font* full = Font_Load(image, 8, 8, ' ');
    EXPECT_EQ(full->glyphCount, 16);
    EXPECT_EQ(full->glyphWidth, 0.125f);
    EXPECT_EQ(full->glyphHeight, 0.5f);
    EXPECT_EQ(full->aspect, 1.0f);
    vec2 slot9 = _Font_GetTextureCoordinate(full, ' ' + 9); // row 1, column 1
    EXPECT_EQ(slot9.x, 0.125f);
    EXPECT_EQ(slot9.y, 0.0f);
    Font* padded = Font_LoadPadded(image, 8, 8, ' ', 4);
    EXPECT_EQ(padded->glyphCount, 8);
    vec2 slot5 = _Font_GetTextureCoordinate(padded, ' ' + 5);
    EXPECT_EQ(slot5.x, 0.125f);
    EXPECT_EQ(slot5.y, 0.0f);

    Image* row = _Image_CreateRGBA(32, 8, texels.data(), GL_NEAREST, 0);
    Font* selective = nullptr;
    std::string out = CaptureStdout([&] { selective = Font_LoadSelective(row, 8, 8, 4, " ABC"); });
    EXPECT_EQ(selective->glyphCount, 36); // codes 32 to 67
    EXPECT_EQ(selective->firstCharacter, ' ');
    EXPECT_NE(out.find("find between 32 and 67: 4 characters\n"), std::string::npos) << out;
    EXPECT_NE(out.find("All 4 characters found\n"), std::string::npos) << out;
    for (char c : {'!', '0', '@'}) EXPECT_EQ(_Font_GetTextureCoordinate(selective, c).x, 0.0f) << c; // the space cell
    EXPECT_EQ(_Font_GetTextureCoordinate(selective, 'A').x, 0.25f);
    EXPECT_EQ(_Font_GetTextureCoordinate(selective, 'B').x, 0.5f);
    EXPECT_EQ(_Font_GetTextureCoordinate(selective, 'C').x, 0.75f);
}

TEST_F(FontTest, RebindingTakesTheNewGlyphCount)
{
    std::vector<u8> texels(64 * 16 * 4, 255);
    Image* image = _Image_CreateRGBA(64, 16, texels.data(), GL_NEAREST, 0);
    Font* font = Font_Load(image, 16, 16, ' '); // 4 cells
    ASSERT_EQ(font->glyphCount, 4);
    _Font_Bind(font, 8, 8, ' '); // 16 cells: more than the list held
    EXPECT_EQ(font->glyphCount, 16);
    EXPECT_EQ(_Font_GetTextureCoordinate(font, ' ' + 15).x, 0.875f);
    _Font_Bind(font, 32, 16, ' '); // 2 cells: the list is reused, the count follows
    EXPECT_EQ(font->glyphCount, 2);
    EXPECT_EQ(_Font_GetTextureCoordinate(font, ' ' + 2).x, 0.0f); // outside the font now
}

TEST_F(FontTest, FullAndSelectiveListsHaveTheirOwnAssertionSites)
{
    // Ignoring the full list's dimension check leaves the selective list's own check asking.
    Font font = {};
    font.characterWidth = 0;
    font.characterHeight = 8;
    AnswerPrompts("i\ni\n");
    std::string out = CaptureStdout([&] {
        _Font_CreateTextureCoordList(&font, 1, 1, 8, 8);
        _Font_CreateTextureCoordList(&font, 1, 1, 8, 8);
        _Font_CreateTextureCoordListSelective(&font, 1, 1, 8, 8, "A");
    });
    int asked = 0;
    for (size_t at = out.find(":Character dimensions not set\n"); at != std::string::npos; at = out.find(":Character", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2) << out; // the full list once (then ignored), the selective list once
    EXPECT_EQ(font.textureCoordinates, nullptr);
    AnswerPromptsWithEndOfInput();
}

TEST_F(FontTest, DebugFontSlotsAndPictures)
{
    Font* font = Font_GetDebugFont();
    EXPECT_EQ(Font_GetDebugFont(), font);
    EXPECT_EQ(font->glyphCount, 128);
    EXPECT_EQ(font->characterHeight, 8);
    vec2 a = _Font_GetTextureCoordinate(font, 'A'); // slot 33, grid row 2, column 1
    EXPECT_EQ(a.x, 0.0625f);
    EXPECT_EQ(a.y, 0.625f);
    EXPECT_EQ(font->image->formatTag, 3);

    // Drawn at its own size, a glyph shows its cell of the picture pixel for pixel.
    struct Glyph {
        int code;
        bool icon;
    };
    for (Glyph glyph : {Glyph{'A', false}, Glyph{'g', false}, Glyph{vrx::IconHeart, true}, Glyph{vrx::IconSun, true}}) {
        SetUp();
        if (glyph.icon) {
            Font_Icon(font, 0xFFFFFFFF, 100, 100, 8, vrx::JustifyStart, vrx::JustifyStart,
                      static_cast<vrx::IconSymbol>(glyph.code));
        } else {
            char text[2] = {static_cast<char>(glyph.code), 0};
            Font_Print(font, 0xFFFFFFFF, 100, 100, 8, text);
        }
        int cell = glyph.code - 32, inked = 0;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                bool ink = header_data[((cell / 16) * 8 + row) * 128 + (cell % 16) * 8 + column] != 0;
                inked += ink;
                EXPECT_EQ(IsLit(ReadPixel(100 + column, 99 - row)), ink) << glyph.code << " at " << column << "," << row;
            }
        }
        EXPECT_GT(inked, 8) << glyph.code;
        EXPECT_EQ(LitAnywhere(), inked) << glyph.code;
    }
}

TEST_F(FontTest, DebugFontCoversEveryPrintableCharacter)
{
    // Every printable character and icon has a face; only the space and 127 are blank.
    for (int code = 32; code < 160; ++code) {
        int cell = code - 32, inked = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) inked += header_data[((cell / 16) * 8 + row) * 128 + (cell % 16) * 8 + column];
        if (code == 32 || code == 127)
            EXPECT_EQ(inked, 0) << code;
        else
            EXPECT_GT(inked, 0) << code;
    }
    EXPECT_EQ(header_data_cmap[0] + header_data_cmap[1] + header_data_cmap[2], 0);
    EXPECT_EQ(header_data_cmap[3] & header_data_cmap[4] & header_data_cmap[5], 255);
}

TEST_F(FontTest, DrawTextUsesTheDebugFontEightUnitsHigh)
{
    DrawText(5, 20, "H", 0xFFFFFFFF);
    int x0 = 640, y0 = 480, x1 = 0, y1 = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (IsLit(ReadPixel(x, y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
    EXPECT_GE(y0, 12);
    EXPECT_LE(y1, 20);
    EXPECT_GE(x0, 5);
    EXPECT_LE(x1, 13);
}

TEST_F(FontTest, FormattedPrintingUsesTheSharedBuffer)
{
    Font* font = SolidFont(26, 'A');
    Font_Printf(font, 0xFFFFFFFF, 10, 100, 8, "%c%c", 'A', 'B');
    EXPECT_STREQ(vrel_GetPrintfBuffer(), "AB");
    EXPECT_EQ(LitAnywhere(), 2 * 64);
}

TEST_F(FontTest, IgnoredNullImageAssertionGivesAFontThatDrawsNothing)
{
    AnswerPrompts("i\n");
    Font* font = nullptr;
    std::string out = CaptureStdout([&] { font = Font_Load(nullptr, 8, 8, ' '); });
    EXPECT_NE(out.find("Font_Load got nullptr for fontImage\n"), std::string::npos);
    ASSERT_NE(font, nullptr);
    Font_Print(font, 0xFFFFFFFF, 10, 100, 8, "ABC");
    Font_Icon(font, 0xFFFFFFFF, 10, 100, 8, vrx::Centered, vrx::Centered, vrx::IconHeart);
    EXPECT_EQ(LitAnywhere(), 0);
}

// ---------------------------------------------------------------------------------------------
// TrueType text

static const char* const DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(FontTest, TrueTypeTextIsUtf8AndKerned)
{
    TrueTypeFont* font = TrueType_Load(DEJAVU_SANS, 64);
    ASSERT_TRUE(TrueType_IsLoaded(font));
    auto width = [&](const char* text) { return TrueType_TextWidth(font, 64, text); };
    EXPECT_LT(width("AV"), width("A") + width("V")); // the pair is kerned
    EXPECT_FLOAT_EQ(width("AB"), width("A") + width("B"));
    EXPECT_FLOAT_EQ(width("AB\nA"), width("AB"));     // the widest line
    const char* const sameAs[][2] = {
        {"\xC3\xA9", "\xC3\xA9"},                     // é is one glyph ...
        {"\xC3", "\xEF\xBF\xBD"},                       // ... a lead byte alone is U+FFFD
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},         // an overlong '/' two
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},               // a surrogate one
        {"\xF8\x88\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // no 5-byte forms
    };
    for (const auto& pair : sameAs) EXPECT_FLOAT_EQ(width(pair[0]), width(pair[1])) << pair[0];
    EXPECT_LT(width("\xC3\xA9"), 1.5f * width("e"));
    TrueType_Delete(font);
}

// At 256 pixels a few dozen glyphs fill the atlas: it starts afresh, and what is printed after still
// has its shapes; one text larger than the atlas draws what fits.
TEST_F(FontTest, TrueTypeAtlasStartsAfreshWhenFull)
{
    TrueTypeFont* font = TrueType_Load(DEJAVU_SANS, 256);
    Draw_Color4f(1, 1, 1, 1);
    TrueType_Print(font, 0xFFFFFFFF, 0, 480, 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    TrueType_Print(font, 0xFFFFFFFF, 0, 460, 8, "abcdefghijklmnopqrstuvwxyz0123456789");
    TrueType_Print(font, 0xFFFFFFFF, 0, 440, 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    SetUp();
    TrueType_Print(font, 0xFFFFFFFF, 100, 300, 200, "H");
    Draw_Flush();
    EXPECT_GT(Lit(122, 130, 138, 250), 1500); // the left stem, from the baseline (y 114) to the cap height
    EXPECT_EQ(Lit(150, 210, 205, 250), 0);    // between the stems, above the bar
    EXPECT_GT(Lit(150, 180, 205, 205), 500);  // the bar
    TrueType_Delete(font);
}

// Fonts that are missing, empty, not fonts, cut short or damaged: each told, none crashes, and one
// that cannot be read prints with the debug font.
TEST_F(FontTest, BadFontFilesPrintWithTheDebugFont)
{
    std::string good = ReadFile(DEJAVU_SANS), dir = ScratchDir();
    ASSERT_GT(good.size(), 100000u);
    std::string damaged = good;
    for (size_t at = 400; at < damaged.size(); at += 997) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"empty.ttf", "", false},
        {"text.ttf", "this is not a font\n", false},
        {"header.ttf", std::string("\x00\x01\x00\x00\x00\x10\x01\x00\x00\x04\x00\x10", 12), false},
        {"cut-early.ttf", good.substr(0, 1000), false},
        {"cut-half.ttf", good.substr(0, good.size() / 2), true},
        {"damaged.ttf", damaged, true},
    };
    for (const auto& font : cases) {
        SCOPED_TRACE(font.name);
        std::string path = dir + "/" + font.name;
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(font.bytes.data(), 1, font.bytes.size(), file);
        fclose(file);
        SetUp();
        TrueTypeFont* loaded = TrueType_Load(path.c_str(), 32);
        TrueType_Print(loaded, 0xFFFFFFFF, 10, 100, 16, "Hello, world \xE2\x82\xAC");
        Draw_Flush();
        if (!font.readable) {
            EXPECT_FALSE(TrueType_IsLoaded(loaded));
            EXPECT_GT(Lit(10, 84, 200, 100), 50); // the debug font's letters
        }
        EXPECT_GE(TrueType_TextWidth(loaded, 16, "Hello"), 0.0f);
        TrueType_Delete(loaded);
    }
    TrueTypeFont* missing = TrueType_Load((dir + "/nowhere.ttf").c_str(), 32);
    EXPECT_FALSE(TrueType_IsLoaded(missing));
    TrueType_Delete(missing);
    TrueTypeFont* folder = nullptr;
    std::string told = CaptureStderr([&] {
        folder = TrueType_Load(dir.c_str(), 32);
        TrueType_TextWidth(folder, 16, "Hello");
    });
    EXPECT_FALSE(TrueType_IsLoaded(folder));
    EXPECT_NE(told.find(dir + " is a folder, not a font"), std::string::npos) << told;
    TrueType_Delete(folder);
}

// fontgen --grid: a TrueType font as a grid font the bitmap printer loads with the call it prints.
TEST_F(FontTest, FontgenMakesAGridFontFromATrueTypeFont)
{
    std::string dir = ScratchDir(), grid = dir + "/grid.png";
    ProcessResult made = RunProcess({FONTGEN, "--grid", DEJAVU_SANS, "16", grid});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    int cellWidth = 0, cellHeight = 0;
    ASSERT_EQ(sscanf(made.out.c_str() + made.out.find("cells of"), "cells of %d x %d", &cellWidth, &cellHeight), 2) << made.out;
    EXPECT_NE(made.out.find("Font_LoadPadded("), std::string::npos);
    Image* image = Image_LoadFile(grid.c_str(), vrx::Nearest);
    EXPECT_EQ(image->width, 16 * cellWidth);
    Font* font = Font_LoadPadded(image, static_cast<s16>(cellWidth), static_cast<s16>(cellHeight), ' ', 16);
    Font_Print(font, 0xFFFFFFFF, 10, 100, 40, "H ");
    Draw_Flush();
    float characterWidth = 40.0f * cellWidth / cellHeight;
    EXPECT_GT(Lit(10, 60, 10 + static_cast<int>(characterWidth), 100), 100);
    EXPECT_EQ(Lit(11 + static_cast<int>(characterWidth), 60, 10 + static_cast<int>(2 * characterWidth), 100), 0);

    std::string notAFont = dir + "/not-a-font.ttf";
    ASSERT_TRUE(RunShell("echo nothing > " + notAFont));
    ProcessResult refused = RunProcess({FONTGEN, "--grid", notAFont, "16", dir + "/refused.png"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find(notAFont), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(dir + "/refused.png"), "");
}
