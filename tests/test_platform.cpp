// Platform runtime: the letterboxed viewport and the facade's queries.
#include <gtest/gtest.h>

#include "capture.h"
#include "pc/pc-platform.h"
#include "process.h"

TEST(PlatformViewport, FitsTheDesignAspectCentred)
{
    struct Row {
        int width, height, designWidth, designHeight;
        PlatformViewport expected;
    };
    const Row rows[] = {
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},
        {800, 1000, 640, 480, {0, 200, 800, 600}},
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1920, 1080, 854, 480, {0, 0, 1920, 1079}},
        {1000, 1000, 854, 480, {0, 219, 1000, 562}},
    };
    for (const Row& row : rows) {
        PlatformViewport v = Platform_FitViewport(row.width, row.height, row.designWidth, row.designHeight);
        EXPECT_EQ(v.x, row.expected.x) << row.width << "x" << row.height;
        EXPECT_EQ(v.y, row.expected.y) << row.width << "x" << row.height;
        EXPECT_EQ(v.width, row.expected.width) << row.width << "x" << row.height;
        EXPECT_EQ(v.height, row.expected.height) << row.width << "x" << row.height;
    }
}

TEST(PlatformFacade, LogicalScreenAndFlags)
{
    EXPECT_EQ(vrel_GetScreenWidth(), 640);
    EXPECT_EQ(vrel_GetScreenHeight(), 480);
    EXPECT_EQ(vrel_GetController(0), vrel_GetController(3));
    EXPECT_TRUE(vrel_IsFlagSet(FlagHoldA | FlagFullScreen, FlagFullScreen | FlagSplashScreen));
    EXPECT_FALSE(vrel_IsFlagSet(FlagHoldA, FlagFullScreen));
}

// The portable code reaches the platform only through the platform interface: no file of the
// portable modules, the sync system or the run modes includes a header of the PC layer.
TEST(PlatformLayer, PortableCodeIncludesNoPcHeader)
{
    for (const char* folder : {"source/cross", "sync", "source/modes"}) {
        std::string found = CaptureStdout([&] {
            RunShell(std::string("grep -rln '#include \"pc/' '") + VREL_SOURCE_DIR + "/" + folder + "'");
        });
        EXPECT_EQ(found, "") << folder;
    }
}
