// vrel-draw2d: untextured 2D shapes in logical screen units, and DrawText with the debug font.
// Colours are colour words; a shape ignores their alpha (the current alpha becomes 1), text fades with
// it (times the current colour's alpha). Expects the drawing layer untextured.
#pragma once
#include "vrel/vrel-types.h"

void DrawLine(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour);
void DrawRectangle(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour);      // filled; corners in any order
void DrawRectangleLines(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour); // outline
void DrawQuad(s16 x0, s16 y0, s16 x1, s16 y1, s16 x2, s16 y2, s16 x3, s16 y3, u32 colour); // corners in order
void DrawText(s16 x, s16 y, const char* text, u32 colour); // debug font, 8 units high, y is the top of the first line
// Filled and blended over what is drawn (red green blue, alpha); the current colour and blending are
// left as they were, so text drawn after it is not faded by its alpha.
void DrawBlendedRectangle(float x0, float y0, float x1, float y1, float red, float green, float blue, float alpha);
