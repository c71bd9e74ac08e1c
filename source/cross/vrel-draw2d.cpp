// Untextured 2D shapes in logical screen units, and DrawText with the debug font.
#include "vrel/vrel-draw2d.h"

#include "vrel/vrel-draw.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-util.h"

// Each shape sets one flat colour, then sends its corners as floats between Draw_Begin and
// Draw_End. The integer-coordinate shapes leave that colour set when they return, whereas
// DrawBlendedRectangle puts back the colour and blend settings it found. Text goes to the font
// code instead, with its packed colour unconverted.
static void _Draw2D_SetColour(u32 colour)
{
    Color4f c = ColorToFloats(colour);
    Draw_Color3f(c.red, c.green, c.blue);
}

static void _Draw2D_Vertex(s16 x, s16 y) { Draw_Vertex2f(static_cast<float>(x), static_cast<float>(y)); }

// The rectangle's corners in the order (x0, y0), (x0, y1), (x1, y1), (x1, y0).
static void _Draw2D_RectangleCorners(s16 x0, s16 y0, s16 x1, s16 y1)
{
    _Draw2D_Vertex(x0, y0);
    _Draw2D_Vertex(x0, y1);
    _Draw2D_Vertex(x1, y1);
    _Draw2D_Vertex(x1, y0);
}

void DrawLine(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour)
{
    _Draw2D_SetColour(colour);
    Draw_Begin(DrawLines);
    _Draw2D_Vertex(x0, y0);
    _Draw2D_Vertex(x1, y1);
    Draw_End();
}

void DrawRectangle(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour)
{
    _Draw2D_SetColour(colour);
    Draw_Begin(DrawQuads);
    _Draw2D_RectangleCorners(x0, y0, x1, y1);
    Draw_End();
}

void DrawRectangleLines(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour)
{
    _Draw2D_SetColour(colour); // before the loop: every corner then carries the same attributes
    Draw_Begin(DrawLineLoop);
    // The loop closes itself, so four corners give four edges: 0, 0, 10, 5 runs (0,0), (0,5),
    // (10,5), (10,0) and back to (0,0).
    _Draw2D_RectangleCorners(x0, y0, x1, y1);
    Draw_End();
}

// Corners must follow the outline in either direction; giving them in zigzag order makes the edges
// cross.
void DrawQuad(s16 x0, s16 y0, s16 x1, s16 y1, s16 x2, s16 y2, s16 x3, s16 y3, u32 colour)
{
    _Draw2D_SetColour(colour);
    Draw_Begin(DrawQuads);
    _Draw2D_Vertex(x0, y0);
    _Draw2D_Vertex(x1, y1);
    _Draw2D_Vertex(x2, y2);
    _Draw2D_Vertex(x3, y3);
    Draw_End();
}

void DrawText(s16 x, s16 y, const char* text, u32 colour)
{
    Font* font = Font_GetDebugFont();
    // The font's own characterHeight is passed as the size, so font must not be null here.
    Font_Print(font, colour, static_cast<float>(x), static_cast<float>(y), static_cast<float>(font->characterHeight), text);
}

void DrawBlendedRectangle(float x0, float y0, float x1, float y1, float red, float green, float blue, float alpha)
{
    // Read before anything is changed, since the restore at the end depends on these values.
    DrawState was = Draw_GetState();
    float colour[4];
    Draw_GetColour(colour);
    Draw_SetBlend(true);
    Draw_SetBlendFunc(0x0302, 0x0303); // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Draw_Color4f(red, green, blue, alpha);
    Draw_Begin(DrawQuads);
    // These corners run the opposite way round to _Draw2D_RectangleCorners, which matters if face
    // culling is on.
    Draw_Vertex2f(x0, y0);
    Draw_Vertex2f(x1, y0);
    Draw_Vertex2f(x1, y1);
    Draw_Vertex2f(x0, y1);
    Draw_End();
    Draw_SetBlend(was.blend);
    Draw_SetBlendFunc(was.blendSource, was.blendDestination);
    Draw_Color4f(colour[0], colour[1], colour[2], colour[3]);
}
