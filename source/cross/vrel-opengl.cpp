// View set-up, state switches and immediate-mode wrappers, over the drawing layer.
#include "vrel/vrel-opengl.h"

#include <GL/gl.h>

#include "vrel/vrel-draw.h"
#include "vrel/vrel-system.h"

// Sets up the projection and camera matrices and forwards colours, vertices and switches to the
// drawing layer. The orthographic set-up ends with the model-view matrix current, while the
// perspective one leaves the projection current until vrel_InitCamera switches over.
void vrel_InitOrthoProjection()
{
    Draw_MatrixMode(DrawProjection);
    Draw_LoadIdentity();
    Draw_Ortho(0.0f, static_cast<float>(vrel_GetScreenWidth()), 0.0f, static_cast<float>(vrel_GetScreenHeight()), -1.0f, 1.0f);
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    // Shifts vertices onto pixel centres so 2D lines and edges land on whole pixels.
    Draw_Translate(0.375f, 0.375f, 0.0f);
}

void vrel_InitPerspectiveProjection(float fovY, float zNear, float zFar)
{
    Draw_MatrixMode(DrawProjection);
    Draw_LoadIdentity();
    Draw_Perspective(fovY, vrel_GetAspectRatio(), zNear, zFar);
}

void vrel_InitCamera(vec3 eye, vec3 target, vec3 up)
{
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    Draw_LookAt(eye, target, up);
}

void vrel_glClear(unsigned mask) { Draw_Clear(mask); }

void vrel_glSetTransparency(bool enabled)
{
    Draw_SetBlend(enabled);
    // Set even when blending is switched off. A source alpha of 0.25 mixes a quarter of the new
    // colour with three quarters of the old.
    Draw_SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void vrel_glSetAlphaTest(bool enabled) { Draw_SetAlphaTest(enabled, 0.5f); }

void vrel_glColor4f(Color4f c) { Draw_Color4f(c.red, c.green, c.blue, c.alpha); }
// The given alpha replaces c.alpha; the two are not multiplied.
void vrel_glColor4fa(Color4f c, float alpha) { Draw_Color4f(c.red, c.green, c.blue, alpha); }
void vrel_glVertexV3F(vec3 v) { Draw_Vertex3f(v.x, v.y, v.z); }
void vrel_glVertexV3F_xy(vec3 v) { Draw_Vertex2f(v.x, v.y); }

// Begins and ends no primitive itself, so several triangles can go into one batch.
void vrel_glTriangleV3F(vec3 a, vec3 b, vec3 c)
{
    vrel_glVertexV3F(a);
    vrel_glVertexV3F(b);
    vrel_glVertexV3F(c);
}

void vrel_glTriangleV3F_xy(vec3 a, vec3 b, vec3 c)
{
    vrel_glVertexV3F_xy(a);
    vrel_glVertexV3F_xy(b);
    vrel_glVertexV3F_xy(c);
}
