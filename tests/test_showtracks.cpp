// The compiled-in tracks: the show's choreography exactly as the table of the show gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sync/track.h"
#include "sync_tracks.h"

// Checks the linked-in tracks twice: key by key against a readable table, then by sampling some of
// them with sync_get_val. A table entry pairs a name and the address of a global track pointer
// with the keys as text. The first test splits that text and compares row, value and type, with
// TypeNamed turning the type word into its constant. The second test leaves the table aside and
// reads the globals at chosen rows: before the first key, on a key, just short of one and after
// the last.
struct ExpectedTrack {
    const char* name;
    sync_track** pointer; // the identifier the generated files declare
    const char* keys;     // "row: value type, ..."
};

// The show's 23 tracks, in the order of the generated files.
static const ExpectedTrack expectedTracks[] = {
    {"scene", &scene, "0: 0 step, 248: 0 step, 272: 1 step, 416: 99 step, 440: 99 step"},
    {"clear_i", &clear_i, "0: 1 ramp, 56: 1 ramp, 112: 0.05 step, 248: 0 ramp, 260: 1 ramp, 271: 0.2 ramp, 328: 1 ramp"},
    {"logo:pentaBorder", &logo_pentaBorder, "0: 0 linear, 32: 10 step, 88: 10 ramp, 112: 0.8 ramp, 232: 0.9 step"},
    {"logo:pentaRadius", &logo_pentaRadius, "0: 0.000001 linear, 32: 10 step, 96: 10 ramp, 136: 8 ramp, 192: 10.000004 ramp, 232: 12 step, 248: 12 ramp, 256: 25 step"},
    {"logo:pentaScale", &logo_pentaScale, "0: 0 ramp, 96: 24 step"},
    {"logo:pentaScaleStep", &logo_pentaScaleStep, "0: 0 step, 192: 0 ramp, 232: 4 ramp, 240: 4.1 step"},
    {"logo:pentaRotation", &logo_pentaRotation, "0: -17.9 step, 88: -17.9 ramp, 112: 0 ramp, 160: 120 ramp, 192: 180 ramp, 240: -45 step"},
    {"logo:pentaRotationStep", &logo_pentaRotationStep, "0: 0 step, 160: 0 step, 192: 0 ramp, 240: 30.800003 step"},
    {"logo:pentaIntensity", &logo_pentaIntensity, "0: 0 step, 88: 0 ramp, 112: 0.5 ramp, 160: 0.75 ramp, 192: 1 linear, 232: 1 step"},
    {"logo:pentaSharpness", &logo_pentaSharpness, "0: 0.2 step, 112: 0.2 ramp, 160: 0.34 step"},
    {"logo:pentaAmount", &logo_pentaAmount, "0: 4 step"},
    {"logo:zuvaScale", &logo_zuvaScale, "0: 0 step, 240: 10 step"},
    {"logo:zuvaY", &logo_zuvaY, "0: 279 step, 260: 279 ramp, 264: 600 step"},
    {"logo:zuvaColor", &logo_zuvaColor, "0: 0 step, 240: 0 step"},
    {"logo:textY", &logo_textY, "0: 157.699982 step, 260: -100 step"},
    {"logo:textColor", &logo_textColor, "0: 0 step"},
    {"logo:textSize", &logo_textSize, "0: 0 step, 243: 32 step"},
    {"mist:camera_distance", &mist_camera_distance, "248: -400 ramp, 264: -300 ramp, 296: -211 ramp, 324: -109 ramp, 345: -17 ramp, 376: 83 ramp, 384: 84 ramp, 392: 141 step"},
    {"mist:camera_roll", &mist_camera_roll, "248: 0 ramp, 336: 120 step"},
    {"mist:cube_scale", &mist_cube_scale, "248: 0.3 step"},
    {"mist:cube_colorLerp", &mist_cube_colorLerp, "264: 0 ramp, 328: 0.5 step"},
    {"mist:cube_light", &mist_cube_light, "264: -1 step, 272: 1 step, 280: 4 step, 286: 6 step, 288: 7 step, 292: 10 step, 296: 17 step, 304: 20 step, 312: 21 step, 320: 22 step, 324: 23 step, 328: 24 step, 336: 25 step, 344: 26 step, 348: 27 step, 352: 29 step, 356: 31 step, 360: 30 step, 364: 32 step, 368: 34 step, 376: 38 step, 384: 36 step"},
    {"mist:text_scale", &mist_text_scale, "264: 0.5 step"},
};

// A word that matches none of the three tests gives KEY_STEP, "step" included, so a further key
// type needs its own line here before the table can use it.
static key_type TypeNamed(const std::string& word)
{
    if (word == "linear") return KEY_LINEAR;
    if (word == "smooth") return KEY_SMOOTH;
    if (word == "ramp") return KEY_RAMP;
    return KEY_STEP;
}

TEST(CompiledTracks, EqualTheShowsTable)
{
    // The count is stated apart from the table, so an entry dropped by mistake fails here instead
    // of quietly shrinking the test.
    ASSERT_EQ(sizeof(expectedTracks) / sizeof(expectedTracks[0]), 23u);
    for (const ExpectedTrack& expected : expectedTracks) {
        // The table stores where the global pointer lives, and its value is read only now, so the
        // result does not depend on the order in which source files initialise their statics.
        const sync_track* track = *expected.pointer;
        ASSERT_NE(track, nullptr) << expected.name;
        EXPECT_STREQ(track->name, expected.name);
        std::istringstream keys(expected.keys);
        std::string piece;
        int index = 0;
        // Pieces after the first keep the space that followed the comma; the >> extraction below
        // skips it.
        while (std::getline(keys, piece, ',')) {
            std::istringstream fields(piece);
            std::string rowText, valueText, typeText;
            fields >> rowText >> valueText >> typeText;
            // Stops the test before keys[index] reads past the array when the table lists more
            // keys than the track has.
            ASSERT_LT(index, track->num_keys) << expected.name;
            const track_key& key = track->keys[index];
            // The row word still carries its colon; stoi stops there, so "248:" gives 248.
            EXPECT_EQ(key.row, std::stoi(rowText)) << expected.name << " key " << index;
            // Exact comparison works because strtof rounds to float, the precision of the key.
            // Parsed as a double, 0.05 would differ from the stored 0.05f.
            EXPECT_EQ(key.value, strtof(valueText.c_str(), nullptr)) << expected.name << " key " << index;
            EXPECT_EQ(key.type, TypeNamed(typeText)) << expected.name << " key " << index;
            ++index;
        }
        // Catches the opposite mismatch: keys in the track beyond those the table lists.
        EXPECT_EQ(track->num_keys, index) << expected.name;
    }
}

TEST(CompiledTracks, EdgeRowsOfTheShow)
{
    struct Row {
        const sync_track* track;
        double row;
        double expected;
    };
    // Before its first key a track gives that key's value: mist_cube_scale starts at row 248, yet
    // row -5 gives 0.3. After the last key the value holds, so mist_cube_light stays at 36 from
    // row 384 on. A step changes exactly on its row: scene is 0 at 271.9 and 1 at 272. The f
    // suffixes keep the float rounding of the stored keys.
    const Row rows[] = {
        {logo_textColor, 0, 0},       {logo_textColor, 300, 0},      {scene, 271.9, 0},
        {scene, 272, 1},              {scene, 416, 99},              {logo_pentaAmount, 1000, 4},
        {mist_cube_scale, -5, 0.3f},  {mist_text_scale, 999, 0.5f},  {mist_cube_light, 0, -1},
        {mist_cube_light, 271, -1},   {mist_cube_light, 272, 1},     {mist_cube_light, 384, 36},
        {mist_cube_light, 1000, 36},  {clear_i, 0, 1},               {clear_i, 112, 0.05f},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sync_get_val(row.track, row.row), row.expected) << row.track->name << " at " << row.row;
}
