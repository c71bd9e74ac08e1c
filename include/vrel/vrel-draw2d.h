// vrel-draw2d: untextured 2D shapes in logical screen units, and DrawText with the debug font.
// Colours are colour words; their alpha is ignored (the current alpha becomes 1). Expects the drawing layer untextured.
#pragma once
#include "vrel/vrel-types.h"

void DrawLine(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour);
void DrawRectangle(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour);      // filled; corners in any order
void DrawRectangleLines(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour); // outline
void DrawQuad(s16 x0, s16 y0, s16 x1, s16 y1, s16 x2, s16 y2, s16 x3, s16 y3, u32 colour); // corners in order
void DrawText(s16 x, s16 y, const char* text, u32 colour); // debug font, 8 units high, y is the top of the first line
