// PC PNG decoding: libpng, with the expansions that give packed 8-bit channels, bottom row first.
// Leaves to the platform: nothing; the checks and queries are the portable vrel-png's.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "vrel/vrel-log.h"
#include "vrel/vrel-memory.h"
#include "vrel/vrel-packed.h"
#include "vrel/vrel-png.h"

static_assert(PNG_COLOR_TYPE_GRAY == PNG_COLOR_GREY && PNG_COLOR_TYPE_RGB == PNG_COLOR_RGB &&
                  PNG_COLOR_TYPE_GRAY_ALPHA == PNG_COLOR_GREY_ALPHA && PNG_COLOR_TYPE_RGB_ALPHA == PNG_COLOR_RGBA,
              "vrel's colour types are PNG's own");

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

// Deflate gives at most 1032 bytes for one, so the picture's data as the file stores it (each row a
// filter byte and its samples) cannot be more than that many times the file; a header that says
// otherwise belongs to a damaged or hostile file, refused before its texels are allocated. The size
// comes from the stream itself, so a file packed into the program (a stream over memory, with no
// descriptor) is held to it as a file on disk is; a stream of no known size (a pipe) is left to
// libpng's own checks.
static bool _PNG_FileCanHold(PNGReadState* state, FILE* file)
{
    png_uint_32 width = png_get_image_width(state->png, state->info), height = png_get_image_height(state->png, state->info);
    long fileBytes = vrel_FileBytes(file);
    if (fileBytes < 0) return true;
    const double DEFLATE_MOST = 1032.0, SLACK = 65536.0; // slack: interlacing's extra filter bytes and the chunks
    double bitsPerPixel = static_cast<double>(png_get_bit_depth(state->png, state->info)) * png_get_channels(state->png, state->info);
    double stored = static_cast<double>(height) * (1.0 + ceil(static_cast<double>(width) * bitsPerPixel / 8.0));
    if (stored <= DEFLATE_MOST * static_cast<double>(fileBytes) + SLACK) return true;
    const char* name = static_cast<const char*>(png_get_error_ptr(state->png));
    fprintf(stderr, "%s: a %u x %u picture cannot come from a file of %ld bytes (a damaged or hostile file)\n",
            name != nullptr ? name : "PNG", width, height, fileBytes);
    return false;
}

// Reads header and image; runs under the caller's setjmp, so it keeps its resources in state.
static PNGFile* _PNG_Decode(PNGReadState* state, FILE* file)
{
    png_structp png = state->png;
    png_infop info = state->info;
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    if (!_PNG_FileCanHold(state, file)) return _PNG_Abandon(state); // before any transformation changes the depths
    _PNG_RequestTransformations(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    if (width > PNG_MAX_SIZE || height > PNG_MAX_SIZE) {
        // Told at every log level, like libpng's own refusals of damaged files.
        fprintf(stderr, "PNG image too large (%u x %u), max size %d\n", width, height, PNG_MAX_SIZE);
        return _PNG_Abandon(state);
    }
    Log_InfoF("\tSize: %u x %u\n", width, height);
    int bytesPerPixel = PNG_ColorTypeToBPP(colorType);
    if (bytesPerPixel == 0) {
        Log_Warning("Strange PNG color type\n");
        return _PNG_Abandon(state);
    }

    size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    size_t size = rowBytes * height;
    Log_InfoF("\tAllocating %zu bytes\n", size);
    state->texels = static_cast<u8*>(vrel_AllocateAlignedMemory(size));
    if (state->texels == nullptr) {
        Log_Error("Out of memory\n");
        return _PNG_Abandon(state);
    }
    state->record = new PNGFile{static_cast<s32>(width), static_cast<s32>(height), bytesPerPixel, colorType, state->texels};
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

// libpng's refusal of a damaged file, with the file's name (libpng's own message names none).
static void _PNG_Refuse(png_structp png, png_const_charp message)
{
    const char* name = static_cast<const char*>(png_get_error_ptr(png));
    if (name != nullptr) fprintf(stderr, "libpng error in %s: %s\n", name, message);
    else fprintf(stderr, "libpng error: %s\n", message);
    png_longjmp(png, 1);
}

PNGFile* _PNG_ReadFilePointer(FILE* file, const char* name)
{
    png_byte signature[8];
    if (fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        Log_Error("Invalid PNG data\n");
        if (name != nullptr) fprintf(stderr, "%s is not a PNG picture\n", name);
        return nullptr;
    }
    // Static so that its contents survive libpng's longjmp without volatile qualifiers;
    // decoding runs on the main thread only.
    static PNGReadState state;
    state = PNGReadState{};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(name), _PNG_Refuse, nullptr);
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

