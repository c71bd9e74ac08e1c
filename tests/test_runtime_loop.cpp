// Platform runtime: the real GLUT loop, run whole in a child process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.h"

static std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

static int Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST(PlatformLoop, InitOnceThenUpdateAndDrawEachTickAtSixtyHertz)
{
    ProcessResult result = RunProcess({PLATFORM_PROBE, "loop", "120"});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    std::vector<std::string> lines = Lines(result.out);
    EXPECT_EQ(Count(lines, "init"), 1);
    EXPECT_EQ(Count(lines, "update"), 120);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DoProgramExit");

    // Init comes before any update; every update but the last is followed by a draw before the next update.
    int initLine = -1, firstUpdate = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind("init", 0) == 0) initLine = i;
        if (firstUpdate < 0 && lines[i].rfind("update", 0) == 0) firstUpdate = i;
    }
    EXPECT_LT(initLine, firstUpdate);
    // Each tick requests one redisplay, which GLUT runs after the update; under heavy load it may
    // merge a request, so nearly every update (not strictly every one) is followed by its draw.
    // (GLUT also draws on its own when the new window is first exposed.)
    int drawsAfterAnUpdate = 0;
    bool updated = false, drawnSinceUpdate = false;
    for (const std::string& line : lines) {
        if (line.rfind("update", 0) == 0) {
            updated = true;
            drawnSinceUpdate = false;
        } else if (line == "draw") {
            if (updated && !drawnSinceUpdate) ++drawsAfterAnUpdate;
            drawnSinceUpdate = true;
        }
    }
    EXPECT_GE(drawsAfterAnUpdate, 119 * 9 / 10);

    // About 60 ticks a second: 120 ticks of at least 16 ms take 1.9 s or more, and not much more.
    int firstMs = 0, lastMs = 0;
    for (const std::string& line : lines) {
        if (line.rfind("update ", 0) != 0) continue;
        int ms = std::stoi(line.substr(7));
        if (firstMs == 0) firstMs = ms;
        lastMs = ms;
    }
    double rate = 119.0 / ((lastMs - firstMs) / 1000.0);
    EXPECT_GT(rate, 40.0);
    EXPECT_LE(rate, 62.6);
}

static void ExpectHoldGateOfOneSecond(const ProcessResult& result)
{
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    std::vector<std::string> lines = Lines(result.out);
    int initMs = -1, firstUpdateMs = -1;
    for (const std::string& line : lines) {
        if (line.rfind("init ", 0) == 0) initMs = std::stoi(line.substr(5));
        if (firstUpdateMs < 0 && line.rfind("update ", 0) == 0) firstUpdateMs = std::stoi(line.substr(7));
    }
    ASSERT_GE(initMs, 0);
    ASSERT_GE(firstUpdateMs, 0);
    // No update runs during the gate; the first one comes after a second of holding.
    EXPECT_GE(firstUpdateMs - initMs, 950);
    EXPECT_LT(firstUpdateMs - initMs, 2000);
    EXPECT_EQ(Count(lines, "update"), 5);
    EXPECT_EQ(lines.back(), "DoProgramExit");
}

TEST(PlatformLoop, HoldGateHandsOverAfterAHeldOneSecond)
{
    // The gate counts holding from its own first tick: a slow start-up (1.5 s of init) is not holding.
    for (const char* mode : {"hold", "slowhold"}) {
        SCOPED_TRACE(mode);
        ExpectHoldGateOfOneSecond(RunProcess({PLATFORM_PROBE, mode, "5"}));
    }
}

// The time from init to the first update, and the update rate after it.
static void ExpectStartUpPhase(const ProcessResult& result, int minimumMs, int maximumMs, int updates)
{
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    std::vector<std::string> lines = Lines(result.out);
    int initMs = -1;
    std::vector<int> updateMs;
    for (const std::string& line : lines) {
        if (line.rfind("init ", 0) == 0) initMs = std::stoi(line.substr(5));
        if (line.rfind("update ", 0) == 0) updateMs.push_back(std::stoi(line.substr(7)));
    }
    ASSERT_GE(initMs, 0);
    ASSERT_EQ(static_cast<int>(updateMs.size()), updates);
    EXPECT_GE(updateMs.front() - initMs, minimumMs);
    EXPECT_LT(updateMs.front() - initMs, maximumMs);
    // Once handed over, the splash's tick is gone: one update per 16 ms tick, not two.
    double rate = (updates - 1) / ((updateMs.back() - updateMs.front()) / 1000.0);
    EXPECT_LE(rate, 62.6);
    EXPECT_EQ(lines.back(), "DoProgramExit");
}

TEST(PlatformLoop, SplashHandsOverWhenItsAnimationHasRun)
{
    // The splash returns a quarter of the seconds it has run and hands over above 1.0: after 4 s.
    ExpectStartUpPhase(RunProcess({PLATFORM_PROBE, "splash", "60"}), 3950, 6000, 60);
}

TEST(PlatformLoop, SplashWithTheHoldGateHandsOverAfterASecondOfHolding)
{
    ExpectStartUpPhase(RunProcess({PLATFORM_PROBE, "splashhold", "30"}), 950, 2500, 30);
}

TEST(PlatformLoop, ExitLogsAndReleasesAudioEvenWithoutADevice)
{
    // With the null driver the device opens; with no driver at all start-up logs the failure and goes on.
    const std::vector<std::string> environments[] = {{"ALSOFT_DRIVERS=null"}, {"ALSOFT_DRIVERS=nosuchdriver"}};
    for (const auto& environment : environments) {
        ProcessResult result = RunProcess({PLATFORM_PROBE, "loop", "3"}, "", true, environment);
        EXPECT_EQ(result.exitStatus, 0) << environment[0] << result.err;
        EXPECT_NE(result.out.find("Setting up OpenAL Audio Device.\n"), std::string::npos);
        EXPECT_NE(result.out.find("GlutInit\nglutInitDisplayMode\n"), std::string::npos);
        EXPECT_NE(result.out.find("ticks 3"), std::string::npos);
        EXPECT_EQ(result.out.substr(result.out.size() - 14), "DoProgramExit\n");
    }
}

// A sanitizer build checks for leaks on the exit path, once the audio device and the display (with
// their threads) are closed: clean for a program that loses nothing, with the GL driver and OpenAL
// loaded; a block the program loses is reported by the function that lost it, and fails the run.
TEST(PlatformLoop, TheExitPathsLeakCheckReportsTheProgramsOwnLeaks)
{
#ifndef VREL_SANITIZE
    GTEST_SKIP() << "the leak check is a sanitizer build's";
#else
    const char* options = getenv("ASAN_OPTIONS");
    const std::string leakCheck = "ASAN_OPTIONS=" + std::string(options != nullptr ? options : "") + ":detect_leaks=1";
    for (const char* drivers : {"ALSOFT_DRIVERS=null", "ALSOFT_DRIVERS=nosuchdriver"}) {
        ProcessResult clean = RunProcess({PLATFORM_PROBE, "loop", "3"}, "", true, {drivers, leakCheck});
        EXPECT_EQ(clean.exitStatus, 0) << drivers << clean.err;
        EXPECT_EQ(clean.err.find("LeakSanitizer"), std::string::npos) << drivers << clean.err;

        ProcessResult leaky = RunProcess({PLATFORM_PROBE, "leak", "3"}, "", true, {drivers, leakCheck});
        EXPECT_NE(leaky.exitStatus, 0) << drivers;
        EXPECT_NE(leaky.err.find("LeakSanitizer: detected memory leaks"), std::string::npos) << drivers << leaky.err;
        EXPECT_NE(leaky.err.find("4321 byte(s) leaked in 1 allocation(s)"), std::string::npos) << drivers << leaky.err;
        EXPECT_NE(leaky.err.find("LoseABlockOnPurpose"), std::string::npos) << drivers << leaky.err;
    }
#endif
}
