// What the framework's loaders make of each file: one line per file, "PATH refused" or what loaded:
// a picture's size and a checksum of its texels, a music's length and the loudness of each eighth of
// it (Vorbis decodes in floating point: the PC's and the browser's samples may differ by a step). Built for the PC and for the browser (run by node), so a test
// can hold the two verdicts side by side. Usage: load-verdict png|music FILE...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-png.h"

// FNV-1a: any changed byte changes it.
static uint64_t _Checksum(const void* bytes, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    return hash;
}

static void _Picture(const char* path)
{
    PNGFile* png = PNG_ReadFile(path);
    if (png == nullptr) {
        printf("%s refused\n", path);
        return;
    }
    size_t bytes = static_cast<size_t>(png->width) * png->height * png->bytesPerPixel;
    printf("%s %dx%d colour type %d %016llx\n", path, png->width, png->height, png->colorType,
           static_cast<unsigned long long>(_Checksum(png->texels, bytes)));
    PNG_DeleteData(png);
    delete png;
}

static void _Music(const char* path)
{
    MusicSamples samples;
    if (!Music_DecodeFile(path, &samples)) {
        printf("%s refused\n", path);
        return;
    }
    printf("%s %zu frames %d channels %d Hz, loudness", path, samples.frames, samples.channels, samples.sampleRate);
    const size_t PARTS = 8, count = samples.frames * samples.channels;
    for (size_t part = 0; part < PARTS; ++part) {
        double sum = 0.0;
        size_t from = count * part / PARTS, to = count * (part + 1) / PARTS;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples.data[i]) * samples.data[i];
        printf(" %.0f", to > from ? sqrt(sum / static_cast<double>(to - from)) : 0.0);
    }
    printf("\n");
    Music_FreeSamples(&samples);
}

int main(int argc, char** argv)
{
    if (argc < 3 || (strcmp(argv[1], "png") != 0 && strcmp(argv[1], "music") != 0)) {
        fprintf(stderr, "usage: load-verdict png|music FILE...\n");
        return 2;
    }
    vrel_SetAssertPrompts(false);
    for (int i = 2; i < argc; ++i) (strcmp(argv[1], "png") == 0 ? _Picture : _Music)(argv[i]);
    return 0;
}
