/*
 * Gives tests a shared window with an OpenGL 3.3 core context, a known drawing state, and ways to
 * look at the result. The window outlives a single test, so SetUp puts the state back before the
 * next one. The pixel readers flush the batched vertices and wait for GL before they copy from the
 * back buffer, while Batched looks at the vertices before they are drawn. Saved pictures are
 * compared by loading both and counting the pixels that differ.
 */
#include "gl-fixture.h"
#include "vrel/vrel-png.h"

#include "capture.h"

#include <GL/freeglut.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vrel/vrel-opengl.h"

static const int WINDOW_WIDTH = 640;
static const int WINDOW_HEIGHT = 480;

static void _NoDisplay() {}

void GLFixture::SetUpTestSuite()
{
    // gtest calls this once for a test suite, and several suites can share the program, so the
    // flag keeps the window to one.
    static bool open = false;
    if (open) return;
    int argumentCount = 1;
    char name[] = "vrel-test";
    char* arguments[] = {name, nullptr};
    glutInit(&argumentCount, arguments);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutCreateWindow("vrel test");
    glutDisplayFunc(_NoDisplay);
    ASSERT_TRUE(Draw_Init());
    open = true;
}

void GLFixture::SetUp()
{
    // Vertices left by an earlier test are drawn now, so they can't come out after the clear
    // below.
    Draw_Flush();
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    Draw_SetBlend(false);
    Draw_SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Draw_SetDepthTest(false);
    Draw_SetDepthMask(true);
    Draw_BindTexture(0);
    Draw_SetAlphaTest(false, 0.0f);
    Draw_SetShading(DrawSmooth);
    Draw_UseShader(nullptr);
    Draw_SetTextureFilter(DrawTextureOwnFilter);
    Draw_SetBlendEquation(GL_FUNC_ADD);
    Draw_SetCullFace(false);
    // glClear obeys the scissor, the colour mask and the depth mask, so they must be reset before
    // Draw_Clear or old pixels could remain.
    Draw_SetScissor(false, 0, 0, 0, 0);
    Draw_SetColourMask(true, true, true, true);
    glClearColor(0, 0, 0, 1);
    Draw_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw_Color4f(1, 1, 1, 1);
    vrel_InitOrthoProjection();
    glReadBuffer(GL_BACK);
}

Pixel GLFixture::ReadPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    Draw_Flush();
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<vec3> GLFixture::Batched()
{
    std::vector<vec3> window;
    for (int vertex = 0; vertex < Draw_BatchedVertexCount(); ++vertex) {
        float clip[4];
        Draw_GetBatchedPosition(vertex, clip);
        // Divides by w, then maps -1..1 to the window: clip (0, 0, 0, 1) becomes (320, 240, 0.5).
        window.push_back({(clip[0] / clip[3] + 1) * 0.5f * WINDOW_WIDTH, (clip[1] / clip[3] + 1) * 0.5f * WINDOW_HEIGHT,
                          (clip[2] / clip[3] + 1) * 0.5f});
    }
    Draw_Flush();
    return window;
}

// Needs x1 >= x0 and y1 >= y0, as the buffer size comes from the differences: 0, 0, 2, 3 reads 24
// bytes and calls match six times.
int GLFixture::CountPixels(int x0, int y0, int x1, int y1, bool (*match)(Pixel))
{
    int width = x1 - x0, height = y1 - y0;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    Draw_Flush();
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (match(Pixel{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]})) ++count;
    return count;
}

bool GLFixture::SavePNG(const std::string& path)
{
    std::vector<unsigned char> rgb(WINDOW_WIDTH * WINDOW_HEIGHT * 3);
    Draw_Flush();
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so the cleanup for a failed write sits in this
    // one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, WINDOW_WIDTH, WINDOW_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's first row is the bottom one and PNG's the top one, so rows go out from 479 down to 0.
    for (int y = WINDOW_HEIGHT - 1; y >= 0; --y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * WINDOW_WIDTH * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return true;
}

bool PixelNear(Pixel p, int r, int g, int b, int tolerance)
{
    return abs(p.r - r) <= tolerance && abs(p.g - g) <= tolerance && abs(p.b - b) <= tolerance;
}

// The caller owns the picture and frees it with PNG_DeleteData, then delete, as _FreePicture does.
PNGFile* ReadPicture(const std::string& path)
{
    PNGFile* picture = nullptr;
    CaptureStdout([&] { picture = PNG_ReadFile(path.c_str()); });
    return picture;
}

int CountColour(PNGFile* picture, u32 colour, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += PNG_GetRGBA(picture, x, y) == colour;
    return count;
}

static void _FreePicture(PNGFile* picture)
{
    if (picture == nullptr) return;
    PNG_DeleteData(picture);
    delete picture;
}

static double _DifferingShare(PNGFile* picture, PNGFile* reference)
{
    if (!picture || !reference || picture->width != reference->width || picture->height != reference->height) return 1.0;
    int differing = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            u32 a = PNG_GetRGBA(picture, x, y), b = PNG_GetRGBA(reference, x, y);
            // Shifts 8, 16 and 24 leave out the lowest byte. A channel of 100 against 113 still
            // matches and against 114 differs; the break counts a pixel once however many channels
            // differ.
            for (int shift = 8; shift < 32; shift += 8) {
                if (abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 13) {
                    ++differing;
                    break;
                }
            }
        }
    return static_cast<double>(differing) / (picture->width * picture->height);
}

double DifferingShare(const std::string& path, const std::string& referencePath)
{
    PNGFile *picture = ReadPicture(path), *reference = ReadPicture(referencePath);
    // EXPECT rather than ASSERT: the function goes on, gets 1.0 for a missing picture and still
    // frees the other one.
    EXPECT_TRUE(picture && reference) << path << " " << referencePath;
    double share = _DifferingShare(picture, reference);
    _FreePicture(picture);
    _FreePicture(reference);
    return share;
}
