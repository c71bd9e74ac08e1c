// The framework installed: the template show built out of tree against the package with
// find_package, a one-file program built with pkg-config, the template run to its end, and the run
// modes every show gets: --capture to a video, --png twice alike, --author drawing what the show
// draws, reloading good and broken saves of its table, and writing the tracks out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "sync/track-table.h"
#include "vrel/vrel-png.h"

static std::string Quote(const std::string& text) { return "'" + text + "'"; }

class InstalledTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        work = ScratchDir();
        prefix = work + "/prefix";
        build = work + "/new-show-build";
        log = work + "/log.txt";
        installed = RunShell("cmake --install " + Quote(VREL_BINARY_DIR) + " --prefix " + Quote(prefix) + " > " + Quote(log) + " 2>&1");
        // The builds for releases beside it, where scripts/release has built them.
        auto installBeside = [](const std::string& folder) {
            return access((folder + "/cmake_install.cmake").c_str(), R_OK) == 0 &&
                   RunShell("cmake --install " + Quote(folder) + " --prefix " + Quote(prefix) + " >> " + Quote(log) + " 2>&1");
        };
        windows = installed && installBeside(VREL_SOURCE_DIR "/build-windows");
        standalone = installed && installBeside(VREL_SOURCE_DIR "/build-standalone");
        // The template, copied as a user starts from it, configured and built out of tree against the
        // installed package only.
        source = work + "/new-show";
        std::string configure = "cp -r " + Quote(std::string(VREL_SOURCE_DIR) + "/examples/new-show") + " " + Quote(source) +
                                " && cmake -S " + Quote(source) + " -B " + Quote(build) + " -G Ninja -DCMAKE_PREFIX_PATH=" +
                                Quote(prefix) + " >> " + Quote(log) + " 2>&1";
        built = installed && RunShell(configure + " && cmake --build " + Quote(build) + " >> " + Quote(log) + " 2>&1");
        // Three seconds of music; the show's table ends it at row 64, after 8 seconds, music or not.
        built = built && RunShell("cd " + Quote(build) + " && sox -n -r 44100 -b 16 -c 2 music.wav synth 3 sine 330 vol 0.3 "
                                                         "2>/dev/null && oggenc -Q -o music.ogg music.wav");
    }
    void SetUp() override { ASSERT_TRUE(built) << std::ifstream(log).rdbuf(); }
    static ProcessResult Show(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = {build + "/new-show"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunProcess(arguments, "", true, {"ALSOFT_DRIVERS=null"}, build);
    }
    // The show in its author mode in the background, the shell steps against its window, then Escape.
    static ProcessResult Author(const std::string& arguments, const std::string& steps)
    {
        std::string script = "cd " + Quote(build) + " && { ./new-show --author " + arguments + " & show=$!; " + ShellFindWindow() +
                             "sleep 1; " + steps + ShellEndAuthor("show") + "}";
        return RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    }
    static std::string work, prefix, source, build, log;
    static bool installed, built, windows, standalone;
};
std::string InstalledTemplate::work, InstalledTemplate::prefix, InstalledTemplate::source, InstalledTemplate::build,
    InstalledTemplate::log;
bool InstalledTemplate::installed = false, InstalledTemplate::built = false, InstalledTemplate::windows = false,
                         InstalledTemplate::standalone = false;

// Pixels that differ in the window's lower half, above the author mode's timeline (y below 100) and its message line (two lines of a long message reach 128), and
// below its overlay and the show's own text.
static int DifferingBelow(PNGFile* a, PNGFile* b)
{
    int differing = 0;
    for (int y = 130; y < 240; ++y)
        for (int x = 0; x < 640; ++x) differing += PNG_GetRGBA(a, x, y) != PNG_GetRGBA(b, x, y);
    return differing;
}

TEST_F(InstalledTemplate, BuildsAgainstItAndEndsByItself)
{
    for (const char* file : {"/lib/libvrel.a", "/include/vrel/vrel-system.h", "/include/vrel/vrel-run.h", "/include/sync/track.h",
                             "/bin/synctool", "/lib/cmake/vrel/vrelConfig.cmake", "/lib/cmake/vrel/vrelTracks.cmake",
                             "/lib/pkgconfig/vrel.pc", "/libexec/vrel/synctool-music"})
        EXPECT_TRUE(RunShell("test -e " + Quote(prefix + file))) << file;
    // The installed synctool finds its music program in the install.
    std::string music = work + "/tone.wav";
    ASSERT_TRUE(RunShell("sox -q -n -r 44100 -c 1 " + Quote(music) + " synth 2 sine 440"));
    ProcessResult tempo = RunProcess({prefix + "/bin/synctool", "tempo", music});
    EXPECT_EQ(tempo.exitStatus, 1) << "a tone has no beat" << tempo.err;
    EXPECT_NE(tempo.out.find("no tempo found for certain"), std::string::npos) << tempo.out;

    // A one-file program with pkg-config.
    std::string program = work + "/hello.cpp";
    std::ofstream(program) << "#include \"vrel/vrel-util.h\"\n#include \"sync/track.h\"\n#include <cstdio>\n"
                              "int main() { track_key k[2] = {{0, 0.0f, KEY_LINEAR}, {8, 1.0f, KEY_STEP}};\n"
                              "  sync_track t = {\"t\", k, 2}; printf(\"%.2f %.2f\\n\", sync_get_val(&t, 4), vrx::clampF(2, 0, 1)); }\n";
    std::string pkgConfig = "PKG_CONFIG_PATH=" + Quote(prefix + "/lib/pkgconfig");
    ASSERT_TRUE(RunShell("cd " + Quote(work) + " && g++ -std=c++17 hello.cpp -o hello $(" + pkgConfig +
                         " pkg-config --cflags --libs vrel) >> " + Quote(log) + " 2>&1"))
        << std::ifstream(log).rdbuf();
    EXPECT_EQ(RunProcess({work + "/hello"}).out, "0.50 1.00\n");

    ProcessResult show = Show({"--window"});
    EXPECT_EQ(show.exitStatus, 0) << show.err;
    EXPECT_EQ(show.out.substr(show.out.size() - 14), "DoProgramExit\n");
    EXPECT_GE(show.seconds, 7.9);
    EXPECT_LE(show.seconds, 8.0 + SLOW_START) << "it ended by itself";
}

// The first ```sh block after a marker in a document, with its words for places replaced.
static std::string ShellBlock(const std::string& document, const std::string& after,
                              const std::vector<std::pair<std::string, std::string>>& places)
{
    std::string text = ReadFile(document);
    size_t start = text.find("```sh\n", text.find(after));
    size_t end = start == std::string::npos ? start : text.find("```", start + 6);
    EXPECT_NE(end, std::string::npos) << "no commands after '" << after << "' in " << document;
    std::string block = end == std::string::npos ? "false" : text.substr(start + 6, end - start - 6);
    for (const auto& place : places)
        for (size_t at = block.find(place.first); at != std::string::npos; at = block.find(place.first, at + place.second.size()))
            block.replace(at, place.first.size(), place.second);
    return block;
}

// The guide's route without CMake, run as written: synctool build and registry, then the compiler
// with pkg-config's flags. The program has its tracks compiled in and registered for --author (a
// folder as the table is refused, which only a show with registered tracks gets to), and plays.
TEST_F(InstalledTemplate, TheGuidesPkgConfigRouteBuildsTheShow)
{
    std::string folder = work + "/by-hand";
    ASSERT_TRUE(RunShell("cp -r " + Quote(std::string(VREL_SOURCE_DIR) + "/examples/new-show") + " " + Quote(folder) + " && cp " +
                         Quote(build + "/music.ogg") + " " + Quote(folder)));
    std::string commands = ShellBlock(std::string(VREL_SOURCE_DIR) + "/docs/guide.md", "Without CMake", {{"~/vrel", prefix}});
    ASSERT_TRUE(RunShell("cd " + Quote(folder) + " && set -e; " + commands + " >> " + Quote(log) + " 2>&1")) << commands << "\n"
                                                                                                             << ReadFile(log);
    ProcessResult author = RunProcess({folder + "/new-show", "--author", folder}, "", true, {"ALSOFT_DRIVERS=null"}, folder);
    EXPECT_EQ(author.exitStatus, 2) << author.err;
    EXPECT_NE(author.err.find("a folder; give the table file"), std::string::npos) << author.err;
    ProcessResult frames = RunProcess({folder + "/new-show", "--png", "frames", "--from", "8", "--to", "16", "--fps", "8", "--size", "64x48"},
                                      "", true, {"ALSOFT_DRIVERS=null"}, folder);
    EXPECT_EQ(frames.exitStatus, 0) << frames.err;
    EXPECT_NE(frames.out.find("8 frames written"), std::string::npos) << frames.out;
}

// The framework tour, the scene viewer, the shader show and the instances, shipped with the install as the template
// is, each build on their own against it; the tour is pointed at the sprite sheet shipped beside its
// sources; the shader show plays its passes with nothing but the install (the ready passes are built
// into the framework, and their files are installed to read).
TEST_F(InstalledTemplate, TheOtherExamplesBuildAgainstTheInstall)
{
    for (const char* example : {"framework-tour", "scene-viewer", "shader-show", "instances"}) {
        std::string copy = work + "/" + example;
        ASSERT_TRUE(RunShell("cp -r " + Quote(prefix + "/share/doc/vrel-dev/examples/" + example) + " " + Quote(copy) + " && cmake -S " +
                             Quote(copy) + " -B " + Quote(copy + "/build") + " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(prefix) +
                             " >> " + Quote(log) + " 2>&1 && cmake --build " + Quote(copy + "/build") + " >> " + Quote(log) + " 2>&1"))
            << example << "\n" << ReadFile(log);
    }
    EXPECT_TRUE(RunShell("test -x " + Quote(work + "/scene-viewer/build/scene-viewer")));
    EXPECT_TRUE(RunShell("test -x " + Quote(work + "/instances/build/instances")));
    EXPECT_TRUE(RunShell("test -x " + Quote(work + "/framework-tour/build/framework-tour")));
    // The sheet the tour's build points it at is the one shipped beside its sources.
    PNGFile* sheet = ReadPicture(work + "/framework-tour/tour-sprites.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_GT(sheet->width, 0);
    EXPECT_TRUE(RunShell("grep -q " + Quote(work + "/framework-tour/tour-sprites.png") + " " +
                         Quote(work + "/framework-tour/build/framework-tour")));
    std::string shaders = work + "/shader-show";
    ASSERT_TRUE(RunShell("cp " + Quote(build + "/music.ogg") + " " + Quote(shaders)));
    ProcessResult frames = RunProcess({shaders + "/build/shader-show", "--png", "frames", "--to", "16", "--fps", "2", "--size", "64x48"}, "",
                                      true, {"ALSOFT_DRIVERS=null"}, shaders);
    EXPECT_EQ(frames.exitStatus, 0) << frames.err;
    EXPECT_NE(frames.out.find("4 frames written"), std::string::npos) << frames.out;
    EXPECT_EQ(frames.err.find("scene.frag"), std::string::npos) << frames.err;
    EXPECT_TRUE(RunShell("test -s " + Quote(prefix + "/share/vrel/shaders/bloom.frag")));
}

// The template's README, as a newcomer follows it from the vantore repository: copy, build against
// the install, run beside the music; the show plays to its end by itself.
TEST_F(InstalledTemplate, TheTemplatesReadmeCommandsWork)
{
    std::string home = work + "/home";
    std::string commands = ShellBlock(std::string(VREL_SOURCE_DIR) + "/examples/new-show/README.md", "then copy this folder",
                                      {{"~/vrel", prefix}, {"~/myshow", home + "/myshow"}, {"/path/to/your/music.ogg", build + "/music.ogg"}});
    // Its first line builds and installs vantore itself, which the suite has done already.
    commands = commands.substr(commands.find('\n') + 1);
    ProcessResult result = RunProcess({"/bin/bash", "-c", "mkdir -p " + Quote(home) + " && set -e; " + commands}, "", true,
                                      {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
    EXPECT_EQ(result.exitStatus, 0) << commands << "\n" << result.err;
    EXPECT_NE(result.out.find("DoProgramExit\n"), std::string::npos) << result.out;
}

// The show's 8 seconds at 30 fps: 240 frames, ended where the show ends itself, with the music's
// 3 seconds and silence after them as AAC.
TEST_F(InstalledTemplate, CapturesItselfToAnMp4)
{
    ProcessResult capture = Show({"--capture", "show.mp4", "--size", "320x240", "--fps", "30"});
    ASSERT_EQ(capture.exitStatus, 0) << capture.err;
    EXPECT_NE(capture.out.find("240 frames written to show.mp4 (the show ended itself)"), std::string::npos) << capture.out;
    std::string text = ProbeVideo(build + "/show.mp4");
    EXPECT_NE(text.find("codec_name=h264\ncodec_type=video\nnb_read_frames=240\n"), std::string::npos) << text;
    EXPECT_NE(text.find("codec_name=aac\ncodec_type=audio\n"), std::string::npos) << text;
    size_t at = text.find("duration=");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(at + 9)), 8.0, 0.1) << text;

    // A show that cannot start (its music is missing) is a failed capture, not an empty success.
    ProcessResult missing = RunProcess({build + "/new-show", "--capture", "none.mp4", "--size", "320x240"}, "", true, {}, work);
    EXPECT_EQ(missing.exitStatus, 1) << missing.err;
    EXPECT_NE(missing.err.find("the show stopped while it started"), std::string::npos) << missing.err;
}

TEST_F(InstalledTemplate, PngFramesAreTheSameTwice)
{
    for (const char* folder : {"first", "second"}) {
        ProcessResult capture = Show({"--png", folder, "--size", "160x120", "--fps", "8"});
        ASSERT_EQ(capture.exitStatus, 0) << capture.err;
        EXPECT_NE(capture.out.find("64 frames written"), std::string::npos) << capture.out;
    }
    EXPECT_TRUE(RunShell("cd " + Quote(build) + " && diff -r first second > /dev/null"));
    EXPECT_TRUE(RunShell("test -s " + Quote(build + "/first/soundtrack.wav")));
}

// The template's release: one file with its music inside that, copied alone into an empty folder,
// plays to its end and gives the build's very frames and soundtrack; the archive holds it and its
// notes; a size budget it exceeds fails the build, naming what takes the room.
TEST_F(InstalledTemplate, ItsReleaseIsOneFileThatPlaysAloneWithinItsBudget)
{
    ASSERT_TRUE(RunShell("cp " + Quote(build + "/music.ogg") + " " + Quote(source + "/music.ogg")));
    ProcessResult made = RunProcess({"/bin/bash", "-c", "cmake --build " + Quote(build) + " --target new-show-release"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    EXPECT_TRUE(std::regex_search(made.out, std::regex(R"(new-show: [0-9.]+ MiB \(the program [0-9.]+ MiB, music\.ogg [0-9.]+ MiB\))"))) << made.out;
    EXPECT_NE(made.out.find("new-show-release.zip: "), std::string::npos) << made.out;
    std::string listing = RunProcess({"/bin/bash", "-c", "cmake -E tar tf " + Quote(build + "/new-show-release.zip")}).out;
    EXPECT_EQ(listing, windows ? "new-show\nnew-show.exe\nnew-show.txt\n" : "new-show\nnew-show.txt\n");
    EXPECT_NE(ReadFile(build + "/new-show-release/new-show.txt").find("./new-show --window"), std::string::npos);

    std::string alone = work + "/release-alone";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(alone) + " && cp " + Quote(build + "/new-show-release/new-show") + " " + Quote(alone)));
    ProcessResult played = RunProcess({alone + "/new-show", "--window"}, "", true, {"ALSOFT_DRIVERS=null"}, alone);
    EXPECT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_EQ(played.err.find("music.ogg"), std::string::npos) << played.err; // found inside, not missed
    for (const std::string& folder : {alone, build}) {
        ProcessResult frames = RunProcess({folder + "/new-show", "--png", "release-frames", "--to", "24", "--fps", "4", "--size", "160x120"},
                                          "", true, {"ALSOFT_DRIVERS=null"}, folder);
        ASSERT_EQ(frames.exitStatus, 0) << folder << frames.err;
    }
    // The same frames; the same soundtrack, give or take the last bit of a sample where the one-file
    // program's decoder was compiled on its own.
    EXPECT_TRUE(RunShell("diff -r -x soundtrack.wav " + Quote(alone + "/release-frames") + " " + Quote(build + "/release-frames") + " > /dev/null"));
    EXPECT_TRUE(RunShell("sox -m -v 1 " + Quote(alone + "/release-frames/soundtrack.wav") + " -v -1 " + Quote(build + "/release-frames/soundtrack.wav") +
                         " -n stat 2>&1 | awk '/^Maximum amplitude/ { found = 1; exit !($3 <= 0.0001) } END { exit !found }'"));
    if (standalone) { // it needs of the machine only OpenGL, X11 and the C runtime: the rest is inside
        std::string needed = RunProcess({"/bin/bash", "-c", "readelf -d " + Quote(alone + "/new-show") +
                                                            " | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/\\1/p'"}).out;
        std::istringstream libraries(needed);
        int count = 0;
        for (std::string library; std::getline(libraries, library); ++count)
            EXPECT_TRUE(std::regex_match(library, std::regex(R"(lib(GLX|OpenGL|GL|X11|Xi|Xxf86vm|Xrandr|c|m)\.so\.[0-9.]+|ld-linux-x86-64\.so\.2)")))
                << library;
        EXPECT_GE(count, 3) << needed;
    }
    // An index that points past the packing: said, and the files are looked for on disk (no music here).
    ASSERT_TRUE(RunShell("cd " + Quote(alone) + " && cp new-show damaged && printf '\\377\\377\\377\\377' | "
                         "dd of=damaged bs=1 seek=$(( $(stat -c %s damaged) - 24 )) conv=notrunc 2>/dev/null"));
    ProcessResult damaged = RunProcess({alone + "/damaged", "--png", "damaged-frames", "--to", "8"}, "", true, {"ALSOFT_DRIVERS=null"}, alone);
    EXPECT_EQ(damaged.exitStatus, 1) << damaged.err;
    EXPECT_NE(damaged.err.find("the files packed into it are damaged; they are read from disk instead"), std::string::npos) << damaged.err;

    std::string budget = work + "/release-budget";
    ASSERT_TRUE(RunShell("cp -r " + Quote(source) + " " + Quote(budget) + " && sed -i 's/TITLE \"new show\"/& SIZE_LIMIT 100K/' " +
                         Quote(budget + "/CMakeLists.txt") + " && cmake -S " + Quote(budget) + " -B " + Quote(budget + "/build") +
                         " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(prefix) + " > /dev/null"));
    // An archive of an earlier build is not left behind to be taken for this one.
    ASSERT_TRUE(RunShell("echo earlier > " + Quote(budget + "/build/new-show-release.zip")));
    ProcessResult over = RunProcess({"/bin/bash", "-c", "cmake --build " + Quote(budget + "/build") + " --target new-show-release"});
    EXPECT_NE(over.exitStatus, 0);
    EXPECT_TRUE(std::regex_search(over.out, std::regex(R"(over its limit of 100 KiB: the program [0-9.]+ MiB, music\.ogg)"))) << over.out;
    EXPECT_FALSE(RunShell("test -e " + Quote(budget + "/build/new-show-release/new-show")));
    EXPECT_FALSE(RunShell("test -e " + Quote(budget + "/build/new-show-release.zip")));
}

// Where the framework's Windows build is installed too, the release holds the Windows program: one
// file that, copied alone into an empty folder, plays under Wine with the music packed inside it and
// draws the Linux program's frames.
TEST_F(InstalledTemplate, ItsReleaseHoldsAWindowsProgramThatPlaysAloneUnderWine)
{
#ifdef VREL_SANITIZE
    GTEST_SKIP() << "the Windows program is the same for both builds: the plain build's tests play it";
#endif
    if (!windows) GTEST_SKIP() << "the Windows build is not installed (scripts/release builds it)";
    if (!RunShell("command -v wine > /dev/null")) GTEST_SKIP() << "wine is not installed (scripts/setup installs it)";
    ASSERT_TRUE(RunShell("cp " + Quote(build + "/music.ogg") + " " + Quote(source + "/music.ogg")));
    ProcessResult made = RunProcess({"/bin/bash", "-c", "cmake --build " + Quote(build) + " --target new-show-release"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    std::string notes = ReadFile(build + "/new-show-release/new-show.txt");
    EXPECT_TRUE(std::regex_search(notes, std::regex(R"(new-show\.exe for Windows x86-64: [0-9]+ KiB)"))) << notes;

    std::string alone = work + "/windows-alone";
    ASSERT_TRUE(RunShell("mkdir -p " + Quote(alone) + " && cp " + Quote(build + "/new-show-release/new-show.exe") + " " + Quote(alone)));
    const std::vector<std::string> options = {"--png", "frames", "--to", "24", "--fps", "4", "--size", "160x120"};
    std::vector<std::string> wine = {"/usr/bin/wine", alone + "/new-show.exe"};
    wine.insert(wine.end(), options.begin(), options.end());
    ProcessResult played = RunProcess(wine, "", true, {"WINEPREFIX=" + work + "/wine", "WINEDEBUG=-all", "ALSOFT_DRIVERS=null"}, alone);
    ASSERT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_EQ(played.err.find("music.ogg"), std::string::npos) << played.err; // found inside, not missed
    std::vector<std::string> native = {build + "/new-show-release/new-show"};
    native.insert(native.end(), options.begin(), options.end());
    ProcessResult reference = RunProcess(native, "", true, {"ALSOFT_DRIVERS=null"}, build + "/new-show-release");
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    for (const char* frame : {"000000", "000005", "000011"}) {
        PNGFile* drawn = ReadPicture(alone + "/frames/" + frame + ".png");
        PNGFile* expected = ReadPicture(build + "/new-show-release/frames/" + frame + ".png");
        ASSERT_TRUE(drawn && expected) << frame;
        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) differing += PNG_GetRGBA(drawn, x, y) != PNG_GetRGBA(expected, x, y);
        EXPECT_LE(differing, 160 * 120 / 100) << frame; // within 1 % of the pixels
    }
}

// A capture plays the tracks it was built with, and says so once when the table they came from has
// changed since; with --table it plays the table's keys.
TEST_F(InstalledTemplate, CapturesFromTheTableWhenAsked)
{
    auto capture = [](const std::string& folder, const std::vector<std::string>& more) {
        std::vector<std::string> options = {"--png", folder, "--size", "160x120", "--fps", "8", "--from", "16", "--to", "17"};
        options.insert(options.end(), more.begin(), more.end());
        return Show(options);
    };
    const std::string warning = "show.tracks changed since this program was built: the capture plays the built tracks; "
                                "rebuild, or give --table";
    ProcessResult asBuilt = capture("built", {});
    ASSERT_EQ(asBuilt.exitStatus, 0) << asBuilt.err;
    EXPECT_EQ(asBuilt.err.find("changed since"), std::string::npos) << asBuilt.err;
    // Row 16 is a flash (value 1): the edit makes it dark.
    std::string table = source + "/show.tracks";
    ASSERT_TRUE(RunShell("sed -i 's/^       16  1            ramp$/       16  0.05         ramp/' " + Quote(table)));
    ProcessResult stale = capture("stale", {});
    ASSERT_EQ(stale.exitStatus, 0) << stale.err;
    size_t said = stale.err.find(warning);
    EXPECT_NE(said, std::string::npos) << stale.err;
    EXPECT_EQ(stale.err.find(warning, said + 1), std::string::npos) << "once";
    ProcessResult fromTable = capture("table", {"--table", table});
    ASSERT_EQ(fromTable.exitStatus, 0) << fromTable.err;
    EXPECT_EQ(fromTable.err.find("changed since"), std::string::npos) << fromTable.err;
    EXPECT_TRUE(RunShell("cd " + Quote(build) + " && cmp -s built/000000.png stale/000000.png")) << "the built tracks";
    PNGFile *built = ReadPicture(build + "/built/000000.png"), *edited = ReadPicture(build + "/table/000000.png");
    ASSERT_TRUE(built && edited);
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) differing += PNG_GetRGBA(built, x, y) != PNG_GetRGBA(edited, x, y);
    EXPECT_GT(differing, 1000) << "the table's dark row 16";
}

// Paused at row 20, the author mode's window shows what the show's own frame at row 20 shows.
TEST_F(InstalledTemplate, AuthorModeDrawsWhatTheShowDraws)
{
    ASSERT_EQ(Show({"--png", "at20", "--size", "640x480", "--fps", "8", "--from", "20", "--to", "21"}).exitStatus, 0);
    std::string shot = work + "/author-20.png";
    ProcessResult author = Author("--paused --row 20", ShellWindowShot(shot));
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    EXPECT_NE(author.out.find("started: row 20.00 (paused)"), std::string::npos) << author.out;
    PNGFile *window = ReadPicture(shot), *frame = ReadPicture(build + "/at20/000000.png");
    ASSERT_TRUE(window && frame);
    // A framebuffer and a window may put an edge on a pixel centre one pixel apart; no more.
    EXPECT_LT(DifferingBelow(window, frame), 640 * 130 / 200);
}

// A save by rename shows within a second, a broken save keeps the picture and names file:line, and
// "2" writes track files that synctool reads back.
TEST_F(InstalledTemplate, AuthorModeFollowsItsTable)
{
    std::string table = work + "/show.tracks", out = work + "/author-out";
    ASSERT_TRUE(RunShell("cp " + Quote(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks") + " " + Quote(table)));
    std::string before = work + "/t-before.png", edited = work + "/t-edited.png", broken = work + "/t-broken.png";
    // Row 16 is a flash (value 1): the edit makes it dark.
    std::string steps = ShellWindowShot(before) + "sed 's/^       16  1            ramp$/       16  0.05         ramp/' " +
                        Quote(table) + " > " + Quote(table + ".new") + " && mv " + Quote(table + ".new") + " " + Quote(table) +
                        "; sleep 1; " + ShellWindowShot(edited) + "printf 'late\\n    1 2\\n' >> " + Quote(table) + "; sleep 1; " +
                        ShellWindowShot(broken) + "xdotool key --window $window 2; sleep 0.5; ";
    ProcessResult author = Author(Quote(table) + " --paused --row 16 --out " + Quote(out), steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    PNGFile *a = ReadPicture(before), *b = ReadPicture(edited), *c = ReadPicture(broken);
    ASSERT_TRUE(a && b && c);
    EXPECT_GT(DifferingBelow(a, b), 10000) << "the edit shows within a second";
    EXPECT_EQ(DifferingBelow(b, c), 0) << "a broken table keeps the tracks";
    EXPECT_NE(author.out.find("reloaded " + table + ": flash\n"), std::string::npos) << author.out;
    EXPECT_TRUE(std::regex_search(author.err, std::regex("show\\.tracks:[0-9]+: a key needs exactly a row"))) << author.err;
    ProcessResult dump = RunProcess({prefix + "/bin/synctool", "dump", out + "/sync_flash.track"});
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("       16  0.05         ramp\n"), std::string::npos) << dump.out;
}

// The lines of a text, each with its end.
static std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// How many lines differ between two texts of the same length in lines (-1 when the counts differ).
static int DifferentLines(const std::string& a, const std::string& b)
{
    std::vector<std::string> left = Lines(a), right = Lines(b);
    if (left.size() != right.size()) return -1;
    int different = 0;
    for (size_t i = 0; i < left.size(); ++i) different += left[i] != right[i];
    return different;
}

// The summed brightness of a patch of the background, left of the star and above the timeline.
static long Brightness(PNGFile* picture)
{
    long sum = 0;
    for (int y = 130; y < 230; y += 2)
        for (int x = 10; x < 110; x += 2) {
            u32 colour = PNG_GetRGBA(picture, x, y);
            sum += (colour >> 24) + ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF);
        }
    return sum;
}

// The editor inside the show, driven by keys and the mouse: select flash, set a key at row 16, cycle
// its type, delete it, undo all three, drag a key on the timeline (in time: its value stays), and an
// outside save in between.
TEST_F(InstalledTemplate, AuthorModeEditsTheTableWhereTheAuthorSeesIt)
{
    std::string table = work + "/edit.tracks";
    std::string original = ReadFile(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks");
    std::ofstream(table) << original;
    auto keep = [&](const char* name) { return "cp " + Quote(table) + " " + Quote(work + "/" + name) + "; "; };
    auto key = [](const std::string& keys) { return "xdotool key --window $window --delay 60 " + keys + "; sleep 0.4; "; };
    std::string before = work + "/e-before.png", set = work + "/e-set.png";
    // At row 16 the timeline spans 64 rows at 10 units a row, row 16 at x 320; flash's values 0 to 1 run
    // from y 14 to 86 (window pixel y = 480 - y). Its key at row 20 (value 0.1) is at (360, 459).
    std::string steps = ShellWindowShot(before) + key("ctrl+Down") + key("Return 0 period 2 5 Return") + keep("t-set") +
                        ShellWindowShot(set) + key("i") + keep("t-type") + key("Delete") + keep("t-deleted") +
                        key("ctrl+z ctrl+z ctrl+z") + keep("t-undone") +
                        "xdotool mousemove --window $window 360 459 mousedown 1 mousemove --window $window 350 459 "
                        "mousemove --window $window 340 459 mouseup 1; sleep 0.4; " + keep("t-dragged") +
                        "sed 's/^       64  360          step$/       64  720          step/' " + Quote(table) + " > " +
                        Quote(table + ".new") + " && mv " + Quote(table + ".new") + " " + Quote(table) + "; sleep 1; " +
                        key("Return 0 period 5 Return") + keep("t-after-outside");
    ProcessResult author = Author(Quote(table) + " --paused --row 16", steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    EXPECT_NE(author.out.find("selected flash"), std::string::npos) << author.out;

    std::string setText = ReadFile(work + "/t-set");
    EXPECT_EQ(DifferentLines(original, setText), 1) << setText;
    EXPECT_NE(setText.find("\n       16  0.25         ramp\n"), std::string::npos) << setText;
    PNGFile *a = ReadPicture(before), *b = ReadPicture(set);
    ASSERT_TRUE(a && b);
    EXPECT_LT(Brightness(b) * 2, Brightness(a)) << "the flash at row 16 is darker";

    std::string typed = ReadFile(work + "/t-type");
    EXPECT_EQ(DifferentLines(original, typed), 1);
    EXPECT_NE(typed.find("\n       16  0.25         step\n"), std::string::npos) << typed;
    std::string deleted = ReadFile(work + "/t-deleted");
    EXPECT_EQ(Lines(deleted).size() + 1, Lines(original).size());
    EXPECT_EQ(deleted.find("\n       16  "), std::string::npos) << deleted;
    EXPECT_EQ(ReadFile(work + "/t-undone"), original) << "three undos give back the table byte for byte";

    std::string dragged = ReadFile(work + "/t-dragged");
    EXPECT_NE(dragged.find("\n       18  0.1          step\n"), std::string::npos)
        << "the key lands on the row under the pointer, its value kept:\n" << dragged;
    EXPECT_EQ(dragged.find("\n       20  "), std::string::npos) << dragged;

    std::string after = ReadFile(work + "/t-after-outside");
    EXPECT_NE(after.find("\n       64  720          step\n"), std::string::npos) << "the outside save is kept:\n" << after;
    EXPECT_NE(after.find("\n       16  0.5          ramp\n"), std::string::npos) << "and the next edit applied to it:\n" << after;
    EXPECT_EQ(author.out.find("reloaded " + table + ": flash"), std::string::npos) << "the editor's own saves are no news";
    EXPECT_NE(author.out.find("reloaded " + table + ": spin"), std::string::npos) << author.out;
    EXPECT_NE(author.out.find("author: watching " + table + " "), std::string::npos) << "it says which table it watches\n"
                                                                                     << author.out;
}

// ---------------------------------------------------------------------------------------------
// A show whose song is not 120 bpm: 128 beats a minute, three beats a bar (a loud kick on each beat,
// a soft hat between), 16 bars and a second and a half of silence. The table learns the tempo from
// synctool tempo, its beats-per-bar from the author, and everything follows it.

static const double WALTZ_BEAT = 60.0 / 128; // seconds
static const int WALTZ_BEATS = 48;

class WaltzShow : public InstalledTemplate {
protected:
    static void SetUpTestSuite()
    {
        if (!built) InstalledTemplate::SetUpTestSuite();
        folder = work + "/waltz";
        std::string beat = std::to_string(WALTZ_BEAT / 2 - 0.06), half = std::to_string(WALTZ_BEAT / 2 - 0.02);
        made = built && RunShell("cp -r " + Quote(std::string(VREL_SOURCE_DIR) + "/examples/new-show") + " " + Quote(folder) +
                                 " && cd " + Quote(folder) +
                                 " && sox -n -r 44100 -c 1 -b 16 down.wav synth 0.06 sine 80 vol 0.9 pad 0 " + beat +
                                 " && sox -n -r 44100 -c 1 -b 16 up.wav synth 0.06 sine 80 vol 0.7 pad 0 " + beat +
                                 " && sox -n -r 44100 -c 1 -b 16 hat.wav synth 0.02 whitenoise vol 0.15 pad 0 " + half +
                                 " && sox down.wav hat.wav up.wav hat.wav up.wav hat.wav bar.wav"
                                 " && sox bar.wav song.wav repeat 15 pad 0 1.5 && oggenc -Q -o music.ogg song.wav");
    }
    void SetUp() override { ASSERT_TRUE(made) << std::ifstream(log).rdbuf(); }
    static ProcessResult Synctool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {prefix + "/bin/synctool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProcess(command, "", true, {}, folder);
    }
    static std::string folder;
    static bool made;
};
std::string WaltzShow::folder;
bool WaltzShow::made = false;

// The rows of a printed track block's keys whose value is not 0.
static std::vector<int> HitRows(const std::string& block)
{
    std::vector<int> rows;
    std::istringstream in(block);
    std::string name, type;
    std::getline(in, name);
    int row;
    float value;
    while (in >> row >> value >> type)
        if (value != 0.0f) rows.push_back(row);
    return rows;
}

// Window pixels of a colour in the columns x-1 to x+1 of the timeline strip (y 20 to 80 from the bottom).
static int TimelinePixels(PNGFile* shot, int x, u32 colour) { return CountColour(shot, colour, x - 1, 20, x + 2, 80); }

TEST_F(WaltzShow, TheTablesTimingRulesEveryToolModeAndFrame)
{
    // The tempo into the table, the bar from the author.
    ProcessResult tempo = Synctool({"tempo", "music.ogg", "--table", "show.tracks"});
    ASSERT_EQ(tempo.exitStatus, 0) << tempo.err;
    ASSERT_TRUE(RunShell("cd " + Quote(folder) + " && grep -qx 'tempo 128' show.tracks && "
                         "sed -i 's/^beats-per-bar 4$/beats-per-bar 3/' show.tracks"))
        << ReadFile(folder + "/show.tracks");

    // The kicks, found on the beat rows: 4 rows a beat at 128 bpm.
    ProcessResult onsets = Synctool({"onsets", "music.ogg", "--table", "show.tracks", "--level", "0.5", "--name", "flash"});
    ASSERT_EQ(onsets.exitStatus, 0) << onsets.err;
    std::vector<int> kicks = HitRows(onsets.out);
    ASSERT_EQ(kicks.size(), static_cast<size_t>(WALTZ_BEATS)) << onsets.out;
    for (int i = 0; i < WALTZ_BEATS; ++i) EXPECT_EQ(kicks[i], 4 * i) << onsets.out;
    EXPECT_EQ(HitRows(Synctool({"onsets", "music.ogg", "--table", "show.tracks", "--beats"}).out), kicks);

    // Into the table: the template's flash gives way to the kicks, and the show ends after the song.
    std::ofstream(folder + "/flash.tracks") << onsets.out;
    ASSERT_TRUE(RunShell("cd " + Quote(folder) + " && sed -i '/^flash$/,/^$/d; s/^       64  99 /      200  99 /' show.tracks && "
                         "cat flash.tracks >> show.tracks"));

    // The plot's grid has bars of 12 rows, and its waveform lane the song's last sound (the hat after
    // the last kick, half a beat on) where the rows put it.
    ProcessResult plot = Synctool({"plot", "show.tracks", "plot.svg", "--music", "music.ogg"});
    ASSERT_EQ(plot.exitStatus, 0) << plot.err;
    std::string svg = ReadFile(folder + "/plot.svg");
    EXPECT_NE(svg.find(">bar 1</text><text x=\"208.0\" y=\"37\" class=\"row\">row 12</text>"), std::string::npos);
    size_t last = svg.rfind("class=\"onset\" data-row=\"");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NEAR(std::stod(svg.substr(last + 24)), 4 * (WALTZ_BEATS - 1) + 2, 0.5) << svg.substr(last, 40);

    // Built against the install, it starts its player from the table.
    std::string showBuild = folder + "/build";
    ASSERT_TRUE(RunShell("cmake -S " + Quote(folder) + " -B " + Quote(showBuild) + " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(prefix) +
                         " >> " + Quote(log) + " 2>&1 && cmake --build " + Quote(showBuild) + " >> " + Quote(log) + " 2>&1 && cp " +
                         Quote(folder + "/music.ogg") + " " + Quote(showBuild)))
        << ReadFile(log);

    // Captured at 16 frames a second, the background lights up in the first frame at or after each kick.
    const int fps = 16;
    ProcessResult capture = RunProcess({showBuild + "/new-show", "--png", "frames", "--size", "80x60", "--fps", std::to_string(fps)},
                                       "", true, {"ALSOFT_DRIVERS=null"}, showBuild);
    ASSERT_EQ(capture.exitStatus, 0) << capture.err;
    std::vector<int> flashes;
    int previous = 0;
    for (int frame = 0;; ++frame) {
        char name[32];
        snprintf(name, sizeof(name), "/frames/%06d.png", frame);
        PNGFile* picture = ReadPicture(showBuild + name);
        if (picture == nullptr) break;
        int blue = static_cast<int>((PNG_GetRGBA(picture, 78, 30) >> 8) & 0xFF); // right of the star
        if (blue > previous + 20) flashes.push_back(frame);
        previous = blue;
    }
    ASSERT_EQ(flashes.size(), static_cast<size_t>(WALTZ_BEATS)) << capture.out;
    for (int i = 0; i < WALTZ_BEATS; ++i) {
        double late = static_cast<double>(flashes[i]) / fps - i * WALTZ_BEAT;
        EXPECT_TRUE(late >= -1e-6 && late <= 1.0 / fps + 1e-6) << "kick " << i << " shows " << late << " s after it";
    }

    // Author mode steps a beat as 4 rows and a bar as 12, draws its bar lines every 12 rows, and a new
    // tempo saved in the table moves the row with the music staying where it is in seconds: row 112 at
    // 128 bpm is row 131.25 at 150, from which a beat on goes to the nearest row and 4 on.
    std::string shot = folder + "/author.png", table = folder + "/show.tracks";
    std::string steps = ShellWindowShot(shot) + "xdotool key --window $window Right; sleep 0.3; xdotool key --window $window Up; "
                        "sleep 0.3; sed 's/^tempo 128$/tempo 150/' " + Quote(table) + " > " + Quote(table + ".new") + " && mv " +
                        Quote(table + ".new") + " " + Quote(table) + "; sleep 1; xdotool key --window $window Right; sleep 0.3; ";
    std::string script = "cd " + Quote(showBuild) + " && { ./new-show --author --paused --row 96 & show=$!; " + ShellFindWindow() +
                         "sleep 1; " + steps + ShellEndAuthor("show") + "}";
    ProcessResult author = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    size_t at = 0;
    for (const char* line : {"started: row 96.00 (paused)", "beat on: row 100.00 (paused)", "bar on: row 112.00 (paused)",
                             "timing: 150 beats a minute, 4 rows a beat, 3 beats a bar", "beat on: row 135.00 (paused)"}) {
        at = author.out.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << author.out;
    }
    // At row 96 the strip spans rows 64 to 128 at 10 pixels a row, row 96 at x 320.
    PNGFile* window = ReadPicture(shot);
    ASSERT_NE(window, nullptr);
    const u32 BAR = 0x707070FF, BEAT = 0x404040FF;
    for (int row : {72, 84, 108, 120}) EXPECT_GT(TimelinePixels(window, 320 + (row - 96) * 10, BAR), 30) << "bar line at row " << row;
    for (int row : {80, 112}) {
        EXPECT_EQ(TimelinePixels(window, 320 + (row - 96) * 10, BAR), 0) << "no bar line at row " << row;
        EXPECT_GT(TimelinePixels(window, 320 + (row - 96) * 10, BEAT), 30) << "a beat line at row " << row;
    }
}

// The editor on a table of 54 tracks (50 the show does not read): one-row steps to an off-beat row,
// a key set there, its type cycled back and the key dragged two rows back, the previous and next key, a row typed, a click on the
// ruler, a refusal on the message line, a new track made and keyed, the list scrolled to the last
// track and narrowed by part of a name.
TEST_F(InstalledTemplate, TheEditorReachesAnyRowKeyAndTrack)
{
    std::string table = work + "/nav.tracks";
    std::string original = ReadFile(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks");
    for (int i = 0; i < 50; ++i) original += "extra" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n        0  1            step\n";
    std::ofstream(table) << original;
    auto key = [](const std::string& keys) { return "xdotool key --window $window --delay 60 " + keys + "; sleep 0.4; "; };
    std::string refused = work + "/nav-refused.png", scrolled = work + "/nav-scrolled.png";
    // The new key at row 19, value 0.5, sits at x 320 and y 14 + 0.5 * 72 = 50 (window pixel 430); it is
    // dragged two rows back (the key at row 20 bounds it on the other side).
    std::string steps = key("ctrl+Down shift+Right shift+Right shift+Right") + key("Return 0 period 5 Return") + key("shift+i") +
                        "cp " + Quote(table) + " " + Quote(work + "/nav-set") + "; " +
                        "xdotool mousemove --window $window 320 430 mousedown 1 mousemove --window $window 310 430 "
                        "mousemove --window $window 300 430 mouseup 1; sleep 0.4; " +
                        "cp " + Quote(table) + " " + Quote(work + "/nav-dragged") + "; " + key("ctrl+Left ctrl+Right") +
                        key("g 4 0 Return") +
                        "xdotool mousemove --window $window 360 475 click 1; sleep 0.4; " + key("ctrl+v") +
                        ShellWindowShot(refused) + key("n g l o w Return") + key("Return 3 Return") + key("ctrl+Up") +
                        ShellWindowShot(scrolled) + key("slash e x t r a 4 Return ctrl+Down");
    ProcessResult author = Author(Quote(table) + " --paused --row 16", steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    size_t at = 0;
    for (const char* line : {"selected flash", "row on: row 19.00 (paused)", "set flash at row 19 to 0.5", "flash at row 19 is now smooth",
                             "moved flash at row 19 to row 17, 0.5", "previous key: row 17.00 (paused)", "next key: row 20.00 (paused)",
                             "went to the row: row 40.00 (paused)",
                             "seek: row 44.00 (paused)", "added the track glow to the table", "set glow at row 44 to 3",
                             "selected extra49", "selected extra40"}) {
        at = author.out.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << author.out;
    }
    EXPECT_NE(ReadFile(work + "/nav-set").find("\n       19  0.5          smooth\n"), std::string::npos) << ReadFile(work + "/nav-set");
    std::string dragged = ReadFile(work + "/nav-dragged"), set = ReadFile(work + "/nav-set");
    EXPECT_EQ(dragged, set.replace(set.find("\n       19  0.5          smooth\n"), 32, "\n       17  0.5          smooth\n"))
        << "moved in time, its value and type kept, nothing else touched";
    EXPECT_EQ(ReadFile(table), dragged + "\nglow\n       44  3            step\n");
    EXPECT_NE(author.err.find("author: nothing copied yet (Ctrl+C copies)\n"), std::string::npos) << author.err;

    // The refusal on the message line above the timeline; the scrolled list shows its selection.
    PNGFile *a = ReadPicture(refused), *b = ReadPicture(scrolled);
    ASSERT_TRUE(a && b);
    const u32 FAILURE = 0xFF6060FF, SELECTED = 0x7FFFD4FF;
    EXPECT_GT(CountColour(a, FAILURE, 0, 102, 640, 114), 100) << "the message line";
    EXPECT_GT(CountColour(b, SELECTED, 0, 124, 640, 480), 100) << "the selected track's line, scrolled into view";
}

// A box drawn on the timeline selects the flash's first three keys; copied, they are pasted at row
// 40, as three new lines in the table and one undo step.
TEST_F(InstalledTemplate, TheEditorCopiesABoxOfKeysToAnotherRow)
{
    std::string table = work + "/box.tracks";
    std::string original = ReadFile(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks");
    std::ofstream(table) << original;
    auto key = [](const std::string& keys) { return "xdotool key --window $window --delay 60 " + keys + "; sleep 0.4; "; };
    // At row 0 the strip spans rows -32 to 32, row 0 at x 320, 10 pixels a row; the box runs from row
    // -2 to 9 over every value.
    std::string steps = key("ctrl+Down") +
                        "xdotool mousemove --window $window 300 385 mousedown 1 mousemove --window $window 350 430 "
                        "mousemove --window $window 410 470 mouseup 1; sleep 0.4; " +
                        key("ctrl+c g 4 0 Return ctrl+v") + "cp " + Quote(table) + " " + Quote(work + "/box-pasted") + "; " + key("ctrl+z");
    ProcessResult author = Author(Quote(table) + " --paused --row 0", steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    for (const char* line : {"3 keys of flash selected", "copied 3 keys of flash", "pasted 3 keys at flash at row 40", "undo on flash"})
        EXPECT_NE(author.out.find(line), std::string::npos) << line << "\n" << author.out;
    std::string pasted = ReadFile(work + "/box-pasted");
    EXPECT_EQ(DifferentLines(original, pasted), -1);
    EXPECT_NE(pasted.find("       32  1            smooth\n       40  1            ramp\n       44  0.1          step\n"
                          "       48  1            ramp\n       64  0            step\n"),
              std::string::npos) << pasted;
    EXPECT_EQ(ReadFile(table), original) << "one undo takes the paste back";
}

// The pointer and the keys as an author uses them, the table's bytes checked after each: clicks near
// a key (plain, with Shift, on a track whose keys are all alike) select and never edit; a box selects
// on that flat track; a drag keeps a save from outside made while the button was held (and its undo
// takes back only the move); Ctrl+Down during a drag cancels it; Escape widens a narrowed list, then
// asks before ending; a row past what a table holds is refused; Delete with the selection out of
// sight acts on the row in view; a copy says so on the message line and pastes at its first row.
TEST_F(InstalledTemplate, TheEditorsPointerAndKeysEditOnlyWhatTheAuthorMeans)
{
    std::string table = work + "/pointer.tracks";
    std::string original = ReadFile(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks") +
                           "\nlevel\n        8  3            step\n       24  3            step\n";
    std::ofstream(table) << original;
    auto key = [](const std::string& keys) { return "xdotool key --window $window --delay 60 " + keys + "; sleep 0.4; "; };
    auto keep = [&](const std::string& name) { return "cp " + Quote(table) + " " + Quote(work + "/" + name) + "; "; };
    auto click = [](int x, int y, const std::string& modifier = "") {
        std::string at = "xdotool mousemove --window $window " + std::to_string(x) + " " + std::to_string(y) + "; ";
        if (modifier.empty()) return at + "xdotool click 1; sleep 0.4; ";
        return at + "xdotool keydown " + modifier + " click 1 keyup " + modifier + "; sleep 0.4; ";
    };
    auto drag = [](int x, int y, const std::string& during) {
        return "xdotool mousemove --window $window " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove --window $window " +
               std::to_string(x - 10) + " " + std::to_string(y) + "; sleep 0.3; " + during + "xdotool mousemove --window $window " +
               std::to_string(x - 20) + " " + std::to_string(y) + " mouseup 1; sleep 0.4; ";
    };
    std::string outsideSave = "sed 's/^        0  1            ramp$/        0  0.5          ramp/' " + Quote(table) + " > " +
                              Quote(table + ".new") + " && mv " + Quote(table + ".new") + " " + Quote(table) + "; sleep 1; ";
    std::string copied = work + "/pointer-copied.png";
    // At row 16 the strip spans rows -16 to 48, 10 pixels a row, row 16 at x 320; flash's values 0 to 1
    // run from window y 466 to 394: its key at row 20 (0.1) is at (360, 459), at row 24 (1) at (400, 394).
    // level's keys (all 3) lie on the strip's middle, y 430.
    std::string steps = key("ctrl+Down") + click(365, 459) + click(400, 396, "shift") + keep("p-clicks") +
                        key("ctrl+Up ctrl+Up") + click(400, 431, "shift") +
                        "xdotool mousemove --window $window 230 440 mousedown 1 mousemove --window $window 350 430 "
                        "mousemove --window $window 420 420 mouseup 1; sleep 0.4; " + keep("p-flat") +
                        key("ctrl+Down ctrl+Down") + drag(360, 459, outsideSave) + keep("p-dragged") + key("ctrl+z") + keep("p-undone") +
                        drag(400, 394, key("ctrl+Down")) + key("ctrl+Up") + keep("p-cancelled") +
                        key("slash f l a Return Escape") + key("Escape") + key("shift+Right") +
                        key("g 3 0 0 0 0 0 0 0 0 0 Return") + click(350, 459) + key("g 2 0 0 Return Delete") + keep("p-unseen") +
                        key("g 1 6 Return") + click(360, 459) + key("ctrl+c") + ShellWindowShot(copied) + key("g 4 0 Return ctrl+v") +
                        keep("p-pasted");
    ProcessResult author = Author(Quote(table) + " --paused --row 16", steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;

    EXPECT_EQ(ReadFile(work + "/p-clicks"), original) << "clicks select, never edit";
    EXPECT_EQ(ReadFile(work + "/p-flat"), original) << "nor on a flat track";
    std::string withOutside = original;
    const std::string rowZero = "        0  1            ramp\n";
    withOutside.replace(withOutside.find(rowZero), rowZero.size(), "        0  0.5          ramp\n");
    std::string dragged = ReadFile(work + "/p-dragged");
    EXPECT_NE(dragged.find("        0  0.5          ramp\n        4  0.1          step\n"), std::string::npos) << dragged;
    EXPECT_NE(dragged.find("\n       18  0.1          step\n"), std::string::npos) << dragged;
    EXPECT_EQ(ReadFile(work + "/p-undone"), withOutside) << "the undo keeps the outside save";
    EXPECT_EQ(ReadFile(work + "/p-cancelled"), withOutside) << "a drag cancelled by Ctrl+Down saves nothing";
    EXPECT_EQ(ReadFile(work + "/p-unseen"), withOutside) << "Delete at row 200 finds no key there";
    std::string pasted = ReadFile(work + "/p-pasted");
    EXPECT_NE(pasted.find("\n       40  0.1          step\n"), std::string::npos) << "the copy's first row at the cursor:\n" << pasted;
    EXPECT_EQ(pasted.find("-2147483648"), std::string::npos) << pasted;

    size_t at = 0;
    for (const char* line : {"1 key of flash selected", "2 keys of flash selected", "1 key of level selected", "2 keys of level selected",
                             "moved flash at row 20 to row 18", "undo on flash", "row on: row", "copied 1 keys of flash", "pasted 1 keys at flash at row 40"}) {
        size_t found = author.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << author.out;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_NE(author.err.find("author: row 3000000000 is past the last row a table holds (2147483647)"), std::string::npos) << author.err;
    EXPECT_NE(author.err.find("the drag is cancelled"), std::string::npos) << author.err;
    EXPECT_NE(author.err.find("author: no key of flash at row 200"), std::string::npos) << author.err;
    PNGFile* shot = ReadPicture(copied);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(CountColour(shot, 0xFFFFFFFF, 0, 102, 640, 114), 50) << "the copy is said on the message line";
}

// The lines of a table that are no key (comments, names, timing, blank lines): what an edit of keys
// never touches.
static std::string NonKeyLines(const std::string& text)
{
    std::string kept;
    for (const std::string& line : Lines(text))
        if (line[0] != ' ') kept += line;
    return kept;
}

// The keys of a track in a table's text with rows in [from, to), moved by shift.
static std::string KeysIn(const std::string& text, const char* track, int from, int to, int shift = 0)
{
    std::vector<TrackText> tracks;
    std::string error;
    std::istringstream in(text);
    if (!TrackTable_Parse(in, "table", &tracks, &error)) return error;
    std::string said;
    for (const TrackText& parsed : tracks)
        for (const track_key& key : parsed.keys)
            if (parsed.name == track && key.row >= from && key.row < to) said += TrackTable_FormatKey({key.row + shift, key.value, key.type}) + "\n";
    return said;
}

// The grid (F2) on the template's table, driven from the keyboard: its picture is not the timeline's
// alone; a column typed down four rows; Ctrl+Insert at row 8 in every track and one undo; a block of
// three tracks by 16 rows copied and pasted 32 rows later; a block dragged over the cells; Ctrl+S
// writes out. No comment, name or timing line changes.
TEST_F(InstalledTemplate, TheGridTypesAColumnShiftsTheShowAndCopiesBlocks)
{
    std::string table = work + "/grid.tracks";
    std::string original = ReadFile(std::string(VREL_SOURCE_DIR) + "/examples/new-show/show.tracks");
    std::ofstream(table) << original;
    auto key = [](const std::string& keys) { return "xdotool key --window $window --delay 60 " + keys + "; sleep 0.4; "; };
    auto keep = [&](const char* name) { return "cp " + Quote(table) + " " + Quote(work + "/" + name) + "; "; };
    std::string timelineShot = work + "/g-timeline.png", gridShot = work + "/g-grid.png", downFifteen;
    for (int i = 0; i < 15; ++i) downFifteen += " shift+Down";
    std::string steps = ShellWindowShot(timelineShot) + key("F2") + ShellWindowShot(gridShot) + key("Right g 4 0 Return") +
                        key("1 Return 2 Return 3 Return 4 Return") + keep("g-typed") + key("g 8 Return ctrl+Insert") + keep("g-inserted") +
                        key("ctrl+z") + keep("g-undone") + key("g 0 Return shift+Right shift+Right" + downFifteen) +
                        key("ctrl+c Left Left g 3 2 Return ctrl+v") + keep("g-pasted") +
                        // At row 32 the grid's first line (window y 62, 9 pixels a line) is row 16; a column
                        // is 72 pixels from x 48. A drag from spin at row 36 to size at row 38:
                        "xdotool mousemove --window $window 222 246 mousedown 1 mousemove --window $window 258 256 "
                        "mousemove --window $window 294 264 mouseup 1; sleep 0.4; " + key("ctrl+c ctrl+s");
    ProcessResult author = Author(Quote(table) + " --paused --row 0", steps);
    ASSERT_EQ(author.exitStatus, 0) << author.err;
    for (const char* line : {"grid shown", "selected flash", "set flash at row 43 to 4", "inserted 1 row at row 8 in every track",
                             "undo on 4 tracks", "copied 6 keys from row 0 (3 tracks x 16 rows)", "pasted 6 keys at flash at row 32 (3 tracks x 16 rows)", "block: row 38.00 (paused)",
                             "copied 0 keys from row 36 (2 tracks x 3 rows)", "wrote 4 track files"})
        EXPECT_NE(author.out.find(line), std::string::npos) << line << "\n" << author.out;

    PNGFile *timeline = ReadPicture(timelineShot), *grid = ReadPicture(gridShot);
    ASSERT_TRUE(timeline && grid);
    int differing = 0;
    for (int y = 120; y < 430; ++y)
        for (int x = 0; x < 640; ++x) differing += PNG_GetRGBA(timeline, x, y) != PNG_GetRGBA(grid, x, y);
    EXPECT_GT(differing, 20000) << "the grid over the show";
    EXPECT_GT(CountColour(grid, 0x7FFFD4FF, 48, 418, 640, 428), 10) << "the cursor's track named in the grid's head";

    const std::string smoothAt32 = "       32  1            smooth\n";
    std::string typed = ReadFile(work + "/g-typed"), expected = original;
    expected.insert(expected.find(smoothAt32) + smoothAt32.size(), "       40  1            smooth\n       41  2            smooth\n"
                                                                  "       42  3            smooth\n       43  4            smooth\n");
    EXPECT_EQ(typed, expected) << "four keys on consecutive rows, nothing else touched";

    std::string shifted;
    for (const std::string& line : Lines(typed)) {
        int row = line[0] == ' ' ? std::stoi(line.substr(0, 9)) : -1;
        char moved[16];
        snprintf(moved, sizeof(moved), "%9d", row + 1);
        shifted += row >= 8 ? moved + line.substr(9) : line;
    }
    EXPECT_EQ(ReadFile(work + "/g-inserted"), shifted) << "every key at or after row 8, of every track, one row later";
    EXPECT_EQ(ReadFile(work + "/g-undone"), typed) << "one undo gives the very bytes back";

    std::string pasted = ReadFile(work + "/g-pasted");
    for (const char* track : {"flash", "spin", "size"}) {
        EXPECT_EQ(KeysIn(pasted, track, 32, 48), KeysIn(typed, track, 0, 16, 32)) << track << " pasted 32 rows later";
        EXPECT_EQ(KeysIn(pasted, track, 0, 32) + KeysIn(pasted, track, 48, 1000), KeysIn(typed, track, 0, 32) + KeysIn(typed, track, 48, 1000))
            << track << " outside the block";
    }
    EXPECT_EQ(KeysIn(pasted, "scene", 0, 1000), KeysIn(original, "scene", 0, 1000));
    for (const std::string& text : {typed, ReadFile(work + "/g-inserted"), pasted}) EXPECT_EQ(NonKeyLines(text), NonKeyLines(original));
}
