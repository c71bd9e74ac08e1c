// The shows in the browser: built with emscripten, served on 127.0.0.1 and driven in headless
// Chromium. Paused at a row (?row=R&paused=1) each page draws the frame the native show draws at
// that row; played in real time, the music's position keeps the page's time and the show ends itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-png.h"

static const std::string SOURCE = VREL_SOURCE_DIR;
static const std::string WEB_BUILD = SOURCE + "/build-web";
static const std::string TESTDATA = VREL_TESTDATA_DIR;

static std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Serves folder on 127.0.0.1 at a port the server chooses and names in its first line; the address,
// "" when it did not start. The server's pid goes to work/NAME.pid.
static std::string Serve(const std::string& folder, const std::string& work, const std::string& name)
{
    std::string out = work + "/" + name + ".txt";
    // Up to ten seconds for it to say where it listens (a busy machine starts python slowly).
    RunShell("python3 -u -m http.server 0 --bind 127.0.0.1 --directory " + Quote(folder) + " > " + Quote(out) + " 2>&1 & echo $! > " +
             Quote(work + "/" + name + ".pid") + "; for i in $(seq 100); do grep -q ' port ' " + Quote(out) + " && break; sleep 0.1; done");
    std::string line = ReadFile(out);
    size_t port = line.find(" port ");
    return port == std::string::npos ? "" : "http://127.0.0.1:" + std::to_string(atoi(line.c_str() + port + 6));
}

static void StopServing(const std::string& work, const std::string& name)
{
    RunShell("kill $(cat " + Quote(work + "/" + name + ".pid") + ") 2> /dev/null");
}

// Debian's emcc runs on Debian's node, whose modules another node on PATH must be shown.
static const std::string WITH_NODE_MODULES = "NODE_PATH=/usr/share/nodejs ";

class WebShow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef VREL_SANITIZE
        return; // the tests skip themselves (SetUp): no browser build for them
#endif
        work = ScratchDir();
        std::string log = work + "/web-build.txt";
        // Each test runs in a process of its own: the tree is configured once (the build itself
        // configures again where its lists changed), then only brought up to date.
        std::string configure = WITH_NODE_MODULES + "emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVREL_NATIVE_BUILD=" +
                                Quote(VREL_BINARY_DIR) + " > " + Quote(log) + " 2>&1 && ";
        bool configured = ReadFile(WEB_BUILD + "/CMakeCache.txt").find("VREL_NATIVE_BUILD:PATH=" + std::string(VREL_BINARY_DIR) + "\n") !=
                          std::string::npos;
        built = RunShell("cd " + Quote(SOURCE) + " && " + (configured ? "" : configure) + WITH_NODE_MODULES + "cmake --build build-web >> " +
                         Quote(log) + " 2>&1");
        buildLog = ReadFile(log);
        address = Serve(WEB_BUILD, work, "server");
    }
    static void TearDownTestSuite()
    {
        if (!work.empty()) StopServing(work, "server");
    }
    void SetUp() override
    {
#ifdef VREL_SANITIZE
        GTEST_SKIP() << "the browser build is checked from the plain build";
#endif
        ASSERT_TRUE(built) << buildLog;
        ASSERT_NE(address, "") << ReadFile(work + "/server.txt");
    }

    // The page driven in Chromium: its report as JSON text. environment: more of check.mjs's settings.
    static std::string Drive(const std::string& page, int seconds, const std::vector<int>& rows, double musicLate = 0.0,
                             const std::string& playQuery = "", const std::string& environment = "",
                             const std::string& server = address)
    {
        std::string command = environment + " VREL_MUSIC_LATE=" + std::to_string(musicLate) + " VREL_PLAY_QUERY=" + Quote(playQuery) +
                              " node " + Quote(SOURCE + "/tests/web/check.mjs") + " " + Quote(server + "/" + page) + " " + Quote(work) +
                              " " + std::to_string(seconds);
        for (int row : rows) command += " " + std::to_string(row);
        ProcessResult result = RunProcess({"/bin/bash", "-c", command}, "", true);
        EXPECT_EQ(result.exitStatus, 0) << result.err << result.out;
        return result.out;
    }

    static std::string work, address, buildLog;
    static bool built;
};
std::string WebShow::work, WebShow::address, WebShow::buildLog;
bool WebShow::built = false;

// What a visitor sees of each page (page.mjs's report, a JSON array as text), after waitMs and the
// steps of environment (page.mjs's settings).
static std::string Visit(const std::vector<std::string>& urls, int waitMs, const std::string& environment = "")
{
    std::string command = environment + " node " + Quote(SOURCE + "/tests/web/page.mjs") + " " + std::to_string(waitMs);
    for (const std::string& url : urls) command += " " + Quote(url);
    ProcessResult result = RunProcess({"/bin/bash", "-c", command}, "", true);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return result.out;
}

static size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A number of the report, by its name (-1e9 when it has none).
static double ReportNumber(const std::string& report, const std::string& name)
{
    size_t at = report.find("\"" + name + "\":");
    return at == std::string::npos || report.compare(at + name.size() + 3, 4, "null") == 0 ? -1e9
                                                                                          : atof(report.c_str() + at + name.size() + 3);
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
        EXPECT_LE(DifferingShare(web, NativeFrame(program, work, directory, row)), 0.005) << "row " << row;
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

// The page's keys and taps: f at the gate goes full screen with the gate still there to click, Enter
// and Space start the show there too, a tap pauses on a touch screen, Escape never ends the show, and
// Ctrl+F is the browser's find, not full screen.
TEST_F(WebShow, FullScreenKeepsTheGateAndKeysAndTapsDoWhatAVisitorExpects)
{
    const std::string page = address + "/new-show.html", gate = "VREL_CLICK_TO_START=1 ";
    std::string atGate = Visit({page}, 0, gate + "VREL_STEPS='gate: key:f wait:300'");
    EXPECT_NE(atGate.find("\"fullScreen\":true"), std::string::npos) << atGate;
    EXPECT_NE(atGate.find("\"gateShown\":true"), std::string::npos) << atGate;
    EXPECT_NE(atGate.find("click to start"), std::string::npos) << atGate;
    for (const char* start : {"key:f wait:300 click:#start", "key:Enter", "key:Space"}) {
        std::string started = Visit({page}, 0, gate + "VREL_STEPS='gate: " + start + " shown: wait:500'");
        EXPECT_NE(started.find("\"started\":true"), std::string::npos) << start << ": " << started;
        EXPECT_NE(started.find(" 1\",\"notices\""), std::string::npos) << start << ": playing\n" << started;
    }
    std::string tapped = Visit({page}, 0, "VREL_TOUCH=1 VREL_STEPS='shown: tap:#canvas wait:500'");
    EXPECT_NE(tapped.find(" 0\",\"notices\""), std::string::npos) << "a tap pauses\n" << tapped;
    std::string escaped = Visit({page}, 0, "VREL_STEPS='shown: key:Escape wait:1000 key:Control+f wait:300'");
    EXPECT_NE(escaped.find("\"ended\":false"), std::string::npos) << escaped;
    EXPECT_NE(escaped.find("\"fullScreen\":false"), std::string::npos) << escaped;
    EXPECT_NE(escaped.find(" 1\",\"notices\""), std::string::npos) << "still playing\n" << escaped;
}

// The drawing layer's checks (tests/programs/layer-check.cpp: from uniforms as batch state to TrueType
// text and float, depth, multi-picture and multisampled targets) pass in Chromium's WebGL 2 as on the
// PC; a uniform of the wrong type is said once.
TEST_F(WebShow, TheLayersChecksPassInTheBrowser)
{
    std::string report = Visit({address + "/layer-check.html"}, 0, "VREL_STEPS='shown: wait:1000'");
    EXPECT_NE(report.find("\"ended\":true,\"exitStatus\":0"), std::string::npos) << report;
    size_t notices = report.find("\"notices\""), heap = report.find("\"heapBytes\"");
    EXPECT_EQ(Occurrences(report.substr(notices, heap - notices), "shader typed: uniform tint is a vec3, and Shader_SetFloat gives a float"), 1u)
        << report;
}

// A lost WebGL context: the page keeps it restorable, the show stops drawing and its music holds,
// the visitor is told to reload, and no failed GL read turns into nonsense on the page.
TEST_F(WebShow, ALostContextStopsTheShowAndSaysSo)
{
    std::string report = Visit({address + "/shader-show.html"}, 0, "VREL_STEPS='shown: wait:500 lose: wait:1500 restore: wait:1000'");
    EXPECT_NE(report.find("its WebGL context was lost): reload the page to go on"), std::string::npos) << report;
    EXPECT_NE(report.find("The browser gave the graphics back: reload the page"), std::string::npos) << report;
    EXPECT_NE(report.find(" 0\",\"notices\""), std::string::npos) << "the music holds\n" << report;
    EXPECT_EQ(report.find("render target"), std::string::npos) << report;
    EXPECT_NE(report.find("\"ended\":false"), std::string::npos) << report;
}

// Pictures in the screen's own pixels: a canvas of the window's size times the device's pixel ratio.
TEST_F(WebShow, TheCanvasHasTheScreensOwnPixels)
{
    std::string report = Visit({address + "/new-show.html"}, 0, "VREL_SCALE=2 VREL_STEPS='shown:'");
    EXPECT_NE(report.find("\"canvas\":[1600,1000]"), std::string::npos) << report;
}

// A missing or damaged asset is named on the page, a missing one with where to add it; a show that
// stops for one says so once.
TEST_F(WebShow, TheShowsAssetsAreNamedOnThePage)
{
    std::string without = work + "/no-picture", damaged = work + "/bad-picture", silent = work + "/no-music";
    std::string copy = "cp " + Quote(WEB_BUILD) + "/vantore.html " + Quote(WEB_BUILD) + "/vantore.js " + Quote(WEB_BUILD) + "/vantore.wasm . && ";
    std::string pack = "python3 /usr/share/emscripten/tools/file_packager.py vantore.data --js-output=vantore.data.js --preload ";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(without) + "/assets && cd " + Quote(without) + " && " + copy + "cp " + Quote(SOURCE) +
                         "/assets/tessarun_thx.ogg assets/ && " + pack + "assets/tessarun_thx.ogg > /dev/null"));
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(damaged) + "/assets && cd " + Quote(damaged) + " && " + copy + "cp " + Quote(SOURCE) +
                         "/assets/tessarun_thx.ogg assets/ && head -c 200 " + Quote(SOURCE) + "/assets/zuva_logo.png > assets/zuva_logo.png && " +
                         pack + "assets > /dev/null"));
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(silent) + "/assets && cd " + Quote(silent) + " && " + copy + "cp " + Quote(SOURCE) +
                         "/assets/zuva_logo.png assets/ && " + pack + "assets > /dev/null"));
    std::string withoutAt = Serve(without, work, "without"), damagedAt = Serve(damaged, work, "damaged"), silentAt = Serve(silent, work, "silent");
    std::string report = Visit({withoutAt + "/vantore.html", damagedAt + "/vantore.html", silentAt + "/vantore.html"}, 0,
                               "VREL_STEPS='shown: wait:1000'");
    for (const char* server : {"without", "damaged", "silent"}) StopServing(work, server);
    size_t second = report.find("{\"title\"", 2), third = report.find("{\"title\"", second + 1);
    ASSERT_NE(third, std::string::npos) << report;
    EXPECT_NE(report.substr(0, second).find("PNG_ReadFile did not find assets/zuva_logo.png (a page holds only the files named in "
                                            "vrel_add_web_show: add it there)"), std::string::npos) << report;
    EXPECT_NE(report.substr(second, third - second).find("libpng error in assets/zuva_logo.png: "), std::string::npos) << report;
    std::string stopped = report.substr(third);
    EXPECT_NE(stopped.find("the show stopped"), std::string::npos) << stopped;
    size_t words = stopped.find("\"words\""), ended = stopped.find("\"ended\"");
    EXPECT_EQ(Occurrences(stopped.substr(words, ended - words), "Music_Load did not find assets/tessarun_thx.ogg"), 1u) << stopped;
}

// The shader show in the browser: its shaders and passes draw the PC's frames, and a shader that
// does not compile is told with its file and line (the driver there is Chromium's, not Mesa's).
TEST_F(WebShow, TheShaderShowDrawsItsNativeFramesAndNamesABrokenShadersLine)
{
    const std::vector<int> rows = {16, 40};
    std::string report = Drive("shader-show.html", 2, rows);
    std::string folder = work + "/shader-show";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(folder) + " && cp " + Quote(WEB_BUILD + "/music.ogg") + " " +
                         Quote(SOURCE + "/examples/shader-show/scene.frag") + " " + Quote(SOURCE + "/examples/shader-show/noise.glsl") +
                         " " + Quote(folder)));
    for (int row : rows) {
        std::string web = work + "/web-row-" + std::to_string(row) + ".png";
        EXPECT_LE(DifferingShare(web, NativeFrame(SHADER_SHOW, folder, folder, row)), 0.01) << "row " << row;
    }

    std::string broken = work + "/broken-shader";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(broken) + " && cd " + Quote(broken) + " && cp " + Quote(WEB_BUILD) + "/shader-show.html " +
                         Quote(WEB_BUILD) + "/shader-show.js " + Quote(WEB_BUILD) + "/shader-show.wasm " + Quote(folder + "/music.ogg") +
                         " . && printf 'out vec4 fragmentColour;\\nvoid main()\\n{\\n    fragmentColour = red;\\n}\\n' > scene.frag && "
                         "python3 /usr/share/emscripten/tools/file_packager.py shader-show.data --preload scene.frag music.ogg "
                         "--js-output=shader-show.data.js > /dev/null"));
    std::string server = Serve(broken, work, "broken");
    ASSERT_NE(server, "");
    std::string brokenReport = Drive("shader-show.html", 2, {16}, 0.0, "", "", server);
    StopServing(work, "broken");
    EXPECT_NE(brokenReport.find("scene.frag:4: "), std::string::npos) << brokenReport;
}

// The music the show follows is the music heard, once the show plays.
static void ExpectInStep(const std::string& report, const std::string& what)
{
    EXPECT_GE(ReportNumber(report, "samples"), 8) << what << ": " << report;
    double drift = ReportNumber(report, "drift");
    EXPECT_GE(drift, 0.0) << what << ": " << report;
    EXPECT_LE(drift, 0.05) << what << ": the music the show follows against the music heard\n" << report;
}

// The first row seen lies between the start row and where the show can have got to when it was
// seen (8 rows a second, and a row or two of slack): a busy machine samples later, never earlier.
static void ExpectFirstRow(const std::string& report, double row)
{
    double first = ReportNumber(report, "firstRow"), after = ReportNumber(report, "firstRowAfter");
    EXPECT_GE(first, row - 1) << report;
    EXPECT_LE(first, row + 2 + 8 * after) << report;
}

// The rows drawn while paused, as the report lists them: all the same row; and where music was heard
// before the pause, the music held is where the sound stopped (what was on its way to the ear when
// Space was pressed is heard, and so not played again after it).
static void ExpectHeldWhilePaused(const std::string& report, bool heardBefore)
{
    if (heardBefore) {
        EXPECT_GE(ReportNumber(report, "pausedDrift"), 0.0) << report;
        EXPECT_LE(ReportNumber(report, "pausedDrift"), 0.005) << report;
    }
    size_t at = report.find("\"pausedRows\":[");
    ASSERT_NE(at, std::string::npos) << report;
    std::string rows = report.substr(at + 14, report.find(']', at) - at - 14);
    ASSERT_FALSE(rows.empty()) << "no frame seen while paused\n" << report;
    double first = atof(rows.c_str());
    for (size_t comma = rows.find(','); comma != std::string::npos; comma = rows.find(',', comma + 1))
        EXPECT_EQ(atof(rows.c_str() + comma + 1), first) << report;
}

// Started at a row, playing or paused and then resumed, the music is heard from that row's time and
// the show follows it (the browser's OpenAL once told 0 s after the move, and the show stopped the
// music as not reached); so after a pause and a resume in the middle of the show.
TEST_F(WebShow, PlayedFromARowTheMusicIsHeardInStep)
{
    for (int row : {8, 100, 250}) {
        for (bool paused : {false, true}) {
            std::string query = "?row=" + std::to_string(row) + (paused ? "&paused=1" : "");
            std::string report = Drive("vantore.html", 6, {}, 0.0, query, paused ? "VREL_SPACE_AT=1" : "");
            ExpectInStep(report, query);
            ExpectFirstRow(report, row);
            EXPECT_GE(ReportNumber(report, "lastRow"), row + 16) << "the show went on with its music\n" << report;
            if (paused) ExpectHeldWhilePaused(report, false);
        }
    }
    std::string report = Drive("vantore.html", 7, {}, 0.0, "?row=40", "VREL_SPACE_AT=2,3.5");
    ExpectInStep(report, "paused and resumed");
    ExpectHeldWhilePaused(report, true);
    EXPECT_GE(ReportNumber(report, "lastRow"), 40 + 32) << report;
}

// The show's clock is the audio's own: a page whose audio context stalls for two seconds mid-show (a
// phone taking a call) holds its picture with the sound, and plays on with it to the end.
TEST_F(WebShow, AfterTheAudioStallsThePictureWaitsForTheSound)
{
    std::string report = Drive("new-show.html", 18, {}, 0.0, "", "VREL_SUSPEND_AT=3:2");
    EXPECT_NE(report.find("\"suspended\":true"), std::string::npos) << report;
    EXPECT_NE(report.find("\"resumed\":true"), std::string::npos) << report;
    ExpectInStep(report, "around a stall");
    EXPECT_NE(report.find("\"ended\":true"), std::string::npos) << "the show ends with its music\n" << report;
    EXPECT_GE(ReportNumber(report, "lastRow"), 60) << report;
}

// What the page tells a visitor: the show's title, query values it cannot take, a page opened from a
// file, a page whose assets are missing or cut short, and the end.
TEST_F(WebShow, ThePageSaysWhatHappens)
{
    std::string broken = work + "/broken";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(broken) + " && cd " + Quote(WEB_BUILD) + " && cp new-show.html new-show.js new-show.wasm new-show.data.js " +
                         Quote(broken)));
    std::string noWasm = work + "/no-wasm";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(noWasm) + " && cd " + Quote(WEB_BUILD) + " && cp new-show.html new-show.js new-show.data new-show.data.js " +
                         Quote(noWasm)));
    std::string cut = work + "/cut";
    ASSERT_TRUE(RunShell("cp -r " + Quote(broken) + " " + Quote(cut) + " && head -c 10000 " + Quote(WEB_BUILD + "/new-show.data") + " > " +
                         Quote(cut + "/new-show.data")));
    std::string brokenAddress = Serve(broken, work, "broken-server"), cutAddress = Serve(cut, work, "cut-server"),
                noWasmAddress = Serve(noWasm, work, "no-wasm-server");
    std::string more = Visit({address + "/new-show.html?row=1e3&Row=40&speed=2", noWasmAddress + "/new-show.html"}, 0, "VREL_STEPS='shown:'");
    StopServing(work, "no-wasm-server");
    EXPECT_NE(more.find("row=1000 is past the end of the music (row 64): the show starts from its beginning"), std::string::npos) << more;
    EXPECT_NE(more.find("Row=40 is not a setting of this page"), std::string::npos) << more;
    EXPECT_NE(more.find("speed=2 is not a setting of this page"), std::string::npos) << more;
    EXPECT_NE(more.find("the page could not load new-show.wasm: 404"), std::string::npos) << more;
    EXPECT_EQ(more.find("Aborted"), std::string::npos) << "the page's words, not emscripten's\n" << more;
    ProcessResult result = RunProcess({"/bin/bash", "-c", "node " + Quote(SOURCE + "/tests/web/page.mjs") + " 3500 " +
                                                              Quote(address + "/new-show.html?row=abc&paused=true") + " " +
                                                              Quote("file://" + WEB_BUILD + "/new-show.html") + " " +
                                                              Quote(brokenAddress + "/new-show.html") + " " +
                                                              Quote(address + "/new-show.html?row=60") + " " +
                                                              Quote(cutAddress + "/new-show.html")});
    StopServing(work, "broken-server");
    StopServing(work, "cut-server");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string& report = result.out;
    size_t badQuery = report.find("{"), fromFile = report.find("{", badQuery + 1), missing = report.find("{", fromFile + 1),
           ending = report.find("{", missing + 1), cutShort = report.find("{", ending + 1);
    ASSERT_NE(cutShort, std::string::npos) << report;
    std::string first = report.substr(badQuery, fromFile - badQuery), second = report.substr(fromFile, missing - fromFile),
                third = report.substr(missing, ending - missing), fourth = report.substr(ending, cutShort - ending),
                fifth = report.substr(cutShort);
    EXPECT_NE(first.find("\"title\":\"new show\""), std::string::npos) << first;
    EXPECT_NE(first.find("row=abc is not a row"), std::string::npos) << first;
    EXPECT_NE(first.find("paused=true is neither 1 nor 0"), std::string::npos) << first;
    EXPECT_NE(first.find("\"canvas\":[800,500]"), std::string::npos) << "the canvas fills the window\n" << first;
    EXPECT_NE(second.find("over HTTP, not from a file"), std::string::npos) << second;
    EXPECT_NE(third.find("could not load"), std::string::npos) << third;
    EXPECT_NE(third.find("new-show.data"), std::string::npos) << third;
    EXPECT_NE(fourth.find("the end"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("play again"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("\"exitStatus\":0"), std::string::npos) << fourth;
    EXPECT_NE(fifth.find("new-show.data arrived cut short: 10000 of its"), std::string::npos) << fifth;
    EXPECT_NE(fifth.find("\"ended\":false"), std::string::npos) << "a show without its assets does not start\n" << fifth;
}

// A PC program's report and its browser build's agree line by line, word by word; the levels after
// "loudness" within a step (Vorbis decodes in floating point, and a sample a step apart can move a
// rounded loudness by one).
static void ExpectSameReports(const std::string& web, const std::string& pc)
{
    std::istringstream webLines(web), pcLines(pc);
    std::string webLine, pcLine;
    while (std::getline(pcLines, pcLine)) {
        ASSERT_TRUE(std::getline(webLines, webLine)) << "the browser's report ends before " << pcLine;
        std::istringstream webWords(webLine), pcWords(pcLine);
        std::string webWord, pcWord;
        bool levels = false;
        while (pcWords >> pcWord) {
            ASSERT_TRUE(webWords >> webWord) << webLine << "\n" << pcLine;
            if (levels) ASSERT_NEAR(std::stod(webWord), std::stod(pcWord), 1.0) << webLine << "\n" << pcLine;
            else ASSERT_EQ(webWord, pcWord) << webLine << "\n" << pcLine;
            levels = levels || pcWord == "loudness";
        }
        ASSERT_FALSE(webWords >> webWord) << webLine << "\n" << pcLine;
    }
    EXPECT_FALSE(std::getline(webLines, webLine)) << "the browser's report goes on: " << webLine;
}

// The loaders in the browser are the PC's: every damaged picture, music and sound of the fuzzers' seeds, and
// the kinds of damage once told apart (a header claiming a huge picture or a long music, a tag before
// an Ogg), load alike or are refused alike.
TEST_F(WebShow, DamagedFilesGetThePCsVerdicts)
{
    std::string folder = work + "/damaged";
    std::string make = "mkdir -p " + Quote(folder) + " && cd " + Quote(folder) + " && cp " + Quote(TESTDATA + "/pngsuite") + "/*.png . && cp " +
                       Quote(SOURCE + "/assets/zuva_logo.png") + " logo.png && sox -R -n -r 22050 -b 16 -c 1 mono.wav synth 5 sine 440 && "
                       "sox -R -n -r 44100 -b 16 -c 2 stereo.wav synth 5 sine 330 sine 550 && oggenc -Q mono.wav stereo.wav && rm *.wav && sox -R -n -r 8000 -b 16 -c 1 tone.wav synth 1 sine 440 && "
                       "python3 " + Quote(SOURCE + "/tests/web/damage.py") + " .";
    ASSERT_TRUE(RunShell(make));
    for (const char* kind : {"png", "music"}) {
        std::string files = std::string("$(ls ") + (std::string(kind) == "png" ? "*.png" : "*.ogg *.wav") + ")";
        ProcessResult pc = RunProcess({"/bin/bash", "-c", "cd " + Quote(folder) + " && " + Quote(LOAD_VERDICT) + " " + kind + " " + files});
        ProcessResult web = RunProcess({"/bin/bash", "-c", "cd " + Quote(folder) + " && node --no-experimental-fetch " +
                                                               Quote(WEB_BUILD + "/load-verdict.js") + " " + kind + " " + files});
        ASSERT_EQ(pc.exitStatus, 0) << pc.err;
        ASSERT_EQ(web.exitStatus, 0) << web.err;
        EXPECT_GE(std::count(pc.out.begin(), pc.out.end(), '\n'), std::string(kind) == "png" ? 800 : 28) << pc.out;
        EXPECT_NE(pc.out.find("refused"), std::string::npos) << "damage that the loaders refuse\n" << pc.out;
        ExpectSameReports(web.out, pc.out);
    }
}

// The browser's rows are the PC's: the same jumps to every beat row of a minute at awkward tempos
// give the same frames, rows and step keys (the PC's exactness is held in test_syncplayer).
TEST_F(WebShow, RowsAreThePCsAtAnyTempo)
{
    std::string folder = work + "/rows";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(folder) + " && cd " + Quote(folder) +
                         " && sox -n -r 44100 -b 16 -c 1 minute.wav synth 61 sine 440 && oggenc -Q minute.wav"));
    ProcessResult pc = RunProcess({"/bin/bash", "-c", "cd " + Quote(folder) + " && " + Quote(ROW_TABLE) + " minute.ogg"});
    ProcessResult web = RunProcess({"/bin/bash", "-c", "cd " + Quote(folder) + " && node --no-experimental-fetch " +
                                                           Quote(WEB_BUILD + "/row-table.js") + " minute.ogg"});
    ASSERT_EQ(pc.exitStatus, 0) << pc.err;
    ASSERT_EQ(web.exitStatus, 0) << web.err;
    EXPECT_GE(std::count(pc.out.begin(), pc.out.end(), '\n'), 1330);
    ExpectSameReports(web.out, pc.out);
}

// A demo maker's own show, from the installed framework alone: the template copied out of the tree
// (into a folder whose path holds an @) with music of its own and a picture named logo@2x.png, its
// program put in a folder of its own under another name, and a second show without music or
// assets. Configured for the browser as the guide says (find_package(vrel) and -DCMAKE_PREFIX_PATH
// alone: optimised), built for the PC and for the browser against an install, served, and played.
// The page draws the PC's frame, plays in step from a row, after a pause, and from a click where the
// browser wants one, in the device pixels its cap allows; its single folder and archive hold the
// page; a replaced asset (a long music) reaches it under a new hash on the next build, decodes a
// piece at a time, and takes its length in memory once.
TEST_F(WebShow, AnyShowBuildsItsPageFromTheInstall)
{
    std::string prefix = work + "/prefix", show = work + "/my@show", log = work + "/my-show.txt", pages = show + "/build-web/out";
    std::string music = "sox -n -r 44100 -b 16 -c 2 music.wav synth 9 sine 262 sine 392 vol 0.3 && oggenc -Q -o music.ogg music.wav";
    ASSERT_TRUE(RunShell("cmake --install " + Quote(VREL_BINARY_DIR) + " --prefix " + Quote(prefix) + " > " + Quote(log) + " 2>&1 && " +
                         "cmake --install " + Quote(WEB_BUILD) + " --prefix " + Quote(prefix) + " >> " + Quote(log) + " 2>&1"))
        << ReadFile(log);
    struct Tidy { // what the install left where emcmake looks, gone with the test
        std::string folder;
        ~Tidy()
        {
            std::string left = "\"$(em-config CACHE)/sysroot\"" + Quote(folder);
            RunShell("rm -rf " + left + " && rmdir -p --ignore-fail-on-non-empty \"$(dirname " + left + ")\"");
        }
    } tidy{work};
    std::string quiet = "#include \"vrel/vrel-run.h\"\n"
                        "static void init() {}\n"
                        "static void update() { if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit(); }\n"
                        "static void draw() {}\n"
                        "int main(int argc, char** argv) { return vrel_RunShow(argc, argv, \"Linux\", vrx::Screen4x3, init, update, draw, 0); }\n";
    // The program's folder is set before the show's target is made (the sed), its name after.
    std::string layout = "set_target_properties(new-show PROPERTIES OUTPUT_NAME party)\n"
                         "add_executable(quiet quiet.cpp)\n"
                         "target_link_libraries(quiet PRIVATE vrel::vrel)\n"
                         "vrel_add_web_show(quiet \"quiet\")\n";
    ASSERT_TRUE(RunShell("cp -r " + Quote(SOURCE + "/examples/new-show") + " " + Quote(show) + " && cd " + Quote(show) + " && " + music +
                         " > /dev/null 2>&1 && cp " + Quote(SOURCE + "/assets/zuva_logo.png") + " logo@2x.png && " +
                         "sed -i 's|^project(.*|&\\nset(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/out)|; "
                         "s|music.ogg)|music.ogg logo@2x.png MAX_PIXEL_RATIO 1.5)|' CMakeLists.txt && printf '%s' " + Quote(layout) +
                         " >> CMakeLists.txt && printf '%s' '" + quiet + "' > quiet.cpp"));
    std::string buildWeb = "cd " + Quote(show) + " && " + WITH_NODE_MODULES + "emcmake cmake -S . -B build-web -G Ninja -DCMAKE_PREFIX_PATH=" +
                           Quote(prefix) + " >> " + Quote(log) + " 2>&1 && " + WITH_NODE_MODULES + "cmake --build build-web >> " + Quote(log) +
                           " 2>&1";
    ASSERT_TRUE(RunShell(buildWeb)) << ReadFile(log);
    EXPECT_NE(ReadFile(show + "/build-web/CMakeCache.txt").find("CMAKE_BUILD_TYPE:STRING=Release"), std::string::npos) << "pages are optimised";
    ASSERT_TRUE(RunShell("cd " + Quote(show) + " && cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(prefix) + " >> " + Quote(log) +
                         " 2>&1 && cmake --build build >> " + Quote(log) + " 2>&1"))
        << ReadFile(log);
    std::string data = ReadFile(pages + "/party.data");
    EXPECT_NE(data.find(ReadFile(show + "/music.ogg")), std::string::npos) << "the page packs the show's own music";
    EXPECT_NE(data.find(ReadFile(show + "/logo@2x.png")), std::string::npos) << "and its picture";
    for (const char* file : {"party-web/index.html", "party-web/party.js", "party-web/party.wasm", "party-web/party.data", "party-web.zip",
                             "quiet.html", "quiet-web/index.html"})
        EXPECT_TRUE(RunShell("test -s " + Quote(pages + "/" + file))) << file;
    EXPECT_TRUE(RunShell("cd " + Quote(pages) + " && python3 -m zipfile -l party-web.zip | grep -q index.html"));
    std::string server = Serve(pages, work, "my-show-server");
    ASSERT_NE(server, "");

    std::string report = Drive("party.html", 5, {16}, 0.0, "?row=8", "", server);
    EXPECT_LE(DifferingShare(work + "/web-row-16.png", NativeFrame(show + "/build/out/party", show, show, 16)), 0.005);
    ExpectInStep(report, "from row 8");
    ExpectFirstRow(report, 8);

    report = Drive("party.html", 6, {}, 0.0, "", "VREL_SPACE_AT=2,3", server);
    ExpectInStep(report, "paused and resumed");
    ExpectHeldWhilePaused(report, true);

    report = Drive("party.html", 4, {}, 0.0, "", "VREL_CLICK_TO_START=1", server);
    EXPECT_NE(report.find("\"gateShown\":true"), std::string::npos) << report;
    ExpectFirstRow(report, 0); // played from its start
    ExpectInStep(report, "after a click");

    std::string sharp = Visit({server + "/party.html"}, 0, "VREL_SCALE=3 VREL_STEPS='shown:'");
    EXPECT_NE(sharp.find("\"canvas\":[1200,750]"), std::string::npos) << "three device pixels a pixel, capped at 1.5\n" << sharp;
    std::string silent = Visit({server + "/quiet.html?row=40"}, 0, "VREL_CLICK_TO_START=1 VREL_STEPS='shown: key:Space wait:500'");
    EXPECT_NE(silent.find("\"started\":true"), std::string::npos) << "no gate without sound\n" << silent;
    EXPECT_NE(silent.find("row=40: this show has no music to start at a row"), std::string::npos) << silent;
    EXPECT_NE(silent.find(" 0\",\"notices\""), std::string::npos) << "Space holds a show without music\n" << silent;

    // Another music in its place, five minutes long: the next build packs it and names it anew, and the
    // page decodes it in pieces while it stays responsive, holding it once in memory.
    std::string before = ReadFile(pages + "/party.html");
    ASSERT_TRUE(RunShell("cd " + Quote(show) + " && sox -n -r 44100 -b 16 -c 2 music.wav synth 300 sine 500 sine 700 && oggenc -Q -o music.ogg music.wav"));
    ASSERT_TRUE(RunShell(WITH_NODE_MODULES + "cmake --build " + Quote(show + "/build-web") + " >> " + Quote(log) + " 2>&1")) << ReadFile(log);
    EXPECT_NE(ReadFile(pages + "/party.data").find(ReadFile(show + "/music.ogg")), std::string::npos) << "the replaced music reaches the page";
    std::string after = ReadFile(pages + "/party.html");
    size_t version = after.find("\"data\": {\"name\": \"party.data\"");
    ASSERT_NE(version, std::string::npos) << after;
    EXPECT_EQ(before.find(after.substr(version, 120)), std::string::npos) << "a new name for the new data: " << after.substr(version, 120);
    std::string decoding = Visit({server + "/party.html"}, 0, "VREL_STEPS='watch:15000'");
    StopServing(work, "my-show-server");
    EXPECT_GE(Occurrences(decoding, "decoding the music|"), 3u) << "seen decoding, a piece at a time\n" << decoding;
    const double pcmBytes = 300.0 * 44100 * 2 * 2;
    EXPECT_LE(ReportNumber(decoding.substr(1), "heapBytes"), pcmBytes + 32e6) << "one copy of the music\n" << decoding;
}
