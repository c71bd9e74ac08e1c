// The built-in 8 x 8 debug font, made from the compiled-in picture header_data.
#include <GL/gl.h>

#include "vrel/vrel-font.h"

static const int DEBUG_FONT_WIDTH = 128;
static const int DEBUG_FONT_HEIGHT = 64;

// RGBA texels, bottom row first, from the top-row-first colour map indices; index 0 is transparent.
static void _DebugFont_Texels(unsigned char* texels)
{
    for (int row = 0; row < DEBUG_FONT_HEIGHT; ++row) {
        for (int column = 0; column < DEBUG_FONT_WIDTH; ++column) {
            unsigned char index = header_data[(DEBUG_FONT_HEIGHT - 1 - row) * DEBUG_FONT_WIDTH + column];
            unsigned char* texel = texels + (row * DEBUG_FONT_WIDTH + column) * 4;
            texel[0] = header_data_cmap[index * 3];
            texel[1] = header_data_cmap[index * 3 + 1];
            texel[2] = header_data_cmap[index * 3 + 2];
            texel[3] = index != 0 ? 255 : 0;
        }
    }
}

static Image* _DebugFont_CreateImage()
{
    static unsigned char texels[DEBUG_FONT_WIDTH * DEBUG_FONT_HEIGHT * 4];
    _DebugFont_Texels(texels);
    return _Image_CreateRGBA(DEBUG_FONT_WIDTH, DEBUG_FONT_HEIGHT, texels, GL_NEAREST, 3);
}

Font* Font_GetDebugFont()
{
    static Font* debugFont = nullptr;
    if (debugFont == nullptr) debugFont = Font_Load(_DebugFont_CreateImage(), 8, 8, 32);
    return debugFont;
}
