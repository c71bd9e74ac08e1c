// Writing PNG files with libpng.
#include "png-writer.h"

#include <png.h>

#include <cstddef>
#include <cstdio>

// Writes packed 8-bit pixels to a PNG file one row at a time through libpng, reporting any failure
// as false.
bool PngWriter_Write(const char* path, int width, int height, int channels, const unsigned char* pixels,
                     bool bottomRowFirst, int compression)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so a failure in any later call lands in this
    // cleanup. A null png leaves info null and skips the setjmp.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    if (compression != PNG_WRITER_DEFAULT_COMPRESSION) png_set_compression_level(png, compression);
    int colorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t rowBytes = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        // With height 3 and bottom row first, rows 2, 1, 0 are written.
        int row = bottomRowFirst ? height - 1 - y : y;
        png_write_row(png, pixels + rowBytes * row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    return fclose(file) == 0;
}
