// The show run whole: it ends by itself on time, without sound too, on Escape, and without its music.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "process.h"

static const std::string SHOW = VANTORE;

static bool EndsWithExit(const std::string& out)
{
    return out.size() >= 14 && out.substr(out.size() - 14) == "DoProgramExit\n";
}

TEST(VantoreRun, PlaysTheWholeShowAndEndsOnTime)
{
    struct Case {
        const char* what;
        std::string drivers;
    };
    for (Case c : {Case{"null audio driver", "ALSOFT_DRIVERS=null"}, Case{"no audio device", "ALSOFT_DRIVERS=nosuchdriver"}}) {
        ProcessResult result = RunProcess({SHOW}, "", true, {c.drivers}, VREL_SOURCE_DIR);
        EXPECT_EQ(result.exitStatus, 0) << c.what << result.err;
        EXPECT_TRUE(EndsWithExit(result.out)) << c.what;
        EXPECT_GE(result.seconds, 52.0) << c.what;
        // The 52 s of show follow start-up, which a busy machine (or a sanitizer build) may slow a lot:
        // the bound only tells a show that ended by itself from one that ran on.
        EXPECT_LE(result.seconds, 52.0 + SLOW_START) << c.what;
    }
}

// A show directory whose soundtrack is replaced: the show must still play out and end on time.
static std::string ShowWithSoundtrack(const std::string& makeSoundtrack)
{
    std::string directory = MakeTempDir();
    EXPECT_TRUE(RunShell("mkdir -p " + directory + "/assets && cp " + VREL_SOURCE_DIR + "/assets/zuva_logo.png " +
                         directory + "/assets/ && cd " + directory + "/assets && " + makeSoundtrack));
    return directory;
}

TEST(VantoreRun, ASoundtrackThatEndsEarlyStillEndsTheShowOnTime)
{
    struct Case {
        const char* what;
        std::string makeSoundtrack;
        std::string drivers;
    };
    const std::string real = std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg";
    const Case cases[] = {
        {"five seconds of music, null audio driver",
         "sox -n -r 44100 -b 16 -c 2 short.wav synth 5 sine 440 vol 0.3 && oggenc -Q -o tessarun_thx.ogg short.wav",
         "ALSOFT_DRIVERS=null"},
        {"damaged after 17 s, no audio device",
         "cp " + real + " tessarun_thx.ogg && printf \"$(printf '\\\\%03o' $(( $(od -An -tu1 -j233058 -N1 " + real +
             ") ^ 2 )))\" | dd of=tessarun_thx.ogg bs=1 seek=233058 conv=notrunc status=none",
         "ALSOFT_DRIVERS=nosuchdriver"},
    };
    for (const Case& c : cases) {
        std::string directory = ShowWithSoundtrack(c.makeSoundtrack);
        ProcessResult result = RunProcess({SHOW}, "", true, {c.drivers}, directory);
        EXPECT_EQ(result.exitStatus, 0) << c.what << result.err;
        EXPECT_TRUE(EndsWithExit(result.out)) << c.what;
        EXPECT_GE(result.seconds, 51.0) << c.what;
        EXPECT_LE(result.seconds, 52.0 + SLOW_START) << c.what;
        RunShell("rm -rf " + directory);
    }
}

// Escape ends the show at once; its window carries the program's name (the author mode's title,
// "Press 2 to write sync tracks", is not the show's).
TEST(VantoreRun, EscapeEndsItAtOnce)
{
    std::string script = "'" + SHOW + "' & show=$!; sleep 3; xdotool search --name . getwindowname %@ >&2; "
                         "xdotool mousemove 320 240 key Escape; wait $show";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("vantore\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Press 2"), std::string::npos) << result.err;
    EXPECT_TRUE(EndsWithExit(result.out));
    EXPECT_LT(result.seconds, 3.0 + SLOW_START) << "long before the show's 52 s";
}

// Without its assets the show cannot start: the missing logo is told and drawn as a checkerboard,
// the missing soundtrack is told and ends the run with status 1, in every run mode, never waiting at
// a prompt.
TEST(VantoreRun, MissingSoundtrackEndsDuringInitWithAFailure)
{
    std::string empty = MakeTempDir();
    for (const char* mode : {"", "--author"}) {
        std::vector<std::string> arguments = {SHOW};
        if (mode[0] != '\0') arguments.push_back(mode);
        ProcessResult result = RunProcess(arguments, "", false, {"ALSOFT_DRIVERS=null"}, empty);
        EXPECT_EQ(result.exitStatus, 1) << mode << result.err;
        EXPECT_NE(result.out.find("PNG_ReadFile did not find assets/zuva_logo.png\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("a checkerboard takes the place of assets/zuva_logo.png\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Music_Load did not find assets/tessarun_thx.ogg\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Assert failed"), std::string::npos) << result.out;
        EXPECT_LT(result.seconds, SLOW_START) << "no prompt waits for an answer";
    }
    ProcessResult result = RunProcess({SHOW}, "", true, {"ALSOFT_DRIVERS=null"}, empty);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.out.find("Music_Load did not find assets/tessarun_thx.ogg\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("No music pointer given to SyncPlayer\n"), std::string::npos) << result.err;
    EXPECT_TRUE(EndsWithExit(result.out));
    EXPECT_LT(result.seconds, SLOW_START);
    RunShell("rm -rf " + empty);
}

// A driver that offers no OpenGL 3.3 core context (Mesa told to claim 2.1 only) ends the show with
// status 1 and says what is missing, in a window and offscreen alike.
TEST(VantoreRun, WithoutOpenGL33TheShowSaysWhatItNeeds)
{
    std::string folder = MakeTempDir();
    for (std::vector<std::string> arguments : {std::vector<std::string>{SHOW, "--window"}, {SHOW, "--png", folder + "/frames", "--to", "8"}}) {
        ProcessResult result = RunProcess(arguments, "", true, {"ALSOFT_DRIVERS=null", "MESA_GL_VERSION_OVERRIDE=2.1"}, VREL_SOURCE_DIR);
        EXPECT_EQ(result.exitStatus, 1) << arguments[1] << result.err;
        EXPECT_NE(result.err.find("this show draws with OpenGL 3.3 (core profile), which this machine's OpenGL driver does not offer\n"),
                  std::string::npos) << arguments[1] << result.err;
        EXPECT_LT(result.seconds, 30.0);
    }
    RunShell("rm -rf " + folder);
}

// Whether a memcheck error lies in our code: its innermost frame outside the C library's string and
// memory functions (which our code may call with a bad pointer) is in the project's sources. Errors
// inside the system's libraries (the dynamic loader opening Mesa, say) have callers of ours further
// out, but are not ours.
static bool ErrorIsOurs(const std::vector<std::string>& frames)
{
    for (const std::string& frame : frames) {
        if (frame.find("vg_replace_") != std::string::npos || frame.find("/string/") != std::string::npos ||
            frame.find("sysdeps/") != std::string::npos)
            continue;
        return frame.find(std::string("(") + VREL_SOURCE_DIR + "/") != std::string::npos;
    }
    return false;
}

// The memcheck errors that matter (bad reads, writes and frees, uninitialised values) in our code.
static std::vector<std::string> OurMemoryErrors(const std::string& log)
{
    static const char* const kinds[] = {"Invalid read", "Invalid write", "uninitialised", "Invalid free", "Mismatched free"};
    std::vector<std::string> errors;
    std::ifstream in(log);
    std::string line, block;
    std::vector<std::string> frames;
    auto finish = [&] {
        bool serious = false;
        for (const char* kind : kinds) serious |= block.find(kind) != std::string::npos;
        if (serious && ErrorIsOurs(frames)) errors.push_back(block);
        block.clear();
        frames.clear();
    };
    while (std::getline(in, line)) {
        size_t end = line.find("== ");
        std::string text = end == std::string::npos ? line : line.substr(end + 3);
        if (text.empty()) {
            finish();
            continue;
        }
        block += text + "\n";
        size_t start = text.find_first_not_of(' ');
        if (start != std::string::npos && (text.compare(start, 3, "at ") == 0 || text.compare(start, 3, "by ") == 0))
            frames.push_back(text);
    }
    finish();
    return errors;
}

TEST(VantoreRun, TheWholeShowRunsCleanUnderValgrind)
{
#ifdef VREL_SANITIZE
    GTEST_SKIP() << "a sanitizer build does not run under Valgrind";
#endif
    std::string log = ScratchDir() + "/memcheck.txt";
    ProcessResult result = RunProcess({"/usr/bin/valgrind", "--tool=memcheck", "--smc-check=all-non-file", "--fullpath-after=",
                                       "--num-callers=40", "--log-file=" + log, SHOW},
                                      "", true, {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(EndsWithExit(result.out)) << "the show follows its music clock, so it ends under Valgrind too";
    std::vector<std::string> errors = OurMemoryErrors(log);
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors in our code; the first:\n" << (errors.empty() ? "" : errors[0]);
}
