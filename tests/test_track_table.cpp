// The track table's text edited in place: only the lines of the keys that change are touched.
#include <gtest/gtest.h>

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
