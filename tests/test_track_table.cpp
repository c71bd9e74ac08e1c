// The track table's text edited in place: only the lines of the keys that change are touched.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "sync/track-table.h"

static std::vector<TrackText> Parse(const std::string& text)
{
    std::istringstream in(text);
    std::vector<TrackText> table;
    std::string error;
    EXPECT_TRUE(TrackTable_Parse(in, "t", &table, &error)) << error;
    return table;
}

TEST(TrackTableEdit, OnlyTheChangedKeysLinesAreTouched)
{
    const std::string table = "# intro\nflash\n  0   1   ramp\n\n  # a comment\n  8 0.1 step\nspin\n    0 0 linear";
    struct Case {
        const char* what;
        std::vector<track_key> keys;
        std::string expected;
    };
    const Case cases[] = {
        {"a value changed", {{0, 1, KEY_RAMP}, {8, 0.25f, KEY_STEP}},
         "# intro\nflash\n  0   1   ramp\n\n  # a comment\n        8  0.25         step\nspin\n    0 0 linear"},
        {"a key inserted after the one before it", {{0, 1, KEY_RAMP}, {4, 0.5f, KEY_RAMP}, {8, 0.1f, KEY_STEP}},
         "# intro\nflash\n  0   1   ramp\n        4  0.5          ramp\n\n  # a comment\n  8 0.1 step\nspin\n    0 0 linear"},
        {"a key removed", {{8, 0.1f, KEY_STEP}}, "# intro\nflash\n\n  # a comment\n  8 0.1 step\nspin\n    0 0 linear"},
        {"a first key", {{-4, 2, KEY_STEP}, {0, 1, KEY_RAMP}, {8, 0.1f, KEY_STEP}},
         "# intro\nflash\n       -4  2            step\n  0   1   ramp\n\n  # a comment\n  8 0.1 step\nspin\n    0 0 linear"},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> replaced;
        EXPECT_EQ(TrackTable_ReplaceKeys(table, Parse(table)[0], c.keys, {}, &replaced), c.expected) << c.what;
    }
    // The last track's last line keeps its missing end; a CRLF table gets CRLF lines.
    std::map<int, std::string> replaced;
    EXPECT_EQ(TrackTable_ReplaceKeys(table, Parse(table)[1], {{0, 0, KEY_LINEAR}, {2, 3, KEY_STEP}}, {}, &replaced),
              table + "\n        2  3            step");
    const std::string crlf = "flash\r\n  0 1 ramp\r\n";
    EXPECT_EQ(TrackTable_ReplaceKeys(crlf, Parse(crlf)[0], {{0, 1, KEY_RAMP}, {4, 0, KEY_STEP}}, {}, &replaced),
              "flash\r\n  0 1 ramp\r\n        4  0            step\r\n");
    // ... also when its last line has no end: the old last line gets CRLF, the new one none.
    const std::string crlfOpen = "flash\r\n  0 1 ramp";
    EXPECT_EQ(TrackTable_ReplaceKeys(crlfOpen, Parse(crlfOpen)[0], {{0, 1, KEY_RAMP}, {4, 0, KEY_STEP}}, {}, &replaced),
              "flash\r\n  0 1 ramp\r\n        4  0            step");
}

// An undo hands the lines it took back as preferred lines: the table comes back byte for byte.
TEST(TrackTableEdit, PreferredLinesPutBackTheVeryBytes)
{
    const std::string table = "flash\n  0   1   ramp\n  8 0.1 step\n";
    TrackText before = Parse(table)[0];
    std::map<int, std::string> taken, putBack;
    std::string edited = TrackTable_ReplaceKeys(table, before, {{8, 0.1f, KEY_STEP}}, {}, &taken);
    EXPECT_EQ(taken.at(0), "  0   1   ramp");
    EXPECT_EQ(TrackTable_ReplaceKeys(edited, Parse(edited)[0], before.keys, taken, &putBack), table);
    // A preferred line that says another key is not used.
    std::map<int, std::string> stale = {{0, "  0 7 step"}};
    EXPECT_EQ(TrackTable_ReplaceKeys(edited, Parse(edited)[0], before.keys, stale, &putBack),
              "flash\n        0  1            ramp\n  8 0.1 step\n");
}

// A byte-order mark before the first track (as some editors save) is no part of its name.
TEST(TrackTableParse, AByteOrderMarkIsSkipped)
{
    std::vector<TrackText> table = Parse("\xEF\xBB\xBF" "flash\r\n  0 1 ramp\r\n");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "flash");
    EXPECT_EQ(table[0].keys.size(), 1u);
}

// The timing lines before the first track: any of them, in any order, the rest taken as 120, 4 and 4;
// and the ways they are refused, each naming the line.
TEST(TrackTableTiming, OpeningLinesGiveTheShowsTiming)
{
    struct Case {
        const char* text;
        double beatsPerMinute;
        int rowsPerBeat, beatsPerBar;
    } cases[] = {
        {"scene\n  0 0 step\n", 120.0, 4, 4},
        {"# waltz\ntempo 128\nbeats-per-bar 3\n\nscene\n  0 0 step\n", 128.0, 4, 3},
        {"\xEF\xBB\xBFrows-per-beat 6\r\ntempo 97.5\r\nscene\r\n", 97.5, 6, 4},
        {"tempo\n  0 1 step\n", 120.0, 4, 4}, // a track named tempo
        {"tempo 1\nrows-per-beat 1000\nscene\n", 1.0, 1000, 4}, // the bounds themselves
        {"tempo 1000\nbeats-per-bar 1\nscene\n", 1000.0, 4, 1},
        {"tempo 1.2e2\nscene\n", 120.0, 4, 4},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<TrackText> tracks;
        std::string error;
        SyncTiming timing;
        timing.rowsPerBeat = 99; // every field is set, given or not
        ASSERT_TRUE(TrackTable_Parse(in, "t", &tracks, &error, &timing)) << c.text << error;
        EXPECT_EQ(timing.beatsPerMinute, c.beatsPerMinute) << c.text;
        EXPECT_EQ(timing.rowsPerBeat, c.rowsPerBeat) << c.text;
        EXPECT_EQ(timing.beatsPerBar, c.beatsPerBar) << c.text;
        EXPECT_EQ(tracks.size(), 1u) << c.text;
    }
    struct Refused {
        const char* text;
        const char* error;
    } refused[] = {
        {"scene\n  0 0 step\ntempo 128\n", "t:3: the timing ('tempo') goes before the first track"},
        {"tempo 128\ntempo 130\n", "t:2: a second 'tempo' line (the first is line 1)"},
        {"tempo fast\n", "t:1: 'tempo' takes one number of beats a minute from 1 to 1000 ('fast' is not one)"},
        {"tempo 0\n", "t:1: 'tempo' takes one number of beats a minute from 1 to 1000 ('0' is not one)"},
        {"tempo 1e-300\n", "t:1: 'tempo' takes one number of beats a minute from 1 to 1000 ('1e-300' is not one)"},
        {"tempo 4.9e-324\n", "t:1: 'tempo' takes one number"},
        {"tempo 0.999\n", "t:1: 'tempo' takes one number"},
        {"tempo 1000.5\n", "t:1: 'tempo' takes one number"},
        {"tempo 0x10\n", "t:1: 'tempo' takes one number"},
        {"tempo inf\n", "t:1: 'tempo' takes one number"},
        {"tempo 120 4\n", "t:1: 'tempo' takes one number"},
        {"rows-per-beat 2.5\n", "t:1: 'rows-per-beat' takes one whole number from 1 to 1000 ('2.5' is not one)"},
        {"beats-per-bar -3\n", "t:1: 'beats-per-bar' takes one whole number"},
        {"beats-per-bar nan\n", "t:1: 'beats-per-bar' takes one whole number"},
        {"sync_timing\n", "t:1: track name 'sync_timing' is taken"},
    };
    for (const Refused& r : refused) {
        std::istringstream in(r.text);
        std::vector<TrackText> tracks;
        std::string error;
        SyncTiming timing;
        EXPECT_FALSE(TrackTable_Parse(in, "t", &tracks, &error, &timing)) << r.text;
        EXPECT_EQ(error.compare(0, strlen(r.error), r.error), 0) << r.text << "\n" << error;
    }
}

// Setting the tempo touches the tempo line alone, or adds it after the table's opening comments.
TEST(TrackTableTiming, SetTempoChangesOnlyItsLine)
{
    struct Case {
        const char* text;
        double tempo;
        const char* expected;
    } cases[] = {
        {"# show\ntempo 120\nbeats-per-bar 3\nscene\n  0 0 step\n", 128.0, "# show\ntempo 128\nbeats-per-bar 3\nscene\n  0 0 step\n"},
        {"beats-per-bar 3\r\ntempo  90  \r\nscene\r\n", 127.954, "beats-per-bar 3\r\ntempo 127.95\r\nscene\r\n"},
        {"# show\n# more\n\nscene\n  0 0 step\n", 97.5, "# show\n# more\ntempo 97.5\n\nscene\n  0 0 step\n"},
        {"# show\nrows-per-beat 6\nscene\n", 140.0, "# show\ntempo 140\nrows-per-beat 6\nscene\n"},
        {"scene\n  0 0 step\n# tempo 100\n", 128.0, "tempo 128\nscene\n  0 0 step\n# tempo 100\n"},
        {"\xEF\xBB\xBFscene\r\n", 128.0, "\xEF\xBB\xBFtempo 128\r\nscene\r\n"},
        {"# only a comment", 128.0, "# only a comment\ntempo 128\n"},
        {"", 128.0, "tempo 128\n"},
    };
    for (const Case& c : cases) {
        std::string edited = TrackTable_SetTempo(c.text, c.tempo);
        EXPECT_EQ(edited, c.expected) << c.text;
        std::istringstream in(edited);
        std::vector<TrackText> tracks;
        std::string error;
        SyncTiming timing;
        EXPECT_TRUE(TrackTable_Parse(in, "t", &tracks, &error, &timing)) << error;
        EXPECT_NEAR(timing.beatsPerMinute, c.tempo, 0.005) << c.text;
    }
}
