// Splash screen: the layout, the values it returns, the sweep, the hold message and bar.
// Each test runs in its own process, so the splash's animation starts from 0 in each.
#include <GL/gl.h>

#include "gl-fixture.h"
#include "vrel/vrel-splash.h"

static const Pixel SWEEP = {0xF7, 0xFF, 0xAE, 255}; // default palette entry 3
static const Pixel REST = {0xA9, 0xAF, 0xA6, 255};  // default palette entry 6

static bool IsSweep(Pixel p) { return PixelNear(p, SWEEP.r, SWEEP.g, SWEEP.b); }
static bool IsRest(Pixel p) { return PixelNear(p, REST.r, REST.g, REST.b); }

class SplashTest : public GLFixture {
protected:
    // The letters stand between y 80 and 400; the text beside them is small, the hold message lower.
    static int LetterPixels(bool (*match)(Pixel)) { return CountPixels(0, 81, 640, 400, match); }
};

TEST_F(SplashTest, LayoutOnTheLogicalScreen)
{
    vrx::DrawSplashScreen(0.0f, false, 0.0f);
    SplashLayout layout = Splash_GetLayout();
    EXPECT_FLOAT_EQ(layout.areaBottom, 80.0f);
    EXPECT_FLOAT_EQ(layout.areaTop, 400.0f);
    EXPECT_NEAR(layout.lineWidth, 480.0f / 19.0f, 1e-4);
    EXPECT_NEAR(layout.lineHeight, 13.3333f, 1e-3);
    EXPECT_NEAR(layout.skew, 75.789f, 1e-3);
    EXPECT_NEAR(layout.x0, 42.105f, 1e-3);
    EXPECT_NEAR(layout.textX, 357.53f, 1e-2);
    EXPECT_NEAR(layout.textY, 186.67f, 1e-2);
    // At rest every column is drawn in the resting colour, and nothing of the sweep shows.
    EXPECT_GT(LetterPixels(IsRest), 20000);
    EXPECT_EQ(LetterPixels(IsSweep), 0);
}

TEST_F(SplashTest, ValuesAtOneSecondPerFrameAndTheSweep)
{
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
    int sweepPixels[5] = {};
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FLOAT_EQ(vrx::DrawSplashScreen(1.0f, false, 0.0f), expected[frame]) << frame;
        sweepPixels[frame] = LetterPixels(IsSweep);
    }
    // Frame 2 ends the first half of the cycle (p = 1.0): all 19 columns swept, none returned yet,
    // so the letters show no resting colour but the small print beside them.
    EXPECT_GT(sweepPixels[1], 20000);
    EXPECT_GT(sweepPixels[1], sweepPixels[0]);
    // Frame 4 (p = 2.0) has every column back at rest.
    EXPECT_EQ(sweepPixels[3], 0);
    EXPECT_GT(sweepPixels[0], 0);
    EXPECT_LT(sweepPixels[0], sweepPixels[1]);
}

TEST_F(SplashTest, SweepAtItsEndCoversEveryColumn)
{
    vrx::DrawSplashScreen(2.0f, false, 0.0f); // p = 1.0
    int sweep = LetterPixels(IsSweep), rest = LetterPixels(IsRest);
    vrx::DrawSplashScreen(0.0f, false, 0.0f);
    EXPECT_GT(sweep, 20000);
    EXPECT_LT(rest, 1000) << "only the version and platform text stay in the resting colour";
}

TEST_F(SplashTest, AHugeStepWrapsAtOnceToTheSamePicture)
{
    // 1e30 s of animation: a subtraction loop would never end; the remainder gives p = 2, all at rest.
    vrx::DrawSplashScreen(1e30f, false, 0.0f);
    EXPECT_EQ(LetterPixels(IsSweep), 0);
    EXPECT_GT(LetterPixels(IsRest), 20000);
}

TEST_F(SplashTest, HoldMessageAndBar)
{
    struct Row {
        bool show;
        float holdSeconds;
        int barEnd; // 0: no bar
    };
    const Row rows[] = {{false, 0.5f, 0}, {true, 0.0f, 0}, {true, 0.5f, 320}, {true, 1.5f, 440}};
    for (const Row& row : rows) {
        vrx::DrawSplashScreen(0.0f, row.show, row.holdSeconds);
        // The message is 120 units wide at x 260, its top at y 72; the bar spans y 52 to 56.
        EXPECT_EQ(CountPixels(260, 64, 380, 73, IsSweep) > 0, row.show) << row.show << " " << row.holdSeconds;
        int bar = CountPixels(0, 52, 640, 57, IsSweep);
        EXPECT_EQ(bar, row.barEnd == 0 ? 0 : (row.barEnd - 260) * 4) << row.holdSeconds;
        if (row.barEnd > 0) {
            EXPECT_TRUE(IsSweep(ReadPixel(row.barEnd - 1, 54)));
            EXPECT_FALSE(IsSweep(ReadPixel(row.barEnd, 54)));
            EXPECT_TRUE(IsSweep(ReadPixel(260, 54)));
            EXPECT_FALSE(IsSweep(ReadPixel(259, 54)));
        }
    }
}
