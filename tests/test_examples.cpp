// The example programs run whole: the framework tour passes its splash gate, draws its menu and
// ends on Escape; the scene viewer shows a file; the shader show captures the same frames twice and
// takes a saved shader in author mode.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-png.h"

static bool Near(u32 rgba, u32 expected, int tolerance = 6)
{
    for (int shift = 8; shift < 32; shift += 8) {
        int a = (rgba >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

TEST(FrameworkTour, PassesTheGateDrawsTheMenuAndEndsOnEscape)
{
    std::string shot = ScratchDir() + "/tour.png";
    std::string splashShot = ScratchDir() + "/tour-splash.png";
    // Hold the left mouse button (button A) over the window for 1.5 s to pass the gate.
    std::string script = std::string("'") + FRAMEWORK_TOUR + "' & tour=$!; sleep 2; " + ShellFindWindow("^framework-tour$") +
                         ShellWindowShot(splashShot) +
                         "xdotool mousemove --window $window 320 300 mousedown 1; sleep 1.5; xdotool mouseup 1; sleep 1; " +
                         ShellWindowShot(shot) + "xdotool key --window $window Escape; wait $tour";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.size() - 14), "DoProgramExit\n");

    PNGFile* splash = PNG_ReadFile(splashShot.c_str());
    ASSERT_NE(splash, nullptr);
    // The letters, at rest or swept (where the sweep is depends on how long start-up took).
    int letterPixels = 0;
    for (int x = 0; x < 640; x += 2) {
        u32 pixel = PNG_GetRGBA(splash, x, 240);
        letterPixels += Near(pixel, 0xA9AFA6FF) || Near(pixel, 0xF7FFAEFF);
    }
    EXPECT_GT(letterPixels, 40) << "the splash's letters";

    PNGFile* tour = PNG_ReadFile(shot.c_str());
    ASSERT_NE(tour, nullptr);
    ASSERT_EQ(tour->width, 640);
    // The menu window's top-left corner is at (20, 460): its title bar is white right of the title,
    // its border one unit outside in the highlight colour, and its body black.
    EXPECT_TRUE(Near(PNG_GetRGBA(tour, 200, 456), 0xFFFFFFFF)) << std::hex << PNG_GetRGBA(tour, 200, 456);
    EXPECT_TRUE(Near(PNG_GetRGBA(tour, 19, 400), 0x7F7FFFFF)) << std::hex << PNG_GetRGBA(tour, 19, 400);
    EXPECT_TRUE(Near(PNG_GetRGBA(tour, 210, 330), 0x000000FF)) << std::hex << PNG_GetRGBA(tour, 210, 330);
    EXPECT_FALSE(Near(PNG_GetRGBA(tour, 320, 240), 0xA9AFA6FF)); // the splash is gone
}

TEST(SceneViewer, ShowsARealFileAndEndsOnEscape)
{
    std::string shot = ScratchDir() + "/viewer.png";
    std::string file = std::string(VREL_TESTDATA_DIR) + "/fbx/maya_cube_7500_binary.fbx";
    std::string script = std::string("'") + SCENE_VIEWER + "' '" + file + "' & viewer=$!; sleep 1; " + ShellFindWindow("^scene-viewer$") +
                         "sleep 0.7; " + ShellWindowShot(shot) + "xdotool key --window $window Escape; wait $viewer";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("\tMesh pCube1"), std::string::npos) << result.out;
    PNGFile* picture = PNG_ReadFile(shot.c_str());
    ASSERT_NE(picture, nullptr);
    // The cube fills the middle of the window; the background is a dark blue-grey (31, 31, 41).
    int shown = 0;
    for (int y = 140; y < 340; y += 4)
        for (int x = 220; x < 420; x += 4) shown += !Near(PNG_GetRGBA(picture, x, y), 0x1F1F29FF, 12);
    EXPECT_GT(shown, 500) << "of 2500 sampled pixels";
    // Without a matcap of one's own the model is shaded (a lit sphere), not black and white blocks.
    std::set<u32> shades;
    for (int y = 140; y < 340; y += 2)
        for (int x = 220; x < 420; x += 2) {
            u32 colour = PNG_GetRGBA(picture, x, y);
            int red = colour >> 24;
            if (!Near(colour, 0x1F1F29FF, 12) && red > 40 && red < 215) shades.insert(colour);
        }
    EXPECT_GT(shades.size(), 20u) << "distinct mid-tone shades on the model";
}

TEST(SceneViewer, AFileWithoutAMeshSaysSo)
{
    std::string file = ScratchDir() + "/empty.fbx";
    std::ofstream(file) << "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
                        << "Objects:  {\n\tModel: 20, \"Model::Empty\", \"Null\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",20,0\n}\n";
    std::string script = std::string("'") + SCENE_VIEWER + "' '" + file + "' & viewer=$!; sleep 1; " + ShellFindWindow("^scene-viewer$") +
                         "xdotool key --window $window Escape; wait $viewer";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("scene-viewer: " + file + " has no mesh to show, only its nodes"), std::string::npos) << result.out;
}

TEST(SceneViewer, AMissingFileIsReportedWithStatusOne)
{
    ProcessResult result = RunProcess({SCENE_VIEWER, "/nonexistent/scene.fbx"}, "", true, {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("scene-viewer: cannot show /nonexistent/scene.fbx"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("Cannot load fbx: "), std::string::npos) << result.out;
}

// A folder with the shader show's shader (and the file it includes), its table and eight seconds of music.
static std::string ShaderShowFolder()
{
    std::string folder = MakeTempDir();
    std::string source = std::string(VREL_SOURCE_DIR) + "/examples/shader-show/";
    EXPECT_TRUE(RunShell("cd '" + folder + "' && cp '" + source + "scene.frag' '" + source + "noise.glsl' '" + source + "show.tracks' . && "
                         "sox -n -r 44100 -b 16 -c 2 music.wav synth 8 sine 220 vol 0.3 2>/dev/null && oggenc -Q -o music.ogg music.wav"));
    return folder;
}

TEST(ShaderShow, CapturesTheSameFramesTwiceAndTheyFollowTheTracks)
{
    std::string folder = ShaderShowFolder();
    for (const char* frames : {"first", "second"}) {
        ProcessResult capture = RunProcess({SHADER_SHOW, "--png", frames, "--size", "320x240", "--fps", "4", "--to", "24"}, "", true,
                                           {"ALSOFT_DRIVERS=null"}, folder);
        ASSERT_EQ(capture.exitStatus, 0) << capture.err;
        EXPECT_NE(capture.out.find("12 frames written"), std::string::npos) << capture.out;
    }
    for (int frame = 0; frame < 12; ++frame) {
        char name[16];
        snprintf(name, sizeof(name), "/%06d.png", frame);
        EXPECT_TRUE(RunShell("cmp -s '" + folder + "/first" + name + "' '" + folder + "/second" + name + "'")) << name;
    }
    // The beat's flash (scene:pulse) and the growing bloom (post:bloom) change the frames as they go.
    EXPECT_GT(DifferingShare(folder + "/first/000000.png", folder + "/first/000002.png"), 0.05);
    RunShell("rm -rf '" + folder + "'");
}

// The average red, green and blue over the picture's middle, away from the overlay and the timeline.
static void MiddleColour(PNGFile* picture, double rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    int count = 0;
    for (int y = 150; y < 300; y += 3)
        for (int x = 300; x < 600; x += 3, ++count)
            for (int c = 0; c < 3; ++c) rgb[c] += (PNG_GetRGBA(picture, x, y) >> (24 - 8 * c)) & 0xFF;
    for (int c = 0; c < 3; ++c) rgb[c] /= count;
}

// A track the build did not compile in is live in author mode: a text editor's save that adds the
// grade's post:exposure at 0 blacks the picture out within a second, the reload names the track, and
// 2 writes it out with the others.
TEST(ShaderShow, AuthorModeFeedsATrackTheTableGains)
{
    std::string folder = ShaderShowFolder();
    std::string save = "{ cat show.tracks; printf '\\npost:exposure\\n    0  0  step\\n'; } > show.tracks.new && "
                       "mv show.tracks.new show.tracks; sleep 1; ";
    std::string script = "cd '" + folder + "' && { '" + SHADER_SHOW + "' --author show.tracks --row 16 --paused & author=$!; " +
                         ShellFindWindow() + "sleep 1; " + ShellWindowShot("before.png") + save + ShellWindowShot("dark.png") +
                         "xdotool key --window $window 2; sleep 0.5; " + ShellEndAuthor("author") + "}";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("reloaded show.tracks: post:exposure\n"), std::string::npos) << result.out;
    PNGFile *before = ReadPicture(folder + "/before.png"), *dark = ReadPicture(folder + "/dark.png");
    ASSERT_TRUE(before && dark);
    double was[3], now[3];
    MiddleColour(before, was), MiddleColour(dark, now);
    EXPECT_GT(was[0] + was[1] + was[2], 30.0);
    EXPECT_LT(now[0] + now[1] + now[2], 3.0) << "post:exposure 0 reached the grade";
    std::string written = ReadFile(folder + "/author-out/sync_tracks.cpp");
    EXPECT_NE(written.find("\"post:exposure\", post_exposure_keys,1}"), std::string::npos) << written;
    RunShell("rm -rf '" + folder + "'");
}

// A shader saved while the show runs in author mode is on screen a second later, and so is a file it
// includes; a broken one keeps the picture and names its line.
TEST(ShaderShow, AuthorModeTakesASavedShaderAtOnce)
{
    std::string folder = ShaderShowFolder();
    ASSERT_TRUE(RunShell("cd '" + folder + "' && printf 'out vec4 fragmentColour;\\nvoid main() { fragmentColour = vec4(0.9, 0.1, 0.1, 1.0); }\\n' > red.frag && "
                         "printf 'out vec4 fragmentColour;\\nvoid main()\\n{\\n    fragmentColour = red;\\n}\\n' > broken.frag"));
    auto save = [&](const std::string& from) { return "cp " + from + " scene.frag.new && mv scene.frag.new scene.frag; sleep 1; "; };
    std::string saveInclude = "sed 's/^float plasma/float plasma_unused/' noise.glsl > noise.glsl.new && "
                              "printf 'float plasma(vec2 p, float row) { return 0.5; }\\n' >> noise.glsl.new && mv noise.glsl.new noise.glsl; sleep 1; ";
    std::string script = "cd '" + folder + "' && { '" + SHADER_SHOW + "' --author show.tracks --row 16 --paused & author=$!; " +
                         ShellFindWindow() + "sleep 1; " + ShellWindowShot("before.png") + saveInclude + save("red.frag") +
                         ShellWindowShot("red.png") +
                         save("broken.frag") + ShellWindowShot("broken.png") + ShellEndAuthor("author") + "}";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("reloaded noise.glsl\n"), std::string::npos) << "a file the shader includes: " << result.out;
    EXPECT_NE(result.out.find("reloaded scene.frag\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("scene.frag:4: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(the last good shader stays)"), std::string::npos) << result.err;
    PNGFile *before = ReadPicture(folder + "/before.png"), *red = ReadPicture(folder + "/red.png"),
            *broken = ReadPicture(folder + "/broken.png");
    ASSERT_TRUE(before && red && broken);
    double was[3], now[3], kept[3];
    MiddleColour(before, was), MiddleColour(red, now), MiddleColour(broken, kept);
    EXPECT_GT(now[0], 2 * now[1] + 40) << "red: " << now[0] << " " << now[1] << " " << now[2];
    EXPECT_GT(now[0], 2 * now[2] + 40);
    EXPECT_LT(was[0], 2 * was[1] + 40) << "the rings were not red before";
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(kept[c], now[c], 1.0) << "the broken shader keeps the picture";
    const u32 FAILURE = 0xFF6060FF; // the message line's colour for a failure, on the timeline's top edge
    EXPECT_GT(CountColour(broken, FAILURE, 0, 102, 640, 114), 100) << "and the window says why";
    EXPECT_EQ(CountColour(red, FAILURE, 0, 102, 640, 114), 0);
    RunShell("rm -rf '" + folder + "'");
}

// The instances example: its cubes, drawn in one call, in every colour of the spiral in the window's
// middle, the title in white at its top; Escape ends it.
TEST(Instances, DrawsItsCubesAndTitleAndEndsOnEscape)
{
    std::string shot = ScratchDir() + "/instances.png";
    std::string script = std::string("'") + INSTANCES + "' --window & shown=$!; sleep 3; " + ShellFindWindow("^instances$") +
                         ShellWindowShot(shot) + "xdotool key --window $window Escape; wait $shown";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    PNGFile* picture = PNG_ReadFile(shot.c_str());
    ASSERT_NE(picture, nullptr);
    int reddish = 0, greenish = 0, bluish = 0, white = 0;
    for (int y = 0; y < picture->height; y += 2)
        for (int x = 0; x < picture->width; x += 2) {
            u32 p = PNG_GetRGBA(picture, x, y);
            int r = p >> 24, g = (p >> 16) & 0xFF, b = (p >> 8) & 0xFF;
            bool top = y > picture->height * 9 / 10;
            white += top && r > 200 && g > 200 && b > 200;
            reddish += !top && r > 150 && g < 100 && b < 100;
            greenish += !top && g > 150 && r < 100 && b < 100;
            bluish += !top && b > 150 && r < 100 && g < 100;
        }
    EXPECT_GT(white, 100) << "the title";
    EXPECT_GT(reddish, 20);
    EXPECT_GT(greenish, 20);
    EXPECT_GT(bluish, 20);
}
