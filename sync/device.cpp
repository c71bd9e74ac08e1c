// Sync device: named tracks loaded from and saved to one binary file per track.
#include "sync/device.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-file.h"

// Keeps a list of named tracks, each loaded from its file when first asked for and written back on
// request. sync_get_track finds or creates the track, builds its path and reads it through the
// device's callbacks; sync_save_tracks rebuilds the same paths and writes through vrel_SaveFile. A
// file holds a 4-byte key count, then 9 bytes per key, with numbers low byte first. The reader
// accepts a file whole or not at all, and a file it could not read is flagged in kept_files so
// that saving passes it by. Paths are built in static buffers, so a returned path lasts until the
// next one is built.
static const char* const SOURCE_PATH = "sync/device";
static const int PATH_BUFFER_SIZE = 4096;
// One byte of the buffer is left for the terminating zero.
static const int MAX_PATH_CHARACTERS = PATH_BUFFER_SIZE - 1;

// ---------------------------------------------------------------------------------------------
// Default file callbacks

static void* _sync_fopen(const char* path, const char* mode) { return fopen(path, mode); }
static size_t _sync_fread(void* destination, size_t size, size_t count, void* handle)
{
    return fread(destination, size, count, static_cast<FILE*>(handle));
}
static int _sync_fclose(void* handle) { return fclose(static_cast<FILE*>(handle)); }

static const sync_io_cb defaultCallbacks = {_sync_fopen, _sync_fread, _sync_fclose};

// ---------------------------------------------------------------------------------------------
// Paths

static bool valid_path_char(char c)
{
    // The cast matters: isalnum is undefined for the negative values a plain char may have.
    return isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/' || c == '_';
}

// Escapes other bytes as '-' and two hex digits: "a b" becomes "a-20b". '-' is itself escaped, as
// "-2D", so an escape cannot be confused with plain text. Text too long for the buffer is cut.
static const char* path_encode(const char* text)
{
    static char encoded[PATH_BUFFER_SIZE];
    static const char hexDigits[] = "0123456789ABCDEF";
    int position = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (valid_path_char(*p)) {
            if (position >= MAX_PATH_CHARACTERS) break;
            encoded[position++] = *p;
        } else {
            // An escape takes three places. The last start allowed is 4092, which fills 4092 to
            // 4094 and leaves 4095 for the zero.
            if (position >= MAX_PATH_CHARACTERS - 2) break; // never cut inside an escape
            encoded[position++] = '-';
            encoded[position++] = hexDigits[byte >> 4];
            encoded[position++] = hexDigits[byte & 0xF];
        }
    }
    encoded[position] = '\0';
    return encoded;
}

// Appends text to a path buffer, never beyond MAX_PATH_CHARACTERS.
static void _sync_append(char* buffer, const char* text)
{
    size_t used = strlen(buffer);
    size_t room = MAX_PATH_CHARACTERS - used;
    strncat(buffer, text, room);
}

// Base "sync" and name "cam:x" give "sync_cam-3Ax.track". The name is encoded here but the base is
// taken as it is; sync_create_device has already encoded the device's base.
static const char* sync_track_path(const char* base, const char* name)
{
    static char path[PATH_BUFFER_SIZE];
    path[0] = '\0';
    _sync_append(path, base);
    _sync_append(path, "_");
    _sync_append(path, path_encode(name));
    _sync_append(path, ".track");
    return path;
}

// True when the path, walked segment by segment, climbs above where it starts ("a/../b" stays inside,
// "a/../../b" leaves): such a track name would reach outside the working directory.
static bool _sync_path_climbs(const char* path)
{
    int depth = 0;
    const char* segment = path;
    while (true) {
        const char* end = strchr(segment, '/');
        size_t length = end ? static_cast<size_t>(end - segment) : strlen(segment);
        if (length == 2 && segment[0] == '.' && segment[1] == '.') {
            // Checked at each step, so "../a" counts as climbing although it ends at depth 0.
            if (--depth < 0) return true;
        } else if (length > 0 && !(length == 1 && segment[0] == '.')) {
            // Empty segments and "." do not get here: they add no depth that a later ".." could
            // use up.
            ++depth;
        }
        if (end == nullptr) return false;
        segment = end + 1;
    }
}

// For "a/b/c.track" this makes "a" and then "a/b"; the part after the last slash is left alone. It
// works on a copy, since each slash is briefly replaced by a zero to cut the path there.
static int create_leading_dirs(const char* path)
{
    char buffer[PATH_BUFFER_SIZE];
    strncpy(buffer, path, MAX_PATH_CHARACTERS);
    buffer[MAX_PATH_CHARACTERS] = '\0';
    for (char* slash = strchr(buffer, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
        if (slash == buffer) continue; // the root of an absolute path (tools write such paths)
        *slash = '\0';
        struct stat info;
        if (stat(buffer, &info) == 0) {
            // Something other than a folder stands where a folder is needed.
            if (!S_ISDIR(info.st_mode)) return -1;
        } else if (vrel_MakeFolder(buffer) != 0) {
            return -1;
        }
        *slash = '/';
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing track files

static void _sync_report_damage(const char* path, const char* fault)
{
    fprintf(stderr, "sync: damaged track file %s: %s; the track is left empty and its file is kept\n", path, fault);
}

// Reads one item through the callbacks; false when the file ended early.
static bool _sync_read_item(const sync_io_cb& io, void* handle, void* destination, size_t size)
{
    return io.read(destination, size, 1, handle) == 1;
}

// Built from single bytes, so the result does not depend on the machine's byte order: 0, 1, 0, 0
// gives 256. The memcpy carries the bits over unchanged, so four bytes of 255 give -1.
static int32_t _sync_le32(const unsigned char* bytes)
{
    uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    int32_t result;
    memcpy(&result, &value, sizeof(result));
    return result;
}

// Reads and checks every key; returns the fault, or null when the keys are sound.
static const char* _sync_read_keys(const sync_io_cb& io, void* handle, track_key** keysOut, int* countOut)
{
    unsigned char countBytes[4];
    if (!_sync_read_item(io, handle, countBytes, 4)) return "shorter than its 4-byte key count";
    int32_t count = _sync_le32(countBytes);
    if (count < 0) return "negative key count";

    // The array grows as keys really arrive, so a lying count cannot size a large allocation.
    track_key* keys = nullptr;
    int64_t capacity = 0;
    for (int i = 0; i < count; ++i) {
        // One key: row in bytes 0 to 3, the float's bits in 4 to 7, the type in 8.
        unsigned char record[9];
        if (!_sync_read_item(io, handle, record, 4) || !_sync_read_item(io, handle, record + 4, 4) ||
            !_sync_read_item(io, handle, record + 8, 1)) {
            free(keys);
            return "shorter than its key count needs";
        }
        if (i == capacity) {
            // For a count of 40 the capacity goes 16, 32, 40. With a count of 0 nothing is
            // allocated and the keys stay null.
            capacity = capacity == 0 ? 16 : capacity * 2;
            if (capacity > count) capacity = count;
            track_key* grown = static_cast<track_key*>(realloc(keys, sizeof(track_key) * static_cast<size_t>(capacity)));
            // Reported like a damaged file, so a sound file that did not fit in memory is also
            // kept from being overwritten by a later save.
            if (grown == nullptr) {
                free(keys);
                return "out of memory";
            }
            keys = grown;
        }
        track_key& key = keys[i];
        key.row = _sync_le32(record);
        int32_t valueBits = _sync_le32(record + 4);
        memcpy(&key.value, &valueBits, sizeof(float));
        // Read as signed, so a byte of 255 becomes -1 and fails the range check below.
        int8_t type = static_cast<int8_t>(record[8]);
        if (type < KEY_STEP || type > KEY_RAMP) {
            free(keys);
            return "key type outside 0 to 3";
        }
        key.type = static_cast<key_type>(type);
        // Equal rows are refused as well, so a track that was read has at most one key on a row.
        if (i > 0 && key.row <= keys[i - 1].row) {
            free(keys);
            return "rows not strictly ascending";
        }
    }
    unsigned char extra;
    // Here a successful read is the fault: the file must end after its last key. Two keys make
    // exactly 22 bytes.
    if (_sync_read_item(io, handle, &extra, 1)) {
        free(keys);
        return "longer than its key count says";
    }
    *keysOut = keys;
    *countOut = count;
    // The caller now owns the array and releases it with free; on a fault the outputs are not
    // touched.
    return nullptr;
}

// 0 when read, -1 when the file is missing or its path refused, and TRACK_FILE_DAMAGED when a file
// is there but could not be read: saving must then leave that file alone.
static const int TRACK_FILE_DAMAGED = -2;

// The track changes only after the whole file has passed its checks; on failure it keeps the keys
// it had.
static int _sync_read_track(const sync_io_cb& io, const char* path, sync_track* track)
{
    if (_sync_path_climbs(path)) {
        fprintf(stderr, "sync: refusing track path %s: it leaves the working directory\n", path);
        return -1;
    }
    void* handle = io.open(path, "rb");
    if (handle == nullptr) return -1;
    track_key* keys = nullptr;
    int count = 0;
    const char* fault = _sync_read_keys(io, handle, &keys, &count);
    // Closed before the fault is looked at, so both outcomes release the handle.
    io.close(handle);
    if (fault != nullptr) {
        _sync_report_damage(path, fault);
        return TRACK_FILE_DAMAGED;
    }
    // The old keys are freed here, so pointers into them end with a successful read.
    free(track->keys);
    track->keys = keys;
    track->num_keys = count;
    return 0;
}

// The inverse of _sync_le32: 256 is written as 0, 1, 0, 0.
static void _sync_put_le32(std::string* bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<char>(value >> shift));
}

// The whole file is built first and saved through a temporary, so a failed save (a full disk, a file
// size limit) leaves the old file as it was instead of a truncated one.
static int save_track(const sync_track* track, const char* path)
{
    // The folders must exist first, because the file is saved by a path that may run through them.
    if (create_leading_dirs(path) != 0) return -1;
    std::string bytes;
    bytes.reserve(4 + 9 * static_cast<size_t>(track->num_keys > 0 ? track->num_keys : 0));
    _sync_put_le32(&bytes, static_cast<uint32_t>(track->num_keys));
    for (int i = 0; i < track->num_keys; ++i) {
        const track_key& key = track->keys[i];
        uint32_t valueBits;
        // Copies the float's bits, so the value read back is identical, with no rounding through
        // text.
        memcpy(&valueBits, &key.value, sizeof(valueBits));
        _sync_put_le32(&bytes, static_cast<uint32_t>(key.row));
        _sync_put_le32(&bytes, valueBits);
        bytes.push_back(static_cast<char>(key.type & 0xFF));
    }
    return vrel_SaveFile(path, bytes.data(), bytes.size());
}

const char* sync_track_file_name(const char* base, const char* name) { return sync_track_path(base, name); }

int sync_read_track_file(const char* path, sync_track* track)
{
    // Callers of this function get one failure value: a missing, refused or damaged file is -1.
    return _sync_read_track(defaultCallbacks, path, track) == 0 ? 0 : -1;
}
int sync_write_track_file(const sync_track* track, const char* path) { return save_track(track, path); }

// The climb is judged on the file's own name, before the folder is put in front: a folder's depth
// must not let a name's ".." segments leave it.
int sync_save_track_in(const char* folder, const char* base, const sync_track* track)
{
    const char* name = sync_track_path(base, track->name);
    if (_sync_path_climbs(name)) {
        fprintf(stderr, "sync: refusing track %s: its file would leave the folder %s\n", track->name, folder);
        return -1;
    }
    // The name lies in a shared static buffer; joining it into a string gives the save its own
    // copy.
    std::string path = std::string(folder) + "/" + name;
    return save_track(track, path.c_str());
}

// ---------------------------------------------------------------------------------------------
// Device

static int find_track(sync_device* device, const char* name)
{
    for (uint64_t i = 0; i < device->num_tracks; ++i)
        if (strcmp(device->tracks[i]->name, name) == 0) return static_cast<int>(i);
    return -1;
}

static int create_track(sync_device* device, const char* name)
{
    // Names are unique in a device; find_track returns the first match, so a second track of the
    // same name could not be reached.
    VREL_ASSERT(SOURCE_PATH, find_track(device, name) < 0, "find_track(d, name) < 0");
    sync_track* track = static_cast<sync_track*>(calloc(1, sizeof(sync_track)));
    char* nameCopy = strdup(name);
    size_t count = device->num_tracks + 1;
    sync_track** grown = static_cast<sync_track**>(realloc(device->tracks, sizeof(sync_track*) * count));
    // A successful realloc has ended the old pointer, so the new one is stored at once, even if
    // another allocation failed. num_tracks is still the old count then, and the spare room does
    // no harm.
    if (grown != nullptr) device->tracks = grown;
    uint8_t* grownKept = static_cast<uint8_t*>(realloc(device->kept_files, count));
    if (grownKept != nullptr) device->kept_files = grownKept;
    if (track == nullptr || nameCopy == nullptr || grown == nullptr || grownKept == nullptr) {
        free(track);
        free(nameCopy);
        return -1;
    }
    track->name = nameCopy;
    // tracks and kept_files run in parallel: the same index means the same track in both.
    device->kept_files[device->num_tracks] = 0;
    device->tracks[device->num_tracks++] = track;
    return static_cast<int>(device->num_tracks - 1);
}

static int read_track_data(sync_device* device, sync_track* track)
{
    return _sync_read_track(device->io_cb, sync_track_path(device->base, track->name), track);
}

sync_device* sync_create_device(const char* base)
{
    // A base from the file system's root is refused; track paths are relative to the working
    // directory.
    if (base == nullptr || base[0] == '/') return nullptr;
    sync_device* device = static_cast<sync_device*>(calloc(1, sizeof(sync_device)));
    if (device == nullptr) return nullptr;
    // path_encode returns its static buffer, which the next track name overwrites, so the device
    // needs its own copy.
    device->base = strdup(path_encode(base));
    if (device->base == nullptr) {
        free(device);
        return nullptr;
    }
    device->io_cb = defaultCallbacks;
    return device;
}

// Frees the tracks with their keys and names, so pointers from sync_get_track end here. Unsaved
// changes are lost; sync_save_tracks has to come first.
void sync_destroy_device(sync_device* device)
{
    for (uint64_t i = 0; i < device->num_tracks; ++i) {
        free(device->tracks[i]->keys);
        free(const_cast<char*>(device->tracks[i]->name));
        free(device->tracks[i]);
    }
    free(device->tracks);
    free(device->kept_files);
    free(device->base);
    free(device);
}

// The callbacks serve reading alone. A track is read when it is first requested, so set them
// before the first sync_get_track; tracks already loaded are not read again.
void sync_set_io_cb(sync_device* device, const sync_io_cb* callbacks) { device->io_cb = *callbacks; }

// The device owns the returned track. The array holds pointers, so adding tracks may move the
// array but not the tracks, and earlier results stay valid until the device is destroyed. Null
// means memory ran out.
sync_track* sync_get_track(sync_device* device, const char* name)
{
    int index = find_track(device, name);
    // A known name returns the track in memory, with any edits, and does not touch the file.
    if (index >= 0) return device->tracks[index];
    index = create_track(device, name);
    if (index < 0) return nullptr;
    sync_track* track = device->tracks[index];
    // A missing file leaves the track empty; a damaged one is also kept from being overwritten.
    device->kept_files[index] = read_track_data(device, track) == TRACK_FILE_DAMAGED;
    return track;
}

// One failure does not stop the rest: the remaining tracks are still tried, and the result is -1
// if one or more were not saved.
int sync_save_tracks(const sync_device* device)
{
    int result = 0;
    for (uint64_t i = 0; i < device->num_tracks; ++i) {
        const sync_track* track = device->tracks[i];
        const char* path = sync_track_path(device->base, track->name);
        // The flag was set when the track was loaded; writing now would replace the unread file
        // with a track that started out empty.
        if (device->kept_files[i]) {
            fprintf(stderr, "sync: not saving track %s: its file %s could not be read and is kept as it is\n",
                    track->name, path);
            result = -1;
        } else if (_sync_path_climbs(path) || save_track(track, path) != 0) {
            fprintf(stderr, "sync: could not save track %s to %s\n", track->name, path);
            result = -1;
        }
    }
    return result;
}
