// The show run whole: it ends by itself on time, without sound too, on Escape, and without its music.
#include <gtest/gtest.h>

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
        EXPECT_LE(result.seconds, 54.0) << c.what;
    }
}

TEST(VantoreRun, EscapeEndsItAtOnce)
{
    std::string script = "'" + SHOW + "' & show=$!; sleep 3; xdotool mousemove 320 240 key Escape; wait $show";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(EndsWithExit(result.out));
    EXPECT_LT(result.seconds, 6.0);
}

TEST(VantoreRun, MissingSoundtrackEndsDuringInit)
{
    std::string empty = MakeTempDir();
    ProcessResult result = RunProcess({SHOW}, "", true, {"ALSOFT_DRIVERS=null"}, empty);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Music_Load did not find assets/tessarun_thx.ogg\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("No music pointer given to SyncPlayer\n"), std::string::npos) << result.err;
    EXPECT_TRUE(EndsWithExit(result.out));
    EXPECT_LT(result.seconds, 10.0);
    RunShell("rm -rf " + empty);
}
