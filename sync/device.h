// sync/device: a set of named tracks backed by one binary track file each.
//
// Asking for a track returns the one already held, or creates it and fills it from its file
// "<base>_<encoded name>.track" (relative to the working directory). Names are encoded for paths:
// letters, digits, '.', '/' and '_' stay, every other byte becomes '-' and two upper-case hex digits,
// so a ':' becomes "-3A" and a '/' leads into a subdirectory. A name whose path would climb out of
// the working directory ("../x", "a/../../x") is refused: its track stays empty and saving it fails;
// ".." segments that stay inside ("a/../b") are allowed.
//
// Track file format, little-endian, no header: key count N (int32), then per key its row (int32),
// value (float32) and type (int8, 0 to 3); exactly 4 + 9N bytes, for any N the file really holds. A
// damaged file (shorter or longer than its count says, a negative count, rows not strictly ascending,
// a type outside 0 to 3) leaves its track empty and prints one message naming the file and the fault
// on standard error; saving never writes over such a file, so the data in it is not lost.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sync/track.h"

struct sync_io_cb {
    void* (*open)(const char* path, const char* mode);                // null on failure
    size_t (*read)(void* destination, size_t size, size_t count, void* handle);
    int (*close)(void* handle);
};

struct sync_device {
    char* base;           // encoded base name, owned
    sync_track** tracks;  // owned tracks in creation order
    uint64_t num_tracks;
    sync_io_cb io_cb;     // how track files are read
    uint8_t* kept_files;  // per track: 1 when its file was there but damaged, so saving leaves it alone
};

sync_device* sync_create_device(const char* base);                    // null for a null base or one starting with '/'
void sync_destroy_device(sync_device* device);                        // releases every track and the device
void sync_set_io_cb(sync_device* device, const sync_io_cb* callbacks); // later loads read through these
sync_track* sync_get_track(sync_device* device, const char* name);    // created and loaded on first request
int sync_save_tracks(const sync_device* device);                      // saves every track it can; -1 when any failed (told on stderr)

// Track file reading and writing on their own, for tools (path is used as given).
const char* sync_track_file_name(const char* base, const char* name); // "<base>_<encoded name>.track"; the next call overwrites it
int sync_read_track_file(const char* path, sync_track* track);        // 0, or -1 (missing or damaged: track left empty)
int sync_write_track_file(const sync_track* track, const char* path); // 0, or -1 (the old file kept)
int sync_save_track_in(const char* folder, const char* base, const sync_track* track); // folder/<base>_<encoded name>.track; -1 (told on stderr) for a name that climbs out of folder
//
// Every save writes a temporary file beside the target and renames it over the target only when
// every write and the close succeeded: a failed save leaves the old file as it was.
