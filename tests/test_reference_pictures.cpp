// The pictures the framework draws, held to the reference frames made by the fixed-function drawing
// code (tests/reference/make): the whole of vantore at 640 x 480 and 10 fps, and the template at
// 2 fps, captured with --png; the scene viewer and the framework tour at set moments of a stepped
// clock, each on a display of its own. A frame may differ from its reference in at most 0.1 % of its pixels by
// more than 5 % (llvmpipe on another processor may round an edge otherwise).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl-fixture.h"
#include "process.h"

static const std::string REFERENCE = std::string(VREL_SOURCE_DIR) + "/tests/reference";

// Holds the frames in folder to their references of the same names (numbered from 0 with digits
// digits); expected: how many frames the reference has.
static void ExpectLikeTheReference(const std::string& folder, const std::string& reference, int expected, int digits)
{
    int differingFrames = 0;
    for (int frame = 0; frame < expected; ++frame) {
        char name[16];
        snprintf(name, sizeof(name), "/%0*d.png", digits, frame);
        double share = DifferingShare(folder + name, REFERENCE + "/" + reference + name);
        if (share <= 0.001) continue;
        if (++differingFrames <= 5) ADD_FAILURE() << reference << name << ": " << share * 100 << " % of the pixels differ";
    }
    EXPECT_EQ(differingFrames, 0) << "frames unlike their references";
}

// Captures program (run in directory) with --png at 640 x 480 and fps into folder, and holds every
// frame to its reference.
static void ExpectTheReferenceFrames(const std::string& program, const std::string& directory, const std::string& folder, int fps,
                                     const std::string& reference, int expected)
{
    ProcessResult capture = RunProcess({program, "--png", folder, "--size", "640x480", "--fps", std::to_string(fps)}, "", true,
                                       {"ALSOFT_DRIVERS=null"}, directory);
    ASSERT_EQ(capture.exitStatus, 0) << capture.err;
    EXPECT_NE(capture.out.find(std::to_string(expected) + " frames written"), std::string::npos) << capture.out;
    ExpectLikeTheReference(folder, reference, expected, 6);
}

// The pictures of an example at the moments tests/reference/make took its references at.
static void ExpectTheSteppedFrames(const std::vector<std::string>& command, const std::string& directory, const std::string& reference)
{
    std::vector<std::string> run = {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 800x600x24", REFERENCE + "/stepped-frames", directory + "/frames"};
    run.insert(run.end(), command.begin(), command.end());
    ProcessResult result = RunProcess(run, "", true, {reference == "framework-tour" ? "HOLD_BUTTON=1" : "HOLD_BUTTON=0"}, directory);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    ExpectLikeTheReference(directory + "/frames", reference, 4, 3);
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

TEST(ReferencePictures, TheSceneViewerAndTheFrameworkTourAtSetMoments)
{
    std::string work = MakeTempDir();
    ASSERT_TRUE(RunShell("cp '" + std::string(VREL_TESTDATA_DIR) + "/fbx/blender_suzanne_multimaterial_7400_binary.fbx' '" + work +
                         "/suzanne.fbx'"));
    ExpectTheSteppedFrames({"scene-viewer", "1", "2.5", "4", "--", SCENE_VIEWER, "suzanne.fbx"}, work, "scene-viewer");
    std::string tour = MakeTempDir();
    ExpectTheSteppedFrames({"framework-tour", "1.5", "3", "4.5", "--", FRAMEWORK_TOUR}, tour, "framework-tour");
    RunShell("rm -rf '" + work + "' '" + tour + "'");
}
