// synctool tempo, onsets and the plot's waveform lane, on music whose hits are known exactly: a
// click track made with sox, and the show's own soundtrack, whose score places every note by row.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "process.h"
#include "sync_tracks.h"
#include "synth.h"
#include "sync/track-table.h"

// ---------------------------------------------------------------------------------------------
// The score, played into a recorder instead of a mix: which instrument starts at which row.

static std::map<std::string, std::set<int>> scoreStarts;
static void Start(const char* instrument, double row) { scoreStarts[instrument].insert(static_cast<int>(lround(row))); }

void Kick(Mix&, double row, float) { Start("kick", row); }
void Snare(Mix&, double row, float) { Start("snare", row); }
void HiHat(Mix&, double row, float, bool) { Start("hat", row); }
void Crash(Mix&, double row, float) { Start("crash", row); }
void Boom(Mix&, double row, float) { Start("impact", row); }
void Bass(Mix&, double row, double, const char*, float) { Start("bass", row); }
void Pad(Mix&, double row, double, const char* const*, int, float) { Start("pad", row); }
void Lead(Mix&, double row, double, const char*, float, float) { Start("lead", row); }
void Stab(Mix&, double row, const char* const*, int, float) { Start("stab", row); }
void Riser(Mix&, double row, double, float) { Start("riser", row); }

// The accents the composer gives the score: every change of the white cube.
static std::vector<int> CubeLightChanges()
{
    std::vector<int> rows;
    for (int i = 1; i < mist_cube_light->num_keys; ++i)
        if (mist_cube_light->keys[i].value != mist_cube_light->keys[i - 1].value) rows.push_back(mist_cube_light->keys[i].row);
    return rows;
}

// ---------------------------------------------------------------------------------------------

static ProcessResult Synctool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {SYNCTOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess(command, "", true);
}

// The rows of a printed track block's keys whose value is not 0 (the hits, not their falls).
static std::vector<int> HitRows(const std::string& block)
{
    std::istringstream in(block);
    std::vector<TrackText> table;
    std::string error;
    EXPECT_TRUE(TrackTable_Parse(in, "output", &table, &error)) << error << block;
    std::vector<int> rows;
    if (table.size() == 1)
        for (const track_key& key : table[0].keys)
            if (key.value != 0.0f) rows.push_back(key.row);
    return rows;
}

static bool Near(int row, const std::set<int>& rows) { return rows.count(row - 1) || rows.count(row) || rows.count(row + 1); }

static double TempoOf(const ProcessResult& result)
{
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return atof(result.out.c_str());
}

// 97 beats a minute: a 20 ms click every 60/97 s, 32 of them.
static std::string ClickTrack()
{
    std::string folder = ScratchDir(), path = folder + "/click97.wav";
    EXPECT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -c 1 -b 16 beat.wav synth 0.02 square 1000 pad 0 " +
                         std::to_string(60.0 / 97 - 0.02) + " && sox beat.wav click97.wav repeat 31"));
    return path;
}

TEST(MusicAnalysis, AClickTrackGivesItsTempoAndEveryBeat)
{
    std::string click = ClickTrack();
    ProcessResult tempo = Synctool({"tempo", click});
    EXPECT_NEAR(TempoOf(tempo), 97.0, 0.05) << tempo.out;
    EXPECT_NE(tempo.out.find("rows per second at 4 rows a beat"), std::string::npos) << tempo.out;
    for (bool beats : {false, true}) {
        std::vector<std::string> arguments = {"onsets", click};
        if (beats) arguments.push_back("--beats");
        ProcessResult onsets = Synctool(arguments);
        ASSERT_EQ(onsets.exitStatus, 0) << onsets.err;
        std::vector<int> rows = HitRows(onsets.out);
        ASSERT_GE(rows.size(), 32u) << onsets.out;
        for (int beat = 0; beat < 32; ++beat) {
            double expected = beat * 60.0 / 97 * 8;
            bool found = false;
            for (int row : rows) found = found || std::fabs(row - expected) <= 1.0;
            EXPECT_TRUE(found) << (beats ? "--beats" : "onsets") << ": beat " << beat << " at row " << expected;
        }
    }
}

// Songs at tempos from 90 to 180 in 3/4 and 4/4, with their kicks only on the bar's first beat, a
// pad, hats between the beats, a quiet intro and a silent end: the tempo of at least nine of ten is
// found within 0.05 of the truth, and none is answered wrongly without the doubt and its candidates.
TEST(MusicAnalysis, SongsGiveTheirTempoOrSayTheyCannot)
{
    struct Song {
        double tempo;
        int beatsPerBar;
        int padDecibels;
    };
    // The last seven with louder pads (-23 to -28 dB), where hats on the eighths fit a grid twice as
    // fast almost as well: the prior chooses the usual tempo.
    const Song songs[] = {{90, 4, -30},  {100, 3, -30},   {108, 4, -30}, {120, 3, -30}, {127.5, 4, -30}, {133, 4, -30},
                          {140, 3, -30}, {150, 4, -30},   {166, 4, -30}, {180, 3, -30}, {92, 4, -25},    {97.5, 4, -23},
                          {104, 4, -28}, {127.5, 4, -26}, {176, 4, -24}, {92, 3, -25},  {135, 3, -27}};
    std::string folder = ScratchDir();
    int found = 0;
    for (const Song& song : songs) {
        std::string name = "song-" + std::to_string(song.tempo) + "-" + std::to_string(song.beatsPerBar) + "-" +
                           std::to_string(-song.padDecibels) + ".wav";
        ASSERT_TRUE(RunShell("cd '" + folder + "' && '" + VREL_SOURCE_DIR + "/tests/support/make-song' '" + name + "' " +
                             std::to_string(song.tempo) + " " + std::to_string(song.beatsPerBar) + " " +
                             std::to_string(song.padDecibels) + " 2> /dev/null"));
        double truth = 44100.0 * 60.0 / std::round(44100.0 * 60.0 / song.tempo);
        ProcessResult result = Synctool({"tempo", folder + "/" + name});
        if (result.exitStatus == 0) {
            double tempo = atof(result.out.c_str());
            EXPECT_NEAR(tempo, truth, 0.05) << name << ": a wrong tempo given as certain\n" << result.out;
            found += std::fabs(tempo - truth) <= 0.05;
            continue;
        }
        EXPECT_EQ(result.exitStatus, 1) << name << result.err;
        EXPECT_NE(result.out.find("no tempo found for certain: "), std::string::npos) << name << result.out;
        EXPECT_NE(result.out.find("tempo N"), std::string::npos) << "how to write it by hand\n" << result.out;
    }
    EXPECT_GE(found, 16);
}

// The same song at every rate from 8 to 192 kHz gives its tempo (the onsets' window spans the same
// time at each); outside the rates the analysis says it cannot listen, with status 1.
TEST(MusicAnalysis, TheTempoHoldsAtEveryRate)
{
    std::string folder = ScratchDir();
    ASSERT_TRUE(RunShell("cd '" + folder + "' && '" + VREL_SOURCE_DIR + "/tests/support/make-song' song.wav 120 4 2> /dev/null"));
    for (int rate : {8000, 11025, 22050, 96000, 192000}) {
        std::string resampled = folder + "/song-" + std::to_string(rate) + ".wav";
        ASSERT_TRUE(RunShell("sox '" + folder + "/song.wav' -r " + std::to_string(rate) + " '" + resampled + "'"));
        EXPECT_NEAR(TempoOf(Synctool({"tempo", resampled})), 120.0, 0.05) << rate << " Hz";
    }
    // Outside the rates: 4 kHz, and a header that claims 2 GHz (which once ended the detector itself).
    ASSERT_TRUE(RunShell("cd '" + folder + "' && sox song.wav -r 4000 slow.wav && sox song.wav -r 8000 -c 1 -b 16 fast.wav trim 0 1 && "
                         "printf '\\240\\017\\000\\172' | dd of=fast.wav bs=1 seek=24 conv=notrunc 2> /dev/null"));
    const struct {
        const char* file;
        const char* said;
    } outside[] = {{"slow.wav", "its 4000 Hz are below the 8000 Hz the analysis listens at"},
                   {"fast.wav", "its 2046824352 Hz are above the 384000 Hz the analysis listens at"}};
    for (const auto& music : outside)
        for (std::vector<std::string> command : {std::vector<std::string>{"tempo"}, {"onsets", "--beats"}, {"onsets", "--kit"}}) {
            command.insert(command.begin() + 1, folder + "/" + music.file);
            ProcessResult refused = Synctool(command);
            EXPECT_EQ(refused.exitStatus, 1) << command[0] << " " << music.file;
            EXPECT_NE(refused.err.find(music.said), std::string::npos) << refused.err;
        }
}

// A sine pad at -30 dB under a click track keeps its tempo; a tone with no beat is a doubt with its
// advice, and a table is then left alone.
TEST(MusicAnalysis, APadUnderClicksAndAToneWithoutBeat)
{
    std::string folder = ScratchDir(), click = ClickTrack();
    ASSERT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -c 1 -b 16 pad.wav synth $(soxi -s '" + click + "')s sine 220 vol 0.0316 "
                         "&& sox -m '" + click + "' pad.wav clickpad.wav && sox -n -r 44100 -c 1 -b 16 tone.wav synth 3 sine 440"));
    EXPECT_NEAR(TempoOf(Synctool({"tempo", folder + "/clickpad.wav"})), 97.0, 0.05);
    std::ofstream(folder + "/t.tracks") << "scene\n    0 1 step\n";
    ProcessResult tone = Synctool({"tempo", folder + "/tone.wav", "--table", folder + "/t.tracks"});
    EXPECT_EQ(tone.exitStatus, 1);
    EXPECT_NE(tone.out.find("no tempo found for certain"), std::string::npos) << tone.out;
    EXPECT_NE(tone.out.find("tempo N"), std::string::npos) << tone.out;
    EXPECT_NE(tone.err.find("the table is unchanged"), std::string::npos) << tone.err;
    std::ifstream table(folder + "/t.tracks");
    std::stringstream text;
    text << table.rdbuf();
    EXPECT_EQ(text.str(), "scene\n    0 1 step\n");
}

TEST(MusicAnalysis, TheSoundtracksTempoAndHitsAreTheScores)
{
    Mix silent;
    Score_Play(silent, CubeLightChanges());
    std::string soundtrack = std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg";
    EXPECT_NEAR(TempoOf(Synctool({"tempo", soundtrack})), 120.0, 0.05);

    ProcessResult onsets = Synctool({"onsets", soundtrack});
    ASSERT_EQ(onsets.exitStatus, 0) << onsets.err;
    std::vector<int> found = HitRows(onsets.out);
    std::set<int> hits, anything;
    for (const char* instrument : {"kick", "snare", "impact"}) hits.insert(scoreStarts[instrument].begin(), scoreStarts[instrument].end());
    for (const auto& starts : scoreStarts) anything.insert(starts.second.begin(), starts.second.end());
    std::set<int> foundRows(found.begin(), found.end());
    int recalled = 0, placed = 0;
    for (int hit : hits) recalled += Near(hit, foundRows);
    for (int row : found) placed += Near(row, anything);
    EXPECT_GE(recalled, 0.9 * hits.size()) << recalled << " of " << hits.size() << " kicks, snares and impacts found";
    EXPECT_GE(placed, 0.9 * found.size()) << placed << " of " << found.size() << " onsets on a row where the score starts something";

    // Its beats fall on the score's beats (every 4 rows from row 0), not on the off-beat hats.
    ProcessResult beats = Synctool({"onsets", soundtrack, "--beats"});
    std::vector<int> beatRows = HitRows(beats.out);
    EXPECT_GE(beatRows.size(), 100u);
    for (int row : beatRows) EXPECT_TRUE(row % 4 == 0 || row % 4 == 1 || row % 4 == 3) << "beat at row " << row;
}

TEST(MusicAnalysis, ValueAndFallShapeTheKeys)
{
    std::string click = ClickTrack();
    ProcessResult shaped = Synctool({"onsets", click, "--name", "mist:flash", "--value", "0.5", "--fall", "3"});
    ASSERT_EQ(shaped.exitStatus, 0) << shaped.err;
    std::istringstream in(shaped.out);
    std::vector<TrackText> table;
    std::string error;
    ASSERT_TRUE(TrackTable_Parse(in, "output", &table, &error)) << error;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "mist:flash");
    ASSERT_GE(table[0].keys.size(), 4u);
    const std::vector<track_key>& keys = table[0].keys;
    EXPECT_EQ(keys[0].value, 0.5f);
    EXPECT_EQ(keys[0].type, KEY_LINEAR);
    EXPECT_EQ(keys[1].row, keys[0].row + 3); // falls to 0 over three rows
    EXPECT_EQ(keys[1].value, 0.0f);
    EXPECT_EQ(keys[1].type, KEY_STEP);
    EXPECT_EQ(HitRows(shaped.out).size() * 2, keys.size());
}

// Hits two rows apart with the default fall of 2 rows: each falls to 0 the row before the next, never
// a flat track; hits a row apart leave no row to fall in, and that is said.
TEST(MusicAnalysis, AFallEndsBeforeTheNextHit)
{
    std::string folder = ScratchDir();
    for (double spacing : {0.25, 0.125}) { // 2 rows and 1 row at 8 rows a second
        std::string path = folder + "/clicks-" + std::to_string(spacing) + ".wav";
        ASSERT_TRUE(RunShell("sox -n -r 44100 -c 1 -b 16 '" + folder + "/one.wav' synth 0.02 square 1000 pad 0 " +
                             std::to_string(spacing - 0.02) + " && sox '" + folder + "/one.wav' '" + path + "' repeat 15 pad 0.5 0"));
        ProcessResult onsets = Synctool({"onsets", path, "--name", "flash"});
        ASSERT_EQ(onsets.exitStatus, 0) << onsets.err;
        std::istringstream in(onsets.out);
        std::vector<TrackText> table;
        std::string error;
        ASSERT_TRUE(TrackTable_Parse(in, "output", &table, &error)) << error;
        const std::vector<track_key>& keys = table[0].keys;
        ASSERT_GE(keys.size(), 10u) << onsets.out;
        int zeros = 0, between = 0;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            if (keys[i].value != 0.0f && keys[i + 1].value != 0.0f) ++between; // no fall between two hits
            if (keys[i].value == 0.0f) ++zeros;
        }
        if (spacing == 0.25) {
            EXPECT_EQ(between, 0) << onsets.out;
            EXPECT_GE(zeros, 10) << onsets.out;
            EXPECT_NE(onsets.err.find("falls were shortened to end the row before the next hit"), std::string::npos) << onsets.err;
        } else {
            EXPECT_GE(between, 10) << onsets.out;
            EXPECT_NE(onsets.err.find("no row is left to fall in"), std::string::npos) << onsets.err;
        }
    }
}

// A full mix at 150 bpm with every hit's row known (tests/support/make-kit-song): --kit gives a track
// for each part of the kit, each finding at least 95 % of its part's hits on their rows (a fade ends
// the song) with under 5 % of its keys anywhere else; --band gives one of them alone, the same.
TEST(MusicAnalysis, TheKitsPartsComeApartFromAFullMix)
{
    std::string folder = ScratchDir() + "/kit";
    ASSERT_TRUE(RunShell("mkdir -p '" + folder + "' && cd '" + folder + "' && '" + VREL_SOURCE_DIR +
                         "/tests/support/make-kit-song' song.wav 2> /dev/null"));
    ProcessResult kit = Synctool({"onsets", folder + "/song.wav", "--kit", "--rows-per-second", "10"});
    ASSERT_EQ(kit.exitStatus, 0) << kit.err;
    std::istringstream in(kit.out);
    std::vector<TrackText> tracks;
    std::string error;
    ASSERT_TRUE(TrackTable_Parse(in, "kit", &tracks, &error)) << error << kit.out;
    ASSERT_EQ(tracks.size(), 3u) << kit.out;
    const char* const parts[] = {"kick", "snare", "hat"};
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(parts[part]);
        EXPECT_EQ(tracks[part].name, parts[part]);
        std::set<int> truth;
        std::istringstream rows(ReadFile(folder + "/" + parts[part] + ".rows"));
        for (int row; rows >> row;) truth.insert(row);
        ASSERT_GT(truth.size(), 50u);
        size_t found = 0, elsewhere = 0, keys = 0;
        for (const track_key& key : tracks[part].keys) {
            if (key.value == 0.0f) continue;
            ++keys;
            (truth.count(key.row) ? found : elsewhere) += 1;
        }
        EXPECT_GE(found, truth.size() * 95 / 100) << found << " of " << truth.size() << "\n" << kit.out;
        EXPECT_LT(elsewhere * 20, keys) << elsewhere << " of " << keys << " keys on no " << parts[part] << "'s row";
        ProcessResult alone = Synctool({"onsets", folder + "/song.wav", "--band", parts[part], "--rows-per-second", "10", "--name", parts[part]});
        ASSERT_EQ(alone.exitStatus, 0) << alone.err;
        std::istringstream one(alone.out);
        std::vector<TrackText> single;
        ASSERT_TRUE(TrackTable_Parse(one, "band", &single, &error)) << error;
        EXPECT_EQ(single[0].keys.size(), tracks[part].keys.size()) << "--band " << parts[part] << " is --kit's track";
    }
    ProcessResult named = Synctool({"onsets", folder + "/song.wav", "--kit", "--name", "drums", "--rows-per-second", "10"});
    EXPECT_NE(named.out.find("drums:kick\n"), std::string::npos);
    EXPECT_NE(named.out.find("drums:hat\n"), std::string::npos);
    for (std::vector<std::string> bad : {std::vector<std::string>{"--band", "bass"}, {"--band", "300-200"}, {"--band", "0-100"},
                                         {"--kit", "--band", "kick"}, {"--kit", "--beats"}}) {
        bad.insert(bad.begin(), {"onsets", folder + "/song.wav"});
        EXPECT_EQ(Synctool(bad).exitStatus, 2) << bad[2] << " " << bad[3];
    }
}

TEST(MusicAnalysis, SilenceIsAnEmptyTrackAndBadFilesAreRefused)
{
    std::string folder = ScratchDir();
    ASSERT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -c 2 -b 16 silence.wav trim 0 3 && "
                         "head -c 3000 '" + std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg' > cut.ogg && "
                         "printf 'not music at all' > text.wav"));
    ProcessResult silence = Synctool({"onsets", folder + "/silence.wav", "--name", "hits"});
    EXPECT_EQ(silence.exitStatus, 0) << silence.err;
    EXPECT_EQ(silence.out, "hits\n");
    EXPECT_EQ(Synctool({"onsets", folder + "/silence.wav", "--beats"}).out, "onsets\n");
    for (const std::string& bad : {folder + "/missing.ogg", folder + "/cut.ogg", folder + "/text.wav"})
        for (const char* command : {"tempo", "onsets"}) {
            ProcessResult refused = Synctool({command, bad});
            EXPECT_EQ(refused.exitStatus, 1) << command << " " << bad;
            EXPECT_NE(refused.err.find(bad), std::string::npos) << refused.err;
        }
    EXPECT_NE(Synctool({"tempo", folder + "/missing.ogg"}).err.find("cannot read the file"), std::string::npos);
}

TEST(MusicAnalysis, APlotWithTheMusicHasItsWaveformAndOnsets)
{
    std::string svg = ScratchDir() + "/music.svg";
    ProcessResult plot = Synctool({"plot", std::string(VREL_SOURCE_DIR) + "/demo/choreography.tracks", svg, "--music",
                                   std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg"});
    ASSERT_EQ(plot.exitStatus, 0) << plot.err;
    EXPECT_TRUE(RunShell("xmllint --noout '" + svg + "'"));
    std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<g class=\"music\">"), std::string::npos);
    EXPECT_LT(text.find("<g class=\"music\">"), text.find("<g class=\"lane\""));
    size_t onsets = 0;
    for (size_t at = text.find("class=\"onset\""); at != std::string::npos; at = text.find("class=\"onset\"", at + 1)) ++onsets;
    EXPECT_GT(onsets, 100u);
    EXPECT_NE(text.find("class=\"onset\" data-row=\"416."), std::string::npos) << "the closing hit";
}

// Loud kicks on the beat and soft hats between them (rows 0, 4, 8, ... and 2, 6, 10, ... at 8 rows a
// second), then two seconds of silence: --level keeps the kicks alone at 0.5 and both at 0, and
// --beats lays no beat in the silence after the last kick (row 60).
TEST(MusicAnalysis, LevelKeepsTheStrongHitsAndBeatsEndWithTheLastSound)
{
    std::string folder = ScratchDir(), pattern = folder + "/kick-hat.wav";
    ASSERT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -c 1 -b 16 kick.wav synth 0.06 sine 80 vol 0.9 pad 0 0.19 && "
                         "sox -n -r 44100 -c 1 -b 16 hat.wav synth 0.02 whitenoise vol 0.15 pad 0 0.23 && "
                         "sox kick.wav hat.wav pair.wav && sox pair.wav kick-hat.wav repeat 15 pad 0 2"));
    auto hits = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"onsets", pattern});
        ProcessResult result = Synctool(options);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return HitRows(result.out);
    };
    std::vector<int> kicks = hits({"--level", "0.5"}), all = hits({"--level", "0"});
    EXPECT_EQ(kicks.size(), 16u);
    for (int row : kicks) EXPECT_NE(row % 4, 2) << "a hat at row " << row;
    int hats = 0;
    for (int row : all) hats += (row % 4 == 2);
    EXPECT_GE(hats, 10) << "the soft hats are hits too at level 0";
    std::vector<int> beats = hits({"--beats"});
    ASSERT_FALSE(beats.empty());
    EXPECT_LE(beats.back(), 61) << "no beat in the trailing silence";
    EXPECT_GE(beats.back(), 59);
    EXPECT_EQ(Synctool({"onsets", pattern, "--level", "1.5"}).exitStatus, 2) << "a level is 0 to 1";
}

// The rows a hit lands on follow the timing however it is given: the table's lines, --bpm and
// --rows-per-beat, or any positive --rows-per-second; two ways at once are a usage error. tempo
// --table writes the tempo line and nothing else, and leaves a table alone when it has no tempo to
// write or the table does not read.
TEST(MusicAnalysis, TheTimingComesFromTheTableOrTheOptions)
{
    std::string click = ClickTrack(), folder = ScratchDir();
    std::ofstream(folder + "/six.tracks") << "# six rows a beat\ntempo 97\nrows-per-beat 6\nscene\n    0  0  step\n";
    struct Case {
        std::vector<std::string> timing;
        double rowsPerBeat; // rows between two clicks
    } cases[] = {
        {{"--table", folder + "/six.tracks"}, 6.0},
        {{"--bpm", "97", "--rows-per-beat", "3"}, 3.0},
        {{"--rows-per-second", "8.533333"}, 8.533333 * 60 / 97},
        {{}, 8.0 * 60 / 97},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"onsets", click, "--beats"};
        arguments.insert(arguments.end(), c.timing.begin(), c.timing.end());
        ProcessResult onsets = Synctool(arguments);
        ASSERT_EQ(onsets.exitStatus, 0) << onsets.err;
        std::vector<int> rows = HitRows(onsets.out);
        ASSERT_GE(rows.size(), 32u) << onsets.out;
        EXPECT_NEAR(rows[31] - rows[0], 31 * c.rowsPerBeat, 1.0) << arguments.back();
    }
    for (std::vector<std::string> bad : {std::vector<std::string>{"--table", folder + "/six.tracks", "--bpm", "120"},
                                         {"--bpm", "97", "--rows-per-second", "8"}, {"--rows-per-second", "0"},
                                         {"--rows-per-beat", "2.5"}, {"--bpm", "-1"}, {"--bpm", "0.001"}, {"--bpm", "1001"}}) {
        bad.insert(bad.begin(), {"onsets", click});
        EXPECT_EQ(Synctool(bad).exitStatus, 2) << bad[3];
    }

    std::string table = folder + "/six.tracks", before = ReadFile(table);
    ProcessResult tempo = Synctool({"tempo", click, "--table", table});
    ASSERT_EQ(tempo.exitStatus, 0) << tempo.err;
    EXPECT_EQ(ReadFile(table), before) << "97 found, 97 there: the same bytes";
    ASSERT_TRUE(RunShell("cd '" + folder + "' && sox -n -r 44100 -c 1 -b 16 quiet.wav trim 0 2 && "
                         "printf 'tempo 97\\nscene\\n  oops\\n' > broken.tracks"));
    EXPECT_EQ(Synctool({"tempo", folder + "/quiet.wav", "--table", table}).exitStatus, 1);
    EXPECT_EQ(ReadFile(table), before) << "no beat, no change";
    ProcessResult broken = Synctool({"tempo", click, "--table", folder + "/broken.tracks"});
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_NE(broken.err.find("broken.tracks:3: a key needs exactly a row"), std::string::npos) << broken.err;
    EXPECT_EQ(ReadFile(folder + "/broken.tracks"), "tempo 97\nscene\n  oops\n");
}
