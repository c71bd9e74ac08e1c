// The framework installed: the template show built out of tree against the package with
// find_package, a one-file program built with pkg-config, and the template run to its end.
#include <gtest/gtest.h>

#include <fstream>

#include "process.h"

static std::string Quote(const std::string& text) { return "'" + text + "'"; }

TEST(InstalledFramework, TheTemplateBuildsAgainstItAndEndsByItself)
{
    std::string work = ScratchDir();
    std::string prefix = work + "/prefix", build = work + "/new-show-build", log = work + "/log.txt";
    ASSERT_TRUE(RunShell("cmake --install " + Quote(VREL_BINARY_DIR) + " --prefix " + Quote(prefix) + " > " + Quote(log) + " 2>&1"));
    for (const char* installed : {"/lib/libvrel.a", "/include/vrel/vrel-system.h", "/include/sync/track.h", "/bin/synctool",
                                  "/bin/vantore-author", "/bin/vantore-capture", "/lib/cmake/vrel/vrelConfig.cmake",
                                  "/lib/pkgconfig/vrel.pc"})
        EXPECT_TRUE(RunShell("test -e " + Quote(prefix + installed))) << installed;

    // The template, configured and built out of tree against the installed package only.
    std::string configure = "cmake -S " + Quote(std::string(VREL_SOURCE_DIR) + "/examples/new-show") + " -B " + Quote(build) +
                            " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(prefix) + " >> " + Quote(log) + " 2>&1";
    ASSERT_TRUE(RunShell(configure + " && cmake --build " + Quote(build) + " >> " + Quote(log) + " 2>&1"))
        << std::ifstream(log).rdbuf();

    // A one-file program with pkg-config.
    std::string program = work + "/hello.cpp";
    std::ofstream(program) << "#include \"vrel/vrel-util.h\"\n#include \"sync/track.h\"\n#include <cstdio>\n"
                              "int main() { track_key k[2] = {{0, 0.0f, KEY_LINEAR}, {8, 1.0f, KEY_STEP}};\n"
                              "  sync_track t = {\"t\", k, 2}; printf(\"%.2f %.2f\\n\", sync_get_val(&t, 4), vrx::clampF(2, 0, 1)); }\n";
    ASSERT_TRUE(RunShell("cd " + Quote(work) + " && PKG_CONFIG_PATH=" + Quote(prefix + "/lib/pkgconfig") +
                         " g++ -std=c++17 hello.cpp -o hello $(PKG_CONFIG_PATH=" + Quote(prefix + "/lib/pkgconfig") +
                         " pkg-config --cflags --libs vrel) >> " + Quote(log) + " 2>&1"))
        << std::ifstream(log).rdbuf();
    ProcessResult hello = RunProcess({work + "/hello"});
    EXPECT_EQ(hello.out, "0.50 1.00\n");

    // Three seconds of music; the show's table ends it at row 64, after 8 seconds, music or not.
    ASSERT_TRUE(RunShell("cd " + Quote(build) + " && sox -n -r 44100 -b 16 -c 2 music.wav synth 3 sine 330 vol 0.3 2>/dev/null"
                         " && oggenc -Q -o music.ogg music.wav"));
    ProcessResult show = RunProcess({build + "/new-show"}, "", true, {"ALSOFT_DRIVERS=null"}, build);
    EXPECT_EQ(show.exitStatus, 0) << show.err;
    EXPECT_EQ(show.out.substr(show.out.size() - 14), "DoProgramExit\n");
    EXPECT_GE(show.seconds, 7.9);
    EXPECT_LE(show.seconds, 10.0);
}
