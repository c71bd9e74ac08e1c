// synctool: export, build, dump and value, with their usage and input errors.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "process.h"
#include "sync/device.h"

// Runs synctool as a child process and judges it from outside, by its exit status, its two output
// streams and the files it leaves. Tests on this fixture start from a fresh temporary folder
// holding two known track files; Run starts the tool with that folder as its working directory, so
// the short file names in the tests land there, and Read fetches what was written. Several tests
// feed one command's output to another, or change a table and build again, so their steps depend
// on order. Exit status 2 stands for wrong usage, 1 for input or output that fails, 0 for success.
class SynctoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = MakeTempDir();
        // Keys of three different kinds with uneven gaps, so a mixed-up kind or row shows in the
        // dump. The value 0.05 has no exact float, which lets the tests tell the dump's short form
        // from the longer one that value prints.
        track_key keys[3] = {{0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}, {40, 0.05f, KEY_RAMP}};
        sync_track track = {"logo:pentaBorder", keys, 3};
        // The track's name travels in the file name: a character that is awkward there is written
        // as a dash and two hex digits, so "-3A" is the colon of "logo:pentaBorder". An ASSERT
        // that fails in SetUp keeps the test body from running, but TearDown still removes the
        // folder.
        ASSERT_EQ(sync_write_track_file(&track, (directory + "/sync_logo-3ApentaBorder.track").c_str()), 0);
        track_key one[1] = {{7, -1.5f, KEY_SMOOTH}};
        sync_track scene = {"scene", one, 1};
        ASSERT_EQ(sync_write_track_file(&scene, (directory + "/sync_scene.track").c_str()), 0);
    }
    void TearDown() override { RunShell("rm -rf " + directory); }
    ProcessResult Run(std::vector<std::string> arguments)
    {
        // The list is taken by value, so putting the program in front leaves the caller's list as
        // it was; the tests that loop over const cases rely on that.
        arguments.insert(arguments.begin(), SYNCTOOL);
        return RunProcess(arguments, "", true, {}, directory);
    }
    std::string Read(const std::string& name)
    {
        // A file that cannot be opened reads as an empty string, not as a failure. Two missing
        // files would therefore compare equal, so callers first check the exit status or look for
        // some text in the result.
        std::ifstream in(directory + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string directory;
};

TEST_F(SynctoolTest, DumpPrintsTheKeysAsATable)
{
    // Both files go in one call, which also pins that tracks are printed in the order of the
    // arguments.
    ProcessResult result = Run({"dump", "sync_logo-3ApentaBorder.track", "sync_scene.track"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The row is right-aligned in 9 columns, then come two spaces and the value padded to 13, so
    // the kinds line up. Spaces count here, as the whole output is compared.
    EXPECT_EQ(result.out,
              "logo:pentaBorder\n"
              "        0  0            linear\n"
              "       32  10           step\n"
              "       40  0.05         ramp\n"
              "scene\n"
              "        7  -1.5         smooth\n");
}

TEST_F(SynctoolTest, ValueAtAFractionalRow)
{
    struct Row {
        const char* row;
        const char* expected;
    };
    // Between row 0 (value 0, linear) and row 32 (value 10), row 16 gives 10 * 16 / 32 = 5 and row
    // 31.9 gives 9.96875. Rows before the first key take its value, rows after the last key take
    // the last one's: 0.05 as a float, shown with nine significant digits. The "-3" also shows
    // that a negative row is not taken for an option.
    const Row rows[] = {{"16", "5\n"}, {"-3", "0\n"}, {"31.9", "9.96875\n"}, {"1000", "0.0500000007\n"}};
    for (const Row& row : rows) {
        ProcessResult result = Run({"value", "sync_logo-3ApentaBorder.track", row.row});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, row.expected) << row.row;
    }
}

TEST_F(SynctoolTest, ExportAndBuildWriteTheSameGeneratedPair)
{
    // Writes a.h and a.cpp from the binary track files; the build further down takes the same keys
    // by way of text and writes over a.h, so the header checks look at build's header.
    ProcessResult exported = Run({"export", "a.h", "a.cpp", "sync_logo-3ApentaBorder.track", "sync_scene.track"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    // The dump is itself a table that build reads back.
    ProcessResult dump = Run({"dump", "sync_logo-3ApentaBorder.track", "sync_scene.track"});
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it. The comment and the blank line in front must be skipped by
    // build.
    std::ofstream(directory + "/table.tracks") << "# a comment\n\n" << dump.out;
    ProcessResult built = Run({"build", "table.tracks", "a.h", "b.cpp"});
    ASSERT_EQ(built.exitStatus, 0) << built.err;
    EXPECT_EQ(Read("a.cpp"), Read("b.cpp"));
    // The colon becomes an underscore in the C++ names, while the string keeps the track's real
    // name. The 3 is the number of keys.
    EXPECT_NE(Read("a.cpp").find("static sync_track logo_pentaBorder_array = { \"logo:pentaBorder\", logo_pentaBorder_keys,3};"),
              std::string::npos);
    EXPECT_NE(Read("a.h").find("extern sync_track* scene;\n"), std::string::npos);
    EXPECT_NE(Read("a.h").find("extern const SyncTiming sync_timing;"), std::string::npos);
    // With no timing lines the table is taken as 120 beats a minute, 4 rows a beat and 4 beats a
    // bar.
    EXPECT_NE(Read("b.cpp").find("const SyncTiming sync_timing = {120, 4, 4};\n"), std::string::npos) << "a table without timing";

    // A table's timing lines go into the generated source.
    std::ofstream(directory + "/waltz.tracks") << "tempo 127.5\nbeats-per-bar 3\nrows-per-beat 6\n" << dump.out;
    ASSERT_EQ(Run({"build", "waltz.tracks", "w.h", "w.cpp"}).exitStatus, 0);
    // The generated order is tempo, rows per beat, beats per bar, whereas the table above gives
    // beats-per-bar before rows-per-beat. The unequal numbers 6 and 3 would show the two being
    // swapped.
    EXPECT_NE(Read("w.cpp").find("const SyncTiming sync_timing = {127.5, 6, 3};\n"), std::string::npos) << Read("w.cpp");
}

TEST_F(SynctoolTest, UsageErrorsExitWithTwo)
{
    // In turn: no command, an unknown one, dump without a file, value without a row, value with a
    // row that is no number, export without a track, and build without its outputs. None gets as
    // far as a fault in a file, which would be status 1.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate"}, {"dump"}, {"value", "sync_scene.track"}, {"value", "sync_scene.track", "abc"},
        {"export", "a.h", "a.cpp"}, {"build", "t"}};
    for (const auto& arguments : cases) {
        ProcessResult result = Run(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find("usage: synctool"), std::string::npos) << result.err;
    }
    EXPECT_NE(Run({"frobnicate"}).err.find("unknown command 'frobnicate'"), std::string::npos);
    // Asking for help is no error.
    for (const char* help : {"--help", "-h"}) {
        ProcessResult result = Run({help});
        EXPECT_EQ(result.exitStatus, 0) << help;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. Help goes to standard output, and the next check wants the error stream
        // empty.
        EXPECT_EQ(result.out.rfind("usage: synctool", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(SynctoolTest, BadInputExitsWithOneNamingFileAndFault)
{
    // The length 6 is given because the bytes hold zeros: built from the literal alone, the string
    // would end after its first byte. Binary mode keeps the bytes as they are.
    std::ofstream(directory + "/sync_bad.track", std::ios::binary) << std::string("\x05\0\0\0\1\0", 6);
    // Row 3 follows row 5 on the table's third line, which is why the expected message says
    // "bad.tracks:3".
    std::ofstream(directory + "/bad.tracks") << "scene\n    5 1 step\n    3 2 step\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string mentions;
    };
    // Each text must appear somewhere in the error output. In the export case a good file comes
    // before the bad one, so the message has to name the right one of the two.
    const Case cases[] = {
        {{"dump", "missing.track"}, "missing.track: cannot read the file"},
        {{"dump", "sync_bad.track"}, "sync_bad.track: shorter than its key count needs"},
        {{"value", "sync_bad.track", "1"}, "sync_bad.track"},
        {{"export", "x.h", "x.cpp", "sync_scene.track", "sync_bad.track"}, "sync_bad.track"},
        {{"build", "bad.tracks", "x.h", "x.cpp"}, "bad.tracks:3: rows must be strictly ascending"},
        {{"build", "nothere.tracks", "x.h", "x.cpp"}, "nothere.tracks: cannot read the file"},
        // Tables past the size limit, on disk (a sparse 3 GB file, refused by its size) and endless.
        {{"build", "huge.tracks", "x.h", "x.cpp"}, "huge.tracks: is 3000000000 bytes, more than a table may be (128 MiB)"},
        {{"plot", "huge.tracks", "x.svg"}, "huge.tracks: is 3000000000 bytes"},
        {{"build", "/dev/zero", "x.h", "x.cpp"}, "/dev/zero: goes on past 128 MiB, more than a table may be"},
        {{"build", ".", "x.h", "x.cpp"}, ".: is a folder, not a table"},
    };
    // The file must exist before the loop runs. Its 3000000000 bytes are more than a signed 32-bit
    // number can hold (2147483647), so the exact size in the message also shows that it was not
    // cut short.
    ASSERT_TRUE(RunShell("truncate -s 3000000000 " + directory + "/huge.tracks"));
    for (const Case& c : cases) {
        ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1) << c.mentions;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
    }
}

TEST_F(SynctoolTest, SuccessfulCommandsLeakNothing)
{
#ifdef VREL_SANITIZE
    GTEST_SKIP() << "in a sanitizer build LeakSanitizer checks synctool in every test that runs it";
#endif
    // Leak checkers fail a tool that ends with loaded keys still allocated.
    const std::vector<std::string> commands[] = {
        {"dump", "sync_logo-3ApentaBorder.track", "sync_scene.track"},
        {"value", "sync_scene.track", "3"},
        {"export", "a.h", "a.cpp", "sync_logo-3ApentaBorder.track", "sync_scene.track"},
        {"build", VREL_SOURCE_DIR "/demo/choreography.tracks", "b.h", "b.cpp"},
        {"plot", VREL_SOURCE_DIR "/demo/choreography.tracks", "plot.svg"},
    };
    for (const std::vector<std::string>& command : commands) {
        // Valgrind normally passes on the program's own status, so a leak alone would still end
        // with 0. With these options a definite or indirect leak counts as an error and turns the
        // status into 99, which differs from the 0, 1 and 2 of synctool itself. Run cannot be used
        // here, as it puts synctool first.
        std::vector<std::string> arguments = {"/usr/bin/valgrind", "-q", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
                                              "--error-exitcode=99", SYNCTOOL};
        arguments.insert(arguments.end(), command.begin(), command.end());
        ProcessResult result = RunProcess(arguments, "", true, {}, directory);
        EXPECT_EQ(result.exitStatus, 0) << command[0] << "\n" << result.err;
    }
}

// The libraries a program loads, as the dynamic loader resolves them: one soname a line.
static std::vector<std::string> _LoadedLibraries(const std::string& program)
{
    ProcessResult ldd = RunProcess({"/usr/bin/ldd", program});
    EXPECT_EQ(ldd.exitStatus, 0) << ldd.err;
    std::vector<std::string> libraries;
    std::istringstream lines(ldd.out);
    for (std::string line; std::getline(lines, line);) {
        // Cuts a line such as "libc.so.6 => /lib/libc.so.6 (0x7f00)" down to "libc.so.6": first
        // the address goes, then the arrow and what follows, then the leading tab, and last any
        // folder. A line without one of these parts passes that step unchanged, so a loader given
        // as a bare path ends up as its file name.
        std::string path = line.substr(0, line.find(" ("));
        path = path.substr(0, path.find(" =>"));
        path.erase(0, path.find_first_not_of(" \t"));
        libraries.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return libraries;
}

// Every show's build runs synctool: its track commands load the C and C++ runtime (and a sanitizer's)
// and nothing of the decoders and analysis libraries, which its music program keeps to itself.
TEST(SynctoolLibraries, TrackCommandsLoadOnlyTheRuntime)
{
    // The whole name must match, with an optional numeric version at the end: "libm.so.6" passes,
    // "libmvec.so.1" does not. A new dependency of the track commands fails here until it is added
    // to the list.
    const std::regex runtime(R"((linux-vdso|ld-linux-x86-64|libc|libm|libstdc\+\+|libgcc_s|libasan|libubsan)\.so(\.[0-9.]+)?)");
    std::vector<std::string> synctool = _LoadedLibraries(SYNCTOOL);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(synctool.empty());
    for (const std::string& library : synctool) EXPECT_TRUE(std::regex_match(library, runtime)) << library;

    // The music program is looked for in synctool's own folder, so SYNCTOOL has to be a path with
    // a slash in it.
    std::string musicProgram = std::string(SYNCTOOL).substr(0, std::string(SYNCTOOL).find_last_of('/')) + "/synctool-music";
    bool aubio = false;
    for (const std::string& library : _LoadedLibraries(musicProgram)) aubio = aubio || library.rfind("libaubio.so", 0) == 0;
    EXPECT_TRUE(aubio) << "the music program is where the analysis is loaded";
}

// The generated pair is written whole or not at all: an output that cannot be written is exit 1
// with the reason, and an earlier good pair stays as it was.
TEST_F(SynctoolTest, BuildThatCannotWriteExitsWithOneAndKeepsTheOldPair)
{
    std::ofstream(directory + "/t.tracks") << "scene\n    0 1 step\n";
    ASSERT_EQ(Run({"build", "t.tracks", "a.h", "a.cpp"}).exitStatus, 0);
    std::string header = Read("a.h"), source = Read("a.cpp");
    // The new table differs from the one already built, so a failed build that still replaced
    // either file would show in the comparison at the end.
    std::ofstream(directory + "/t.tracks") << "scene\n    0 2 step\nflash\n    0 1 linear\n";
    // Each output fails in turn, in two ways: a folder that does not exist fails on opening, while
    // /dev/full opens and then refuses the data. When the second output fails, the first must not
    // have been replaced either.
    for (std::vector<std::string> outputs : std::vector<std::vector<std::string>>{
             {"/nonexistent/a.h", "a.cpp"}, {"a.h", "/nonexistent/a.cpp"}, {"/dev/full", "a.cpp"}, {"a.h", "/dev/full"}}) {
        ProcessResult result = Run({"build", "t.tracks", outputs[0], outputs[1]});
        EXPECT_EQ(result.exitStatus, 1) << outputs[0] << " " << outputs[1];
        EXPECT_NE(result.err.find("Cannot write tracks to"), std::string::npos) << result.err;
    }
    EXPECT_EQ(Read("a.h"), header);
    EXPECT_EQ(Read("a.cpp"), source);
    // Looks for names in which .h or .cpp is followed by another dot, such as "a.h.tmp"; the shell
    // test succeeds only if there are none.
    EXPECT_TRUE(RunShell("cd '" + directory + "' && test -z \"$(ls | grep -E '[.](h|cpp)[.]')\"")) << "temporaries left";
}

// A table is refused, with file:line, where its export would not compile; CRLF line ends are read.
TEST_F(SynctoolTest, TablesWhoseExportWouldNotCompileAreRefused)
{
    struct Case {
        const char* table;
        const char* mentions;
    };
    // The values fail because a float cannot hold them: 1e39 is past its largest, about 3.4e38.
    // Names fail on their characters, on being a C++ keyword or otherwise taken, or by clashing. A
    // track also uses its identifier with _keys and _array added, so "logo:keys" becomes
    // logo_keys, the very name of logo's key array. The clash is found in either order and
    // reported at the later line.
    const Case cases[] = {
        {"scene\n    0 inf step\n", "t.tracks:2: value 'inf' is not a finite float"},
        {"scene\n    0 nan step\n", "t.tracks:2: value 'nan'"},
        {"scene\n    0 1e39 step\n", "t.tracks:2: value '1e39'"},
        {"my track\n    0 1 step\n", "t.tracks:1: track name 'my track'"},
        {"say\"hi\n    0 1 step\n", "t.tracks:1: track name 'say\"hi'"},
        {"2fast\n    0 1 step\n", "t.tracks:1: track name '2fast'"},
        {"a/b\n    0 1 step\n", "t.tracks:1: track name 'a/b'"},
        {"scene\n    0 1 step\n# more\nscene\n", "t.tracks:4: track name 'scene' clashes with the track at line 1"},
        {"a:b\na_b\n", "t.tracks:2: track name 'a_b' clashes with the track at line 1"},
        {"new\n", "t.tracks:1: track name 'new' is taken"},
        {"default\n", "t.tracks:1: track name 'default' is taken"},
        {"main\n", "t.tracks:1: track name 'main' is taken"},
        {"tracks\n", "t.tracks:1: track name 'tracks' is taken"},
        {"x__y\n", "t.tracks:1: track name 'x__y' is taken"},
        {"_Glow\n", "t.tracks:1: track name '_Glow' is taken"},
        {"flash\nflash_keys\n", "t.tracks:2: track name 'flash_keys' clashes with the track at line 1: the generated code would "
                                "name two things 'flash_keys'"},
        {"flash_array\n\nflash\n", "t.tracks:3: track name 'flash' clashes with the track at line 1"},
        {"logo:keys\nlogo\n", "t.tracks:2: track name 'logo' clashes with the track at line 1"},
    };
    for (const Case& c : cases) {
        std::ofstream(directory + "/t.tracks") << c.table;
        ProcessResult result = Run({"build", "t.tracks", "x.h", "x.cpp"});
        EXPECT_EQ(result.exitStatus, 1) << c.table;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << c.table << result.err;
    }
    // The CRLF ends stand after a comment, a name, keys and an empty line; a carriage return left
    // on "logo:pentaBorder" would make it a bad name.
    std::ofstream(directory + "/t.tracks") << "# saved on Windows\r\nlogo:pentaBorder\r\n    0 1.5 linear\r\n\r\n_x2\r\n    4 2 step\r\n";
    ProcessResult result = Run({"build", "t.tracks", "x.h", "x.cpp"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(Read("x.cpp").find("{ \"logo:pentaBorder\", logo_pentaBorder_keys,1};"), std::string::npos) << Read("x.cpp");
    EXPECT_EQ(Read("x.cpp").find('\r'), std::string::npos);
}

// Every name the table takes builds, and every value comes back from the generated source as the
// very float the table holds: the generated pair and the registry compiled with a program that
// prints each key's value.
TEST_F(SynctoolTest, AcceptedNamesAndAwkwardValuesCompileBack)
{
    // Many of these sit right beside a refused name: "newt" by "new", "Main" by "main",
    // "flash_key" by the flash_keys that "flash" generates. They guard against a check that
    // refuses too much.
    const char* names[] = {"newt", "default_value", "Main", "mainly", "flash", "flash_key", "logo", "logo:keys2", "_x2",
                           "std2", "a:b:c", "tracks2", "registered_hits"};
    // Among them are the smallest subnormal float (1.4e-45), the smallest normal one, the largest,
    // and 16777217, which is 2^24 + 1 and rounds to 16777216 as a float. A whole number such as 7
    // must also come out as a valid C++ literal.
    const char* values[] = {"4e-07", "0.00012345", "1.17549435e-38", "1.4e-45", "3.40282347e+38", "-0", "16777217", "0.1",
                            "0.333333343", "123456.789", "-2.5e-10", "7", "1e-07"};
    std::ofstream table(directory + "/t.tracks");
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        table << names[i] << "\n";
        // Shifts the values by one for each track, so row 0 holds 4e-07 in the first track and
        // 0.00012345 in the second. The 13 is the length of values and must change with it, here
        // and in the check at the end.
        for (size_t v = 0; v < sizeof(values) / sizeof(values[0]); ++v) table << "    " << v << " " << values[(v + i) % 13] << " linear\n";
    }
    // This stream has a name and lives to the end of the test, so it must be closed by hand for
    // the tool to see the full table.
    table.close();
    ASSERT_EQ(Run({"build", "t.tracks", "sync_tracks.h", "sync_tracks.cpp"}).exitStatus, 0);
    ASSERT_EQ(Run({"registry", "t.tracks", "registry.cpp"}).exitStatus, 0);
    std::ofstream program(directory + "/main.cpp");
    program << "#include <cstdio>\n#include \"sync_tracks.h\"\nint main() {\n";
    // Prints in hexadecimal floating point, which is exact, so no rounding in the printing can
    // hide or cause a difference.
    for (const char* name : names)
        program << "  for (int i = 0; i < " << sync_track_identifier(name) << "->num_keys; ++i) printf(\"%a\\n\", "
                << sync_track_identifier(name) << "->keys[i].value);\n";
    program << "}\n";
    program.close();
    std::string include = " -DSYNC_PLAYER -I. -I'" + std::string(VREL_SOURCE_DIR) + "' -I'" + VREL_SOURCE_DIR + "/include'";
    // The registry is only checked for syntax, not linked; the generated source is compiled into
    // the program and run. With -Werror a mere warning in generated code fails the test.
    ASSERT_TRUE(RunShell("cd '" + directory + "' && c++ -std=c++17 -Wall -Werror -fsyntax-only" + include + " registry.cpp && "
                         "c++ -std=c++17 -Wall -Werror" + include + " main.cpp sync_tracks.cpp -o keys"));
    ProcessResult printed = RunProcess({directory + "/keys"});
    std::istringstream lines(printed.out);
    std::string line;
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        for (size_t v = 0; v < sizeof(values) / sizeof(values[0]); ++v) {
            ASSERT_TRUE(std::getline(lines, line));
            // Reads both texts with strtof, which takes the hexadecimal form too, and uses the
            // same shift as the table did, so line and key stay in step.
            float expected = strtof(values[(v + i) % 13], nullptr), read = strtof(line.c_str(), nullptr);
            EXPECT_EQ(read, expected) << names[i] << " " << values[(v + i) % 13] << " came back as " << line;
        }
    }
}

// A plot draws at most as many rows as --to may ask for, however far the table's keys go, and says so.
TEST_F(SynctoolTest, PlotOfAFarKeyIsBounded)
{
    // The last of these is the largest 32-bit int, where counting one row further would overflow.
    for (const char* lastRow : {"20000000", "1000000000", "2147483647"}) {
        std::ofstream(directory + "/far.tracks") << "flash\n    0 0 linear\n    " << lastRow << " 1 step\n";
        ProcessResult result = Run({"plot", "far.tracks", "far.svg"});
        EXPECT_EQ(result.exitStatus, 0) << lastRow << result.err;
        EXPECT_NE(result.err.find("go on past row 1000000"), std::string::npos) << result.err;
        std::string svg = Read("far.svg");
        EXPECT_LT(svg.size(), 100u * 1000 * 1000) << lastRow; // once 624 MB at 20,000,000 and growing
        // The same width is expected for all three tables, so the drawing's size no longer depends
        // on where the last key lies.
        EXPECT_NE(svg.find("width=\"3000190\""), std::string::npos) << svg.substr(0, 300);
    }
}

// Track files whose names could not name generated code are refused by export as a table's names are
// by build (the source would not compile), each with its name; the keys are the scene's.
TEST_F(SynctoolTest, ExportRefusesTheNamesBuildRefuses)
{
    // Every file is a copy of the scene's, so only its name can be at fault. The dash codes are
    // undone first: "-22" is a double quote and "-0A" a line break, and the messages show the
    // decoded name.
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"sync_int.track", "track name 'int' is taken"},
        {"sync_9lives.track", "track name '9lives' cannot name generated code"},
        {"sync_.track", "track name '' cannot name generated code"},
        {"sync_a-22b.track", "track name 'a\"b' cannot name generated code"},
        {"sync_a-0Ab.track", "track name 'a\nb' cannot name generated code"},
        {"sync_scene_keys.track", "track name 'scene_keys' clashes with the track 'scene'"},
    };
    for (const auto& test : cases) {
        ASSERT_TRUE(RunShell("cp " + directory + "/sync_scene.track '" + directory + "/" + test.file + "'"));
        // The scene's own file comes first so that "scene_keys" has something to clash with: it is
        // the name of the scene's key array.
        ProcessResult result = Run({"export", "x.h", "x.cpp", "sync_scene.track", test.file});
        EXPECT_EQ(result.exitStatus, 1) << test.file;
        EXPECT_NE(result.err.find(test.said), std::string::npos) << test.file << ": " << result.err;
        // The folder is shared by all the cases, so no earlier case may have left an x.cpp either.
        EXPECT_FALSE(RunShell("test -e " + directory + "/x.cpp")) << test.file << ": nothing is written";
    }
}
