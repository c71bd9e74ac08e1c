// OpenGL helpers and 2D shapes, checked by reading back the pixels drawn.
#include <GL/gl.h>

#include "gl-fixture.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-opengl.h"

class OpenGLTest : public GLFixture {};

static bool IsRed(Pixel p) { return PixelNear(p, 255, 0, 0); }

TEST_F(OpenGLTest, OrthoViewPutsTheOriginBottomLeft)
{
    DrawRectangle(0, 0, 10, 10, 0xFF0000FF);
    DrawRectangle(630, 470, 640, 480, 0xFF0000FF);
    EXPECT_EQ(CountPixels(0, 0, 10, 10, IsRed), 100);
    EXPECT_EQ(CountPixels(630, 470, 640, 480, IsRed), 100);
    EXPECT_EQ(CountPixels(0, 0, 640, 480, IsRed), 200);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(modelView[12], 0.375f);
    EXPECT_EQ(modelView[13], 0.375f);
}

TEST_F(OpenGLTest, RectangleCornersInAnyOrderAndAlphaIgnored)
{
    DrawRectangle(110, 60, 100, 50, 0x00FF0000); // reversed corners, alpha byte 0
    Pixel inside = ReadPixel(105, 55);
    EXPECT_TRUE(PixelNear(inside, 0, 255, 0)) << inside.r << "," << inside.g << "," << inside.b;
    EXPECT_TRUE(PixelNear(ReadPixel(111, 55), 0, 0, 0));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[3], 1.0f);
}

TEST_F(OpenGLTest, LinesOutlinesAndQuads)
{
    DrawLine(20, 300, 220, 300, 0xFFFFFF00);
    EXPECT_TRUE(PixelNear(ReadPixel(120, 300), 255, 255, 255));
    DrawRectangleLines(300, 300, 400, 400, 0x0000FFFF);
    EXPECT_TRUE(PixelNear(ReadPixel(300, 350), 0, 0, 255));
    EXPECT_TRUE(PixelNear(ReadPixel(350, 350), 0, 0, 0)); // only the outline
    DrawQuad(500, 100, 600, 100, 600, 200, 500, 200, 0xFF00FFFF);
    EXPECT_TRUE(PixelNear(ReadPixel(550, 150), 255, 0, 255));
}

TEST_F(OpenGLTest, StateSwitchesAndProjections)
{
    vrel_glSetTransparency(true);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    vrel_glSetTransparency(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

    vrel_glSetAlphaTest(true);
    GLint function = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    EXPECT_EQ(function, GL_GEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    vrel_glSetAlphaTest(false);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    EXPECT_EQ(function, GL_ALWAYS);

    vrel_InitPerspectiveProjection(75, 0.1f, 100);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    vrel_InitCamera({0, 0, 1}, {0, 0, 0}, {0, 1, 0});
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // A unit quad at the origin, seen from one unit away, covers the screen's centre.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    vrel_glVertexV3F({-0.1f, -0.1f, 0});
    vrel_glVertexV3F({0.1f, -0.1f, 0});
    vrel_glVertexV3F({0.1f, 0.1f, 0});
    vrel_glVertexV3F({-0.1f, 0.1f, 0});
    glEnd();
    EXPECT_TRUE(IsRed(ReadPixel(320, 240)));
    EXPECT_FALSE(IsRed(ReadPixel(320, 400)));
}

TEST_F(OpenGLTest, ImmediateModeWrappers)
{
    glBegin(GL_TRIANGLES);
    vrel_glColor4fa({0, 1, 0, 0}, 1.0f);
    vrel_glTriangleV3F_xy({10, 10, 99}, {100, 10, -99}, {10, 100, 5});
    vrel_glColor4f({0, 0, 1, 1});
    vrel_glTriangleV3F({200, 10, 0}, {300, 10, 0}, {200, 100, 0});
    glEnd();
    EXPECT_TRUE(PixelNear(ReadPixel(30, 30), 0, 255, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(220, 30), 0, 0, 255));
}
