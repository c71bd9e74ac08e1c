// OpenGL helpers and 2D shapes, checked by reading back the pixels drawn.
#include <GL/gl.h>

#include "gl-fixture.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-opengl.h"

// Each test draws through the 2D shape functions or the immediate-mode wrappers into the fixture's
// 640 x 480 screen, then reads pixels back and compares them with the colour expected there.
// Coordinates count from the bottom left, and packed colours read as red, green, blue, alpha from
// the top byte down. OpenGL keeps colour, blending and matrices between calls, so inside a test
// the order of the steps matters.
class OpenGLTest : public GLFixture {};

static bool IsRed(Pixel p) { return PixelNear(p, 255, 0, 0); }

TEST_F(OpenGLTest, OrthoViewPutsTheOriginBottomLeft)
{
    DrawRectangle(0, 0, 10, 10, 0xFF0000FF);
    // This square touches the far corner, 640 and 480 being exclusive bounds: a view one pixel too
    // small would cut its 10 x 10 = 100 pixels.
    DrawRectangle(630, 470, 640, 480, 0xFF0000FF);
    EXPECT_EQ(CountPixels(0, 0, 10, 10, IsRed), 100);
    EXPECT_EQ(CountPixels(630, 470, 640, 480, IsRed), 100);
    // 200 is the sum of the two squares, so no red pixel lies outside them.
    EXPECT_EQ(CountPixels(0, 0, 640, 480, IsRed), 200);
    EXPECT_EQ(Draw_GetMatrixMode(), DrawModelView);
    float modelView[16];
    Draw_GetMatrix(DrawModelView, modelView);
    // Elements 12 and 13 of a column-major matrix are the x and y translation.
    EXPECT_EQ(modelView[12], 0.375f);
    EXPECT_EQ(modelView[13], 0.375f);
}

TEST_F(OpenGLTest, RectangleCornersInAnyOrderAndAlphaIgnored)
{
    DrawRectangle(110, 60, 100, 50, 0x00FF0000); // reversed corners, alpha byte 0
    Pixel inside = ReadPixel(105, 55);
    EXPECT_TRUE(PixelNear(inside, 0, 255, 0)) << inside.r << "," << inside.g << "," << inside.b;
    EXPECT_TRUE(PixelNear(ReadPixel(111, 55), 0, 0, 0));
    float colour[4];
    Draw_GetColour(colour);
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
    // Half-transparent blue over red: blended, then drawn over.
    DrawRectangle(10, 10, 20, 20, 0xFF0000FF);
    auto halfBlue = [] {
        Draw_Color4f(0, 0, 1, 0.5f);
        Draw_Begin(DrawQuads);
        Draw_Vertex2f(10, 10), Draw_Vertex2f(20, 10), Draw_Vertex2f(20, 20), Draw_Vertex2f(10, 20);
        Draw_End();
    };
    vrel_glSetTransparency(true);
    halfBlue();
    // Half of blue plus half of the red below gives 255 * 0.5 = 127.5 in both channels, hence 128
    // with a tolerance of 4 for rounding.
    EXPECT_TRUE(PixelNear(ReadPixel(15, 15), 128, 0, 128, 4));
    vrel_glSetTransparency(false);
    halfBlue();
    EXPECT_TRUE(PixelNear(ReadPixel(15, 15), 0, 0, 255));

    // The alpha test keeps alpha >= 0.5 only.
    vrel_glSetAlphaTest(true);
    for (float alpha : {0.4f, 0.6f}) {
        Draw_Color4f(0, 1, 0, alpha);
        Draw_Begin(DrawQuads);
        // The quad that must vanish stands at x = 30 and the one that must stay at x = 50, so the
        // two readings below tell them apart.
        float x = alpha < 0.5f ? 30 : 50;
        Draw_Vertex2f(x, 10), Draw_Vertex2f(x + 10, 10), Draw_Vertex2f(x + 10, 20), Draw_Vertex2f(x, 20);
        Draw_End();
    }
    vrel_glSetAlphaTest(false);
    EXPECT_TRUE(PixelNear(ReadPixel(35, 15), 0, 0, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(55, 15), 0, 255, 0));

    vrel_InitPerspectiveProjection(75, 0.1f, 100);
    EXPECT_EQ(Draw_GetMatrixMode(), DrawProjection);
    vrel_InitCamera({0, 0, 1}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(Draw_GetMatrixMode(), DrawModelView);
    // A unit quad at the origin, seen from one unit away, covers the screen's centre.
    Draw_Color3f(1, 0, 0);
    Draw_Begin(DrawQuads);
    vrel_glVertexV3F({-0.1f, -0.1f, 0});
    vrel_glVertexV3F({0.1f, -0.1f, 0});
    vrel_glVertexV3F({0.1f, 0.1f, 0});
    vrel_glVertexV3F({-0.1f, 0.1f, 0});
    Draw_End();
    EXPECT_TRUE(IsRed(ReadPixel(320, 240)));
    // At distance 1 a 75-degree view reaches tan(37.5) = 0.77 to either side, so the quad's 0.1
    // spans some 31 pixels above the centre, or 42 if the angle is horizontal. Row 400 is 160
    // above it.
    EXPECT_FALSE(IsRed(ReadPixel(320, 400)));
}

TEST_F(OpenGLTest, ImmediateModeWrappers)
{
    Draw_Begin(DrawTriangles);
    vrel_glColor4fa({0, 1, 0, 0}, 1.0f);
    // The corners carry unlike depths, yet the triangle must be drawn whole: its slanted side is x
    // + y = 110, and the point read, (30, 30), lies inside.
    vrel_glTriangleV3F_xy({10, 10, 99}, {100, 10, -99}, {10, 100, 5});
    vrel_glColor4f({0, 0, 1, 1});
    vrel_glTriangleV3F({200, 10, 0}, {300, 10, 0}, {200, 100, 0});
    Draw_End();
    EXPECT_TRUE(PixelNear(ReadPixel(30, 30), 0, 255, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(220, 30), 0, 0, 255));
}
