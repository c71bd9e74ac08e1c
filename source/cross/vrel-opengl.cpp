// View set-up, state switches and immediate-mode wrappers over fixed-function OpenGL and GLU.
#include "vrel/vrel-opengl.h"

#include <GL/gl.h>
#include <GL/glu.h>


#include "vrel/vrel-draw.h"
#include "vrel/vrel-system.h"

void vrel_InitOrthoProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(vrel_GetScreenWidth()), 0.0, static_cast<double>(vrel_GetScreenHeight()));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Shifts vertices onto pixel centres so 2D lines and edges land on whole pixels.
    glTranslatef(0.375f, 0.375f, 0.0f);
}

void vrel_InitPerspectiveProjection(float fovY, float zNear, float zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(static_cast<double>(fovY), static_cast<double>(vrel_GetAspectRatio()), static_cast<double>(zNear),
                   static_cast<double>(zFar));
}

void vrel_InitCamera(vec3 eye, vec3 target, vec3 up)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
#ifdef __EMSCRIPTEN__
    // The browser's GLU (emscripten 3.1.6) hands gluLookAt's arguments to its matrix library in the
    // wrong order and leaves the matrix as it was: the drawing layer's look-at, the same view, instead.
    float view[16];
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    Draw_LookAt(eye, target, up);
    Draw_GetMatrix(DrawModelView, view);
    glLoadMatrixf(view);
#else
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
#endif
}

void vrel_glClear(unsigned mask) { glClear(mask); }

void vrel_glSetTransparency(bool enabled)
{
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void vrel_glSetAlphaTest(bool enabled) { glAlphaFunc(enabled ? GL_GEQUAL : GL_ALWAYS, 0.5f); }

void vrel_glColor4f(Color4f c) { glColor4f(c.red, c.green, c.blue, c.alpha); }
void vrel_glColor4fa(Color4f c, float alpha) { glColor4f(c.red, c.green, c.blue, alpha); }
void vrel_glVertexV3F(vec3 v) { glVertex3f(v.x, v.y, v.z); }
void vrel_glVertexV3F_xy(vec3 v) { glVertex2f(v.x, v.y); }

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
