// vrel-target: render targets, pictures drawn offscreen and then used as textures.
//
// Between Target_Begin and Target_End everything the show draws goes into the target (its whole
// area is the viewport); Target_End goes back to what was drawn into before, the screen (or a
// capture's frame) or an outer target. The screen is the default target: no call is needed for it.
// A target's picture is an Image (bottom row first, like every image), so Image_Draw2DAbsolute,
// Draw_BindTexture or Shader_SetTexture use it as any other.
//
// Beyond a plain picture, a target may keep colours past 1 (half or full floats: HDR, accumulation,
// particle state), several pictures a shader writes at once (`layout(location = 1) out vec4 ...`),
// a depth picture a shader reads (depth of field, soft particles), and be drawn multisampled: its
// pictures are then resolved from the samples at Target_End.
#pragma once
#include "vrel/vrel-image.h"
#include "vrel/vrel-types.h"

enum TargetFormat { TargetRGBA8, TargetRGBA16F, TargetRGBA32F };

static const int TARGET_MAX_COLOURS = 4;

struct TargetOptions {
    TargetFormat format = TargetRGBA8;
    int colourCount = 1;       // pictures written at once, 1 to TARGET_MAX_COLOURS
    bool depth = false;        // a depth buffer
    bool depthTexture = false; // ... that a shader reads (Target_GetDepth); implies depth
    int samples = 0;           // 2 or more: drawn multisampled (up to what the GL takes)
};

struct RenderTarget {
    u32 framebuffer;    // holds the pictures
    u32 depth;          // a depth renderbuffer, 0 without depth or with a depth picture
    Image* image;       // the (first) colour picture (linear filtering, edges clamped)
    float windowScale;  // > 0: the target follows the screen's drawn size times this; 0: fixed size
    bool withDepth;
    TargetOptions options;
    Image* colours[TARGET_MAX_COLOURS]; // colours[0] is image
    Image* depthImage;                  // with a depth picture
    u32 multisampled;                   // with samples: the framebuffer drawn into, resolved into framebuffer
    u32 sampleBuffers[TARGET_MAX_COLOURS + 1]; // its colour renderbuffers, then its depth's
};

// Making targets (never freed): null, told on stderr, when OpenGL refuses the size or the format.
RenderTarget* Target_Create(int width, int height, bool withDepth);
RenderTarget* Target_CreateFollowingWindow(float scale, bool withDepth); // remade at Target_Begin when the window's size changed
RenderTarget* Target_CreateWith(int width, int height, const TargetOptions& options);
RenderTarget* Target_CreateFollowingWindowWith(float scale, const TargetOptions& options);
Image* Target_GetColour(const RenderTarget* target, int index); // null past its pictures
Image* Target_GetDepth(const RenderTarget* target);             // null without a depth picture; depth 0 near to 1 far in red

void Target_Begin(RenderTarget* target); // draw into it (cleared by the caller as wanted); nests
void Target_End();                       // back to what was drawn into before Target_Begin
void Target_CopyToViewport(RenderTarget* target); // its picture copied (not drawn) onto the viewport of what is drawn into now
void Target_SetSmooth(RenderTarget* target, bool smooth); // linear filtering (the default), or nearest texels: cheaper where the picture is read at its own size
int Target_GetWidth(const RenderTarget* target);
int Target_GetHeight(const RenderTarget* target);
