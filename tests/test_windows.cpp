// The Windows program, built with mingw-w64 (scripts/release), played under Wine: Mesa's OpenGL
// through Wine's WGL, OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/process.h"
#include "vrel/vrel-png.h"

static const std::string WINDOWS_SHOW = VREL_SOURCE_DIR "/build-windows/new-show.exe";

// Pixels that differ between two frames of the same size; -1 when either cannot be read.
static int DifferingPixels(const std::string& a, const std::string& b)
{
    PNGFile* first = PNG_ReadFile(a.c_str());
    PNGFile* second = PNG_ReadFile(b.c_str());
    int differing = -1;
    if (first != nullptr && second != nullptr && first->width == second->width && first->height == second->height) {
        differing = 0;
        for (int y = 0; y < first->height; ++y)
            for (int x = 0; x < first->width; ++x) differing += PNG_GetRGBA(first, x, y) != PNG_GetRGBA(second, x, y);
    }
    for (PNGFile* png : {first, second}) {
        if (png == nullptr) continue;
        PNG_DeleteData(png);
        delete png;
    }
    return differing;
}

class WindowsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef VREL_SANITIZE
        GTEST_SKIP() << "the Windows program is the same for both builds: the plain build's tests play it";
#endif
        if (access(WINDOWS_SHOW.c_str(), R_OK) != 0) GTEST_SKIP() << WINDOWS_SHOW << " is not built (scripts/release builds it)";
        if (!RunShell("command -v wine > /dev/null")) GTEST_SKIP() << "wine is not installed (scripts/setup installs it)";
        folder = MakeTempDir();
        ASSERT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -b 16 -c 2 music.wav synth 8 sine 220 sine 330 vol 0.3 && "
                             "oggenc -Q -o music.ogg music.wav"));
    }

    ProcessResult RunUnderWine(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> argv = {"/usr/bin/wine", WINDOWS_SHOW};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> variables = {"WINEPREFIX=" + ScratchDir() + "/wine", "WINEDEBUG=-all", "ALSOFT_DRIVERS=null"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        return RunProcess(argv, "", true, variables, folder);
    }

    std::string folder;
};

TEST_F(WindowsProgram, CapturesTheFramesThePcCaptures)
{
    ProcessResult windows = RunUnderWine({"--png", "windows", "--size", "320x240"});
    ASSERT_EQ(windows.exitStatus, 0) << windows.err;
    EXPECT_NE(windows.out.find("480 frames written"), std::string::npos) << windows.out;
    ProcessResult pc = RunProcess({NEW_SHOW, "--png", "pc", "--size", "320x240"}, "", true, {"ALSOFT_DRIVERS=null"}, folder);
    ASSERT_EQ(pc.exitStatus, 0) << pc.err;
    const int MOST = 320 * 240 / 100; // within 1 % of the pixels
    for (const char* frame : {"000000", "000120", "000240", "000360", "000479"}) {
        int differing = DifferingPixels(folder + "/windows/" + frame + ".png", folder + "/pc/" + frame + ".png");
        EXPECT_GE(differing, 0) << frame;
        EXPECT_LE(differing, MOST) << frame;
    }
    EXPECT_EQ(access((folder + "/windows/000480.png").c_str(), F_OK), -1) << "the Windows program drew past the show's end";
}

// The show's random layout (the cube flight) comes from the same generator on Windows as on the PC:
// every frame of the whole show at 2 fps is the PC's, within the 1 % the GL's rounding takes.
TEST_F(WindowsProgram, VantoreDrawsThePcsShowAtEveryFrame)
{
    const std::string windowsVantore = VREL_SOURCE_DIR "/build-windows/vantore.exe";
    if (access(windowsVantore.c_str(), R_OK) != 0) GTEST_SKIP() << windowsVantore << " is not built (scripts/release builds it)";
    std::vector<std::string> options = {"--png", "", "--size", "320x240", "--fps", "2"};
    options[1] = folder + "/windows";
    std::vector<std::string> argv = {"/usr/bin/wine", windowsVantore};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessResult windows = RunProcess(argv, "", true, {"WINEPREFIX=" + ScratchDir() + "/wine", "WINEDEBUG=-all", "ALSOFT_DRIVERS=null"},
                                       VREL_SOURCE_DIR);
    ASSERT_EQ(windows.exitStatus, 0) << windows.err;
    options[1] = folder + "/pc";
    options.insert(options.begin(), VANTORE);
    ProcessResult pc = RunProcess(options, "", true, {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
    ASSERT_EQ(pc.exitStatus, 0) << pc.err;
    EXPECT_NE(pc.out.find("104 frames written"), std::string::npos) << pc.out;
    const int MOST = 320 * 240 / 100;
    int compared = 0;
    for (int frame = 0; frame < 104; ++frame) {
        char name[16];
        snprintf(name, sizeof(name), "/%06d.png", frame);
        int differing = DifferingPixels(folder + "/windows" + name, folder + "/pc" + name);
        EXPECT_GE(differing, 0) << name;
        EXPECT_LE(differing, MOST) << "frame " << frame << " (row " << frame * 4 << ")";
        compared += differing >= 0;
    }
    EXPECT_EQ(compared, 104);
}

// No public header brings windows.h, whose macros rename the framework's words (DrawText becomes
// DrawTextA): the Windows library defines the functions by the names a show calls.
TEST_F(WindowsProgram, TheLibraryHasTheHeadersNames)
{
    const std::string library = VREL_SOURCE_DIR "/build-windows/libvrel.a";
    ProcessResult symbols = RunProcess({"/usr/bin/x86_64-w64-mingw32-nm", "--defined-only", library});
    ASSERT_EQ(symbols.exitStatus, 0) << symbols.err;
    EXPECT_NE(symbols.out.find(" T _Z8DrawTextssPKcj\n"), std::string::npos) << "DrawText(s16, s16, const char*, u32)";
    EXPECT_EQ(symbols.out.find("DrawTextA"), std::string::npos);
    EXPECT_EQ(symbols.out.find("DrawStateA"), std::string::npos);
    EXPECT_FALSE(RunShell("grep -rl 'include <windows.h>' '" VREL_SOURCE_DIR "/include'")) << "a public header includes windows.h";
}

TEST_F(WindowsProgram, RefusesAuthoringInWords)
{
    ProcessResult result = RunUnderWine({"--author"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("authoring runs in the show's Linux build"), std::string::npos) << result.err;
}

// A driver without OpenGL 3.3 core (Mesa told to claim 2.1 only, under Wine's WGL) ends the program
// with status 1 and the words the PC says, in a window and offscreen alike (standard error here; a
// message box where the program has no console).
TEST_F(WindowsProgram, WithoutOpenGL33ItSaysWhatItNeeds)
{
    for (std::vector<std::string> arguments : {std::vector<std::string>{"--window"}, {"--png", "frames", "--to", "8"}}) {
        ProcessResult result = RunUnderWine(arguments, {"MESA_GL_VERSION_OVERRIDE=2.1"});
        EXPECT_EQ(result.exitStatus, 1) << arguments[0] << result.err;
        EXPECT_NE(result.err.find("this show draws with OpenGL 3.3 (core profile), which this machine's OpenGL driver does not offer"),
                  std::string::npos) << arguments[0] << result.err;
    }
}
