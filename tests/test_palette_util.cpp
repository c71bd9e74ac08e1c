// Colours, palettes, numeric utilities and vector functions.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "cross/vrel-random.h"
#include "vrel/vrel-palette.h"
#include "vrel/vrel-util.h"
#include "vrel/vrel-vectorfunctions.h"

// Pins down the results of small helpers: packed colours with red in the top byte, palettes that
// take an index modulo their size, clamping, random ranges and vector functions. Several checks
// walk a table of inputs and expected values. The tests stand alone, but the random ones share the
// C library's seed, so they reseed before relying on a sequence.
TEST(Colour, ConversionsTable)
{
    Color4f c = ColorToFloats(0x096FBCFF);
    EXPECT_EQ(c.red, 9 / 255.0f);
    EXPECT_EQ(c.green, 111 / 255.0f);
    EXPECT_EQ(c.blue, 188 / 255.0f);
    EXPECT_EQ(c.alpha, 1.0f);

    struct Row {
        Color4f components;
        u32 expected;
    };
    // In the last row 17.99 becomes 17 (0x11), where rounding would give 0x12.
    const Row rows[] = {
        {{255, 128, 0.9f, 300}, 0xFF80002C}, // 0.9 truncates to 0, 300 keeps its low 8 bits
        {{0, 0, 0, 0}, 0x00000000},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0x01010101}, // components are 0..255, not 0..1
        {{17.99f, 34, 51, 255}, 0x112233FF},
    };
    for (const Row& row : rows) EXPECT_EQ(ComponentsToColor(row.components), row.expected);

    u32 components = ColorToComponents(0x11223344);
    // Read in memory order, so red must sit at the lowest address; on a little-endian machine the
    // integer itself is 0x44332211.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&components);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);
}

TEST(Palette, DefaultPaletteAndWrappingIndices)
{
    Palette* palette = Palette_GetDefault();
    EXPECT_EQ(Palette_GetDefault(), palette);
    EXPECT_EQ(palette->size, 8);
    struct Row {
        u8 index;
        u32 expected;
    };
    // Indices wrap at the size of 8: 8 gives entry 0, 9 gives entry 1, and 255 = 31 * 8 + 7 gives
    // entry 7.
    const Row rows[] = {{0, 0x484848FF}, {1, 0x74569BFF}, {7, 0x7D7A76FF}, {8, 0x484848FF}, {9, 0x74569BFF}, {255, 0x7D7A76FF}};
    for (const Row& row : rows) EXPECT_EQ(Palette_GetColor(palette, row.index), row.expected) << int(row.index);
    Color4f c = Palette_GetColor4f(palette, 10);
    EXPECT_EQ(c.blue, 0xBC / 255.0f);
}

TEST(Palette, RefersToTheCallersArray)
{
    u32 colours[16] = {};
    Palette* palette = Palette_Create(colours, 16);
    // 17 modulo 16 is 1, so the write lands in the caller's second element. The palette holds no
    // copy, so the array must outlive its use.
    Palette_SetColor(palette, 17, 0xABCDEF01);
    EXPECT_EQ(colours[1], 0xABCDEF01u);
    colours[5] = 0x12345678;
    EXPECT_EQ(Palette_GetColor(palette, 21), 0x12345678u);
    Palette* empty = Palette_CreateEmpty(300);
    // The stored size keeps 8 bits: 300 becomes 44.
    EXPECT_EQ(empty->size, 300 & 0xFF);
    ASSERT_NE(empty->colors, nullptr);
    empty->colors[299] = 1; // the block holds all 300 entries
}

TEST(NumericUtilities, Table)
{
    EXPECT_EQ(vrx::clampU32(5, 10, 20), 10u);
    EXPECT_EQ(vrx::clampU32(15, 10, 20), 15u);
    EXPECT_EQ(vrx::clampU32(25, 10, 20), 20u);
    EXPECT_EQ(vrx::clampF(25, 10, 20), 20.0f);
    EXPECT_EQ(vrx::clampF(-1, 10, 20), 10.0f);
    EXPECT_EQ(vrx::clampF(12.5f, 10, 20), 12.5f);
    EXPECT_EQ(vrx::minF(1, 2), 1.0f);
    EXPECT_EQ(vrx::maxF(1, 2), 2.0f);
    EXPECT_EQ(vrx::minU32(3, 2), 2u);
    EXPECT_EQ(vrx::maxU32(3, 2), 3u);
    EXPECT_NEAR(vrx::Deg2Rad(180), 3.1415927f, 1e-6);
    EXPECT_NEAR(vrx::Rad2Deg(3.1415927f / 2), 90.0f, 1e-4);
    struct FilterRow {
        int mode;
        unsigned gl;
    };
    // Modes past 5, here 6 and 99, fall back to GL_LINEAR.
    const FilterRow filters[] = {{0, GL_NEAREST}, {1, GL_LINEAR}, {2, GL_NEAREST_MIPMAP_NEAREST}, {3, GL_LINEAR_MIPMAP_NEAREST},
                                 {4, GL_NEAREST_MIPMAP_LINEAR}, {5, GL_LINEAR_MIPMAP_LINEAR}, {6, GL_LINEAR}, {99, GL_LINEAR}};
    for (const FilterRow& row : filters)
        EXPECT_EQ(vrx::TextureFilterToGLFilter(static_cast<vrx::TextureFilterModes>(row.mode)), row.gl) << row.mode;
}

TEST(NumericUtilities, RandomNumbersFollowTheCLibraryGenerator)
{
    // Twenty raw numbers are recorded, then the same seed replays them through the helpers. The
    // indices line up only while a helper call draws exactly one number.
    srand(100);
    int expected[20];
    for (int& value : expected) value = rand();
    srand(100);
    for (int i = 0; i < 10; ++i) {
        float f = vrx::GetRandomFloat(-100, 100);
        // The factor is about 1 / 2^31: a raw 2^30 gives 0.5, then 0.5 * 200 - 100 = 0. The float
        // steps are repeated as they are because the comparison is exact.
        EXPECT_EQ(f, static_cast<float>(expected[i]) * 4.656613e-10f * 200.0f + -100.0f);
        EXPECT_GE(f, -100.0f);
        EXPECT_LE(f, 100.0f);
    }
    // The upper bound is excluded: 9 - 5 = 4 leaves remainders 0..3, so results run from 5 to 8.
    for (int i = 10; i < 20; ++i) EXPECT_EQ(vrx::GetRandomInt(5, 9), 5 + expected[i] % 4);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(vrx::GetRandomInt(3, 4), 3);

    srand(100); // the demo's first cube: about (-36.88, -43.01)
    EXPECT_NEAR(vrx::GetRandomFloat(-100, 100), -36.88f, 0.01f);
    EXPECT_NEAR(vrx::GetRandomFloat(-100, 100), -43.01f, 0.01f);
}

// The generator the browser and Windows use in place of their C libraries' gives the GNU C library's
// very numbers, for any seed.
TEST(NumericUtilities, TheFrameworksGeneratorIsTheGnuCLibrarys)
{
    for (unsigned seed : {0u, 1u, 100u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        srand(seed);
        _Random_Seed(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(_Random_Next(), rand()) << "seed " << seed << ", number " << i;
    }
}

TEST(VectorFunctions, RotationsColoursAndCurve)
{
    vec3 z = V3f_RotateZFunc({1, 0, 5}, static_cast<float>(M_PI / 2));
    // The cosine of a float quarter turn is not exactly 0, hence the tolerance; the coordinate
    // along the axis must stay exact.
    EXPECT_NEAR(z.x, 0, 1e-6);
    EXPECT_NEAR(z.y, 1, 1e-6);
    EXPECT_EQ(z.z, 5);
    vec3 y = V3f_RotateYFunc({1, 0, 0}, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(y.x, 0, 1e-6);
    EXPECT_EQ(y.y, 0);
    EXPECT_NEAR(y.z, 1, 1e-6);
    vec3 colour = V3f_HexToColorFunc(255, 0, 51);
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.z, 0.2f);

    EXPECT_EQ(V3f_BezierFuncF(0, 2, 5, 7, 3), 8.0f);   // p0 cubed
    EXPECT_EQ(V3f_BezierFuncF(1, 2, 5, 7, 3), 27.0f);  // p3 cubed
    float t = 0.5f, u = 0.5f;
    // The powers take in the control values too. At t = 0.5 the terms are 1 + 14.0625 + 55.125 +
    // 3.375 = 73.5625.
    double expected = pow(2 * u, 3) + pow(5 * 3 * t * u, 2) + u * pow(7 * 3 * t, 2) + pow(3 * t, 3);
    EXPECT_NEAR(V3f_BezierFuncF(t, 2, 5, 7, 3), expected, 1e-4);
    vec3 curve = V3f_BezierFuncV3(1, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {2, 3, 4});
    EXPECT_EQ(curve.x, 8.0f);
    EXPECT_EQ(curve.y, 27.0f);
    EXPECT_EQ(curve.z, 64.0f);
}
