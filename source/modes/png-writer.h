// png-writer: 8-bit RGB or RGBA PNG files written by the tools, from packed pixel rows.
#pragma once

static const int PNG_WRITER_DEFAULT_COMPRESSION = -1;

// width x height pixels of 3 (RGB) or 4 (RGBA) bytes; rows top first, or bottom first as
// glReadPixels gives them. compression is zlib's 0 to 9, or the default. False when it cannot write.
bool PngWriter_Write(const char* path, int width, int height, int channels, const unsigned char* pixels,
                     bool bottomRowFirst, int compression = PNG_WRITER_DEFAULT_COMPRESSION);
