// vrel-truetype: text in TrueType and OpenType fonts, rasterised by FreeType into a glyph atlas and
// drawn through the drawing layer.
//
//   static TrueTypeFont* title;                                   // in init:
//   title = TrueType_Load("assets/DejaVuSans.ttf", 48);           // rasterised at 48 pixels
//   TrueType_Print(title, 0xFFFFFFFF, -0.9f, 0.5f, 0.2f, "Grüße"); // in draw
//
// A font is loaded at one pixel size; its glyphs are rasterised when first printed, into an atlas of
// its own (1024 x 1024 texels, started afresh when full). Text is UTF-8 (a malformed byte shows as
// U+FFFD), kerned where the font has kerning, and anti-aliased: it is drawn blended (source alpha, one
// minus source alpha, unless the show set blending itself) and fades with its colour's alpha times the
// current colour's, like every picture. A print is one draw call however long the text.
//
// Placement is that of the bitmap fonts (vrel-font.h): size is the font's em in drawing units, y the
// top of the first line (the ascender), "\n" starts a line the font's line height lower; centring and
// end alignment use the widest line's drawn width.
//
// A font file that is missing, damaged or not a font is told on stderr with its name, and the font
// then prints with the debug font, so a show runs on.
#pragma once
#include "vrel/vrel-image.h"
#include "vrel/vrel-types.h"

struct TrueTypeFont;

TrueTypeFont* TrueType_Load(const char* path, int pixelSize); // never null; pixelSize 4 to 256
bool TrueType_IsLoaded(const TrueTypeFont* font);             // false where the debug font stands in
void TrueType_Delete(TrueTypeFont* font);                      // the font and its atlas
void TrueType_Print(TrueTypeFont* font, u32 colour, float x, float y, float size, const char* text);
void TrueType_PrintAligned(TrueTypeFont* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                           vrx::AlignmentModes alignY, const char* text);
float TrueType_TextWidth(TrueTypeFont* font, float size, const char* text); // the widest line, in drawing units
