// PNG decoding with libpng 1.6 into bottom-up packed 8-bit texels.
#include "vrel/vrel-png.h"
#include "vrel/vrel-packed.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "vrel-platform.h"
#include "vrel/vrel-log.h"


// Opens PNG files through the packed-file layer and answers questions about the decoded texels.
// One table ties each supported colour type to its texel size and GL format, and the conversion
// functions go through it, warning and giving 0 for other types. The pixel readers work straight
// on the texel memory, so they must come before PNG_DeleteData.
struct PNGColorTypeRow {
    int colorType;
    int bytesPerPixel;
    unsigned glFormat;
};

static const PNGColorTypeRow colorTypes[] = {
    {PNG_COLOR_GREY, 1, GL_LUMINANCE},
    {PNG_COLOR_RGB, 3, GL_RGB},
    {PNG_COLOR_GREY_ALPHA, 2, GL_LUMINANCE_ALPHA},
    {PNG_COLOR_RGBA, 4, GL_RGBA},
};

static const PNGColorTypeRow* _PNG_FindColorType(int colorType)
{
    for (const PNGColorTypeRow& row : colorTypes)
        if (row.colorType == colorType) return &row;
    return nullptr;
}

static const PNGColorTypeRow* _PNG_FindColorTypeOrWarn(int colorType)
{
    const PNGColorTypeRow* row = _PNG_FindColorType(colorType);
    if (row == nullptr) Log_Warning("Unsupported PNG color type\n");
    return row;
}

PNGFile* PNG_ReadFile(const char* path)
{
    FILE* file = vrel_OpenFile(path);
    if (file == nullptr) {
        Platform_TellMissingFile("PNG_ReadFile", path);
        return nullptr;
    }
    PNGFile* png = _PNG_ReadFilePointer(file, path);
    // The stream is closed here whether or not decoding gave a picture.
    fclose(file);
    return png;
}

// Frees the texels but not the PNGFile. Clearing the pointer makes a second call harmless, since
// free ignores null.
void PNG_DeleteData(PNGFile* png)
{
    free(png->texels);
    png->texels = nullptr;
}

u8* PNG_GetTexels(PNGFile* png) { return png->texels; }

int PNG_ColorTypeToBPP(int colorType)
{
    const PNGColorTypeRow* row = _PNG_FindColorTypeOrWarn(colorType);
    return row ? row->bytesPerPixel : 0;
}

unsigned PNG_PNGtoGLFormat(int colorType)
{
    const PNGColorTypeRow* row = _PNG_FindColorTypeOrWarn(colorType);
    return row ? row->glFormat : 0;
}

unsigned PNG_GetGLFormat(PNGFile* png) { return PNG_PNGtoGLFormat(png->colorType); }

// The value for a known type is the component type GL_UNSIGNED_BYTE, not a format.
unsigned PNG_PNGtoGLInternalFormat(int colorType) { return _PNG_FindColorTypeOrWarn(colorType) ? GL_UNSIGNED_BYTE : 0; }

unsigned PNG_GetGLInternalFormat(PNGFile* png) { return PNG_PNGtoGLInternalFormat(png->colorType); }

// Rows follow each other without padding: in an RGB picture 4 wide, (1, 2) starts at byte (1 + 2 *
// 4) * 3 = 27. x and y are not checked against the size.
static const u8* _PNG_Texel(PNGFile* png, int x, int y)
{
    return png->texels + (static_cast<size_t>(x) + static_cast<size_t>(y) * png->width) * png->bytesPerPixel;
}

u32 PNG_GetRGBA(PNGFile* png, int x, int y)
{
    const u8* texel = _PNG_Texel(png, x, y);
    u32 alpha = 0xFF;
    u32 red, green, blue;
    switch (png->colorType) {
    case PNG_COLOR_GREY:
    case PNG_COLOR_GREY_ALPHA: red = green = blue = texel[0]; break; // one grey byte per texel
    case PNG_COLOR_RGBA:
        alpha = texel[3];
        [[fallthrough]];
    case PNG_COLOR_RGB:
        red = texel[0];
        green = texel[1];
        blue = texel[2];
        break;
    default:
        Log_Warning("Unsupported PNG color type\n");
        red = green = blue = texel[0];
        break;
    }
    // Red ends up in the top byte: an RGB texel 11 22 33 gives 0x112233FF.
    return red << 24 | green << 16 | blue << 8 | alpha;
}

// Reads the first byte only, which is red in a colour picture. The factor is 1/256, so 128 gives
// 0.5 and 255 stays just below 1.
float PNG_GetGrayscale(PNGFile* png, int x, int y) { return _PNG_Texel(png, x, y)[0] * 0.00390625f; }
