// The drawing layer on an OpenGL 3.3 core context (Mesa llvmpipe under Xvfb): its matrices against
// the fixed-function pipeline's own (asked of a compatibility context), its primitives, state and
// batching read back as pixels.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "vrel/vrel-draw.h"

static const int SIZE = 64;

// A hidden GLUT window with a context of the asked profile, current while the object lives.
class Context {
public:
    explicit Context(bool core)
    {
        static bool initialised = false;
        if (!initialised) {
            int argc = 1;
            char name[] = "test_draw";
            char* argv[] = {name, nullptr};
            glutInit(&argc, argv);
            initialised = true;
        }
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(SIZE, SIZE);
        glutInitContextVersion(core ? 3 : 2, core ? 3 : 1);
        glutInitContextProfile(core ? GLUT_CORE_PROFILE : GLUT_COMPATIBILITY_PROFILE);
        window = glutCreateWindow("test_draw");
    }
    ~Context() { glutDestroyWindow(window); }

private:
    int window;
};

// ---------------------------------------------------------------------------------------------
// Matrices: each case made by the layer and by fixed-function GL with GLU, which must agree.

struct MatrixCase {
    const char* name;
    std::function<void()> layer, fixedFunction;
};

TEST(DrawMatrices, AgreeWithTheFixedFunctionPipeline)
{
    Context compatibility(false);
    const float custom[16] = {1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 5, 6, 7, 1};
    const std::vector<MatrixCase> cases = {
        {"translate", [] { Draw_Translate(1.5f, -2, 3); }, [] { glTranslatef(1.5f, -2, 3); }},
        {"rotate", [] { Draw_Rotate(37, 1, 2, 3); }, [] { glRotatef(37, 1, 2, 3); }},
        {"scale", [] { Draw_Scale(2, 0.5f, -1); }, [] { glScalef(2, 0.5f, -1); }},
        {"perspective", [] { Draw_Perspective(60, 4.0f / 3, 0.5f, 100); }, [] { gluPerspective(60, 4.0 / 3, 0.5, 100); }},
        {"ortho", [] { Draw_Ortho(0, 640, 0, 480, -1, 1); }, [] { glOrtho(0, 640, 0, 480, -1, 1); }},
        {"look at", [] { Draw_LookAt({1, 2, 5}, {0, 0.5f, 0}, {0, 1, 0}); }, [] { gluLookAt(1, 2, 5, 0, 0.5, 0, 0, 1, 0); }},
        {"multiply", [&] { Draw_MultMatrix(custom); }, [&] { glMultMatrixf(custom); }},
        {"in order", [] { Draw_Translate(1, 0, 0), Draw_Rotate(90, 0, 0, 1), Draw_Scale(2, 2, 2); },
         [] { glTranslatef(1, 0, 0), glRotatef(90, 0, 0, 1), glScalef(2, 2, 2); }},
        {"pushed and popped", [] { Draw_Translate(1, 2, 3), Draw_PushMatrix(), Draw_Rotate(45, 0, 1, 0), Draw_PopMatrix(); },
         [] { glTranslatef(1, 2, 3), glPushMatrix(), glRotatef(45, 0, 1, 0), glPopMatrix(); }},
    };
    for (const MatrixCase& c : cases) {
        Draw_MatrixMode(DrawModelView);
        Draw_LoadIdentity();
        c.layer();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        c.fixedFunction();
        float ours[16], theirs[16];
        Draw_GetMatrix(DrawModelView, ours);
        glGetFloatv(GL_MODELVIEW_MATRIX, theirs);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-4f) << c.name << " element " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures on a core context

class DrawCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = new Context(true);
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        ASSERT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "a core profile, where no fixed-function call would draw";
        ASSERT_TRUE(Draw_Init());
        glViewport(0, 0, SIZE, SIZE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Draw_MatrixMode(DrawProjection);
        Draw_LoadIdentity();
        Draw_Ortho(0, SIZE, 0, SIZE, -1, 1);
        Draw_MatrixMode(DrawModelView);
        Draw_LoadIdentity();
    }
    void TearDown() override
    {
        Draw_Shutdown();
        delete context;
    }
    // The pixel at (x, y), origin bottom left, as 0xRRGGBB, after the batch is drawn.
    static unsigned Pixel(int x, int y)
    {
        Draw_Flush();
        glFinish();
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return static_cast<unsigned>(rgba[0]) << 16 | rgba[1] << 8 | rgba[2];
    }
    static void Quad(float x0, float y0, float x1, float y1)
    {
        Draw_Begin(DrawQuads);
        Draw_Vertex2f(x0, y0), Draw_Vertex2f(x1, y0), Draw_Vertex2f(x1, y1), Draw_Vertex2f(x0, y1);
        Draw_End();
    }
    Context* context = nullptr;
};

TEST_F(DrawCore, EveryPrimitiveDrawsWhereFixedFunctionWould)
{
    Draw_Color3f(1, 0, 0);
    Quad(2, 2, 14, 14); // a quad
    Draw_Color3f(0, 1, 0);
    Draw_Begin(DrawTriangleFan); // a square as a fan
    Draw_Vertex2f(18, 2), Draw_Vertex2f(30, 2), Draw_Vertex2f(30, 14), Draw_Vertex2f(18, 14);
    Draw_End();
    Draw_Color3f(0, 0, 1);
    Draw_Begin(DrawTriangleStrip); // a square as a strip
    Draw_Vertex2f(34, 2), Draw_Vertex2f(46, 2), Draw_Vertex2f(34, 14), Draw_Vertex2f(46, 14);
    Draw_End();
    Draw_Color3f(1, 1, 0);
    Draw_Begin(DrawLineLoop); // an outline: its closing side is drawn
    Draw_Vertex2f(2.5f, 20.5f), Draw_Vertex2f(14.5f, 20.5f), Draw_Vertex2f(14.5f, 30.5f), Draw_Vertex2f(2.5f, 30.5f);
    Draw_End();
    Draw_Color3f(1, 1, 1);
    Draw_SetPointSize(3);
    Draw_Begin(DrawPoints);
    Draw_Vertex2f(40.5f, 40.5f);
    Draw_End();

    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(40, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(2, 25), 0xFFFF00u) << "the loop's closing side";
    EXPECT_EQ(Pixel(8, 25), 0x000000u) << "an outline is not filled";
    EXPECT_EQ(Pixel(41, 41), 0xFFFFFFu) << "a point three pixels wide";
    EXPECT_EQ(Pixel(50, 50), 0x000000u);
}

TEST_F(DrawCore, FlatShadingTakesEachPrimitivesLastVertex)
{
    Draw_SetShading(DrawFlat);
    Draw_Begin(DrawQuads);
    Draw_Color3f(1, 0, 0), Draw_Vertex2f(0, 0);
    Draw_Color3f(0, 1, 0), Draw_Vertex2f(32, 0);
    Draw_Color3f(0, 0, 1), Draw_Vertex2f(32, 32);
    Draw_Color3f(1, 1, 1), Draw_Vertex2f(0, 32);
    Draw_End();
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(Pixel(28, 28), 0xFFFFFFu);
    Draw_SetShading(DrawSmooth);
    Draw_Begin(DrawTriangles);
    Draw_Color3f(1, 0, 0), Draw_Vertex2f(32, 32);
    Draw_Color3f(1, 0, 0), Draw_Vertex2f(64, 32);
    Draw_Color3f(0, 0, 1), Draw_Vertex2f(32, 64);
    Draw_End();
    unsigned blend = Pixel(40, 44);
    EXPECT_GT(blend >> 16, 0x40u) << std::hex << blend;
    EXPECT_GT(blend & 0xFF, 0x40u) << std::hex << blend;
}

TEST_F(DrawCore, TexturesBlendingAlphaTestAndDepth)
{
    // A 2 x 1 texture: opaque white, then a quarter-transparent red.
    const unsigned char texels[] = {255, 255, 255, 255, 255, 0, 0, 64};
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    Draw_BindTexture(texture);
    Draw_SetAlphaTest(true, 0.5f); // the transparent half is not drawn
    Draw_Color4f(0, 1, 1, 1);      // modulated: white becomes the colour
    Draw_Begin(DrawQuads);
    Draw_TexCoord2f(0, 0), Draw_Vertex2f(0, 0);
    Draw_TexCoord2f(1, 0), Draw_Vertex2f(32, 0);
    Draw_TexCoord2f(1, 1), Draw_Vertex2f(32, 16);
    Draw_TexCoord2f(0, 1), Draw_Vertex2f(0, 16);
    Draw_End();
    EXPECT_EQ(Pixel(8, 8), 0x00FFFFu);
    EXPECT_EQ(Pixel(24, 8), 0x000000u) << "below the alpha test";

    Draw_BindTexture(0);
    Draw_SetAlphaTest(false, 0.0f);
    Draw_SetBlend(true);
    Draw_Color4f(1, 1, 1, 1);
    Quad(0, 32, 32, 48);
    Draw_Color4f(0, 0, 0, 0.5f); // half black over white
    Quad(0, 32, 32, 48);
    unsigned grey = Pixel(16, 40);
    EXPECT_NEAR(static_cast<int>(grey >> 16), 128, 2) << std::hex << grey;
    Draw_SetBlend(false);

    // The near square first, then a far one over it: the depth test keeps the near one.
    glClear(GL_DEPTH_BUFFER_BIT);
    Draw_SetDepthTest(true);
    Draw_Begin(DrawQuads);
    Draw_Color3f(0, 1, 0);
    Draw_Vertex3f(40, 40, 0.5f), Draw_Vertex3f(60, 40, 0.5f), Draw_Vertex3f(60, 60, 0.5f), Draw_Vertex3f(40, 60, 0.5f);
    Draw_Color3f(1, 0, 0);
    Draw_Vertex3f(40, 40, -0.5f), Draw_Vertex3f(60, 40, -0.5f), Draw_Vertex3f(60, 60, -0.5f), Draw_Vertex3f(40, 60, -0.5f);
    Draw_End();
    EXPECT_EQ(Pixel(50, 50), 0x00FF00u);
    Draw_SetDepthTest(false);
    glDeleteTextures(1, &texture);
}

// A hundred quads, each under its own matrix, are one draw; each change of texture or blending is another.
TEST_F(DrawCore, MatrixChangesBatchStateChangesFlush)
{
    Draw_EndFrame();
    for (int i = 0; i < 100; ++i) {
        Draw_PushMatrix();
        Draw_Translate(static_cast<float>(i % 10) * 6, static_cast<float>(i / 10) * 6, 0);
        Draw_Color3f(1, 1, 1);
        Quad(0, 0, 4, 4);
        Draw_PopMatrix();
    }
    Draw_EndFrame();
    EXPECT_EQ(Draw_CallsLastFrame(), 1);
    EXPECT_EQ(Pixel(2 + 6 * 9, 2 + 6 * 9), 0xFFFFFFu) << "the last quad, where its matrix put it";

    Draw_EndFrame();
    for (int i = 0; i < 4; ++i) {
        Draw_SetBlend(i % 2 == 1);
        Quad(0, 0, 4, 4);
    }
    Draw_EndFrame();
    EXPECT_EQ(Draw_CallsLastFrame(), 4);
}

// Indexed arrays: the same square as immediate calls would draw, with a colour per vertex.
TEST_F(DrawCore, ElementsDrawTheirIndexedVertices)
{
    const float positions[] = {10, 10, 0, 30, 10, 0, 30, 30, 0, 10, 30, 0};
    const float colours[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    const u32 indices[] = {0, 1, 2, 0, 2, 3};
    Draw_Elements(DrawTriangles, DrawArrays{positions, colours, nullptr, nullptr}, indices, 6);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(40, 40), 0x000000u);
}

// ---------------------------------------------------------------------------------------------
// What the sources call

// The lines of the C and C++ files under the tree's folders that match, as "FILE:LINE: text".
static std::vector<std::string> LinesMatching(const std::vector<std::string>& folders, const std::regex& pattern, int* files)
{
    std::vector<std::string> found;
    *files = 0;
    for (const std::string& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VREL_SOURCE_DIR) + "/" + folder)) {
            std::string extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h" && extension != ".c") continue;
            ++*files;
            std::ifstream file(entry.path());
            std::string line;
            for (int number = 1; std::getline(file, line); ++number)
                if (std::regex_search(line, pattern)) found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
        }
    }
    return found;
}

static std::string Listing(const std::vector<std::string>& lines)
{
    std::ostringstream listing;
    for (const std::string& line : lines) listing << line << "\n";
    return listing.str();
}

// Nothing of the framework, the show or the examples calls what OpenGL 3.3 core and WebGL 2 lack.

TEST(DrawLayer, NoFixedFunctionCallIsLeftInTheSources)
{
    const std::regex fixedFunction(
        R"(\b(glBegin|glEnd|glVertex[234]|glColor[34]|glTexCoord[1234]|glNormal3|glMatrixMode|glLoadIdentity|glLoadMatrix|)"
        R"(glMultMatrix|glPushMatrix|glPopMatrix|glRotate[fd]|glTranslate[fd]|glScale[fd]|glOrtho|glFrustum|glu[A-Z]\w*|)"
        R"(gl(Enable|Disable)ClientState|gl(Vertex|Color|TexCoord|Normal)Pointer|glAlphaFunc|glShadeModel|glLight|glMaterial|)"
        R"(glFog|glTexEnv|glRasterPos|glDrawPixels|glPushAttrib|glPopAttrib|glCallList|glNewList)\w*\s*\(|)"
        R"(\b(GL_QUADS|GL_ALPHA_TEST|GL_CLAMP|GL_MODELVIEW_MATRIX|GL_CURRENT_COLOR)\b|gl(Enable|Disable)\(\s*GL_TEXTURE_2D)");
    int files = 0;
    std::vector<std::string> found = LinesMatching({"source", "demo", "examples", "include"}, fixedFunction, &files);
    EXPECT_GT(files, 50);
    EXPECT_TRUE(found.empty()) << Listing(found);
    EXPECT_TRUE(std::regex_search("    glRotatef(a, 0, 0, 1);", fixedFunction)); // the pattern finds what it is for
    EXPECT_TRUE(std::regex_search("glEnable(GL_TEXTURE_2D);", fixedFunction));
    EXPECT_FALSE(std::regex_search("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);", fixedFunction));
}

// GL is called by the drawing layer (its draw, shader and target files) and the platform's context
// set-up alone: pictures upload, captures read back and runs set their viewport through the layer.
TEST(DrawLayer, OnlyTheLayerAndThePlatformsContextCallGL)
{
    const std::regex call(R"(\bgl[A-Z]\w*\s*\()");
    const std::vector<std::string> allowed = {"/source/cross/vrel-draw.cpp", "/source/cross/vrel-shader.cpp",
                                              "/source/cross/vrel-target.cpp", "/source/pc/pc-platform.cpp"};
    int files = 0;
    std::vector<std::string> outside;
    for (const std::string& hit : LinesMatching({"source", "include"}, call, &files)) {
        std::string path = hit.substr(std::string(VREL_SOURCE_DIR).size(), hit.find(':') - std::string(VREL_SOURCE_DIR).size());
        if (std::find(allowed.begin(), allowed.end(), path) == allowed.end()) outside.push_back(hit);
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(outside.empty()) << Listing(outside);
    EXPECT_TRUE(std::regex_search("    glTexImage2D(GL_TEXTURE_2D, 0", call));
    EXPECT_FALSE(std::regex_search("vrel_glClear(GL_COLOR_BUFFER_BIT);", call));
}
