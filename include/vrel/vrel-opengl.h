// vrel-opengl: view set-up, state switches and immediate-mode wrappers over fixed-function OpenGL.
#pragma once
#include "vrel/vrel-types.h"
#include "vrel/vrel-util.h"

// Views
void vrel_InitOrthoProjection(); // 2D view over the 640 x 480 logical screen, y up; leaves GL_MODELVIEW with a 0.375 shift
void vrel_InitPerspectiveProjection(float fovY, float zNear, float zFar); // degrees; leaves GL_PROJECTION
void vrel_InitCamera(vec3 eye, vec3 target, vec3 up); // GL_MODELVIEW = look-at
void vrel_glClear(unsigned mask);                     // glClear with the caller's buffer bits

// State switches
void vrel_glSetTransparency(bool enabled); // GL_BLEND on or off; blend function source alpha, one minus source alpha
void vrel_glSetAlphaTest(bool enabled);    // alpha function GEQUAL 0.5 or ALWAYS; does not toggle GL_ALPHA_TEST

// Immediate-mode wrappers (between the caller's glBegin and glEnd)
void vrel_glColor4f(Color4f colour);
void vrel_glColor4fa(Color4f colour, float alpha);    // the colour's own alpha is ignored
void vrel_glVertexV3F(vec3 v);
void vrel_glVertexV3F_xy(vec3 v);                    // z ignored
void vrel_glTriangleV3F(vec3 a, vec3 b, vec3 c);
void vrel_glTriangleV3F_xy(vec3 a, vec3 b, vec3 c);  // glVertex2f of each
