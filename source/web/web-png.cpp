// Browser PNG decoding: stb_image into the same packed 8-bit texels, bottom row first, as libpng gives
// on the PC. Leaves to the platform: nothing; PNG_ReadFile and the queries are the portable vrel-png's.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stb/stb_image.h>

#include "vrel/vrel-log.h"
#include "vrel/vrel-png.h"

// stb_image's channel counts as PNG colour types: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA.
static const int colorTypeOfChannels[5] = {-1, PNG_COLOR_GREY, PNG_COLOR_GREY_ALPHA, PNG_COLOR_RGB, PNG_COLOR_RGBA};

PNGFile* _PNG_ReadFilePointer(FILE* file)
{
    unsigned char signature[8];
    static const unsigned char pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (fread(signature, 1, 8, file) != 8 || memcmp(signature, pngSignature, 8) != 0) {
        Log_Error("Invalid PNG data\n");
        return nullptr;
    }
    fseek(file, -8, SEEK_CUR);
    int width = 0, height = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1); // bottom row first, as textures take them
    stbi_uc* texels = stbi_load_from_file(file, &width, &height, &channels, 0);
    if (texels == nullptr || channels < 1 || channels > 4) {
        fprintf(stderr, "PNG cannot be decoded: %s\n", stbi_failure_reason());
        stbi_image_free(texels);
        return nullptr;
    }
    if (width > PNG_MAX_SIZE || height > PNG_MAX_SIZE) {
        fprintf(stderr, "PNG image too large (%d x %d), max size 1024\n", width, height);
        stbi_image_free(texels);
        return nullptr;
    }
    Log_InfoF("\tSize: %d x %d\n", width, height);
    Log_Info("PNG read done\n");
    return new PNGFile{width, height, channels, colorTypeOfChannels[channels], texels}; // stb frees with free()
}
