// vantore --capture and --png: frame counts, frames equal to the real-time drawing at the same rows, identical
// bytes on a second run, a video ffprobe confirms, and its option errors.
#include <GL/gl.h>

#include <fstream>


#include "capture.h"
#include "demo.h"
#include "gl-fixture.h"
#include "process.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-png.h"

// vantore in its capture modes: the options given start with --capture FILE or --png DIR.
static ProcessResult Capture(const std::vector<std::string>& options, const std::vector<std::string>& environment = {})
{
    std::vector<std::string> arguments = {VANTORE};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProcess(arguments, "", true, environment, VREL_SOURCE_DIR);
}

static std::string FramePath(const std::string& folder, int index)
{
    char name[32];
    snprintf(name, sizeof(name), "/%06d.png", index);
    return folder + name;
}

static Demo demo;

// The short capture of the tests: rows 240 to 280 at 10 fps, 320 x 240, as PNG frames.
class CaptureTest : public GLFixture {
protected:
    static void SetUpTestSuite()
    {
        GLFixture::SetUpTestSuite();
        folder = ScratchDir() + "/frames";
        result = Capture({"--png", folder, "--from", "240", "--to", "280", "--fps", "10", "--size", "320x240"});
        CaptureStdout([] { demo.Init(); });
        SyncPlayer_Pause(true);
    }
    static std::string folder;
    static ProcessResult result;
};
std::string CaptureTest::folder;
ProcessResult CaptureTest::result;

TEST_F(CaptureTest, FiftyFramesAndTheSoundtracksRange)
{
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("50 frames written"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("fps"), std::string::npos) << "no progress line without a terminal";
    EXPECT_TRUE(RunShell("test -f '" + FramePath(folder, 49) + "' && ! test -e '" + FramePath(folder, 50) + "'"));
    // Five seconds of the soundtrack: 44100 frames a second, stereo, 16-bit, after a 44-byte header.
    EXPECT_NEAR(static_cast<double>(ReadFile(folder + "/soundtrack.wav").size()), 44 + 5.0 * 44100 * 4, 8);
}

TEST_F(CaptureTest, FramesEqualTheRealTimeDrawingAtTheirRows)
{
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    glViewport(0, 0, 320, 240);
    std::vector<unsigned char> drawn(320 * 240 * 3);
    for (int index : {0, 9, 31, 49}) {
        double row = 240.0 + index * 0.8; // frame 300 + index at 10 fps
        SyncPlayer_SetFractionalRow(row);
        demo.Draw();
        Draw_ReadPixels(0, 0, 320, 240, GL_RGB, drawn.data()); // after what the layer still holds
        PNGFile* frame = nullptr;
        CaptureStdout([&] { frame = PNG_ReadFile(FramePath(folder, index).c_str()); });
        ASSERT_NE(frame, nullptr) << index;
        ASSERT_EQ(frame->width, 320);
        ASSERT_EQ(frame->height, 240);
        ASSERT_EQ(frame->bytesPerPixel, 3);
        // At half size, shapes on whole logical units have edges on pixel centres; Mesa breaks those
        // ties one way in a window (stored top-down) and the other in a framebuffer object, so such
        // an edge may sit one pixel apart. Anything more (another row, another framing) differs widely.
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); i += 3)
            differing += frame->texels[i] != drawn[i] || frame->texels[i + 1] != drawn[i + 1] || frame->texels[i + 2] != drawn[i + 2];
        EXPECT_LT(differing, 320 * 240 / 200) << "frame " << index << " at row " << row;
        PNG_DeleteData(frame);
        delete frame;
    }
    glViewport(0, 0, 640, 480);
}

TEST_F(CaptureTest, ASecondCaptureGivesIdenticalFrames)
{
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::string again = ScratchDir() + "/again";
    ASSERT_EQ(Capture({"--png", again, "--from", "240", "--to", "280", "--fps", "10", "--size", "320x240"}).exitStatus, 0);
    for (int index = 0; index < 50; ++index)
        EXPECT_EQ(ReadFile(FramePath(folder, index)), ReadFile(FramePath(again, index))) << "frame " << index;
}

TEST(CaptureVideo, AnMP4OfTheRightLengthWithSound)
{
    std::string video = ScratchDir() + "/short.mp4";
    ProcessResult result = Capture({"--capture", video, "--from", "240", "--to", "280", "--fps", "10", "--size", "320x240"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::string text = ProbeVideo(video);
    EXPECT_NE(text.find("codec_name=h264\ncodec_type=video\nnb_read_frames=50\n"), std::string::npos) << text;
    EXPECT_NE(text.find("codec_name=aac\ncodec_type=audio\n"), std::string::npos) << text;
    size_t at = text.find("duration=");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(at + 9)), 5.0, 0.1) << text;
}

TEST(CaptureOptions, BadOptionsAndAMissingEncoder)
{
    for (std::vector<std::string> options : std::vector<std::vector<std::string>>{
             {"--fps"}, {"--fps", "0"}, {"--size", "100"}, {"--size", "0x10"}, {"--from", "-1"}, {"--frobnicate"}}) {
        options.insert(options.begin(), {"--capture", "x.mp4"});
        ProcessResult result = Capture(options);
        EXPECT_EQ(result.exitStatus, 2) << options[2];
        EXPECT_NE(result.err.find("usage: " + std::string(VANTORE)), std::string::npos) << options[2] << result.err;
    }
    ProcessResult backwards = Capture({"--png", ScratchDir() + "/never", "--from", "100", "--to", "50"});
    EXPECT_EQ(backwards.exitStatus, 2) << "a usage error";
    EXPECT_NE(backwards.err.find("usage: "), std::string::npos) << backwards.err;
    EXPECT_NE(backwards.err.find("--to (50) must lie after --from (100)"), std::string::npos) << backwards.err;
    ProcessResult help = Capture({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: " + std::string(VANTORE), 0), 0u);

    ProcessResult missing = Capture({"--capture", "x.mp4", "--from", "0", "--to", "8"}, {"PATH=/nonexistent"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("install the Debian package \"ffmpeg\""), std::string::npos) << missing.err;
}

// A refused value is named with what the option takes.
TEST(CaptureOptions, ABadValueIsNamedWithWhatIsAllowed)
{
    struct Case {
        std::vector<std::string> options;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--fps", "0"}, "bad value '0' for --fps: give a whole number of frames per second"},
        {{"--size", "12"}, "bad value '12' for --size: give WIDTHxHEIGHT"},
        {{"--from", "abc"}, "bad value 'abc' for --from: give a row from 0 to 9999999"},
        {{"--to"}, "--to needs a value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--row", "5"}, "--row belongs to --author"},
    };
    for (Case c : cases) {
        c.options.insert(c.options.begin(), {"--capture", "x.mp4"});
        ProcessResult result = Capture(c.options);
        EXPECT_EQ(result.exitStatus, 2) << c.mentions;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
    }
}

// What would make ffmpeg give up is found before the capture starts; and if ffmpeg still ends early,
// its reason is reported with status 1 (once the broken pipe killed the capture: status 141 and an
// empty video).
TEST(CaptureVideo, FfmpegThatCannotFinishIsReportedNotASignal)
{
    std::string video = ScratchDir() + "/odd.mp4";
    ProcessResult odd = Capture({"--capture", video, "--size", "641x481", "--from", "0", "--to", "8"});
    EXPECT_EQ(odd.exitStatus, 2) << "a usage error" << odd.err;
    EXPECT_NE(odd.err.find("needs an even width and height (H.264), not 641x481; use --size 642x482"), std::string::npos) << odd.err;

    ProcessResult nowhere = Capture({"--capture", ScratchDir() + "/no/such/folder/a.mp4", "--from", "0", "--to", "8"});
    EXPECT_EQ(nowhere.exitStatus, 1) << nowhere.err;
    EXPECT_NE(nowhere.err.find("/no/such/folder does not exist"), std::string::npos) << nowhere.err;

    // An ffmpeg that reads a little and gives up, as one does on an option it refuses.
    std::string bin = ScratchDir() + "/quitting-ffmpeg";
    ASSERT_TRUE(RunShell("mkdir -p '" + bin + "' && printf '#!/bin/sh\\nhead -c 1000 > /dev/null\\necho refused >&2\\nexit 3\\n' > '" +
                         bin + "/ffmpeg' && chmod +x '" + bin + "/ffmpeg'"));
    ProcessResult quit = Capture({"--capture", ScratchDir() + "/quit.mp4", "--size", "320x240", "--from", "0", "--to", "80"},
                                 {"PATH=" + bin + ":/usr/bin:/bin"});
    EXPECT_EQ(quit.exitStatus, 1) << quit.err;
    EXPECT_NE(quit.err.find("ffmpeg stopped with status 3 before the video was finished"), std::string::npos) << quit.err;
}

// The PNG folder is checked before the show starts: a folder of an earlier capture is refused (no
// old frame may be left among new ones), a plain file is no folder; and a range after the show's end
// is a usage error, not a frame the show never drew.
TEST(CapturePng, AFolderOfOldFramesAFileAndARangeAfterTheEndAreRefused)
{
    std::string old = ScratchDir() + "/old-frames";
    ASSERT_TRUE(RunShell("mkdir -p '" + old + "' && echo a > '" + old + "/000031.png' && echo b > '" + old + "/soundtrack.wav'"));
    ProcessResult mixed = Capture({"--png", old, "--from", "240", "--to", "248", "--fps", "8", "--size", "64x48"});
    EXPECT_EQ(mixed.exitStatus, 1);
    EXPECT_NE(mixed.err.find("holds frames of an earlier capture"), std::string::npos) << mixed.err;
    EXPECT_EQ(ReadFile(old + "/000031.png"), "a\n");
    EXPECT_FALSE(RunShell("test -e '" + old + "/000000.png'"));

    std::string file = ScratchDir() + "/a-file";
    std::ofstream(file) << "not a folder";
    ProcessResult plain = Capture({"--png", file, "--from", "240", "--to", "248", "--fps", "8", "--size", "64x48"});
    EXPECT_EQ(plain.exitStatus, 1);
    EXPECT_NE(plain.err.find(file + " is not a folder"), std::string::npos) << plain.err;

    std::string late = ScratchDir() + "/after-the-end";
    ProcessResult after = Capture({"--png", late, "--from", "420", "--to", "430", "--fps", "8", "--size", "64x48"});
    EXPECT_EQ(after.exitStatus, 2);
    EXPECT_NE(after.err.find("nothing to capture from row 420"), std::string::npos) << after.err;
    EXPECT_NE(after.err.find("the show has ended itself by row 420"), std::string::npos) << after.err;
    EXPECT_FALSE(RunShell("test -e '" + late + "/000000.png'"));
}

// A capture that ends where the show ends itself keeps every frame before that row (the show ends
// in the update that reaches row 416), and its soundtrack covers them: rows x fps / rows per second.
TEST(CapturePng, TheShowsOwnEndKeepsEveryFrameBeforeIt)
{
    std::string folder = ScratchDir() + "/to-the-end";
    ProcessResult result = Capture({"--png", folder, "--from", "400", "--fps", "8", "--size", "64x48"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("16 frames written"), std::string::npos) << "rows 400 to 415 at a frame a row\n" << result.out;
    EXPECT_TRUE(RunShell("test -f '" + FramePath(folder, 15) + "' && ! test -e '" + FramePath(folder, 16) + "'"));
    EXPECT_NEAR(static_cast<double>(ReadFile(folder + "/soundtrack.wav").size()), 44 + 2.0 * 44100 * 4, 8);
}
