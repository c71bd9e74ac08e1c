// The loaders under fuzzing, each fed one input.
#include "fuzz-targets.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "sync/device.h"
#include "sync/track-table.h"
#include "vrel/vrel-fbx.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-png.h"
#include "vrel/vrel-sound.h"
#include "vrel/vrel-truetype.h"

// ---------------------------------------------------------------------------------------------
// Inputs as files, for loaders that take a path (in memory-backed /dev/shm when there is one)

static std::string _Fuzz_WriteFile(const uint8_t* data, size_t size, const char* extension)
{
    static std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = folder + "/vrel-fuzz-" + std::to_string(getpid()) + extension;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    fwrite(data, 1, size, file);
    fclose(file);
    return path;
}

// ---------------------------------------------------------------------------------------------
// Track files, read through the device's file callbacks straight from memory

struct MemoryFile {
    const uint8_t* data;
    size_t size, at;
};

static MemoryFile memoryInput;

static void* _Fuzz_Open(const char*, const char*)
{
    memoryInput.at = 0;
    return &memoryInput;
}

static size_t _Fuzz_Read(void* destination, size_t size, size_t count, void* handle)
{
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    size_t items = 0;
    while (items < count && file->size - file->at >= size) {
        memcpy(static_cast<char*>(destination) + items * size, file->data + file->at, size);
        file->at += size;
        ++items;
    }
    return items;
}

static int _Fuzz_Close(void*) { return 0; }

static const sync_io_cb memoryCallbacks = {_Fuzz_Open, _Fuzz_Read, _Fuzz_Close};

static int _Fuzz_TrackFile(const uint8_t* data, size_t size)
{
    memoryInput = {data, size, 0};
    sync_device* device = sync_create_device("sync");
    sync_set_io_cb(device, &memoryCallbacks);
    sync_track* track = sync_get_track(device, "fuzz");
    // Whatever was read must evaluate anywhere: before, between and after the keys, and beyond ints.
    for (double row : {-1e300, -1.0, 0.0, 0.5, 7.25, 1e6, 3e9, 1e300, static_cast<double>(NAN)}) sync_get_val(track, row);
    for (int i = 0; i < track->num_keys && i < 64; ++i) sync_get_val(track, track->keys[i].row + 0.5);
    sync_destroy_device(device);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The track table

static int _Fuzz_TrackTable(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<TrackText> tracks;
    std::string error;
    if (!TrackTable_Parse(in, "fuzz.tracks", &tracks, &error)) return 0;
    for (const TrackText& text : tracks) {
        sync_track track = {text.name.c_str(), const_cast<track_key*>(text.keys.data()), static_cast<int>(text.keys.size())};
        for (double row : {-1.0, 0.0, 100.5, 1e12}) sync_get_val(&track, row);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Pictures, music, sounds, scenes

static int _Fuzz_PNG(const uint8_t* data, size_t size)
{
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    PNGFile* png = _PNG_ReadFilePointer(file);
    fclose(file);
    if (png == nullptr) return 0;
    volatile u32 sink = PNG_GetRGBA(png, png->width - 1, png->height - 1); // the last texel must be there
    (void)sink;
    PNG_DeleteData(png);
    delete png;
    return 0;
}

static int _Fuzz_Ogg(const uint8_t* data, size_t size)
{
    Music* music = Music_LoadOgg(_Fuzz_WriteFile(data, size, ".ogg").c_str());
    delete music; // silent music holds nothing else
    return 0;
}

static int _Fuzz_Sound(const uint8_t* data, size_t size)
{
    Sound* sound = Sound_Load(_Fuzz_WriteFile(data, size, ".wav").c_str());
    delete sound; // without a device a sound holds nothing else
    return 0;
}

// The framework keeps scenes until the process ends; a fuzzer loads millions, so it releases each
// one itself (everything an import makes is its own: names, meshes, materials, lights).
static void _Fuzz_FreeNode(Node* node)
{
    for (Node* child : node->children) _Fuzz_FreeNode(child);
    if (node->mesh != nullptr) {
        Mesh* mesh = node->mesh;
        delete[] mesh->indices;
        delete[] mesh->positions;
        delete[] mesh->normals;
        delete[] mesh->uvs;
        delete[] mesh->colors;
        delete[] mesh->name;
        delete mesh;
    }
    if (node->light != nullptr) delete[] node->light->name;
    delete node->light;
    delete node->transform;
    delete[] node->name;
    delete node;
}

static int _Fuzz_FBX(const uint8_t* data, size_t size)
{
    Scene* scene = FBX_Load(_Fuzz_WriteFile(data, size, ".fbx").c_str());
    if (scene == nullptr) return 0;
    if (scene->rootNode != nullptr) _Fuzz_FreeNode(scene->rootNode);
    for (Material* material : scene->materials) {
        delete[] material->name;
        delete material;
    }
    delete scene;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Track names as paths: the input is "base\0name"

static int _Fuzz_TrackPath(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string base = input.substr(0, split), name = split == std::string::npos ? "" : input.substr(split + 1);
    name = name.substr(0, name.find('\0'));
    const char* path = sync_track_file_name(base.c_str(), name.c_str());
    size_t length = strlen(path);
    if (length > 4095) abort();
    // Past the base, only letters, digits, '.', '/', '_' and the '-' of an escape remain.
    for (size_t i = base.size() < length ? base.size() : length; i < length; ++i) {
        char c = path[i];
        if (!(isalnum(static_cast<unsigned char>(c)) || strchr("./_-", c) != nullptr)) abort();
    }
    sync_device* device = sync_create_device(base.c_str());
    if (device != nullptr) {
        memoryInput = {data, 0, 0};
        sync_set_io_cb(device, &memoryCallbacks);
        sync_get_track(device, name.c_str());
        sync_destroy_device(device);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------

// A font's glyphs for a text of many scripts, rasterised and laid out (no GL: the atlas is the
// first print's).
static int _Fuzz_TrueType(const uint8_t* data, size_t size)
{
    TrueTypeFont* font = TrueType_Load(_Fuzz_WriteFile(data, size, ".ttf").c_str(), 24);
    volatile float sink = TrueType_TextWidth(font, 1.0f, "AVAWTo fi ffl\nGr\xC3\xBC\xC3\x9F\xC3\xA9 \xCE\xA9\xD0\x96 \xE2\x82\xAC\xEF\xBF\xBD");
    (void)sink;
    TrueType_Delete(font);
    return 0;
}

const FuzzTarget fuzzTargets[] = {
    {"track_file", _Fuzz_TrackFile}, {"track_table", _Fuzz_TrackTable}, {"png", _Fuzz_PNG}, {"ogg", _Fuzz_Ogg},
    {"sound", _Fuzz_Sound},          {"fbx", _Fuzz_FBX},                {"track_path", _Fuzz_TrackPath},
    {"truetype", _Fuzz_TrueType},
};
const int fuzzTargetCount = sizeof(fuzzTargets) / sizeof(fuzzTargets[0]);

const FuzzTarget* FuzzTarget_Find(const std::string& name)
{
    for (const FuzzTarget& target : fuzzTargets)
        if (name == target.name) return &target;
    return nullptr;
}

void FuzzTarget_Quiet()
{
    if (freopen("/dev/null", "r", stdin) == nullptr) abort();
    if (freopen("/dev/null", "w", stdout) == nullptr) abort();
    Log_SetLevel(0);
}
