// Sync track evaluation and the export of tracks as generated source.
#include "sync/track.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "vrel/vrel-assert.h"

static const char* const SOURCE_PATH = "sync/track";

static const char* const keyTypeNames[] = {"KEY_STEP", "KEY_LINEAR", "KEY_SMOOTH", "KEY_RAMP"};

// ---------------------------------------------------------------------------------------------
// Evaluation

int sync_find_key(const sync_track* track, int row)
{
    int lo = 0, hi = track->num_keys;
    while (lo < hi) {
        int mi = (lo + hi) / 2;
        VREL_ASSERT(SOURCE_PATH, mi != hi, "mi != hi");
        if (track->keys[mi].row < row)
            lo = mi + 1;
        else if (track->keys[mi].row > row)
            hi = mi;
        else
            return mi;
    }
    VREL_ASSERT(SOURCE_PATH, lo == hi, "lo == hi");
    return -lo - 1;
}

static int key_idx_floor(const sync_track* track, int row)
{
    int index = sync_find_key(track, row);
    return index < 0 ? -index - 2 : index;
}

// t across the stretch that starts at key; rows are widened before they are subtracted, since keys
// far apart (INT_MIN and INT_MAX) overflow an int difference.
static double _key_t(const track_key* key, double row)
{
    double from = static_cast<double>(key[0].row);
    return (row - from) / (static_cast<double>(key[1].row) - from);
}

// floor(row) as a key row: rows beyond the int range (and infinities) read like the nearest int row,
// which lies past the last key or before the first; NaN reads like the row before all keys.
static int _sync_floor_row(double row)
{
    if (!(row >= static_cast<double>(INT_MIN))) return INT_MIN;
    if (row >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(floor(row));
}

// k0 + (k1 - k0) * shapedT, with the difference taken in single precision.
static double _key_blend(const track_key* key, double shapedT)
{
    float difference = key[1].value - key[0].value;
    return static_cast<double>(key[0].value) + static_cast<double>(difference) * shapedT;
}

double key_linear(const track_key* key, double row) { return _key_blend(key, _key_t(key, row)); }

double key_smooth(const track_key* key, double row)
{
    double t = _key_t(key, row);
    return _key_blend(key, t * t * (3 - 2 * t));
}

double key_ramp(const track_key* key, double row) { return _key_blend(key, pow(_key_t(key, row), 2.0)); }

double sync_get_val(const sync_track* track, double row)
{
    if (track->num_keys == 0) return 0.0;
    int index = key_idx_floor(track, _sync_floor_row(row));
    if (index < 0) return track->keys[0].value;
    if (index > track->num_keys - 2) return track->keys[track->num_keys - 1].value;
    const track_key* key = &track->keys[index];
    switch (key->type) {
    case KEY_STEP: return key->value;
    case KEY_LINEAR: return key_linear(key, row);
    case KEY_SMOOTH: return key_smooth(key, row);
    case KEY_RAMP: return key_ramp(key, row);
    }
    VREL_ASSERT_FAIL(SOURCE_PATH, "0 && \"Invalid key type\"");
    return key->value;
}

// ---------------------------------------------------------------------------------------------
// Export

const char* key_type_to_string(key_type type)
{
    int index = static_cast<int>(type);
    return index >= 0 && index <= 3 ? keyTypeNames[index] : "";
}

// The include line names the track header with the declaration file's own extension.
static std::string _sync_include_line(const char* headerPath)
{
    const char* slash = strrchr(headerPath, '/');
    const char* dot = strrchr(slash ? slash : headerPath, '.');
    return std::string("#include \"sync/track") + (dot ? dot : "") + "\"\n";
}

std::string sync_track_identifier(const char* name)
{
    std::string identifier = name;
    for (char& c : identifier)
        if (c == ':') c = '_';
    return identifier;
}

void start_save_sync(const char* headerPath, const char* sourcePath)
{
    std::string include = _sync_include_line(headerPath);
    FILE* header = fopen(headerPath, "w");
    if (header == nullptr) {
        printf("Cannot write tracks: No such directory/file %s\n", headerPath);
        return;
    }
    fprintf(header, "// sync data declaration\n#ifdef SYNC_PLAYER\n#pragma once\n%s", include.c_str());
    fclose(header);

    FILE* source = fopen(sourcePath, "w");
    if (source == nullptr) {
        perror("Error opening file");
        return;
    }
    fprintf(source, "// sync data implementation\n#ifdef SYNC_PLAYER\n%s", include.c_str());
    fclose(source);
}

void save_sync(const sync_track* track, const char* headerPath, const char* sourcePath)
{
    FILE* header = fopen(headerPath, "a");
    if (header == nullptr) {
        perror("Error opening file");
        return;
    }
    FILE* source = fopen(sourcePath, "a");
    if (source == nullptr) {
        perror("Error opening file");
        fclose(header);
        return;
    }
    std::string identifier = sync_track_identifier(track->name);
    const char* id = identifier.c_str();
    fprintf(source, "static track_key %s_keys[] = {", id);
    for (int i = 0; i < track->num_keys; ++i) {
        const track_key& key = track->keys[i];
        fprintf(source, "{ %d, %f, %s}, ", key.row, static_cast<double>(key.value), key_type_to_string(key.type));
    }
    fprintf(source, "};\n");
    fprintf(header, "extern sync_track* %s;\n", id);
    fprintf(source, "static sync_track %s_array = { \"%s\", ", id, track->name);
    fprintf(source, "%s_keys", id);
    fprintf(source, ",%d};\n", track->num_keys);
    fprintf(source, "sync_track* %s = &%s_array;\n", id, id);
    fclose(source);
    fclose(header);
}

static void _sync_append_closing(const char* path)
{
    FILE* file = fopen(path, "a");
    if (file == nullptr) return;
    fputs("#endif\n // SYNC_PLAYER", file);
    fclose(file);
}

void end_save_sync(const char* headerPath, const char* sourcePath)
{
    _sync_append_closing(headerPath);
    _sync_append_closing(sourcePath);
}
