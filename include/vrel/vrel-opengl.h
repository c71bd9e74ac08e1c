// vrel-opengl: view set-up, state switches and immediate-mode wrappers, over the drawing layer
// (vrel-draw.h), whose matrix stacks, state and Draw_Begin/Draw_End they use.
#pragma once
#include "vrel/vrel-draw.h"
#include "vrel/vrel-types.h"
#include "vrel/vrel-util.h"

// Views
void vrel_InitOrthoProjection(); // 2D view over the 640 x 480 logical screen, y up; leaves the model-view current, with a 0.375 shift
void vrel_InitPerspectiveProjection(float fovY, float zNear, float zFar); // degrees; leaves the projection current
void vrel_InitCamera(vec3 eye, vec3 target, vec3 up); // model-view = look-at, and current
void vrel_glClear(unsigned mask);                     // draws what is batched, then glClear with the caller's buffer bits

// State switches
void vrel_glSetTransparency(bool enabled); // blending on or off; source alpha, one minus source alpha
void vrel_glSetAlphaTest(bool enabled);    // keep only fragments of alpha >= 0.5, or all

// Immediate-mode wrappers (between the caller's Draw_Begin and Draw_End)
void vrel_glColor4f(Color4f colour);
void vrel_glColor4fa(Color4f colour, float alpha);    // the colour's own alpha is ignored
void vrel_glVertexV3F(vec3 v);
void vrel_glVertexV3F_xy(vec3 v);                    // z ignored
void vrel_glTriangleV3F(vec3 a, vec3 b, vec3 c);
void vrel_glTriangleV3F_xy(vec3 a, vec3 b, vec3 c);  // Draw_Vertex2f of each
