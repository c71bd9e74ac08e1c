// The loaders under fuzzing, each fed one input.
#include "fuzz-targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "cross/vrel-fbx-import.h"
#include "cross/vrel-packed-internal.h"
#include "cross/vrel-shader-include.h"
#include "music-analysis.h"
#include "pack-writer.h"
#include "sync/device.h"
#include "sync/track-table.h"
#include "tempo-search.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-fbx.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-png.h"
#include "vrel/vrel-sound.h"
#include "vrel/vrel-truetype.h"

// ---------------------------------------------------------------------------------------------
// Inputs as files, for loaders that take a path: under their own names in a folder of this process's
// (in memory-backed /dev/shm when there is one), so that one file can name another beside it; each is
// removed once its run ends, the folder when the process does.

static void _Fuzz_RemoveFolder();

static const std::string& _Fuzz_Folder()
{
    // Never destroyed: the exit handler that removes the folder runs after static destructors would.
    static const std::string* folder = [] {
        auto made = new std::string(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vrel-fuzz-" +
                                    std::to_string(getpid()));
        if (mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) abort();
        atexit(_Fuzz_RemoveFolder);
        return made;
    }();
    return *folder;
}

static void _Fuzz_RemoveFolder() { rmdir(_Fuzz_Folder().c_str()); }

struct FuzzFile {
    std::string path;
    FuzzFile(const uint8_t* data, size_t size, const std::string& name) : path(_Fuzz_Folder() + "/" + name)
    {
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr) abort();
        if (size > 0 && fwrite(data, 1, size, file) != size) abort();
        if (fclose(file) != 0) abort();
    }
    ~FuzzFile() { unlink(path.c_str()); }
    const char* c_str() const { return path.c_str(); }
};

static bool runInProcess = false; // FuzzTarget_RunInProcess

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

// Read as a file on disk is read, so that every check on the way (the size guard among them) runs.
static int _Fuzz_PNG(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size, "picture.png");
    PNGFile* png = PNG_ReadFile(file.c_str());
    if (png == nullptr) return 0;
    volatile u32 sink = PNG_GetRGBA(png, png->width - 1, png->height - 1); // the last texel must be there
    (void)sink;
    PNG_DeleteData(png);
    delete png;
    return 0;
}

static int _Fuzz_Ogg(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size, "music.ogg");
    Music* music = Music_LoadOgg(file.c_str());
    delete music; // silent music holds nothing else
    // Decoded whole, as tools and the timeline do: a long stream in parts, on several threads.
    MusicSamples samples;
    if (Music_DecodeFile(file.c_str(), &samples)) Music_FreeSamples(&samples);
    return 0;
}

static int _Fuzz_Sound(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size, "sound.wav");
    Sound* sound = Sound_Load(file.c_str());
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

// The fuzzers import in their own process, where their coverage sees assimp; the replays of their
// finds import as a show does, in a child process that a crash of the importer cannot take down.
static int _Fuzz_FBX(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size, "scene.fbx");
    std::string error;
    Scene* scene = runInProcess ? _FBX_Import(file.c_str(), &error) : FBX_Load(file.c_str());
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

// A font's glyphs for a text of many scripts, rasterised, placed in the atlas and laid out.
static int _Fuzz_TrueType(const uint8_t* data, size_t size)
{
    static const char TEXT[] = "AVAWTo fi ffl\nGr\xC3\xBC\xC3\x9F\xC3\xA9 \xCE\xA9\xD0\x96 \xE2\x82\xAC\xEF\xBF\xBD";
    FuzzFile file(data, size, "font.ttf");
    TrueTypeFont* font = TrueType_Load(file.c_str(), 24);
    volatile float sink = TrueType_TextWidth(font, 1.0f, TEXT);
    (void)sink;
    TrueType_Print(font, 0xFFFFFFFF, 0.0f, 0.0f, 0.1f, TEXT);
    TrueType_Delete(font);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Packings: a program's end read as a packing, and what vrel-pack writes read back

static int _Fuzz_Packing(const uint8_t* data, size_t size)
{
    FILE* program = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (program == nullptr) return 0; // fmemopen takes no empty buffer
    _Packed_CountIn(program);
    fclose(program);
    return 0;
}

// The input is NAME\0CONTENTS\0NAME\0CONTENTS...: every packing vrel-pack accepts reads back whole.
static int _Fuzz_VrelPack(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size), error;
    PackWriter writer;
    for (size_t at = 0; at < input.size();) {
        size_t nameEnd = std::min(input.find('\0', at), input.size());
        size_t contentsEnd = std::min(input.find('\0', std::min(nameEnd + 1, input.size())), input.size());
        std::string name = input.substr(at, nameEnd - at);
        std::string contents = nameEnd < input.size() ? input.substr(nameEnd + 1, contentsEnd - nameEnd - 1) : "";
        PackWriter_Add(&writer, name, contents, &error);
        at = contentsEnd + 1;
    }
    std::string program = "\x7f" "ELF a program's own bytes", packed = program + PackWriter_Finish(writer, program.size());
    FILE* file = fmemopen(&packed[0], packed.size(), "rb");
    if (file == nullptr) abort();
    if (_Packed_CountIn(file) != static_cast<int>(writer.count)) abort(); // a packing the program refuses or miscounts
    fclose(file);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Shader includes: the input is the shader's text, then \0 and the text of "x.glsl" beside it, which
// the shader (and x.glsl itself) may include.

static int _Fuzz_ShaderInclude(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = std::min(input.find('\0'), input.size());
    std::string included = split < input.size() ? input.substr(split + 1) : "";
    FuzzFile beside(reinterpret_cast<const uint8_t*>(included.data()), included.size(), "x.glsl");
    std::string shader = _Fuzz_Folder() + "/shader.frag";
    ExpandedShader expanded;
    ShaderInclude_Expand(ShaderInclude_Prepared(input.substr(0, split)), shader, true, &expanded);
    for (long line : {0L, 1L, 100001L, 200005L, -1L}) ShaderInclude_Where(expanded, line);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Pictures the GL takes whole: the six faces of a cube (the input as every face), and a grading strip

static int _Fuzz_CubeFaces(const uint8_t* data, size_t size)
{
    FuzzFile face(data, size, "face.png");
    const char* faces[6] = {face.c_str(), face.c_str(), face.c_str(), face.c_str(), face.c_str(), face.c_str()};
    CubeMap* cube = Image_LoadCubeMap(faces); // a show keeps its cubes; a fuzzer makes millions
    Draw_DeleteTexture(cube->textureName);
    delete cube;
    return 0;
}

static int _Fuzz_GradingStrip(const uint8_t* data, size_t size)
{
    FuzzFile strip(data, size, "strip.png");
    Texture3D* table = Image_LoadLut(strip.c_str());
    if (table == Image_IdentityLut()) return 0;
    Draw_DeleteTexture(table->textureName);
    delete table;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// synctool's listening: a music's onsets, beats, loudest hits and tempo

static int _Fuzz_MusicAnalysis(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size, "song.wav");
    MusicSamples samples;
    if (!Music_DecodeFile(file.c_str(), &samples)) return 0;
    std::vector<double> onsets = Analysis_Onsets(samples, 0.3);
    Analysis_Beats(size > 0 ? 1.0 + data[0] * 4.0 : 120.0, onsets, samples); // tempos from 1 to 1021 bpm
    Analysis_Loudest(onsets, samples, 0.5);
    Tempo_Find(samples);
    Music_FreeSamples(&samples);
    return 0;
}

const FuzzTarget fuzzTargets[] = {
    {"track_file", _Fuzz_TrackFile},
    {"track_table", _Fuzz_TrackTable},
    {"png", _Fuzz_PNG},
    {"ogg", _Fuzz_Ogg},
    {"sound", _Fuzz_Sound},
    {"fbx", _Fuzz_FBX},
    {"track_path", _Fuzz_TrackPath},
    {"truetype", _Fuzz_TrueType, true},
    {"packing", _Fuzz_Packing},
    {"vrel_pack", _Fuzz_VrelPack},
    {"shader_include", _Fuzz_ShaderInclude},
    {"cube_faces", _Fuzz_CubeFaces, true},
    {"grading_strip", _Fuzz_GradingStrip, true},
    {"music_analysis", _Fuzz_MusicAnalysis},
};
const int fuzzTargetCount = sizeof(fuzzTargets) / sizeof(fuzzTargets[0]);

const FuzzTarget* FuzzTarget_Find(const std::string& name)
{
    for (const FuzzTarget& target : fuzzTargets)
        if (name == target.name) return &target;
    return nullptr;
}

void FuzzTarget_RunInProcess() { runInProcess = true; }

void FuzzTarget_Quiet()
{
    if (freopen("/dev/null", "r", stdin) == nullptr) abort();
    if (freopen("/dev/null", "w", stdout) == nullptr) abort();
    Log_SetLevel(0);
}
