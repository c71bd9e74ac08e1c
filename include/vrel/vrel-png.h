// vrel-png: PNG files decoded into packed 8-bit texels, bottom row first (by libpng, on the PC and in
// the browser alike).
//
// Every file is delivered with 8-bit channels: palettes become RGB (RGBA with a tRNS chunk), grey
// below 8 bits is expanded, 16-bit channels are stripped, interlaced files are de-interlaced. The
// texel of column x in buffer row r starts at (x + r * width) * bytesPerPixel; buffer row 0 is the
// bottom row of the picture, so the buffer goes to glTexImage2D as it is. Pictures up to 16384 a side,
// and no larger than the file can hold: a picture's texels come to at most about a thousand times
// its file's bytes (what deflate can give), so a header claiming more is refused before anything is
// allocated for it.
#pragma once
#include <cstdio>

#include "vrel/vrel-types.h"

static const int PNG_MAX_SIZE = 16384; // pixels a side
enum PNGColorType { PNG_COLOR_GREY = 0, PNG_COLOR_RGB = 2, PNG_COLOR_GREY_ALPHA = 4, PNG_COLOR_RGBA = 6 };

struct PNGFile {
    s32 width;          // 1 to PNG_MAX_SIZE
    s32 height;         // 1 to PNG_MAX_SIZE
    s32 bytesPerPixel;  // 1, 2, 3 or 4
    s32 colorType;      // 0 grey, 2 RGB, 4 grey + alpha, 6 RGBA
    u8* texels;         // width * height * bytesPerPixel bytes; free() them (PNG_DeleteData)
};

// Reading
PNGFile* PNG_ReadFile(const char* path);     // null when missing (assertion), damaged or unsupported (logged)
PNGFile* _PNG_ReadFilePointer(FILE* file, const char* name = nullptr); // reads from an open stream at the file's start (name: for the messages); does not close it
void PNG_DeleteData(PNGFile* png);           // frees the texels; the record stays

// Queries
u8* PNG_GetTexels(PNGFile* png);
int PNG_ColorTypeToBPP(int colorType);           // 0 (with a warning) for unsupported types
unsigned PNG_PNGtoGLFormat(int colorType);       // GL_LUMINANCE, GL_RGB, GL_LUMINANCE_ALPHA or GL_RGBA
unsigned PNG_GetGLFormat(PNGFile* png);
unsigned PNG_PNGtoGLInternalFormat(int colorType); // GL_UNSIGNED_BYTE for every supported type
unsigned PNG_GetGLInternalFormat(PNGFile* png);
u32 PNG_GetRGBA(PNGFile* png, int x, int y);     // colour word of a texel; grey gives grey red, green and blue
float PNG_GetGrayscale(PNGFile* png, int x, int y); // first byte / 256
