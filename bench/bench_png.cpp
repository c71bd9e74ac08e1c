// Decoding a 1024 x 1024 RGBA picture and a palette picture with PNG_ReadFile, with stb_image and with
// a bare libpng read of the same file, side by side.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench-common.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-png.h"

// Writes two test pictures, then has three decoders read each one in turn and prints their median
// times and ratios to stderr. Both pictures are computed from fixed formulas and a fixed seed, so
// the pixels are the same on every run. Each timed run goes from opening the file to freeing the
// pixels, so allocation and release count for all three decoders.
static const int SIZE = 1024;
static const int RUNS = 15;

// RGBA: smooth gradients with fine noise, like a painted texture. Palette: 16 x 16 blocks of colour,
// half of them dithered with a checker pattern, like pixel art.
static bool WritePicture(const char* path, bool palette)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, SIZE, SIZE, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    // Sized for RGBA; a palette row fills just the first SIZE bytes, one index per pixel.
    std::vector<png_byte> row(SIZE * 4);
    unsigned seed = 7;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            seed = seed * 1103515245 + 12345;
            // Takes bits 16 to 19 of the generator, since the lowest bits of such a sequence
            // repeat after a few steps. The result is 0 to 15.
            int noise = (seed >> 16) & 15;
            if (palette) {
                // At x = 32, y = 0 the block is 2 * 7 = 14, which has bit 8 set, so its pixels
                // alternate between 14 and 15; at x = 16 it is 7 and stays flat. Values reach 63 *
                // 7 = 441, hence the mask to 255 below.
                int block = ((x / 16) ^ (y / 16)) * 7;
                bool dither = (block & 8) != 0 && ((x + y) & 1) != 0;
                row[x] = static_cast<png_byte>((block + (dither ? 1 : 0)) & 255);
            } else {
                row[x * 4] = static_cast<png_byte>(x / 4 + noise);
                row[x * 4 + 1] = static_cast<png_byte>(y / 4 + noise);
                row[x * 4 + 2] = static_cast<png_byte>((x + y) / 8);
                row[x * 4 + 3] = static_cast<png_byte>(255 - noise);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides whether the
    // picture counts as written.
    return fclose(file) == 0;
}

// The least a libpng program does for the same output: the same expansions, straight into one buffer.
static void BareLibpng(const char* path)
{
    FILE* file = fopen(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    // Turns palette indices into RGB. The palette picture carries no transparency, so it comes out
    // with 3 bytes a pixel, the RGBA one with 4.
    png_set_expand(png);
    png_set_strip_16(png);
    // Has to follow the transformations and precede png_get_rowbytes: it makes the row size
    // describe the expanded output, 3,072 bytes for the palette picture instead of 1,024.
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    std::vector<png_byte> pixels(rowBytes * height);
    std::vector<png_bytep> rows(height);
    // Row 0 of the file goes to the end of the buffer, so the picture is stored bottom row first,
    // as the flip flag makes stb_image do in Compare.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + (height - 1 - y) * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
}

static void Compare(const char* name, const char* path)
{
    std::vector<double> ours, stb, bare;
    for (int i = 0; i < RUNS; ++i) { // interleaved, so all three see the same machine
        ours.push_back(TimeRuns(1, [&] {
            PNGFile* picture = PNG_ReadFile(path);
            PNG_DeleteData(picture);
            delete picture;
        })[0]);
        stb.push_back(TimeRuns(1, [&] {
            int w, h, n;
            stbi_set_flip_vertically_on_load(1);
            // The final 0 asks for the file's own channel count, so nothing is converted to a
            // forced format.
            stbi_image_free(stbi_load(path, &w, &h, &n, 0));
        })[0]);
        bare.push_back(TimeRuns(1, [&] { BareLibpng(path); })[0]);
    }
    fprintf(stderr, "%-8s PNG_ReadFile %.2f ms, stb_image %.2f ms, bare libpng %.2f ms: "
                    "%.2f of stb_image (goal <= 0.6), %.2f of bare libpng (goal <= 1.1)\n",
            name, Median(ours) * 1e3, Median(stb) * 1e3, Median(bare) * 1e3, Median(ours) / Median(stb),
            Median(ours) / Median(bare));
}

int main()
{
    Log_SetLevel(0);
    const char* rgba = "/tmp/vrel-bench-rgba.png";
    const char* palette = "/tmp/vrel-bench-palette.png";
    if (!WritePicture(rgba, false) || !WritePicture(palette, true)) return 1;
    Compare("RGBA", rgba);
    Compare("palette", palette);
    return 0;
}
