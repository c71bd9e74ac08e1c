// Sync tracks: evaluation at key edges and fractional rows, the key search, and the export's exact text.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "capture.h"
#include "process.h"
#include "sync/track.h"

// Pins how a track turns its keys into values, how a key is searched for by row and what text an
// export writes. Most tests keep their keys in a vector and have Track() point a sync_track at
// that storage, so the vector must outlive the track and must not grow while the track is in use.
// The expected numbers are worked out in the tests themselves, and the exported files are compared
// as whole strings.
static sync_track Track(const char* name, std::vector<track_key>& keys)
{
    return sync_track{name, keys.data(), static_cast<int>(keys.size())};
}

TEST(SyncTrackEvaluation, TableOfCases)
{
    struct Row {
        const char* what;
        std::vector<track_key> keys;
        double row;
        double expected;
    };
    // The keys are 88 and 112, so row 100 is at t = 12 / 24 = 0.5, and a ramp squares it to 0.25.
    // The result is 10 - 9.2 * 0.25, about 7.7.
    const double rampAt100 = 10.0 + static_cast<double>(0.8f - 10.0f) * 0.25; // difference taken in float
    std::vector<Row> rows = {
        {"no keys", {}, 12.5, 0.0},
        {"one key, any type", {{5, 3.5f, KEY_RAMP}}, -100.0, 3.5},
        {"one key after it", {{5, 3.5f, KEY_LINEAR}}, 1e6, 3.5},
        {"linear middle", {{0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}}, 16.0, 5.0},
        {"linear near the end", {{0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}}, 31.9, 10.0 * 31.9 / 32.0},
        {"at the last key", {{0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}}, 32.0, 10.0},
        {"after the last key", {{0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}}, 1000.0, 10.0},
        {"before the first key", {{10, 2.0f, KEY_LINEAR}, {20, 4.0f, KEY_STEP}}, -5.0, 2.0},
        {"fraction before the first key", {{10, 2.0f, KEY_LINEAR}, {20, 4.0f, KEY_STEP}}, 9.999, 2.0},
        {"fraction just before the next key", {{10, 2.0f, KEY_LINEAR}, {20, 4.0f, KEY_STEP}}, 19.999, 2.0 + 2.0 * 0.9999},
        {"smooth", {{0, 0.0f, KEY_SMOOTH}, {32, 10.0f, KEY_STEP}}, 8.0, 10.0 * 0.25 * 0.25 * (3 - 0.5)},
        {"ramp", {{0, 0.0f, KEY_RAMP}, {32, 10.0f, KEY_STEP}}, 16.0, 2.5},
        {"step holds", {{0, 0.0f, KEY_STEP}, {32, 10.0f, KEY_STEP}}, 31.999, 0.0},
        {"step at the next key", {{0, 0.0f, KEY_STEP}, {32, 10.0f, KEY_STEP}}, 32.0, 10.0},
        {"ramp in single precision", {{88, 10.0f, KEY_RAMP}, {112, 0.8f, KEY_LINEAR}}, 100.0, rampAt100},
        {"exact key row, ramp", {{0, 1.0f, KEY_RAMP}, {10, 5.0f, KEY_RAMP}, {20, 7.0f, KEY_STEP}}, 10.0, 5.0},
        {"exact key row, smooth", {{0, 1.0f, KEY_SMOOTH}, {10, 5.0f, KEY_SMOOTH}, {20, 7.0f, KEY_STEP}}, 10.0, 5.0},
        // Rows at the ends of the int range, and beyond it: no overflow, the nearest key's value.
        {"keys at INT_MIN and INT_MAX", {{INT_MIN, 0.0f, KEY_LINEAR}, {INT_MAX, 1.0f, KEY_STEP}}, 0.0, 2147483648.0 / 4294967295.0},
        {"row 1e300", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, 1e300, 5.0},
        {"row 3e9", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, 3e9, 5.0},
        {"row infinity", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, INFINITY, 5.0},
        {"row -infinity", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, -INFINITY, 1.0},
        {"row -3e9", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, -3e9, 1.0},
        {"row NaN", {{0, 1.0f, KEY_LINEAR}, {10, 5.0f, KEY_STEP}}, NAN, 1.0},
    };
    // The rows are taken by plain reference because Track() needs a vector it may modify.
    for (Row& row : rows) {
        sync_track track = Track("t", row.keys);
        // The tolerance is narrow on purpose. Taking 0.8f - 10.0f in double would move the
        // single-precision ramp case by about 4.5e-8, which 1e-9 still catches.
        EXPECT_NEAR(sync_get_val(&track, row.row), row.expected, 1e-9) << row.what;
    }
    // Guards the expected value itself: the formula above has to stay near the 7.7 found by hand.
    EXPECT_NEAR(rampAt100, 7.7, 1e-6);
}

TEST(SyncTrackEvaluation, DifferenceIsTakenInSinglePrecision)
{
    // 16777217 is not a float: the keys hold 16777216 and 0, and the float difference is exact here,
    // but 0.1 - 0.3 in float differs from the double difference of the same floats widened.
    std::vector<track_key> keys = {{0, 0.3f, KEY_LINEAR}, {10, 0.1f, KEY_STEP}};
    sync_track track = Track("t", keys);
    double floatDifference = static_cast<double>(0.1f - 0.3f);
    // Row 5 is halfway, so the factor is exactly 0.5 and equality can be asked for. The float
    // difference is about -0.2000000179 and the double one about -0.2000000104, so an evaluation
    // that widened first would fail here.
    EXPECT_EQ(sync_get_val(&track, 5.0), static_cast<double>(0.3f) + floatDifference * 0.5);
}

TEST(SyncTrackSearch, FindKeyResults)
{
    std::vector<track_key> keys = {{0, 0, KEY_STEP}, {32, 0, KEY_STEP}, {88, 0, KEY_STEP}};
    sync_track track = Track("t", keys);
    struct Row {
        int row, expected;
    };
    // A hit gives the key's index. A miss gives -(index where the row would be inserted) - 1: row
    // 50 belongs at index 2, between 32 and 88, and gives -3. The extra -1 keeps a miss before the
    // first key (-1) apart from a hit on key 0.
    const Row rows[] = {{32, 1}, {0, 0}, {88, 2}, {-4, -1}, {50, -3}, {100, -4}, {1, -2}};
    for (const Row& row : rows) EXPECT_EQ(sync_find_key(&track, row.row), row.expected) << row.row;
    // With no keys the insertion index is 0, so the answer is -1 for a track whose key pointer is
    // null.
    sync_track empty = {"e", nullptr, 0};
    EXPECT_EQ(sync_find_key(&empty, 3), -1);
}

// A file that cannot be opened reads as an empty string, so a missing export shows up as a text
// mismatch.
static std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SyncTrackExport, ExactText)
{
    std::string directory = MakeTempDir();
    std::string header = directory + "/tracks.h", source = directory + "/tracks.cpp";
    std::vector<track_key> border = {
        {0, 0.0f, KEY_LINEAR}, {32, 10.0f, KEY_STEP}, {88, 10.0f, KEY_RAMP}, {112, 0.8f, KEY_RAMP}, {232, 0.9f, KEY_STEP}};
    // A small value checks the exponent form (1e-07), and the name given to this track below has
    // two colons, both of which must become underscores.
    std::vector<track_key> small = {{1, 0.05f, KEY_SMOOTH}, {2, 1e-7f, KEY_STEP}};
    sync_track borderTrack = Track("logo:pentaBorder", border);
    sync_track emptyTrack = {"empty", nullptr, 0};
    sync_track smallTrack = Track("a:b:c", small);
    // The order matters: the start call writes the opening lines, each save_sync adds one track
    // and the end call writes the closing #endif. Tracks appear in the order they were saved.
    start_save_sync(header.c_str(), source.c_str());
    save_sync(&borderTrack, header.c_str(), source.c_str());
    save_sync(&emptyTrack, header.c_str(), source.c_str());
    save_sync(&smallTrack, header.c_str(), source.c_str());
    end_save_sync(header.c_str(), source.c_str());

    EXPECT_EQ(ReadText(header),
              "// sync data declaration\n#ifdef SYNC_PLAYER\n#pragma once\n#include \"sync/track.h\"\n"
              "extern sync_track* logo_pentaBorder;\n"
              "extern sync_track* empty;\n"
              "extern sync_track* a_b_c;\n"
              "#endif\n // SYNC_PLAYER");
    // Colons turn into underscores in the identifiers only; the name string keeps them. The track
    // without keys still gets an array, a count of 0 and a pointer, so code that refers to it
    // links.
    EXPECT_EQ(ReadText(source),
              "// sync data implementation\n#ifdef SYNC_PLAYER\n#include \"sync/track.h\"\n"
              "static track_key logo_pentaBorder_keys[] = {{ 0, 0, KEY_LINEAR}, { 32, 10, KEY_STEP}, "
              "{ 88, 10, KEY_RAMP}, { 112, 0.8, KEY_RAMP}, { 232, 0.9, KEY_STEP}, };\n"
              "static sync_track logo_pentaBorder_array = { \"logo:pentaBorder\", logo_pentaBorder_keys,5};\n"
              "sync_track* logo_pentaBorder = &logo_pentaBorder_array;\n"
              "static track_key empty_keys[] = {};\n"
              "static sync_track empty_array = { \"empty\", empty_keys,0};\n"
              "sync_track* empty = &empty_array;\n"
              "static track_key a_b_c_keys[] = {{ 1, 0.05, KEY_SMOOTH}, { 2, 1e-07, KEY_STEP}, };\n"
              "static sync_track a_b_c_array = { \"a:b:c\", a_b_c_keys,2};\n"
              "sync_track* a_b_c = &a_b_c_array;\n"
              "#endif\n // SYNC_PLAYER");
    // The checks above are EXPECTs, which carry on after a failure, so the directory is removed
    // either way.
    RunShell("rm -rf " + directory);
}

TEST(SyncTrackExport, TypeNamesAndUnwritableFiles)
{
    EXPECT_STREQ(key_type_to_string(KEY_STEP), "KEY_STEP");
    EXPECT_STREQ(key_type_to_string(KEY_LINEAR), "KEY_LINEAR");
    EXPECT_STREQ(key_type_to_string(KEY_SMOOTH), "KEY_SMOOTH");
    EXPECT_STREQ(key_type_to_string(KEY_RAMP), "KEY_RAMP");
    // A value outside the enum gives an empty string and not a null pointer, which EXPECT_STREQ
    // tells apart.
    EXPECT_STREQ(key_type_to_string(static_cast<key_type>(7)), "");

    // Neither path can be opened, yet the exact output names the header alone.
    std::string out = CaptureStdout([] { start_save_sync("/nonexistent/dir/a.h", "/nonexistent/dir/a.cpp"); });
    EXPECT_EQ(out, "Cannot write tracks: No such directory/file /nonexistent/dir/a.h\n");
    std::string directory = MakeTempDir();
    std::string header = directory + "/x.hpp";
    // Here the header can be written and the source cannot, which is reported on stderr. Only the
    // start of the message is pinned.
    std::string err = CaptureStderr([&] { start_save_sync(header.c_str(), "/nonexistent/dir/a.cpp"); });
    EXPECT_EQ(err.rfind("Error opening file", 0), 0u);
    EXPECT_NE(ReadText(header).find("#include \"sync/track.hpp\"\n"), std::string::npos); // the header's own extension
    RunShell("rm -rf " + directory);
}
