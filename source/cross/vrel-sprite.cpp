// Sprite sheets: one frame of a frame grid drawn as a textured quad, in 2D or in 3D.
#include "vrel/vrel-sprite.h"

#include "vrel/vrel-draw.h"
#include "vrel/vrel-util.h"

// Draws one cell of a font's character grid as a picture, the frame number taking the place of the
// character. The sprite keeps only the pointer to its font, so the font must outlive it. Both draw
// functions get the top-left corner from Sprite_AdjustDrawingPosition and pass it to _Sprite_Quad,
// which emits the four corners.
Sprite* Sprite_Load(Font* font)
{
    Sprite* sprite = new Sprite();
    sprite->font = font;
    return sprite;
}

// The cell size as the font holds it; the drawn size comes from aspect and scale instead.
u16 Sprite_GetWidth(Sprite* sprite) { return static_cast<u16>(sprite->font->characterWidth); }
u16 Sprite_GetHeight(Sprite* sprite) { return static_cast<u16>(sprite->font->characterHeight); }

// The scale is the drawn height, and y grows upwards. With aspect 0.5, scale 16 and both axes
// centred on (100, 50), the width is 8 and the result (96, 58).
vec2 Sprite_AdjustDrawingPosition(Sprite* sprite, int x, int y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                                  float scale)
{
    float width = sprite->font->aspect * scale;
    float left = static_cast<float>(x), top = static_cast<float>(y);
    if (alignX == vrx::Centered)
        left -= 0.5f * width;
    else if (alignX == vrx::JustifyEnd)
        left -= width;
    // The quad hangs down from top, so raising top by the full scale rests its bottom edge on y.
    if (alignY == vrx::Centered)
        top += 0.5f * scale;
    else if (alignY == vrx::JustifyEnd)
        top += scale;
    return {left, top};
}

// Emits the frame's quad with its top-left corner at (left, top); plane says 2D or z = 0 in 3D.
static void _Sprite_Quad(Sprite* sprite, char frame, float left, float top, float scale, unsigned colour, bool plane3D)
{
    Font* font = sprite->font;
    // Leaves before any draw state is touched, so a font without an image draws nothing.
    if (font->image == nullptr) return;
    float width = font->aspect * scale;
    Color4f c = ColorToFloats(colour);
    DrawFaded faded = Draw_BeginFaded(c.red, c.green, c.blue, c.alpha);
    Draw_BindTexture(font->image->textureName);
    vec2 uv = _Font_GetTextureCoordinate(font, frame);
    const float corners[4][4] = {
        {uv.x, uv.y, left, top - scale},
        {uv.x + font->glyphWidth, uv.y, left + width, top - scale},
        {uv.x + font->glyphWidth, uv.y + font->glyphHeight, left + width, top},
        {uv.x, uv.y + font->glyphHeight, left, top},
    };
    Draw_Begin(DrawQuads);
    for (const float* corner : corners) {
        Draw_TexCoord2f(corner[0], corner[1]);
        if (plane3D)
            Draw_Vertex3f(corner[2], corner[3], 0.0f);
        else
            Draw_Vertex2f(corner[2], corner[3]);
    }
    Draw_End();
    // Unbinds the sheet so that later drawing does not pick it up.
    Draw_BindTexture(0);
    Draw_EndFaded(faded);
}

void Sprite_Draw2D(Sprite* sprite, char frame, int x, int y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                   float scale, unsigned colour)
{
    vec2 corner = Sprite_AdjustDrawingPosition(sprite, x, y, alignX, alignY, scale);
    _Sprite_Quad(sprite, frame, corner.x, corner.y, scale, colour, false);
}

void Sprite_Draw3D(Sprite* sprite, char frame, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY, float scale,
                   unsigned colour)
{
    // The anchor is the origin of the current space, so the caller places the sprite through the
    // matrices.
    vec2 corner = Sprite_AdjustDrawingPosition(sprite, 0, 0, alignX, alignY, scale);
    _Sprite_Quad(sprite, frame, corner.x, corner.y, scale, colour, true);
}
