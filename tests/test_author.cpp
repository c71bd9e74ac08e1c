// vantore --author: the show drawn from its table, live reload of good and broken edits, the transport
// keys, writing the edits out; and synctool's plot of a table.
#include <GL/gl.h>

#include <regex>

#include "audio-fixture.h"
#include "capture.h"
#include "demo.h"
#include "gl-fixture.h"
#include "process.h"
#include "sync/vrel-syncplayer.h"
#include "sync/track-table.h"
#include "vrel/vrel-png.h"

static const std::string SHOW = VANTORE;
static const std::string TABLE = std::string(VREL_SOURCE_DIR) + "/demo/choreography.tracks";

// Runs the author tool in the background, then the given shell steps against its window; the last
// step ends it with Escape.
static ProcessResult RunAuthor(const std::string& arguments, const std::string& steps)
{
    std::string script = "'" + SHOW + "' --author " + arguments + " & author=$!; " + ShellFindWindow() + "sleep 1; " + steps +
                         ShellEndAuthor("author");
    return RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"}, VREL_SOURCE_DIR);
}

// Pixels that differ between two pictures in the right part of the window between the timeline
// along the bottom (y below 100) with the message line on it (two lines of a long message reach 128), and the overlay's rows of track values at the top.
static int Differing(PNGFile* a, PNGFile* b)
{
    int differing = 0;
    for (int y = 130; y < 250; ++y)
        for (int x = 400; x < 640; ++x) differing += PNG_GetRGBA(a, x, y) != PNG_GetRGBA(b, x, y);
    return differing;
}

static Demo demo;

class AuthorPicture : public GLFixture {};

TEST_F(AuthorPicture, StartedPausedAtARowItDrawsWhatTheShowDraws)
{
    std::string shot = ScratchDir() + "/author-300.png";
    ProcessResult result = RunAuthor("--row 300 --paused", ShellWindowShot(shot));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("started: row 300.00 (paused)"), std::string::npos) << result.out;
    PNGFile* authored = ReadPicture(shot);
    ASSERT_NE(authored, nullptr);

    CaptureStdout([] { demo.Init(); });
    SyncPlayer_Pause(true);
    SyncPlayer_SetRow(300);
    demo.Draw();
    std::string drawn = ScratchDir() + "/show-300.png";
    ASSERT_TRUE(SavePNG(drawn));
    PNGFile* show = ReadPicture(drawn);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(Differing(authored, show), 0);
}

TEST(AuthorReload, GoodEditsShowAtOnceAndBrokenOnesKeepThePicture)
{
    std::string copy = ScratchDir() + "/copy.tracks";
    ASSERT_TRUE(RunShell("cp '" + TABLE + "' '" + copy + "'"));
    std::string before = ScratchDir() + "/before.png", edited = ScratchDir() + "/edited.png";
    std::string broken = ScratchDir() + "/broken.png", renamed = ScratchDir() + "/renamed.png";
    // Row 300 is in the cube scene; "clear_i" scales its background. The first edit writes the file in
    // place, the broken one appends a bad key, the last writes a new file and renames it over the table.
    std::string steps = ShellWindowShot(before) +
                        "sed -i 's/^      271  0.2          ramp$/      271  0.9          ramp/' '" + copy + "'; sleep 1; " +
                        ShellWindowShot(edited) + "printf 'extra\\n    oops\\n' >> '" + copy + "'; sleep 1; " +
                        ShellWindowShot(broken) + "cp '" + TABLE + "' '" + copy + ".new'; mv '" + copy + ".new' '" + copy +
                        "'; sleep 1; " + ShellWindowShot(renamed);
    ProcessResult result = RunAuthor("'" + copy + "' --row 300 --paused", steps);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    PNGFile *a = ReadPicture(before), *b = ReadPicture(edited), *c = ReadPicture(broken), *d = ReadPicture(renamed);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_GT(Differing(a, b), 5000) << "the edit shows within a second";
    EXPECT_EQ(Differing(b, c), 0) << "a broken table keeps the tracks";
    EXPECT_EQ(Differing(a, d), 0) << "a save by rename is seen too";
    EXPECT_NE(result.out.find("reloaded " + copy + ": clear_i\n"), std::string::npos) << result.out;
    std::smatch where;
    EXPECT_TRUE(std::regex_search(result.err, where, std::regex("copy\\.tracks:[0-9]+: a key needs exactly a row"))) << result.err;
}

// A track the new table lacks (renamed here) goes back to the keys the show was built with, and says
// so; it once kept pointing into the previous table, which the reload had freed.
TEST(AuthorReload, ATrackTheTableLosesGoesBackToItsBuiltInKeys)
{
    std::string copy = ScratchDir() + "/lost.tracks";
    ASSERT_TRUE(RunShell("cp '" + TABLE + "' '" + copy + "'"));
    std::string before = ScratchDir() + "/lost-before.png", after = ScratchDir() + "/lost-after.png";
    std::string steps = ShellWindowShot(before) + "sed 's/^logo:pentaRadius$/logo:pentaRadiusRenamed/' '" + copy + "' > '" + copy +
                        ".new'; mv '" + copy + ".new' '" + copy + "'; sleep 1; " + ShellWindowShot(after);
    ProcessResult result = RunAuthor("'" + copy + "' --row 150 --paused", steps);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("not in the table, playing the keys the show was built with: logo:pentaRadius\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("reloaded " + copy + ": logo:pentaRadiusRenamed\n"), std::string::npos)
        << "the renamed track is live, with the table's keys" << result.out;
    PNGFile *a = ReadPicture(before), *b = ReadPicture(after);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Differing(a, b), 0) << "the built-in keys are the table's own";
}

TEST(AuthorTransport, SpaceAndTheArrowKeysMoveTheRow)
{
    std::string steps;
    for (const char* key : {"Right", "Up", "Left", "Down", "Down", "Home", "space"})
        steps += std::string("xdotool key --window $window ") + key + "; sleep 0.2; ";
    ProcessResult result = RunAuthor("--row 100 --paused", steps);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const char* expected[] = {"started: row 100.00 (paused)", "beat on: row 104.00 (paused)", "bar on: row 120.00 (paused)",
                              "beat back: row 116.00 (paused)", "bar back: row 100.00 (paused)",
                              "bar back: row 84.00 (paused)", "start: row 0.00 (paused)", "playing: row 0.00"};
    size_t at = 0;
    for (const char* line : expected) {
        at = result.out.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << result.out;
    }
}

TEST(AuthorWriteOut, TrackFilesAndAGeneratedPairThatCompiles)
{
    std::string out = ScratchDir() + "/author-out";
    ProcessResult result = RunAuthor("--paused --out '" + out + "'", "xdotool key --window $window 2; sleep 0.5; ");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("wrote 23 track files"), std::string::npos) << result.out;
    std::vector<TrackText> table;
    std::string error;
    ASSERT_TRUE(TrackTable_Read(TABLE.c_str(), &table, &error)) << error;
    for (const TrackText& track : table) {
        std::string file = out + "/" + sync_track_file_name("sync", track.name.c_str());
        ProcessResult dump = RunProcess({SYNCTOOL, "dump", file});
        ASSERT_EQ(dump.exitStatus, 0) << file << dump.err;
        std::string expected = CaptureStdout([&] { TrackTable_Write(stdout, track.name.c_str(), track.keys.data(), static_cast<int>(track.keys.size())); });
        EXPECT_EQ(dump.out, expected) << track.name;
    }
    EXPECT_TRUE(RunShell("g++ -std=c++17 -fsyntax-only -DSYNC_PLAYER -I'" + std::string(VREL_SOURCE_DIR) + "' -I'" + out + "' '" +
                         out + "/sync_tracks.cpp'"));
}

TEST(AuthorOptions, BadOptionsExitWithTwoAndUsage)
{
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--row"}, {"--row", "x"}, {"--loop", "10"}, {"--loop", "20:10"}, {"--frobnicate"}, {"a.tracks", "b.tracks"},
             {"--fps", "30"}}) {
        arguments.insert(arguments.begin(), {SHOW, "--author"});
        ProcessResult result = RunProcess(arguments, "", true);
        EXPECT_EQ(result.exitStatus, 2) << arguments[2];
        EXPECT_NE(result.err.find("usage: " + SHOW), std::string::npos) << result.err;
    }
    struct Named {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    for (const Named& c : {Named{{"--row", "abc"}, "bad value 'abc' for --row: give a row from 0 to 9999999"},
                           Named{{"--loop", "20:10"}, "bad value '20:10' for --loop: give FROM:TO"},
                           Named{{"--out"}, "--out needs a value"}, Named{{"--frobnicate"}, "unknown option '--frobnicate'"},
                           Named{{"--fps", "30"}, "--fps belongs to --capture and --png"}}) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {SHOW, "--author"});
        EXPECT_NE(RunProcess(arguments, "", true).err.find(c.mentions), std::string::npos) << c.mentions;
    }
    ProcessResult help = RunProcess({SHOW, "--author", "--help"}, "", true);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: " + SHOW, 0), 0u);
    EXPECT_NE(help.out.find("--author [TABLE]"), std::string::npos);
}

TEST(SynctoolPlot, TheShowsTableAsAnSvgOfLanes)
{
    std::string svg = ScratchDir() + "/plot.svg";
    ProcessResult result = RunProcess({SYNCTOOL, "plot", TABLE, svg});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(RunShell("xmllint --noout '" + svg + "'"));
    std::string text = ReadFile(svg);
    int lanes = 0;
    for (size_t at = text.find("<g class=\"lane\""); at != std::string::npos; at = text.find("<g class=\"lane\"", at + 1)) ++lanes;
    EXPECT_EQ(lanes, 23);
    std::vector<TrackText> table;
    std::string error;
    ASSERT_TRUE(TrackTable_Read(TABLE.c_str(), &table, &error));
    for (const TrackText& track : table)
        for (const track_key& key : track.keys)
            EXPECT_NE(text.find("data-track=\"" + track.name + "\" data-row=\"" + std::to_string(key.row) + "\""), std::string::npos)
                << track.name << " " << key.row;
    EXPECT_NE(text.find(">scene 1</text>"), std::string::npos);

    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"plot"}, {"plot", TABLE}, {"plot", TABLE, svg, "--from"}, {"plot", TABLE, svg, "--to", "x"},
             {"plot", TABLE, svg, "--from", "100", "--to", "50"}, {"plot", TABLE, svg, "--sideways", "1"}}) {
        arguments.insert(arguments.begin(), SYNCTOOL);
        ProcessResult bad = RunProcess(arguments, "", true);
        EXPECT_EQ(bad.exitStatus, 2) << arguments.size();
        EXPECT_NE(bad.err.find("usage: synctool"), std::string::npos);
    }
}

// A start row past the music is brought back to its end with a word, not an OpenAL error.
TEST(AuthorStart, ARowPastTheMusicStartsAtItsEnd)
{
    ProcessResult result = RunAuthor("--paused --row 9999999", "");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("--row 9999999 lies past the end of the music; starting at its end, row 447"), std::string::npos)
        << result.err;
    EXPECT_EQ((result.out + result.err).find("AL_INVALID"), std::string::npos) << result.out << result.err;
}

// The show's own files saved while it runs: a new logo shows at once, a damaged one keeps the old
// picture with a word on the message line, and a new soundtrack goes on where the show is and
// redraws the waveform. The show runs in a folder of its own with copies of its assets, at row 244
// where the logo is drawn large.
TEST(AuthorLiveAssets, SavedPicturesAndMusicReloadInPlace)
{
    std::string folder = ScratchDir() + "/live";
    ASSERT_TRUE(RunShell("mkdir -p '" + folder + "/assets' && cp '" + std::string(VREL_SOURCE_DIR) + "/assets/'* '" + folder +
                         "/assets/' && cd '" + folder + "' && convert -size 40x16 xc:'#ff00ff' magenta.png && "
                         "head -c 60 assets/zuva_logo.png > damaged.png && "
                         "sox -n -r 44100 -c 2 -b 16 tone.wav synth 60 square 220 vol 0.5 && oggenc -Q -o tone.ogg tone.wav"));
    std::string before = folder + "/before.png", logo = folder + "/logo.png", damaged = folder + "/damaged-shot.png",
                music = folder + "/music.png";
    auto replace = [&](const std::string& from, const std::string& to) {
        return "cp '" + folder + "/" + from + "' '" + folder + "/" + to + ".new' && mv '" + folder + "/" + to + ".new' '" + folder + "/" +
               to + "'; sleep 1; ";
    };
    std::string steps = ShellWindowShot(before) + replace("magenta.png", "assets/zuva_logo.png") + ShellWindowShot(logo) +
                        replace("damaged.png", "assets/zuva_logo.png") + ShellWindowShot(damaged) +
                        replace("tone.ogg", "assets/tessarun_thx.ogg") + ShellWindowShot(music);
    std::string script = "cd '" + folder + "' && { '" + SHOW + "' --author '" + TABLE + "' --row 244 --paused & author=$!; " +
                         ShellFindWindow() + "sleep 1; " + steps + ShellEndAuthor("author") + "}";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("reloaded assets/zuva_logo.png\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("author: assets/zuva_logo.png: the new picture does not load; the previous one stays"), std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("reloaded assets/tessarun_thx.ogg: the music goes on at row 244.00"), std::string::npos) << result.out;
    PNGFile *a = ReadPicture(before), *b = ReadPicture(logo), *c = ReadPicture(damaged), *d = ReadPicture(music);
    ASSERT_TRUE(a && b && c && d);
    const u32 FAILURE = 0xFF6060FF, WAVE = 0x3C5A80FF;
    EXPECT_GT(Differing(a, b), 1000) << "the new logo";
    EXPECT_EQ(Differing(b, c), 0) << "a damaged one keeps it";
    EXPECT_GT(CountColour(c, FAILURE, 0, 102, 640, 114), 100) << "and says so on the message line";
    // The square wave fills the strip's waveform band evenly where the soundtrack rose and fell.
    EXPECT_GT(CountColour(d, WAVE, 0, 0, 640, 100), CountColour(a, WAVE, 0, 0, 640, 100) + 1000) << "the new waveform";
}

// A music saved in pieces (a writer that closes the file eight times, 0.1 s apart) is loaded once,
// whole, once it stands still; a shorter one saved while paused past its end stands at its end, and
// seeking and playing go on from there. A real (wave) device plays throughout.
TEST(AuthorLiveAssets, AMusicSavedInPiecesOrShorterNeverWedgesTheShow)
{
    std::string folder = ScratchDir() + "/music-pieces";
    ASSERT_TRUE(RunShell("mkdir -p '" + folder + "/assets' && cp '" + std::string(VREL_SOURCE_DIR) + "/assets/'* '" + folder +
                         "/assets/' && cd '" + folder + "' && sox -n -r 44100 -c 2 -b 16 tone.wav synth 20 sine 880 vol 0.5 && "
                         "oggenc -Q -o tone.ogg tone.wav && split -n 8 -d tone.ogg piece."));
    std::string conf = folder + "/alsoft.conf", heard = folder + "/heard.wav";
    // Paused at row 300; the 20 s music ends at row 160. Then two bars back, play, and a beat on.
    std::string steps = ": > assets/tessarun_thx.ogg; for piece in piece.0*; do cat $piece >> assets/tessarun_thx.ogg; sleep 0.1; done; "
                        "sleep 2.5; xdotool key --window $window Down; sleep 0.3; xdotool key --window $window Down; sleep 0.3; "
                        "xdotool key --window $window space; sleep 1.5; "
                        "xdotool key --window $window Right; sleep 0.5; ";
    std::string script = "cd '" + folder + "' && { '" + SHOW + "' --author '" + TABLE + "' --row 300 --paused & author=$!; " +
                         ShellFindWindow() + "sleep 1; " + steps + ShellEndAuthor("author") + "}";
    ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, WaveDriverEnvironment(conf, heard));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::smatch stood, stepped;
    size_t reloads = 0;
    for (size_t at = result.out.find("reloaded "); at != std::string::npos; at = result.out.find("reloaded ", at + 1)) ++reloads;
    EXPECT_EQ(reloads, 1u) << "one reload, of the whole music:\n" << result.out;
    ASSERT_TRUE(std::regex_search(result.out, stood, std::regex("the new music ends at row 160.00, before row 300.00 where the show was")))
        << result.out;
    EXPECT_NE(result.out.find("bar back: row 128.00"), std::string::npos) << "two bars (16 rows each) back from its end\n" << result.out;
    ASSERT_TRUE(std::regex_search(result.out, stepped, std::regex("beat on: row ([0-9.]+)"))) << result.out;
    EXPECT_GT(std::stod(stepped[1]), 128.0 + 4 + 4) << "played on from there, and a beat on:\n" << result.out;
    int channels = 0, rate = 0;
    std::vector<short> samples = ReadHeard(heard, &channels, &rate);
    ASSERT_GT(samples.size(), static_cast<size_t>(channels * rate));
    std::vector<short> last(samples.end() - channels * rate / 2, samples.end());
    EXPECT_GT(ToneShare(last, channels, 880, rate), 0.5) << "the new music is heard at the end of the run";
}

// A soundtrack saved while the show runs, with a real (wave) device: the new one goes on from the
// row the show was at, playing or paused as it was, and is heard to the end of the run.
TEST(AuthorLiveAssets, ASavedMusicGoesOnFromItsRowAndIsHeard)
{
    for (bool paused : {false, true}) {
        std::string folder = ScratchDir() + (paused ? "/music-paused" : "/music-playing");
        ASSERT_TRUE(RunShell("mkdir -p '" + folder + "/assets' && cp '" + std::string(VREL_SOURCE_DIR) + "/assets/'* '" + folder +
                             "/assets/' && cd '" + folder + "' && sox -n -r 44100 -c 2 -b 16 tone.wav synth 60 sine 880 vol 0.5 && "
                             "oggenc -Q -o tone.ogg tone.wav"));
        std::string conf = folder + "/alsoft.conf", heard = folder + "/heard.wav";
        std::string steps = "cp tone.ogg assets/tessarun_thx.ogg.new && mv assets/tessarun_thx.ogg.new assets/tessarun_thx.ogg; "
                            "sleep 2; " + std::string(paused ? "xdotool key --window $window space; " : "") +
                            "sleep 1.5; xdotool key --window $window Right; sleep 1; ";
        std::string script = "cd '" + folder + "' && { '" + SHOW + "' --author '" + TABLE + "' --row 100" + (paused ? " --paused" : "") +
                             " & author=$!; " + ShellFindWindow() + "sleep 1; " + steps + ShellEndAuthor("author") + "}";
        ProcessResult result = RunProcess({"/bin/bash", "-c", script}, "", true, WaveDriverEnvironment(conf, heard));
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        std::smatch reloaded, stepped;
        ASSERT_TRUE(std::regex_search(result.out, reloaded, std::regex("the music goes on at row ([0-9.]+)"))) << result.out;
        ASSERT_TRUE(std::regex_search(result.out, stepped, std::regex("beat on: row ([0-9.]+)"))) << result.out;
        double at = std::stod(reloaded[1]), after = std::stod(stepped[1]);
        EXPECT_GE(at, 100.0) << result.out;
        if (paused) {
            EXPECT_EQ(at, 100.0) << result.out;
        }
        EXPECT_GT(after, at + 4 + 4) << "the row went on from where it was, and a beat on:\n" << result.out;
        int channels = 0, rate = 0;
        std::vector<short> samples = ReadHeard(heard, &channels, &rate);
        ASSERT_GT(samples.size(), static_cast<size_t>(channels * rate)) << (paused ? "paused" : "playing");
        std::vector<short> last(samples.end() - channels * rate / 2, samples.end());
        EXPECT_GT(ToneShare(last, channels, 880, rate), 0.5) << "the new music is heard at the end of the run";
    }
}
