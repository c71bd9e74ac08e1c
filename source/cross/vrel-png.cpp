// PNG decoding with libpng 1.6 into bottom-up packed 8-bit texels.
#include "vrel/vrel-png.h"

#include <GL/gl.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-memory.h"

static const char* const SOURCE_PATH = "source/cross/vrel-png";
static const png_uint_32 MAX_PNG_SIZE = 1024;

struct PNGColorTypeRow {
    int colorType;
    int bytesPerPixel;
    unsigned glFormat;
};

static const PNGColorTypeRow colorTypes[] = {
    {PNG_COLOR_TYPE_GRAY, 1, GL_LUMINANCE},
    {PNG_COLOR_TYPE_RGB, 3, GL_RGB},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 2, GL_LUMINANCE_ALPHA},
    {PNG_COLOR_TYPE_RGB_ALPHA, 4, GL_RGBA},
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

// Logs the colour type and asks libpng for the expansions that give 8-bit channels.
static void _PNG_RequestTransformations(png_structp png, png_infop info)
{
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    Log_Info("\tColor: ");
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        Log_Info("grayscale ");
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        break;
    case PNG_COLOR_TYPE_RGB: Log_Info("RGB "); break;
    case PNG_COLOR_TYPE_PALETTE:
        Log_Info("palette ");
        png_set_palette_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        Log_Info("grayscale with alpha ");
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA: Log_Info("RGBA "); break;
    default: break;
    }
    Log_Info("Alpha: ");
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        Log_Info("YES ");
        png_set_tRNS_to_alpha(png);
    } else {
        Log_Info("NO ");
    }
    Log_Info("Bit depth: ");
    if (bitDepth == 16) {
        Log_Info("16 ");
        png_set_strip_16(png);
    } else if (bitDepth == 8) {
        Log_InfoF("%d ", bitDepth);
    } else if (bitDepth < 8) {
        Log_Info("<8 ");
        png_set_packing(png);
    }
    Log_Info("\n");
    png_set_interlace_handling(png); // interlaced files arrive whole through png_read_image
    png_read_update_info(png, info);
}

// Everything that must be released when a read stops, including through libpng's longjmp.
struct PNGReadState {
    png_structp png;
    png_infop info;
    u8* texels;
    png_bytep* rows;
    PNGFile* record;
};

static PNGFile* _PNG_Abandon(PNGReadState* state)
{
    png_destroy_read_struct(&state->png, &state->info, nullptr);
    free(state->texels);
    free(state->rows);
    delete state->record;
    return nullptr;
}

// Reads header and image; runs under the caller's setjmp, so it keeps its resources in state.
static PNGFile* _PNG_Decode(PNGReadState* state, FILE* file)
{
    png_structp png = state->png;
    png_infop info = state->info;
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    _PNG_RequestTransformations(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    if (width > MAX_PNG_SIZE || height > MAX_PNG_SIZE) {
        // Told at every log level, like libpng's own refusals of damaged files.
        fprintf(stderr, "PNG image too large (%u x %u), max size 1024\n", width, height);
        return _PNG_Abandon(state);
    }
    Log_InfoF("\tSize: %u x %u\n", width, height);
    const PNGColorTypeRow* type = _PNG_FindColorTypeOrWarn(colorType);
    if (type == nullptr) {
        Log_Warning("Strange PNG color type\n");
        return _PNG_Abandon(state);
    }

    size_t rowBytes = static_cast<size_t>(width) * type->bytesPerPixel;
    size_t size = rowBytes * height;
    Log_InfoF("\tAllocating %zu bytes\n", size);
    state->texels = static_cast<u8*>(vrel_AllocateAlignedMemory(size));
    if (state->texels == nullptr) {
        Log_Error("Out of memory\n");
        return _PNG_Abandon(state);
    }
    state->record = new PNGFile{static_cast<s32>(width), static_cast<s32>(height), type->bytesPerPixel, colorType,
                                state->texels};
    state->rows = static_cast<png_bytep*>(vrel_AllocateAlignedMemory(sizeof(png_bytep) * height));
    if (state->rows == nullptr) {
        Log_Error("Out of memory for the PNG row table\n");
        return _PNG_Abandon(state);
    }
    // File row i (0 = top) lands in buffer row height - 1 - i: the picture is stored bottom-up.
    for (png_uint_32 i = 0; i < height; ++i) state->rows[i] = state->texels + (height - 1 - i) * rowBytes;
    vrel_CacheFlushRange(state->rows, sizeof(png_bytep) * height);

    png_read_image(png, state->rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&state->png, &state->info, nullptr);
    free(state->rows);
    state->rows = nullptr;
    Log_Info("PNG read done\n");
    vrel_CacheFlushRange(state->texels, size);
    return state->record;
}

PNGFile* _PNG_ReadFilePointer(FILE* file)
{
    png_byte signature[8];
    if (fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        Log_Error("Invalid PNG data\n");
        return nullptr;
    }
    // Static so that its contents survive libpng's longjmp without volatile qualifiers;
    // decoding runs on the main thread only.
    static PNGReadState state;
    state = PNGReadState{};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr) {
        Log_Error("Failed to create PNG read struct\n");
        return nullptr;
    }
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr) {
        Log_Error("Failed to create PNG info struct\n");
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        return nullptr;
    }
    if (setjmp(png_jmpbuf(state.png))) return _PNG_Abandon(&state);
    return _PNG_Decode(&state, file);
}

PNGFile* PNG_ReadFile(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        VREL_ASSERT_FAILF(SOURCE_PATH, "PNG_ReadFile did not find %s\n", path);
        return nullptr;
    }
    PNGFile* png = _PNG_ReadFilePointer(file);
    fclose(file);
    return png;
}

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

unsigned PNG_PNGtoGLInternalFormat(int colorType) { return _PNG_FindColorTypeOrWarn(colorType) ? GL_UNSIGNED_BYTE : 0; }

unsigned PNG_GetGLInternalFormat(PNGFile* png) { return PNG_PNGtoGLInternalFormat(png->colorType); }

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
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA: red = green = blue = texel[0]; break; // one grey byte per texel
    case PNG_COLOR_TYPE_RGB_ALPHA:
        alpha = texel[3];
        [[fallthrough]];
    case PNG_COLOR_TYPE_RGB:
        red = texel[0];
        green = texel[1];
        blue = texel[2];
        break;
    default:
        Log_Warning("Unsupported PNG color type\n");
        red = green = blue = texel[0];
        break;
    }
    return red << 24 | green << 16 | blue << 8 | alpha;
}

float PNG_GetGrayscale(PNGFile* png, int x, int y) { return _PNG_Texel(png, x, y)[0] * 0.00390625f; }
