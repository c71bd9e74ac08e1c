// vrel-sprite: sprite sheets, pictures cut into equal frames, drawn one frame at a time.
//
// A sheet is a Font whose first character is 0, so frame n is glyph slot n: frames are numbered left
// to right and top to bottom, image width / frame width to a row. Frames 0 to 127 can be drawn.
// A frame is drawn `scale` units high and aspect x scale wide. Without alignment the anchor is its
// top-left corner (the frame extends right and down, y up); Centered centres it on the anchor;
// JustifyEnd puts its right edge, and its bottom edge, on the anchor.
// Drawing sets the colour (alpha ignored) and leaves the drawing layer untextured (texture 0); it
// does not touch the alpha test or blending, which are the caller's.
#pragma once
#include "vrel/vrel-font.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-types.h"

struct Sprite {
    Font* font; // the frame grid; not owned
};

// Making sprites (never freed)
Sprite* Sprite_Load(Font* font);  // wraps a frame grid
u16 Sprite_GetWidth(Sprite* sprite);   // frame width in pixels
u16 Sprite_GetHeight(Sprite* sprite);  // frame height in pixels

// Drawing
vec2 Sprite_AdjustDrawingPosition(Sprite* sprite, int x, int y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                                  float scale); // the top-left corner Sprite_Draw2D would use
void Sprite_Draw2D(Sprite* sprite, char frame, int x, int y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                   float scale, unsigned colour);
void Sprite_Draw3D(Sprite* sprite, char frame, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY, float scale,
                   unsigned colour); // at the model-view origin, in its z = 0 plane
