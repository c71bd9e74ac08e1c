// The pictures the framework draws, held to the reference frames made by the fixed-function drawing
// code (tests/reference/make): the whole of vantore at 640 x 480 and 10 fps, and the template at
// 2 fps, captured with --png. A frame may differ from its reference in at most 0.1 % of its pixels by
// more than 5 % (llvmpipe on another processor may round an edge otherwise).
#include <gtest/gtest.h>

#include <string>

#include "gl-fixture.h"
#include "process.h"

static const std::string REFERENCE = std::string(VREL_SOURCE_DIR) + "/tests/reference";

// Captures program (run in directory) with --png at 640 x 480 and fps into folder, and holds every
// frame to its reference of the same number; expected: how many frames the reference has.
static void ExpectTheReferenceFrames(const std::string& program, const std::string& directory, const std::string& folder, int fps,
                                     const std::string& reference, int expected)
{
    ProcessResult capture = RunProcess({program, "--png", folder, "--size", "640x480", "--fps", std::to_string(fps)}, "", true,
                                       {"ALSOFT_DRIVERS=null"}, directory);
    ASSERT_EQ(capture.exitStatus, 0) << capture.err;
    EXPECT_NE(capture.out.find(std::to_string(expected) + " frames written"), std::string::npos) << capture.out;
    int differingFrames = 0;
    for (int frame = 0; frame < expected; ++frame) {
        char name[16];
        snprintf(name, sizeof(name), "/%06d.png", frame);
        double share = DifferingShare(folder + name, REFERENCE + "/" + reference + name);
        if (share <= 0.001) continue;
        if (++differingFrames <= 5) ADD_FAILURE() << reference << name << ": " << share * 100 << " % of the pixels differ";
    }
    EXPECT_EQ(differingFrames, 0) << "frames unlike their references";
}

TEST(ReferencePictures, VantoreFrameByFrame)
{
    std::string work = MakeTempDir();
    ExpectTheReferenceFrames(VANTORE, VREL_SOURCE_DIR, work + "/frames", 10, "vantore", 520);
}

TEST(ReferencePictures, TheTemplateFrameByFrame)
{
    std::string work = MakeTempDir();
    ASSERT_TRUE(RunShell("cd '" + work + "' && sox -n -r 44100 -b 16 -c 2 music.wav synth 3 sine 330 vol 0.3 2>/dev/null && "
                         "oggenc -Q -o music.ogg music.wav"));
    ExpectTheReferenceFrames(NEW_SHOW, work, work + "/frames", 2, "new-show", 16);
}
