// The shows in the browser: built with emscripten, served on 127.0.0.1 and driven in headless
// Chromium. Paused at a row (?row=R&paused=1) each page draws the frame the native show draws at
// that row; played in real time, the music's position keeps the page's time and the show ends itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-png.h"

static const std::string SOURCE = VREL_SOURCE_DIR;
static const std::string WEB_BUILD = SOURCE + "/build-web";

static std::string Quote(const std::string& text) { return "'" + text + "'"; }

class WebShow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef VREL_SANITIZE
        return; // the tests skip themselves (SetUp): no browser build for them
#endif
        work = ScratchDir();
        std::string log = work + "/web-build.txt";
        built = RunShell("cd " + Quote(SOURCE) + " && NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja "
                         "-DCMAKE_BUILD_TYPE=Release -DVREL_NATIVE_BUILD=" + Quote(VREL_BINARY_DIR) + " > " + Quote(log) +
                         " 2>&1 && NODE_PATH=/usr/share/nodejs cmake --build build-web >> " + Quote(log) + " 2>&1");
        buildLog = ReadFile(log);
        // A server on 127.0.0.1 at a port of its own choosing, which it names in its first line.
        RunShell("python3 -u -m http.server 0 --bind 127.0.0.1 --directory " + Quote(WEB_BUILD) + " > " + Quote(work + "/server.txt") +
                 " 2>&1 & echo $! > " + Quote(work + "/server.pid") + "; sleep 1");
        std::string line = ReadFile(work + "/server.txt");
        size_t port = line.find(" port ");
        address = port == std::string::npos ? "" : "http://127.0.0.1:" + std::to_string(atoi(line.c_str() + port + 6));
    }
    static void TearDownTestSuite()
    {
        if (!work.empty()) RunShell("kill $(cat " + Quote(work + "/server.pid") + ") 2> /dev/null");
    }
    void SetUp() override
    {
#ifdef VREL_SANITIZE
        GTEST_SKIP() << "the browser build is checked from the plain build";
#endif
        ASSERT_TRUE(built) << buildLog;
        ASSERT_NE(address, "") << ReadFile(work + "/server.txt");
    }

    // The page driven in Chromium: its report as JSON text.
    static std::string Drive(const std::string& page, int seconds, const std::vector<int>& rows, double musicLate = 0.0,
                             const std::string& playQuery = "")
    {
        std::string command = "VREL_MUSIC_LATE=" + std::to_string(musicLate) + " VREL_PLAY_QUERY=" + Quote(playQuery) + " node " +
                              Quote(SOURCE + "/tests/web/check.mjs") + " " + Quote(address + "/" + page) + " " + Quote(work) + " " +
                              std::to_string(seconds);
        for (int row : rows) command += " " + std::to_string(row);
        ProcessResult result = RunProcess({"/bin/bash", "-c", command}, "", true);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return result.out;
    }

    static std::string work, address, buildLog;
    static bool built;
};
std::string WebShow::work, WebShow::address, WebShow::buildLog;
bool WebShow::built = false;

// A number of the report, by its name (-1e9 when it has none).
static double ReportNumber(const std::string& report, const std::string& name)
{
    size_t at = report.find("\"" + name + "\":");
    return at == std::string::npos || report.compare(at + name.size() + 3, 4, "null") == 0 ? -1e9
                                                                                          : atof(report.c_str() + at + name.size() + 3);
}

// Pixels of the web picture that differ from the native one by more than 5 % in some channel.
static double DifferingShare(const std::string& webPath, const std::string& nativePath)
{
    PNGFile *web = ReadPicture(webPath), *native = ReadPicture(nativePath);
    EXPECT_TRUE(web && native) << webPath << " " << nativePath;
    if (!web || !native || web->width != native->width || web->height != native->height) return 1.0;
    int differing = 0;
    for (int y = 0; y < web->height; ++y)
        for (int x = 0; x < web->width; ++x) {
            u32 a = PNG_GetRGBA(web, x, y), b = PNG_GetRGBA(native, x, y);
            for (int shift = 8; shift < 32; shift += 8) {
                if (abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 13) {
                    ++differing;
                    break;
                }
            }
        }
    return static_cast<double>(differing) / (web->width * web->height);
}

// The native show's frame at a row, 640 x 480, from its PNG capture.
static std::string NativeFrame(const std::string& program, const std::string& folder, const std::string& directory, int row)
{
    std::string frames = folder + "/native-" + std::to_string(row);
    ProcessResult capture = RunProcess({program, "--png", frames, "--size", "640x480", "--fps", "8", "--from", std::to_string(row),
                                        "--to", std::to_string(row + 1)},
                                       "", true, {"ALSOFT_DRIVERS=null"}, directory);
    EXPECT_EQ(capture.exitStatus, 0) << capture.err;
    return frames + "/000000.png";
}

static void ExpectTheShowsFramesAndClock(const std::string& report, const std::string& work, const std::string& program,
                                         const std::string& directory, const std::vector<int>& rows, double endRow)
{
    for (int row : rows) {
        std::string web = work + "/web-row-" + std::to_string(row) + ".png";
        EXPECT_LE(DifferingShare(web, NativeFrame(program, work, directory, row)), 0.01) << "row " << row;
    }
    EXPECT_NE(report.find("\"ended\":true"), std::string::npos) << report;
    double drift = ReportNumber(report, "drift");
    EXPECT_GE(drift, 0.0) << report;
    EXPECT_LE(drift, 0.05) << "seconds between the music the show follows and the music heard:\n" << report;
    // Frames keep up with the music: half of them drawn within a quarter of a second of it, even on a busy machine.
    EXPECT_GE(ReportNumber(report, "medianLateness"), -0.01) << "no frame runs ahead of the music\n" << report;
    EXPECT_LE(ReportNumber(report, "medianLateness"), 0.25) << report;
    // The show ends in the update that reaches its end row: the last frame drawn lies before it, by a
    // frame's time (which a busy machine stretches; half a second of rows is allowed).
    EXPECT_GE(ReportNumber(report, "lastRow"), endRow - 4) << report;
    EXPECT_LT(ReportNumber(report, "lastRow"), endRow + 1) << report;
}

TEST_F(WebShow, VantoreDrawsItsNativeFramesAndKeepsTheMusicsTime)
{
    const std::vector<int> rows = {100, 250, 300, 344};
    std::string report = Drive("vantore.html", 62, rows);
    ExpectTheShowsFramesAndClock(report, work, VANTORE, SOURCE, rows, 416);
}

// A page whose audio starts a fifth of a second after the show believes it did: the show then draws
// ahead of what is heard, and the check says so.
TEST_F(WebShow, MusicHeardLaterThanTheShowFollowsIsCaught)
{
    std::string report = Drive("new-show.html", 14, {}, 0.2);
    EXPECT_GE(ReportNumber(report, "drift"), 0.15) << report;
}

TEST_F(WebShow, TheTemplateDrawsItsNativeFramesAndKeepsTheMusicsTime)
{
    const std::vector<int> rows = {8, 16, 40, 60};
    std::string report = Drive("new-show.html", 14, rows);
    std::string folder = work + "/template";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(folder) + " && cp " + Quote(WEB_BUILD + "/music.ogg") + " " + Quote(folder)));
    ExpectTheShowsFramesAndClock(report, work, NEW_SHOW, folder, rows, 64);
}

// Started at a row and playing, the music is heard from that row's time and the show follows it (the
// browser's OpenAL once told 0 s after the move, and the show stopped the music as not reached).
TEST_F(WebShow, PlayedFromARowTheMusicIsHeardInStep)
{
    for (int row : {8, 100, 250}) {
        std::string report = Drive("vantore.html", 6, {}, 0.0, "?row=" + std::to_string(row));
        EXPECT_GE(ReportNumber(report, "samples"), 10) << row << ": " << report;
        double drift = ReportNumber(report, "drift");
        EXPECT_GE(drift, 0.0) << row << ": " << report;
        EXPECT_LE(drift, 0.05) << row << ": the music the show follows against the music heard\n" << report;
        EXPECT_NEAR(ReportNumber(report, "firstRow"), row, 8) << report;
        EXPECT_GE(ReportNumber(report, "lastRow"), row + 16) << "the show went on with its music\n" << report;
    }
}
