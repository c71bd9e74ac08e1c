// The Debian package of the framework: its control fields and contents, lintian's verdict, and the
// template built and run against the package's files unpacked into a folder of their own (the CMake
// package and vrel.pc find everything relative to where they lie).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "process.h"

// Builds the Debian package once with cpack, then inspects it through command-line tools whose
// output goes to files in a scratch folder and is read back as text. The tests share that folder,
// the package's path and a log to which later commands append, so a failure can show what led to
// it. One test reads the control fields and the file listing, one runs lintian, and the last
// unpacks the package, compiles against the unpacked files and plays the resulting show. Paths
// enter shell commands inside single quotes, so they must not contain one.
static std::string Quote(const std::string& text) { return "'" + text + "'"; }

class DebianPackage : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, so the slow packaging is not
    // repeated. The outcome is kept in a flag, which SetUp checks ahead of each test.
    static void SetUpTestSuite()
    {
#ifdef VREL_SANITIZE
        return; // the tests skip themselves (SetUp): no package is made
#endif
        work = ScratchDir();
        log = work + "/log.txt";
        // The shell expands the pattern to the package's real name, whose version is not known
        // here. If cpack made nothing, ls fails on the unmatched pattern and the flag stays false.
        made = RunShell("cd " + Quote(VREL_BINARY_DIR) + " && cpack -G DEB -B " + Quote(work) + " > " + Quote(log) + " 2>&1") &&
               RunShell("ls " + Quote(work) + "/vrel-dev_*_amd64.deb > " + Quote(work + "/name.txt"));
        // The first line of the ls output is the path. An empty file leaves an empty path, which
        // no test uses because SetUp stops it first.
        std::string name = ReadFile(work + "/name.txt");
        package = name.substr(0, name.find('\n'));
    }
    // A skip or a fatal failure here keeps the test's body from running, so the bodies can rely on
    // the package being there.
    void SetUp() override
    {
#ifdef VREL_SANITIZE
        GTEST_SKIP() << "the package is made from the plain build";
#endif
        ASSERT_TRUE(made) << ReadFile(log);
    }
    // Returns the field as dpkg-deb prints it, final newline included, which is why the
    // comparisons below end in \n. The scratch file is overwritten by each call.
    static std::string Field(const char* name)
    {
        std::string out = work + "/field.txt";
        RunShell("dpkg-deb -f " + Quote(package) + " " + name + " > " + Quote(out));
        return ReadFile(out);
    }
    static std::string work, log, package;
    static bool made;
};
std::string DebianPackage::work, DebianPackage::log, DebianPackage::package;
bool DebianPackage::made = false;

TEST_F(DebianPackage, ControlFieldsAndContents)
{
    EXPECT_EQ(Field("Package"), "vrel-dev\n");
    EXPECT_EQ(Field("Architecture"), "amd64\n");
    EXPECT_EQ(Field("Section"), "libdevel\n");
    EXPECT_NE(Field("Maintainer").find("<"), std::string::npos);
    EXPECT_EQ(Field("Recommends"), "ffmpeg\n"); // what --capture runs
    EXPECT_NE(Field("Description").find("\n vrel is a small framework"), std::string::npos);
    // The field's trailing newline is cut off before the file name is put together: a version
    // "1.2\n" would give vrel-dev_1.2_amd64.deb.
    EXPECT_NE(package.find("vrel-dev_" + Field("Version").substr(0, Field("Version").size() - 1) + "_amd64.deb"), std::string::npos);
    // The names are sought as substrings, so version limits such as (>= 2.0) after a name do not
    // disturb the check.
    std::string depends = Field("Depends");
    // The -dev packages the CMake package finds again, and synctool's own libraries, computed.
    for (const char* dependency : {"libgl-dev", "libx11-dev", "freeglut3-dev", "libopenal-dev", "libvorbis-dev", "libsndfile1-dev",
                                   "libpng-dev", "libassimp-dev", "libfreetype-dev", "libaubio5", "libsoundtouch1", "libc6", "libstdc++6"})
        EXPECT_NE(depends.find(dependency), std::string::npos) << dependency << " in " << depends;

    std::string contents = work + "/contents.txt";
    // In this listing the path comes last on its line. The search therefore puts a space before it
    // and a newline after it, so that a longer path with the same beginning or ending does not
    // count.
    ASSERT_TRUE(RunShell("dpkg-deb -c " + Quote(package) + " > " + Quote(contents)));
    std::string listing = ReadFile(contents);
    for (const char* file : {"./usr/lib/libvrel.a", "./usr/include/vrel/vrel-run.h", "./usr/include/sync/track.h",
                             "./usr/lib/cmake/vrel/vrelConfig.cmake", "./usr/lib/cmake/vrel/vrelTracks.cmake",
                             "./usr/lib/pkgconfig/vrel.pc", "./usr/bin/synctool", "./usr/libexec/vrel/synctool-music", "./usr/share/doc/vrel-dev/guide.md",
                             "./usr/share/doc/vrel-dev/copyright", "./usr/share/doc/vrel-dev/changelog.gz",
                             "./usr/share/doc/vrel-dev/examples/new-show/CMakeLists.txt",
                             "./usr/share/doc/vrel-dev/examples/new-show/show.tracks",
                             "./usr/share/doc/vrel-dev/examples/shader-show/scene.frag", "./usr/share/vrel/shaders/bloom.frag",
                             "./usr/share/doc/vrel-dev/examples/shader-show/noise.glsl", "./usr/share/vrel/shaders/vrel/noise.glsl",
                             "./usr/include/vrel/vrel-shader.h", "./usr/include/vrel/vrel-post.h",
                             "./usr/share/doc/vrel-dev/examples/framework-tour/CMakeLists.txt",
                             "./usr/share/doc/vrel-dev/examples/framework-tour/main.cpp",
                             "./usr/share/doc/vrel-dev/examples/framework-tour/tour-sprites.png",
                             "./usr/share/doc/vrel-dev/examples/scene-viewer/CMakeLists.txt",
                             "./usr/share/doc/vrel-dev/examples/scene-viewer/main.cpp",
                             "./usr/share/doc/vrel-dev/examples/instances/main.cpp", "./usr/include/vrel/vrel-truetype.h",
                             "./usr/bin/fontgen", "./usr/share/doc/vrel-dev/interpolation.svg", "./usr/bin/vrel-pack",
                             "./usr/lib/cmake/vrel/vrelRelease.cmake", "./usr/lib/cmake/vrel/vrelReleaseFinish.cmake",
                             // the browser build, which find_package(vrel) gives to emscripten
                             "./usr/lib/vrel/web/libvrel.a", "./usr/lib/vrel/web/libpng.a", "./usr/lib/vrel/web/libvorbisfile.a",
                             "./usr/lib/vrel/web/libfreetype.a",
                             "./usr/lib/vrel/web/vrelWebPackage.cmake", "./usr/lib/cmake/vrel/vrelWebShow.cmake",
                             "./usr/lib/cmake/vrel/web-page.html",
                             // the builds a release's one-file programs are built on
                             "./usr/lib/vrel/windows/libvrel.a", "./usr/lib/vrel/windows/libopenal.a",
                             "./usr/lib/vrel/windows/libfreeglut.a", "./usr/lib/vrel/windows/vrelStandalonePackage.cmake",
                             "./usr/lib/vrel/linux/libvrel.a", "./usr/lib/vrel/linux/libopenal.a",
                             "./usr/lib/vrel/linux/vrelStandalonePackage.cmake",
                             "./usr/lib/cmake/vrel/vrelMinGW.cmake", "./usr/lib/cmake/vrel/vrelCrossPackage.cmake"})
        EXPECT_NE(listing.find(std::string(" ") + file + "\n"), std::string::npos) << file;
    // Every picture the installed guide shows is installed beside it.
    std::string guide = ReadFile(std::string(VREL_SOURCE_DIR) + "/docs/guide.md");
    // Matches the target of a Markdown link or picture, as in ](interpolation.svg), and captures
    // the file name. A slash is not allowed in the name, so pictures in other folders or on the
    // web are passed over.
    const std::regex picture(R"(\]\(([\w.-]+\.(png|svg))\))");
    int pictures = 0;
    for (std::sregex_iterator it(guide.begin(), guide.end(), picture), end; it != end; ++it, ++pictures)
        EXPECT_NE(listing.find(" ./usr/share/doc/vrel-dev/" + (*it)[1].str() + "\n"), std::string::npos) << (*it)[1].str();
    // Without this, a guide in which the pattern found nothing would pass the loop unnoticed.
    EXPECT_GE(pictures, 1);
}

TEST_F(DebianPackage, LintianFindsNoError)
{
    std::string report = work + "/lintian.txt";
    // This run's exit status is ignored because it is there to collect the report, which both
    // checks below print on failure.
    RunShell("lintian " + Quote(package) + " > " + Quote(report) + " 2>&1");
    std::string text = ReadFile(report);
    EXPECT_EQ(text.find("E: "), std::string::npos) << text;
    // The exit status is the second witness: if lintian could not run at all, the report would
    // hold no "E: " line, but this command would still fail.
    EXPECT_TRUE(RunShell("lintian --fail-on error " + Quote(package) + " > /dev/null 2>&1")) << text;
}

TEST_F(DebianPackage, TheTemplateBuildsAndPlaysAgainstTheUnpackedFiles)
{
    std::string root = work + "/unpacked", build = work + "/show-build", show = root + "/usr/share/doc/vrel-dev/examples/new-show";
    // Unpacking with -x copies the files without installing them, so it needs no root rights and
    // leaves the system's package database alone.
    ASSERT_TRUE(RunShell("dpkg -x " + Quote(package) + " " + Quote(root)));
    // The prefix path sends find_package to the unpacked tree. The build starts only if
    // configuring succeeded, and both append to the log.
    ASSERT_TRUE(RunShell("cmake -S " + Quote(show) + " -B " + Quote(build) + " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(root + "/usr") +
                         " >> " + Quote(log) + " 2>&1 && cmake --build " + Quote(build) + " >> " + Quote(log) + " 2>&1"))
        << ReadFile(log);
    // vrel.pc, found where it lies, gives the unpacked headers and library.
    std::ofstream(work + "/hello.cpp") << "#include \"sync/track.h\"\n#include <cstdio>\n"
                                          "int main() { track_key k[2] = {{0, 0.0f, KEY_LINEAR}, {8, 1.0f, KEY_STEP}};\n"
                                          "  sync_track t = {\"t\", k, 2}; printf(\"%.2f\\n\", sync_get_val(&t, 4)); }\n";
    // pkg-config searches this folder before its default ones, so an installed vrel does not take
    // precedence.
    std::string pkgConfig = "PKG_CONFIG_PATH=" + Quote(root + "/usr/lib/pkgconfig") + " pkg-config --cflags --libs vrel";
    // The substitution is left unquoted so that the shell splits the flags into separate words.
    ASSERT_TRUE(RunShell("cd " + Quote(work) + " && g++ -std=c++17 hello.cpp -o hello $(" + pkgConfig + ") >> " + Quote(log) + " 2>&1"))
        << ReadFile(log);
    // The key at row 0 has value 0 and runs linearly to 1 at row 8, so row 4 is halfway: 0.50.
    EXPECT_EQ(RunProcess({work + "/hello"}).out, "0.50\n");

    // Makes a two-second 330 Hz tone as the show's music, so the test needs no audio file of its
    // own.
    ASSERT_TRUE(RunShell("cd " + Quote(build) + " && sox -n -r 44100 -b 16 -c 2 music.wav synth 2 sine 330 vol 0.3 2>/dev/null"
                         " && oggenc -Q -o music.ogg music.wav"));
    // The environment setting selects OpenAL Soft's null output, so the show plays on a machine
    // without a sound card.
    ProcessResult played = RunProcess({build + "/new-show", "--window"}, "", true, {"ALSOFT_DRIVERS=null"}, build);
    EXPECT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_NE(played.out.find("DoProgramExit\n"), std::string::npos);
    // The tone lasts 2 seconds, so a show that stopped with its music would fail here. The bound
    // leaves a tenth of a second for timing.
    EXPECT_GE(played.seconds, 7.9) << "the show's table ends it after 8 seconds";
}
