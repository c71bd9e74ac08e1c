// The demo drawn with its real code at chosen rows, checked by the pixels read back.
// Screenshots of a few rows are saved under build/screenshots/ for the README.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "capture.h"
#include "demo.h"
#include "gl-fixture.h"
#include "process.h"
#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"

static Demo demo; // like the program's own: zero-initialised at load

class DemoTest : public GLFixture {
protected:
    static void SetUpTestSuite()
    {
        GLFixture::SetUpTestSuite();
        EXPECT_EQ(demo.music, nullptr);
        EXPECT_EQ(demo.currentScene, 0);
        EXPECT_FALSE(demo.WantQuit());
        CaptureStdout([] { demo.Init(); }); // the assets are read from the repository root
        mkdir(SCREENSHOTS, 0777);
    }
    void DrawRow(int row)
    {
        SyncPlayer_Pause(true);
        SyncPlayer_SetRow(row);
        demo.Draw();
    }
    static void Save(const char* name) { SavePNG(std::string(SCREENSHOTS) + "/" + name); }
    static constexpr const char* SCREENSHOTS = VREL_BINARY_DIR "/screenshots";
};

static Pixel Palette(u8 entry, float scale = 1.0f)
{
    Color4f c = ColorToFloats(islandColors[entry]);
    return {static_cast<int>(lroundf(c.red * scale * 255)), static_cast<int>(lroundf(c.green * scale * 255)),
            static_cast<int>(lroundf(c.blue * scale * 255)), 255};
}

static Pixel wanted;
static bool IsWanted(Pixel p) { return PixelNear(p, wanted.r, wanted.g, wanted.b, 2); }
static bool IsWhite(Pixel p) { return PixelNear(p, 255, 255, 255, 2); }

TEST_F(DemoTest, InitBuildsTheFixedLayout)
{
    ASSERT_NE(demo.music, nullptr);
    ASSERT_NE(demo.cubePositions, nullptr);
    EXPECT_EQ(demo.font, Font_GetDebugFont());
    EXPECT_EQ(demo.palette->colors, islandColors);
    EXPECT_NEAR(demo.cubePositions[0].x, -36.88f, 0.01f);
    EXPECT_NEAR(demo.cubePositions[0].y, -43.01f, 0.01f);
    EXPECT_EQ(demo.cubePositions[0].z, 200.0f);
    EXPECT_NEAR(demo.cubePositions[1].x, -51.88f, 0.01f);
    EXPECT_NEAR(demo.cubePositions[1].y, -3.17f, 0.01f);
    EXPECT_EQ(demo.cubePositions[1].z, 190.0f);
    EXPECT_EQ(demo.cubePositions[38].z, -180.0f);
    EXPECT_NEAR(demo.textPositions[0].x, 0.01f, 0.01f);
    EXPECT_NEAR(demo.textPositions[0].y, 5.15f, 0.01f);
    EXPECT_EQ(demo.textPositions[3].z, -100.0f);
    EXPECT_EQ(demo.logoImage->width, 40);
    EXPECT_EQ(demo.logoImage->height, 16);
}

TEST_F(DemoTest, RowZeroIsAllWhite)
{
    DrawRow(0);
    EXPECT_EQ(CountPixels(0, 0, 640, 480, IsWhite), 640 * 480);
    EXPECT_EQ(demo.currentScene, 0);
    Save("row-000.png");
}

TEST_F(DemoTest, OutlinesInTheirPaletteColoursOverTheGreyBackground)
{
    DrawRow(236);
    Save("row-236.png");
    wanted = Pixel{13, 13, 13, 255}; // grey level 0.05
    EXPECT_GT(CountPixels(0, 0, 640, 480, IsWanted), 640 * 480 / 4);
    EXPECT_TRUE(PixelNear(ReadPixel(320, 240), 13, 13, 13)); // the centre stays empty
    for (u8 entry : {2, 1, 8, 12}) {
        wanted = Palette(entry);
        EXPECT_GT(CountPixels(0, 0, 640, 480, IsWanted), 500) << "palette entry " << int(entry);
    }
    wanted = Palette(3);
    EXPECT_EQ(CountPixels(0, 0, 640, 480, IsWanted), 0);
}

TEST_F(DemoTest, LogoAndTitleAtRow250)
{
    DrawRow(250);
    Save("row-250.png");
    // The 40 x 16 logo at ten times its size, centred at (320, 279): x 120..520, y 199..359.
    EXPECT_TRUE(IsWhite(ReadPixel(135, 344)));  // the logo's ink at picture pixel (1, 1)
    EXPECT_FALSE(IsWhite(ReadPixel(125, 354))); // its transparent corner
    EXPECT_GT(CountPixels(120, 199, 520, 359, IsWhite), 10000);
    EXPECT_EQ(CountPixels(0, 360, 640, 480, IsWhite), 0);
    // The title: seven 32-unit characters centred on x = 320 with their top at 173.
    int title = CountPixels(208, 141, 432, 173, IsWhite);
    EXPECT_GT(title, 1500);
    EXPECT_EQ(CountPixels(0, 0, 640, 140, IsWhite), 0);
    EXPECT_EQ(CountPixels(0, 141, 200, 173, IsWhite) + CountPixels(440, 141, 640, 173, IsWhite), 0);
}

TEST_F(DemoTest, CubeSceneColours)
{
    DrawRow(300);
    Save("row-300.png");
    EXPECT_EQ(demo.currentScene, 1);
    float clear = static_cast<float>(sync_get_val(clear_i, 300));
    EXPECT_GT(clear, 0.3f);
    EXPECT_LT(clear, 0.5f);
    wanted = Palette(4, clear);
    EXPECT_GT(CountPixels(0, 0, 640, 480, IsWanted), 10000); // the background
    float t = static_cast<float>(sync_get_val(mist_cube_colorLerp, 300));
    Color4f a = ColorToFloats(islandColors[4]), b = ColorToFloats(islandColors[2]);
    wanted = Pixel{static_cast<int>(lroundf(((1 - t) * a.red + t * b.red) * 255)),
                   static_cast<int>(lroundf(((1 - t) * a.green + t * b.green) * 255)),
                   static_cast<int>(lroundf(((1 - t) * a.blue + t * b.blue) * 255)), 255};
    EXPECT_GT(CountPixels(0, 0, 640, 480, IsWanted), 500); // cubes in the blended colour
    EXPECT_GT(CountPixels(0, 0, 640, 480, IsWhite), 100);  // the white cube of "mist:cube_light"
    EXPECT_FALSE(Draw_GetState().depthTest);
}

TEST_F(DemoTest, WhiteCubeFollowsTheLightTrack)
{
    DrawRow(268); // the light reads -1: no white cube yet (the scene track still says logo)
    EXPECT_EQ(demo.currentScene, 0);
    DrawRow(344);
    Save("row-344.png");
    EXPECT_GT(CountPixels(0, 0, 640, 480, IsWhite), 100);
}

TEST_F(DemoTest, Row416DrawsNothingAndWantsToQuit)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    DrawRow(416);
    EXPECT_EQ(demo.currentScene, 99);
    EXPECT_TRUE(demo.WantQuit());
    EXPECT_TRUE(PixelNear(ReadPixel(320, 240), 51, 102, 153)); // the back buffer as it was
    EXPECT_EQ(Draw_GetMatrixMode(), DrawModelView);
    float modelView[16];
    Draw_GetMatrix(DrawModelView, modelView);
    EXPECT_EQ(modelView[12], 0.0f); // identity, without the 0.375 shift
    DrawRow(415);
    EXPECT_FALSE(demo.WantQuit());
}

TEST_F(DemoTest, MissingLogoGivesTheCheckerboard)
{
    std::string directory = MakeTempDir();
    ASSERT_TRUE(RunShell("mkdir -p " + directory + "/assets && cp assets/tessarun_thx.ogg " + directory + "/assets/"));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    AnswerPromptsWithEndOfInput();
    Demo other = {};
    CaptureStdout([&] { other.Init(); });
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(other.logoImage->width, 8);
    EXPECT_EQ(other.logoImage->formatTag, 3);
    RunShell("rm -rf " + directory);
}
