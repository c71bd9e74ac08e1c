// vrel-font: bitmap fonts cut from a grid of equal cells in an Image, and the built-in debug font.
//
// Glyph slot of a character c is c - firstCharacter. A slot outside the font draws nothing but still
// advances the pen by one character. Text is drawn as one textured quad per character with alpha
// test GREATER 0.3; size is the character height in drawing units, so a character is aspect x size
// wide. Lines hang below their y: without alignment y is the top edge of the first line, and "\n"
// starts a new line size (+ spacingY) lower. Centring uses the byte length of the whole text.
// Printing draws through the drawing layer with the alpha test at 0.3, and leaves the alpha test off
// and the layer untextured (texture 0); blending is untouched.
//
// The debug font is 8 x 8 pixels per cell, codes 32 to 159: printable ASCII, a blank 127, and the
// 32 icons of vrx::IconSymbol (128 to 159), which only Font_Icon reaches.
#pragma once
#include <string>

#include "vrel/vrel-image.h"
#include "vrel/vrel-types.h"

namespace vrx {
enum IconSymbol : s16 {
    IconSmileOutline = 128, IconSmileFilled, IconHeart, IconDiamond, IconClub, IconSpade, IconDot,
    IconSquareHole, IconRing, IconSquareRing, IconSun, IconTriangleUp, IconTriangleDown, IconTriangleLeft,
    IconTriangleRight, IconArrowUpDown, IconArrowLeftRight, IconArrowUpDownBase, IconArrowUp, IconArrowDown,
    IconArrowLeft, IconArrowRight, IconRightAngle, IconShadeLight, IconShadeMedium, IconShadeDark,
    IconBlockFull, IconBlockLower, IconBlockLeft, IconBlockRight, IconBlockUpper, IconSmallRectangle,
};
}

struct Font {
    s16 characterWidth;        // cell width in pixels
    s16 characterHeight;       // cell height in pixels
    Image* image;              // the picture; not owned
    float* textureCoordinates; // (u, v) of each slot's lower-left corner, glyphCount pairs
    float glyphWidth;          // cell width in texture space
    float glyphHeight;         // cell height in texture space
    s8 firstCharacter;         // code of slot 0
    s16 glyphCount;            // number of slots
    float spacingX;            // extra space after each character, next print only
    float spacingY;            // extra space after each line, next print only
    float aspect;              // characterWidth / characterHeight
};

// Loading (fonts are never freed)
Font* Font_Load(Image* image, s16 characterWidth, s16 characterHeight, char firstCharacter); // every cell in code order
Font* Font_LoadPadded(Image* image, s16 characterWidth, s16 characterHeight, char firstCharacter,
                      s16 charactersPerRow); // as Font_Load with a given number of cells per row
Font* Font_LoadSelective(Image* image, s16 characterWidth, s16 characterHeight, s16 charactersPerRow,
                         std::string characters); // the picture holds only these characters, ascending
void _Font_Bind(Font* font, s16 characterWidth, s16 characterHeight, char firstCharacter);
void _Font_BindPadded(Font* font, s16 characterWidth, s16 characterHeight, char firstCharacter, s16 charactersPerRow);
void _Font_BindSelective(Font* font, s16 characterWidth, s16 characterHeight, std::string characters,
                         s16 charactersPerRow);
void _Font_CreateTextureCoordList(Font* font, s16 rows, s16 charactersPerRow, s16 textureWidth, s16 textureHeight);
void _Font_CreateTextureCoordListSelective(Font* font, s16 rows, s16 charactersPerRow, s16 textureWidth,
                                           s16 textureHeight, std::string characters);
void _Font_CreateCoordinatesForGlyph(Font* font, unsigned slot, s16 column, s16 row, s16 textureWidth,
                                     s16 textureHeight);
Font* Font_GetDebugFont(); // built on the first call; the same pointer afterwards

// Printing (colour is a colour word; its alpha is ignored)
void Font_PrintAligned(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                       vrx::AlignmentModes alignY, const char* text);
void Font_Print(Font* font, u32 colour, float x, float y, float size, const char* text);
void Font_PrintOrigo(Font* font, u32 colour, float size, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                     const char* text); // at the model-view origin
void Font_Printf(Font* font, u32 colour, float x, float y, float size, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
void Font_PrintfOrigo(Font* font, u32 colour, float size, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                      const char* format, ...) __attribute__((format(printf, 6, 7)));
void Font_PrintfAligned(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                        vrx::AlignmentModes alignY, const char* format, ...) __attribute__((format(printf, 8, 9)));
void Font_Icon(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
               vrx::AlignmentModes alignY, vrx::IconSymbol symbol); // one glyph, placed like a one-character text
void Font_SetSpacingOnce(Font* font, float spacingX, float spacingY); // used by the next print, then reset
vec2 _Font_GetTextureCoordinate(Font* font, char c);                  // (0, 0) for a slot outside the font
vec2 _Font_GetTextureCoordinateGlyph(Font* font, vrx::IconSymbol symbol);

// The debug font's picture: 128 x 64 colour map indices, top row first, and its two RGB entries.
extern const unsigned char header_data[8192];
extern const unsigned char header_data_cmap[6];
