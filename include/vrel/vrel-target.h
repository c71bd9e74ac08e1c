// vrel-target: render targets, pictures drawn offscreen and then used as textures.
//
// Between Target_Begin and Target_End everything the show draws goes into the target (its whole
// area is the viewport); Target_End goes back to what was drawn into before, the screen (or a
// capture's frame) or an outer target. The screen is the default target: no call is needed for it.
// A target's picture is an Image (bottom row first, like every image), so Image_Draw2DAbsolute,
// Draw_BindTexture or Shader_SetTexture use it as any other.
#pragma once
#include "vrel/vrel-image.h"
#include "vrel/vrel-types.h"

struct RenderTarget {
    u32 framebuffer;
    u32 depth;          // a depth renderbuffer, 0 without depth
    Image* image;       // the colour texture (linear filtering, edges clamped)
    float windowScale;  // > 0: the target follows the screen's drawn size times this; 0: fixed size
    bool withDepth;
};

// Making targets (never freed): null, told on stderr, when OpenGL refuses the size.
RenderTarget* Target_Create(int width, int height, bool withDepth);
RenderTarget* Target_CreateFollowingWindow(float scale, bool withDepth); // remade at Target_Begin when the window's size changed

void Target_Begin(RenderTarget* target); // draw into it (cleared by the caller as wanted); nests
void Target_End();                       // back to what was drawn into before Target_Begin
void Target_CopyToViewport(RenderTarget* target); // its picture copied (not drawn) onto the viewport of what is drawn into now
void Target_SetSmooth(RenderTarget* target, bool smooth); // linear filtering (the default), or nearest texels: cheaper where the picture is read at its own size
int Target_GetWidth(const RenderTarget* target);
int Target_GetHeight(const RenderTarget* target);
