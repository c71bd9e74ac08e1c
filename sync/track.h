// sync/track: sync tracks, their evaluation, and their export as generated C++ source.
//
// A track is a named list of keys over rows, sorted by strictly ascending row. Each key carries a
// type that shapes the stretch from that key to the next:
//   KEY_STEP    holds the key's value until the next key's row;
//   KEY_LINEAR  goes in a straight line to the next key's value;
//   KEY_SMOOTH  follows a smoothstep curve t*t*(3-2t) (slow start, slow end);
//   KEY_RAMP    follows t^2 (slow start, fast end).
// Before its first key a track reads the first key's value; at and after its last key, the last
// key's value. A track with no keys reads 0.0. The row is fractional: the stretch is chosen by the
// key at or before floor(row), and t = (row - k0.row) / (k1.row - k0.row) is taken at the full row.
//
// Precision: t and its shaping are computed in double, but the value difference k1 - k0 is taken in
// single precision before it is widened, so results match a float-keyed editor bit for bit.
//
// Export: start_save_sync, then save_sync once per track, then end_save_sync write a declaration
// file and an implementation file that compile back into the same tracks (each value in the shortest
// text that reads back to the same float).
// sync_export_tracks writes the same pair with the show's timing as `sync_timing`, which the show
// starts its player from (SyncPlayer_InitWithTiming(music, sync_timing)).
#pragma once
#include <string>

enum key_type {
    KEY_STEP = 0,   // constant until the next key
    KEY_LINEAR = 1, // linear towards the next key
    KEY_SMOOTH = 2, // smoothstep towards the next key
    KEY_RAMP = 3,   // quadratic ease-in towards the next key
};

struct track_key {
    int row;       // the row at which the key sits
    float value;   // the value at that row
    key_type type; // how to go on from this key to the next
};

// The show's timing: how rows map to seconds, and how they group into beats and bars. A table says
// it in its opening lines; a table that does not means 120 bpm, 4 rows a beat and 4 beats a bar.
struct SyncTiming {
    double beatsPerMinute = 120.0;
    int rowsPerBeat = 4;
    int beatsPerBar = 4;

    double RowsPerSecond() const { return beatsPerMinute / 60.0 * rowsPerBeat; }
    int RowsPerBar() const { return rowsPerBeat * beatsPerBar; }
};

struct sync_track {
    const char* name;  // e.g. "scene" or "logo:pentaBorder"
    track_key* keys;   // num_keys keys, ascending rows; may be null when num_keys is 0
    int num_keys;
};

// Evaluation
double sync_get_val(const sync_track* track, double row); // the track's value at a fractional row
int sync_find_key(const sync_track* track, int row);      // index of the key at row, or ~insertionIndex
double key_linear(const track_key* key, double row);      // key and key + 1 bound the stretch
double key_smooth(const track_key* key, double row);
double key_ramp(const track_key* key, double row);

// Export as generated source (paths of the declaration and implementation files)
void start_save_sync(const char* headerPath, const char* sourcePath); // creates both files with their opening lines
void save_sync(const sync_track* track, const char* headerPath, const char* sourcePath); // appends one track
void end_save_sync(const char* headerPath, const char* sourcePath);   // appends the closing line
int sync_export_tracks(const sync_track* const* tracks, int count, const char* headerPath, const char* sourcePath,
                       const SyncTiming& timing = SyncTiming()); // the same pair in one go with the show's timing, each file
                                                                 // saved whole or not at all; 0, or -1 (told on stderr)
const char* key_type_to_string(key_type type);                       // "KEY_STEP".."KEY_RAMP", "" for others
std::string sync_track_identifier(const char* name);                 // the C++ name the export gives a track (':' becomes '_')
std::string sync_value_text(float value); // the shortest decimal that reads back to the same float, as a float and as a double
