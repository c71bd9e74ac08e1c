// Images: loading, the checkerboard fallback, aligned placement, tint and the GL state left behind.
#include <GL/gl.h>
#include <zlib.h>

#include <fstream>

#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-shader.h"
#include "modes/png-writer.h"

// Draws plain white textures of known size and measures the result in pixels read back from the
// 640 x 480 screen, so that the tests can compare edges and single colours with numbers worked out
// by hand. Rows run upwards from the bottom, as OpenGL reads them, so a larger y is higher on the
// screen.
class ImageTest : public GLFixture {
protected:
    // A plain white picture of the given size, as a texture.
    static Image* WhiteImage(int width, int height)
    {
        // The cast makes the whole product size_t arithmetic. Bytes of 255 give opaque white,
        // which a tint or a threshold on one channel can be checked against directly.
        std::vector<u8> texels(static_cast<size_t>(width) * height * 4, 255);
        return _Image_CreateRGBA(width, height, texels.data(), GL_NEAREST, 0);
    }
    static bool IsWhite(Pixel p) { return PixelNear(p, 255, 255, 255); }
    // The bounding box of white pixels: x0, y0 inclusive; x1, y1 exclusive.
    static void WhiteBox(int* x0, int* y0, int* x1, int* y1)
    {
        std::vector<unsigned char> rgba(640 * 480 * 4);
        // Flushed before the read, so that drawing still held back is in the pixels.
        Draw_Flush();
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        *x0 = *y0 = 100000;
        *x1 = *y1 = -1;
        // Red alone decides, so a test that measures with this must draw in white on a dark
        // screen. If nothing was drawn, the start values stay (100000 and -1) and match no
        // expected box.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (rgba[(y * 640 + x) * 4] > 128) {
                    *x0 = std::min(*x0, x);
                    *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x + 1);
                    *y1 = std::max(*y1, y + 1);
                }
    }
};

TEST_F(ImageTest, AlignedPlacements)
{
    struct Row {
        int width, height;
        vrx::AlignmentModes alignX, alignY;
        float scale;
        int x0, y0, x1, y1;
    };
    // Expected edges follow from the scaled size. Centred, 100 x 50 at scale 2 is 200 x 100, so
    // the box starts at 320 - 100 = 220 and 240 - 50 = 190. In the 25 x 10 row, 37.5 is cut to 37
    // and its half to 18, giving 320 - 18 = 302 and 302 + 37 = 339. The cast value 12 places the
    // picture horizontally as JustifyStart does, from 320.
    const Row rows[] = {
        {100, 50, vrx::Centered, vrx::Centered, 2.0f, 220, 190, 420, 290},
        {100, 50, vrx::JustifyEnd, vrx::JustifyEnd, 2.0f, 120, 340, 320, 440},
        {100, 50, vrx::JustifyStart, vrx::JustifyStart, 2.0f, 320, 240, 520, 340},
        {25, 10, vrx::Centered, vrx::JustifyStart, 1.5f, 302, 240, 339, 255}, // w = 37: moved left by 18
        {100, 50, static_cast<vrx::AlignmentModes>(12), vrx::Centered, 1.0f, 320, 215, 420, 265},
    };
    for (const Row& row : rows) {
        // Run again for each row to start from the fixture's state: white pixels left by the
        // previous row would widen the box measured here.
        SetUp();
        Image* image = WhiteImage(row.width, row.height);
        Image_Draw2DAligned(image, 320, 240, row.alignX, row.alignY, row.scale);
        int x0, y0, x1, y1;
        WhiteBox(&x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, row.x0) << row.width << " align " << row.alignX;
        EXPECT_EQ(y0, row.y0) << row.width << " align " << row.alignY;
        EXPECT_EQ(x1, row.x1) << row.width;
        EXPECT_EQ(y1, row.y1) << row.width;
    }
}

TEST_F(ImageTest, MissingFileGivesTheCheckerboard)
{
    // Set before the load, so that a prompt raised by the failure meets end of input instead of
    // waiting for someone to type.
    AnswerPromptsWithEndOfInput();
    Image* image = nullptr;
    // Linear is asked for on purpose: the filter check at the end expects nearest, so a fallback
    // that honoured the request would fail it.
    std::string out = CaptureStdout([&] { image = Image_LoadFile("/nonexistent/logo.png", vrx::Linear); });
    ASSERT_NE(image, nullptr);
    EXPECT_NE(out.find("Loading image /nonexistent/logo.png\n"), std::string::npos);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 8);
    EXPECT_EQ(image->formatTag, 3);
    Image_Draw2DAbsolute(image, 0, 0, 80, 80); // 10 window pixels per texel
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), 255, 255, 255));   // texel (0, 0) white
    EXPECT_TRUE(PixelNear(ReadPixel(15, 5), 0, 0, 0));        // texel (1, 0) black
    // This third sample tells a checkerboard from vertical stripes, where texel (1, 1) would be
    // black like (1, 0).
    EXPECT_TRUE(PixelNear(ReadPixel(15, 15), 255, 255, 255)); // texel (1, 1) white
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, image->textureName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST); // whatever was asked for
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Every kind of PNG picture draws its texels' colours (grey ones in red, green and blue), and an
// image asked for with a mipmap filter is drawn textured (it has its mipmaps).
TEST_F(ImageTest, GreyColourAndMipmappedPicturesDrawTheirTexels)
{
    struct Case {
        const char* file;
        vrx::TextureFilterModes filter;
        int pixelsPerTexel;
    };
    // In OpenGL a texture with a mipmap filter but without its smaller levels is incomplete and
    // does not give its texels, even when drawn enlarged as here. The last case would show that.
    for (Case c : {Case{"basn0g08", vrx::Nearest, 10}, Case{"basn4a08", vrx::Nearest, 10}, Case{"basn2c08", vrx::Nearest, 10},
                   Case{"basn2c08", vrx::LinearMipmapLinear, 10}}) {
        std::string path = std::string(VREL_TESTDATA_DIR) + "/pngsuite/" + c.file + ".png";
        Image* image = nullptr;
        PNGFile* png = nullptr;
        // The file is read twice: as a texture to draw, and as pixels to take the expected colours
        // from.
        CaptureStdout([&] { image = LoadImage(path.c_str(), c.filter), png = LoadPNG(path.c_str()); });
        ASSERT_EQ(image->width, 32) << c.file;
        // The last two cases draw the same picture in the same place. Without this clear, a
        // mipmapped image that drew nothing would pass on the pixels left by the case before it.
        vrel_glClear(GL_COLOR_BUFFER_BIT);
        Image_Draw2DAbsolute(image, 0, 0, static_cast<s16>(32 * c.pixelsPerTexel), static_cast<s16>(32 * c.pixelsPerTexel));
        for (int texel : {0, 13, 31}) {
            // Colours are packed with red in the top byte, then green and blue, with alpha lowest.
            // The picture's rows count from the bottom like the screen's, so one index serves both
            // axes.
            u32 expected = PNG_GetRGBA(png, texel, texel);
            // The middle of the texel's square: texel 13 at 10 pixels per texel is read at 135.
            int at = texel * c.pixelsPerTexel + c.pixelsPerTexel / 2;
            Pixel drawn = ReadPixel(at, at);
            // The tolerance of 4 leaves room for the linear filter: the pixel's centre is 5.5
            // pixels into a 10-pixel texel, 0.05 texel past the middle, so a little of the
            // neighbours is blended in.
            EXPECT_TRUE(PixelNear(drawn, expected >> 24, (expected >> 16) & 0xFF, (expected >> 8) & 0xFF, 4))
                << c.file << " filter " << c.filter << " texel " << texel << ": " << drawn.r << "," << drawn.g << "," << drawn.b;
        }
    }
}

TEST_F(ImageTest, PngImageIsUprightAndTinted)
{
    // The suite's basn2c08 has a known gradient; compare its top-left pixel drawn upright.
    std::string path = std::string(VREL_TESTDATA_DIR) + "/pngsuite/basn6a08.png";
    Image* image = nullptr;
    CaptureStdout([&] { image = LoadImage(path.c_str(), vrx::Nearest); });
    ASSERT_EQ(image->width, 32);
    PNGFile* png = nullptr;
    CaptureStdout([&] { png = LoadPNG(path.c_str()); });
    Image_Draw2DAbsolute(image, 0, 0, 320, 320); // 10 pixels per texel
    // Row 31 is the top one, so texel (0, 31) belongs at pixel (5, 315). A picture drawn upside
    // down would put other texels at both corners.
    u32 topLeft = PNG_GetRGBA(png, 0, 31), bottomRight = PNG_GetRGBA(png, 31, 0);
    Pixel top = ReadPixel(5, 315), bottom = ReadPixel(315, 5);
    EXPECT_TRUE(PixelNear(top, topLeft >> 24, (topLeft >> 16) & 0xFF, (topLeft >> 8) & 0xFF));
    EXPECT_TRUE(PixelNear(bottom, bottomRight >> 24, (bottomRight >> 16) & 0xFF, (bottomRight >> 8) & 0xFF));

    Image* white = WhiteImage(4, 4);
    Image_SetTint(white, 1, 0, 0);
    // Drawn clear of the 320-pixel picture above. White multiplied by the tint is the tint itself,
    // hence pure red.
    Image_Draw2DAbsolute(white, 400, 400, 440, 440);
    EXPECT_TRUE(PixelNear(ReadPixel(420, 420), 255, 0, 0));
    // Giving the image a texture name, even the one it has, puts the tint back to white: green was
    // 0 and is 1 again. A tint must therefore be set after this call.
    Image_SetGLName(white, white->textureName, 4, 4, 0);
    EXPECT_EQ(white->tint[1], 1.0f);
}

TEST_F(ImageTest, DrawingLeavesTheLayerUntextured)
{
    Image* image = WhiteImage(2, 2);
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            Image_Draw2DAligned(image, 10, 10, vrx::Centered, vrx::Centered, 1);
        else
            Image_Draw3D(image, vrx::JustifyStart, vrx::JustifyStart, 2);
        // Checked after the 2D and the 3D path, since a texture left in the state could show on a
        // plain shape drawn next.
        EXPECT_EQ(Draw_GetState().texture, 0u);
    }
}

TEST_F(ImageTest, Draw3DSpansTheScaleAroundTheOrigin)
{
    Image* image = WhiteImage(2, 2);
    // The translation comes first so that the scale applies to the picture alone: -1 to 1 becomes
    // -50 to 50, then 270 to 370 across and 190 to 290 up. In the other order the offset would be
    // scaled by 50 too.
    Draw_Translate(320, 240, 0);
    Draw_Scale(50, 50, 1);
    Image_Draw3D(image, vrx::JustifyStart, vrx::JustifyStart, 2); // -1 to 1 on both axes
    int x0, y0, x1, y1;
    WhiteBox(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 270);
    EXPECT_EQ(x1, 370);
    EXPECT_EQ(y0, 190);
    EXPECT_EQ(y1, 290);
}

TEST_F(ImageTest, IgnoredNullPictureAssertionGivesTheCheckerboard)
{
    // The answer has to be ready before the call, because the assertion asks for it while the load
    // is running.
    AnswerPrompts("i\n");
    Image* image = nullptr;
    std::string out = CaptureStdout([&] { image = Image_LoadPNG(nullptr, vrx::Nearest); });
    EXPECT_NE(out.find("Image_LoadPNG got nullptr for png\n"), std::string::npos);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8);
}

// Cube faces and grading strips from files. Faces alike make a cube of their size; a missing face, one
// not square or one of another size is told and gives a cube of checkerboards. A strip of N slices is
// read as red across a slice, green down it, blue from slice to slice; a strip of another shape or no
// file at all gives the identity table.
TEST_F(ImageTest, CubeFacesAndGradingStripsFromFiles)
{
    AnswerPromptsWithEndOfInput();
    std::string dir = ScratchDir();
    auto picture = [&](const std::string& name, int width, int height, const std::vector<u8>& rgba) {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(PngWriter_Write(path.c_str(), width, height, 4, rgba.data(), false));
        return path;
    };
    auto plain = [&](const std::string& name, int width, int height) {
        return picture(name, width, height, std::vector<u8>(static_cast<size_t>(width) * height * 4, 200));
    };
    // The size tells the outcomes apart: 4 when the faces are used, 8 for the checkerboards. Where
    // the odd face is itself 8 x 8 the size alone proves little, and the message settles it.
    const struct {
        int odd;              // the face that differs (-1: none)
        int width, height;    // its size, or 0 when it is missing
        int size;             // the cube's
        const char* told;
    } cubes[] = {
        {-1, 4, 4, 4, ""},
        {3, 4, 2, 8, "is 4 x 2, not 4 x 4"},
        {5, 8, 8, 8, "is 8 x 8, not 4 x 4"},
        {2, 0, 0, 8, "cannot read the face"},
    };
    for (const auto& cube : cubes) {
        std::vector<std::string> paths;
        for (int face = 0; face < 6; ++face) {
            std::string name = "face" + std::to_string(face) + "-" + std::to_string(cube.odd) + ".png";
            if (face != cube.odd) paths.push_back(plain(name, 4, 4));
            else paths.push_back(cube.width == 0 ? dir + "/missing.png" : plain(name, cube.width, cube.height));
        }
        const char* faces[6];
        // Pointers are taken after the vector is filled: a push_back that reallocates would leave
        // earlier ones dangling.
        for (int face = 0; face < 6; ++face) faces[face] = paths[face].c_str();
        CubeMap* made = nullptr;
        std::string out = CaptureStdout([&] { made = Image_LoadCubeMap(faces); });
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->textureName, 0u);
        EXPECT_EQ(made->size, cube.size) << out;
        EXPECT_NE(out.find(cube.told), std::string::npos) << out;
    }

    // Faces whose headers claim 16384 x 16384 (6 GiB as a cube) and 8192 x 8192 (1.5 GiB): refused from the
    // headers, before any face is decoded.
    for (u32 side : {16384u, 8192u}) {
        std::string bytes = ReadFile(plain("claim.png", 1, 1));
        // In a PNG the width is at byte 16 and the height at 20, both big-endian: 16384 becomes 00
        // 00 40 00.
        for (int at : {16, 20})
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((side >> (24 - 8 * i)) & 0xFF);
        // The header's checksum covers its type and 13 data bytes, 17 from byte 12, and is stored
        // at byte 29. It is renewed so that the claimed size, not a bad checksum, is what gets the
        // file refused.
        u32 crc = static_cast<u32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()) + 12, 17));
        for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
        std::string path = dir + "/huge.png";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(path, std::ios::binary) << bytes;
        const char* faces[6] = {path.c_str(), path.c_str(), path.c_str(), path.c_str(), path.c_str(), path.c_str()};
        CubeMap* made = nullptr;
        std::string out = CaptureStdout([&] { made = Image_LoadCubeMap(faces); });
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->size, 8) << out;
        std::string side_ = std::to_string(side);
        // The 6ull keeps the product in 64 bits, as 6 x 16384 x 16384 x 4 does not fit in 32.
        // Shifted by 20 it is 6144 MiB, and 1536 MiB for 8192.
        EXPECT_NE(out.find("a cube of " + side_ + " x " + side_ + " faces (" + std::to_string(6ull * side * side * 4 >> 20) + " MiB)"),
                  std::string::npos) << out;
        EXPECT_EQ(out.find("Allocating"), std::string::npos) << "no face was decoded: " << out;
    }

    std::vector<u8> strip;
    // Two slices of 2 x 2 side by side: x = 1 is red at full in the first slice, x = 2 is blue at
    // full with no red in the second.
    for (int green = 0; green < 2; ++green)
        for (int x = 0; x < 4; ++x) strip.insert(strip.end(), {u8((x % 2) * 255), u8(green * 255), u8((x / 2) * 255), 255});
    Texture3D* table = Image_LoadLut(picture("strip.png", 4, 2, strip).c_str());
    // The strip holds the same colours as an identity table, so comparing pointers is what shows
    // that the file was used and not the fallback.
    ASSERT_NE(table, Image_IdentityLut());
    EXPECT_EQ(table->depth, 2);
    Shader* look = Shader_FromText("look", nullptr, "uniform sampler3D table;\nuniform vec3 at;\nout vec4 fragmentColour;\n"
                                                    "void main() { fragmentColour = texture(table, at); }\n");
    Shader_SetTexture3D(look, "table", table->textureName);
    // In a table two texels wide, 0.25 and 0.75 are the texel centres, so filtering mixes in no
    // neighbour. Swapped axes would swap the colours of the squares.
    const float at[3][3] = {{0.75f, 0.25f, 0.25f}, {0.25f, 0.75f, 0.25f}, {0.25f, 0.25f, 0.75f}};
    for (int i = 0; i < 3; ++i) {
        Shader_SetVec3(look, "at", at[i][0], at[i][1], at[i][2]);
        // The three squares share one shader and differ in this uniform alone. If they were all
        // drawn with the last value, they would all be blue.
        Draw_UseShader(look);
        Draw_Begin(DrawQuads);
        Draw_Vertex2f(20.0f * i, 0), Draw_Vertex2f(20.0f * i + 20, 0), Draw_Vertex2f(20.0f * i + 20, 20), Draw_Vertex2f(20.0f * i, 20);
        Draw_End();
    }
    Draw_UseShader(nullptr);
    Draw_Flush();
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), 255, 0, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(30, 10), 0, 255, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 10), 0, 0, 255));
    // A strip two pixels high must be 2 x 2 = 4 wide, so a width of 5 is refused.
    EXPECT_EQ(Image_LoadLut(plain("wide.png", 5, 2).c_str()), Image_IdentityLut());
    EXPECT_EQ(Image_LoadLut((dir + "/no-table.png").c_str()), Image_IdentityLut());
}
