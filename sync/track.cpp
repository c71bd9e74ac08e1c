// Sync track evaluation and the export of tracks as generated source.
#include "sync/track.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-file.h"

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

// Six significant digits and up (%g drops the zeros a shorter number does not need, and writes 10
// rather than 1e+01); nine always read back. The text must read back both as a float (the table) and
// as a double narrowed to a float (a C++ initialiser of a float field).
std::string sync_value_text(float value)
{
    char text[32];
    for (int precision = 6; precision <= 9; ++precision) {
        snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (strtof(text, nullptr) == value && static_cast<float>(strtod(text, nullptr)) == value) break;
    }
    return text;
}

std::string sync_track_identifier(const char* name)
{
    std::string identifier = name;
    for (char& c : identifier)
        if (c == ':') c = '_';
    return identifier;
}

// printf into a growing text.
static void _sync_appendf(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void _sync_appendf(std::string* text, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        size_t at = text->size();
        text->resize(at + static_cast<size_t>(length) + 1);
        vsnprintf(&(*text)[at], static_cast<size_t>(length) + 1, format, again);
        text->resize(at + static_cast<size_t>(length));
    }
    va_end(again);
}

static std::string _sync_header_opening(const char* headerPath)
{
    return "// sync data declaration\n#ifdef SYNC_PLAYER\n#pragma once\n" + _sync_include_line(headerPath);
}

static std::string _sync_source_opening(const char* headerPath)
{
    return "// sync data implementation\n#ifdef SYNC_PLAYER\n" + _sync_include_line(headerPath);
}

static const char* const SYNC_CLOSING = "#endif\n // SYNC_PLAYER";

// One track's declaration and definition.
static void _sync_track_text(const sync_track* track, std::string* header, std::string* source)
{
    std::string identifier = sync_track_identifier(track->name);
    const char* id = identifier.c_str();
    _sync_appendf(source, "static track_key %s_keys[] = {", id);
    for (int i = 0; i < track->num_keys; ++i) {
        const track_key& key = track->keys[i];
        _sync_appendf(source, "{ %d, %s, %s}, ", key.row, sync_value_text(key.value).c_str(), key_type_to_string(key.type));
    }
    _sync_appendf(source, "};\n");
    _sync_appendf(header, "extern sync_track* %s;\n", id);
    _sync_appendf(source, "static sync_track %s_array = { \"%s\", %s_keys,%d};\n", id, track->name, id, track->num_keys);
    _sync_appendf(source, "sync_track* %s = &%s_array;\n", id, id);
}

void start_save_sync(const char* headerPath, const char* sourcePath)
{
    FILE* header = fopen(headerPath, "w");
    if (header == nullptr) {
        printf("Cannot write tracks: No such directory/file %s\n", headerPath);
        return;
    }
    fputs(_sync_header_opening(headerPath).c_str(), header);
    fclose(header);

    FILE* source = fopen(sourcePath, "w");
    if (source == nullptr) {
        perror("Error opening file");
        return;
    }
    fputs(_sync_source_opening(headerPath).c_str(), source);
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
    std::string headerText, sourceText;
    _sync_track_text(track, &headerText, &sourceText);
    fputs(sourceText.c_str(), source);
    fputs(headerText.c_str(), header);
    fclose(source);
    fclose(header);
}

static void _sync_append_closing(const char* path)
{
    FILE* file = fopen(path, "a");
    if (file == nullptr) return;
    fputs(SYNC_CLOSING, file);
    fclose(file);
}

void end_save_sync(const char* headerPath, const char* sourcePath)
{
    _sync_append_closing(headerPath);
    _sync_append_closing(sourcePath);
}

// The timing is declared before its definition so that the const has external linkage.
static void _sync_timing_text(const SyncTiming& timing, std::string* header, std::string* source)
{
    const char* declaration = "extern const SyncTiming sync_timing; // the show's tempo, rows a beat and beats a bar\n";
    *header += declaration;
    *source += declaration;
    _sync_appendf(source, "const SyncTiming sync_timing = {%.9g, %d, %d};\n", timing.beatsPerMinute, timing.rowsPerBeat,
                  timing.beatsPerBar);
}

int sync_export_tracks(const sync_track* const* tracks, int count, const char* headerPath, const char* sourcePath,
                       const SyncTiming& timing)
{
    std::string header = _sync_header_opening(headerPath), source = _sync_source_opening(headerPath);
    _sync_timing_text(timing, &header, &source);
    for (int i = 0; i < count; ++i) _sync_track_text(tracks[i], &header, &source);
    header += SYNC_CLOSING;
    source += SYNC_CLOSING;
    const char* paths[] = {headerPath, sourcePath};
    const void* data[] = {header.data(), source.data()};
    size_t sizes[] = {header.size(), source.size()};
    if (vrel_SaveFiles(paths, data, sizes, 2) != 0) {
        fprintf(stderr, "Cannot write tracks to %s and %s: %s\n", headerPath, sourcePath, strerror(errno));
        return -1;
    }
    return 0;
}
