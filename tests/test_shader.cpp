// A show's own shaders on the drawing layer: uniforms by name, the layer's own uniforms, a broken
// shader's FILE:LINE and the last good program kept, tracks named after uniforms.
#include <fstream>

// Has to stand before the GL headers: glext.h declares functions such as glGenBuffers and
// glVertexAttribPointer, used below, only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "sync/track.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-post.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-shader.h"

// The tests share one drawing layer, whose state outlives a test, so a test that changes it puts
// it back.
class ShaderTest : public GLFixture {
protected:
    // A failed ASSERT leaves a test early, perhaps with its shader still in use; this returns the
    // layer to the default shader in that case too.
    void TearDown() override { Draw_UseShader(nullptr); }
    // A quad over the window's [x0, x1) x [y0, y1), texture coordinates 0 to 1 across it.
    static void Quad(float x0, float y0, float x1, float y1)
    {
        Draw_Begin(DrawQuads);
        // The coordinate comes before its vertex, because a vertex takes the one that is current
        // when it is given. The corners run counter-clockwise.
        Draw_TexCoord2f(0, 0), Draw_Vertex2f(x0, y0);
        Draw_TexCoord2f(1, 0), Draw_Vertex2f(x1, y0);
        Draw_TexCoord2f(1, 1), Draw_Vertex2f(x1, y1);
        Draw_TexCoord2f(0, 1), Draw_Vertex2f(x0, y1);
        Draw_End();
    }
    // Replaces a file of the same name, which is how the tests below edit a shader between loads.
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // path is returned.
    static std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = ScratchDir() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

// Left half in the tint, right half in grey, so one quad shows both uniforms. The underscore is
// needed: half by itself is a reserved word in GLSL.
static const char* const TINT = R"(in vec2 texCoord;
uniform vec4 tint;
uniform float half_;
out vec4 fragmentColour;
void main() { fragmentColour = texCoord.x < 0.5 ? tint : vec4(half_, half_, half_, 1.0); }
)";

TEST_F(ShaderTest, UniformsByNameDrawWhatTheShaderSays)
{
    // No vertex shader is given, so the layer supplies one, and with it the texCoord that the
    // fragment shader reads.
    Shader* shader = Shader_FromText("tint", nullptr, TINT);
    ASSERT_TRUE(Shader_IsGood(shader)) << Shader_GetError(shader);
    Shader_SetVec4(shader, "tint", 1, 0, 0, 1);
    Shader_SetFloat(shader, "half_", 0.5f);
    Shader_SetFloat(shader, "unused", 3); // kept and ignored
    Draw_UseShader(shader);
    Quad(100, 100, 300, 200);
    Draw_SetPointSize(9); // points keep the layer's size under a shader of one's own
    Draw_Begin(DrawPoints);
    Draw_Vertex2f(50, 300);
    Draw_End();
    Draw_SetPointSize(1);
    Draw_UseShader(nullptr);
    Draw_Color3f(0, 0, 1);
    Quad(400, 100, 500, 200); // the default shader again
    // Pixel 150 has texture coordinate (150 - 100) / 200 = 0.25 and takes the tint. Pixel 250 has
    // 0.75 and takes the grey, 0.5 * 255 rounded to 128.
    EXPECT_TRUE(PixelNear(ReadPixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(250, 150), 128, 128, 128));
    EXPECT_TRUE(PixelNear(ReadPixel(450, 150), 0, 0, 255));
    // A point of size 9 reaches about 4.5 pixels from (50, 300), so (53, 303) is lit only if the
    // size was kept; at size 1 it would stay black.
    EXPECT_TRUE(PixelNear(ReadPixel(53, 303), 255, 0, 0)); // a point's texture coordinate is 0 0: the tint
    EXPECT_EQ(Draw_GetState().shader, nullptr);
}

TEST_F(ShaderTest, TheLayersOwnUniformsAndASecondTexture)
{
    u8 green[4] = {0, 255, 0, 255};
    Image* image = _Image_CreateRGBA(1, 1, green, GL_NEAREST, 0);
    // The test sets no value for vrel_Resolution: a shader gets it from the layer by declaring it.
    Shader* shader = Shader_FromText("own", nullptr, R"(
uniform vec2 vrel_Resolution;
uniform sampler2D extra;
out vec4 fragmentColour;
void main() { fragmentColour = vec4(vrel_Resolution / 1000.0, 0.0, 1.0) + texture(extra, vec2(0.5)) * 0.5; }
)");
    ASSERT_TRUE(Shader_IsGood(shader)) << Shader_GetError(shader);
    // Takes the texture's GL name, not a texture unit; choosing the unit is left to the layer.
    Shader_SetTexture(shader, "extra", image->textureName);
    Draw_UseShader(shader);
    Quad(0, 0, 100, 100);
    // 0.64 * 255 is 163 and 0.48 * 255 is 122.
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), 163, 122 + 128, 0)); // 640 / 1000, 480 / 1000 + half the green
}

TEST_F(ShaderTest, ABrokenShaderNamesItsLineAndTheLastGoodOneStays)
{
    std::string path = Write("glow.frag", "out vec4 fragmentColour;\nvoid main()\n{\n    fragmentColour = vec4(0.0, 1.0, 0.0, 1.0);\n}\n");
    Shader* shader = Shader_Load("glow", nullptr, path.c_str());
    ASSERT_TRUE(Shader_IsGood(shader)) << Shader_GetError(shader);
    // Lists the files the shader was read from; without a vertex shader that is the fragment file
    // alone.
    ASSERT_EQ(Shader_GetFiles(shader), std::vector<std::string>{path});
    EXPECT_EQ(Shader_LoadedFromFiles().back(), shader);

    Write("glow.frag", "out vec4 fragmentColour;\nvoid main()\n{\n    fragmentColour = vec4(0.0, 1.0, 0.0, 1.0)\n}\n");
    std::string err = CaptureStderr([&] { EXPECT_FALSE(Shader_Reload(shader)); });
    const std::string& error = Shader_GetError(shader);
    // The number counts lines of the file as written, so nothing the layer puts before the text
    // may shift it. Finding the prefix at position 0 means that the error starts with it.
    EXPECT_EQ(error.rfind(path + ":5: ", 0), 0u) << error; // the statement's missing ';' shows at the brace after it
    EXPECT_NE(err.find(error + " (the last good shader stays)"), std::string::npos) << err;
    // Good means that there is a program to draw with, not that the last load worked: the reload
    // returned false and left an error, yet the shader still counts as good.
    EXPECT_TRUE(Shader_IsGood(shader));
    Draw_UseShader(shader);
    Quad(0, 0, 100, 100);
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), 0, 255, 0)); // drawn with the last good program

    Write("glow.frag", "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(1.0, 0.0, 1.0, 1.0); }\n");
    EXPECT_TRUE(Shader_Reload(shader));
    EXPECT_EQ(Shader_GetError(shader), "");
    // Draw_UseShader is not called again: a reload changes the program behind the same Shader
    // pointer, so a show need not fetch or set its shader anew.
    Quad(0, 0, 100, 100);
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), 255, 0, 255));

    struct Case {
        const char* what;
        const char* fragment;
        const char* vertex;
        std::string expected; // the start of the error
    };
    // In the second case the fragment file is the good one written above, so the error can come
    // from the vertex shader alone.
    for (const Case& c : {Case{"a missing file", "/nonexistent/a.frag", nullptr, "/nonexistent/a.frag: cannot be read"},
                          Case{"a bad vertex shader", path.c_str(), "v.vert", "v.vert:2: "}}) {
        std::string vertexPath = c.vertex != nullptr ? Write(c.vertex, "void main()\n{ gl_Position = nothing; }\n") : "";
        Shader* broken = nullptr;
        // A failed load still returns a shader, one that is not good and carries the error text.
        CaptureStderr([&] { broken = Shader_Load("broken", c.vertex != nullptr ? vertexPath.c_str() : nullptr, c.fragment); });
        EXPECT_FALSE(Shader_IsGood(broken)) << c.what;
        // The scratch folder's path is not known when the table is written, so the start of a
        // vertex error is put together here.
        std::string expected = c.vertex != nullptr ? vertexPath + ":2: " : c.expected;
        EXPECT_EQ(Shader_GetError(broken).rfind(expected, 0), 0u) << c.what << ": " << Shader_GetError(broken);
    }
}

TEST_F(ShaderTest, ATrackNamedAfterAUniformFeedsIt)
{
    // From 0.2 at row 0 in a straight line to 1.0 at row 10: row 5 gives 0.6, a red of 153. Keys,
    // track and registry are static because they refer to each other by address and have to last
    // as long as they are registered.
    static track_key keys[] = {{0, 0.2f, KEY_LINEAR}, {10, 1.0f, KEY_STEP}};
    static sync_track track = {"pulse:level", keys, 2};
    static sync_track* pointer = &track;
    // The name is made of the shader's name, a colon and the uniform's name; that is how the track
    // finds the uniform level of the shader pulse.
    static const vrel_CompiledTrack registry[] = {{"pulse:level", &pointer}};
    vrel_RegisterCompiledTracks(registry, 1, "");
    Shader* shader = Shader_FromText("pulse", nullptr, "uniform float level;\nout vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(level, 0.0, 0.0, 1.0); }\n");
    ASSERT_TRUE(Shader_IsGood(shader)) << Shader_GetError(shader);
    Shader_SetFloat(shader, "level", 0.0f); // the track overrides it
    Draw_UseShader(shader);
    for (double row : {0.0, 5.0, 10.0}) {
        // Set by hand because no music plays here; the uniform's value follows the player's row at
        // the time of drawing, with no call on the shader in between.
        _SyncPlayer_GetSingleton()->currentRow = row;
        Quad(0, 0, 100, 100);
        int expected = static_cast<int>(sync_get_val(&track, row) * 255 + 0.5);
        EXPECT_TRUE(PixelNear(ReadPixel(50, 50), expected, 0, 0)) << "row " << row << ": " << ReadPixel(50, 50).r;
    }
    // The player and the registry are shared by the whole process, so both are put back for the
    // tests that follow.
    _SyncPlayer_GetSingleton()->currentRow = 0;
    vrel_RegisterCompiledTracks(nullptr, 0, "");
}

// ---------------------------------------------------------------------------------------------
// Render targets and post-processing

static bool IsRed(Pixel p) { return PixelNear(p, 255, 0, 0); }

TEST_F(ShaderTest, ARenderTargetHoldsWhatWasDrawnIntoIt)
{
    RenderTarget* target = Target_Create(64, 32, true);
    ASSERT_NE(target, nullptr);
    GLint before[4];
    // Beginning a target changes the viewport to the target's size, and Target_End has to bring
    // this one back.
    glGetIntegerv(GL_VIEWPORT, before);
    Target_Begin(target);
    glClearColor(0, 0, 1, 1);
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw_Color3f(1, 0, 0);
    Quad(0, 0, 320, 480); // the left half of the logical screen is the target's left half
    // Between Target_Begin and Target_End pixels are read from the target, in its own 64 x 32
    // pixels: logical x 320 of 640 is column 32.
    EXPECT_EQ(CountPixels(0, 0, 32, 32, IsRed), 32 * 32);
    EXPECT_TRUE(PixelNear(ReadPixel(48, 16), 0, 0, 255));
    Target_End();
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(before, before + 4));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), 0, 0, 0)); // the screen was not drawn on
    // Stretched over the screen, a column of the target is 10 pixels wide: x 100 shows column 10,
    // in the red half, and x 540 column 54, in the blue.
    Image_Draw2DAbsolute(target->image, 0, 0, 640, 480); // and the target shows as an image
    EXPECT_TRUE(PixelNear(ReadPixel(100, 240), 255, 0, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(540, 240), 0, 0, 255));

    RenderTarget* half = Target_CreateFollowingWindow(0.5f, false);
    ASSERT_NE(half, nullptr);
    // Half of the 640 x 480 window.
    EXPECT_EQ(Target_GetWidth(half), 320);
    EXPECT_EQ(Target_GetHeight(half), 240);
    // A size of zero gives null and a message, so callers have to check the result.
    std::string err = CaptureStderr([] { EXPECT_EQ(Target_Create(0, 10, false), nullptr); });
    EXPECT_NE(err.find("Target_Create: a target of 0 x 10 has no pixels"), std::string::npos) << err;
    // The clear colour was set with plain GL and would otherwise stay blue for later tests.
    glClearColor(0, 0, 0, 1);
}

// The frame: a white square on black in the middle of the screen.
static void WhiteSquare()
{
    // Clears whatever is being drawn into, which between Post_Begin and Post_End is the chain's
    // own target.
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw_Color3f(1, 1, 1);
    Draw_Begin(DrawQuads);
    Draw_Vertex2f(280, 200), Draw_Vertex2f(360, 200), Draw_Vertex2f(360, 280), Draw_Vertex2f(280, 280);
    Draw_End();
}

TEST_F(ShaderTest, PassesChainOverTheFrame)
{
    PostChain* chain = Post_Create(true);
    ASSERT_NE(chain, nullptr);
    // An unknown name gives null and a message, so the result has to be checked before a uniform
    // is set on it.
    std::string err = CaptureStderr([&] { EXPECT_EQ(Post_AddReadyPass(chain, "sepia", "post"), nullptr); });
    EXPECT_NE(err.find("there is no ready pass \"sepia\""), std::string::npos) << err;
    Shader* bloom = Post_AddReadyPass(chain, "bloom", "post");
    Shader* grade = Post_AddReadyPass(chain, "grade", "post");
    ASSERT_TRUE(Shader_IsGood(bloom)) << Shader_GetError(bloom);
    ASSERT_TRUE(Shader_IsGood(grade)) << Shader_GetError(grade);
    // Turned off so that darkening towards the edges plays no part in the colours checked.
    Shader_SetFloat(grade, "vignette", 0.0f);

    Post_Begin(chain);
    WhiteSquare();
    Post_End(chain);
    EXPECT_TRUE(PixelNear(ReadPixel(320, 240), 255, 255, 255));
    // The square ends at x 360, so 366 lies 6 pixels outside it, within reach of the glow, and 500
    // lies 140 away.
    Pixel glow = ReadPixel(366, 240), dark = ReadPixel(500, 240);
    EXPECT_GT(glow.r, 20) << "the bloom's glow beside the square";
    EXPECT_EQ(dark.r, 0) << "far from it";
    EXPECT_EQ(Draw_GetState().shader, nullptr);

    // Half the exposure takes white to 127.5, read as 128. With the bloom at 0 the pixel beside
    // the square goes black, which shows that its light came from the bloom. Both are set on a
    // chain already in use and count from the next frame.
    Shader_SetFloat(grade, "exposure", 0.5f);
    Shader_SetFloat(bloom, "bloom", 0.0f);
    Post_Begin(chain);
    WhiteSquare();
    Post_End(chain);
    EXPECT_TRUE(PixelNear(ReadPixel(320, 240), 128, 128, 128));
    EXPECT_TRUE(PixelNear(ReadPixel(366, 240), 0, 0, 0));
}

TEST_F(ShaderTest, APassThatNeverBuiltShowsThePictureBeforeIt)
{
    PostChain* chain = Post_Create(false);
    Shader* broken = nullptr;
    // The name nothing is declared nowhere, so this does not compile, and there is no earlier good
    // program to fall back on.
    CaptureStderr([&] { broken = Shader_FromText("broken", nullptr, "void main() { nothing; }\n"); });
    Post_AddPass(chain, broken, 1.0f);
    Post_Begin(chain);
    WhiteSquare();
    Post_End(chain);
    // The broken pass hands its input on unchanged: the square stays white and its surroundings
    // black.
    EXPECT_TRUE(PixelNear(ReadPixel(320, 240), 255, 255, 255));
    EXPECT_TRUE(PixelNear(ReadPixel(200, 240), 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// What a show's shader gets from the layer, checked by a program built for the PC and the browser.

TEST(LayerChecks, PassOnThePC)
{
    ProcessResult result = RunProcess({LAYER_CHECK});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("0 failed"), std::string::npos) << result.out;
    const std::string said = "shader typed: uniform tint is a vec3, and Shader_SetFloat gives a float: the value is not set";
    // The second search starts one character after the first hit, so a message repeated on each
    // call would be found and fail the test.
    size_t first = result.err.find(said);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << "said once\n" << result.err;
}

// A shader's file as editors write it: its own #version line, a byte-order mark; an empty file is
// named; a shader that never built draws with the default shader, as the header says.
TEST_F(ShaderTest, FilesAsEditorsWriteThemAndOnesThatNeverBuilt)
{
    const std::string body = "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    // GLSL allows #version only ahead of all other code, and a byte-order mark is not part of the
    // language, so the loader has to deal with both before the text is compiled.
    for (const std::string& text : {"#version 330 core\n" + body, "\xEF\xBB\xBF" + body, "\xEF\xBB\xBF#version 300 es\n" + body}) {
        Shader* shader = nullptr;
        std::string err = CaptureStderr([&] { shader = Shader_Load("edited", nullptr, Write("edited.frag", text).c_str()); });
        ASSERT_TRUE(Shader_IsGood(shader)) << err;
        Draw_UseShader(shader);
        Quad(0, 0, 100, 100);
        EXPECT_TRUE(PixelNear(ReadPixel(50, 50), 0, 255, 0));
    }
    // A lone line break counts as empty too.
    std::string empty = Write("empty.frag", "\n");
    Shader* never = nullptr;
    std::string err = CaptureStderr([&] { never = Shader_Load("empty", nullptr, empty.c_str()); });
    EXPECT_EQ(Shader_GetError(never), empty + ": the shader is empty");
    // A shader that is not good may still be set; the red then comes from Draw_Color3f, as it
    // would with no shader set.
    Draw_UseShader(never);
    Draw_Color3f(1, 0, 0);
    Quad(0, 0, 100, 100);
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), 255, 0, 0)) << "drawn with the default shader";
}

// Pictures, sprites and text of one texture go in one batch, whatever state they set and unset
// around each quad; what is drawn after them untextured stays untextured.
TEST_F(ShaderTest, PicturesSpritesAndTextShareABatch)
{
    u8 white[4] = {255, 255, 255, 255};
    Image* image = _Image_CreateRGBA(1, 1, white, GL_NEAREST, 0);
    // Ends the frame so far, so that the count read below covers just what is drawn between here
    // and the next Draw_EndFrame.
    Draw_EndFrame();
    // With a call for each picture this would be 10000 calls. The pictures reach x 599 + 4 = 603
    // at most, so the rectangle drawn from 620 on is not touched by them.
    for (int i = 0; i < 10000; ++i) {
        s16 x = static_cast<s16>(i % 600), y = static_cast<s16>(i % 400);
        Image_Draw2DAbsolute(image, x, y, static_cast<s16>(x + 4), static_cast<s16>(y + 4));
    }
    for (int line = 0; line < 20; ++line) DrawText(0, static_cast<s16>(440 - line * 10), "batched text", 0xFF0000FF);
    Draw_Color3f(0, 0, 1);
    Quad(620, 0, 640, 20);
    Draw_EndFrame();
    EXPECT_LE(Draw_CallsLastFrame(), 3) << "pictures, text, the rectangle";
    EXPECT_TRUE(PixelNear(ReadPixel(630, 10), 0, 0, 255)) << "untextured after the pictures";
}

// Raw GL between the layer's draws: a vertex array description, culling, scissor and colour mask
// left by the show do not reach the layer's next draw; the layer's own switches do.
TEST_F(ShaderTest, RawGLLeftBehindDoesNotReachTheLayersDraws)
{
    // A finished draw first, so that the layer already has its own state in place when the raw
    // calls below change it behind its back.
    Quad(0, 0, 10, 10);
    Draw_Flush();
    GLuint junk = 0;
    glGenBuffers(1, &junk);
    glBindBuffer(GL_ARRAY_BUFFER, junk);
    // Points attribute 0 at the new, empty buffer; a layer that relied on its earlier description
    // would read its vertices from there.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Empties the error flags raised so far, one for each call, so that the check further down
    // sees errors from the layer's draw alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    Draw_Color3f(1, 0, 0);
    Draw_Begin(DrawQuads); // clockwise on screen: culled were culling on
    Draw_Vertex2f(100, 100), Draw_Vertex2f(100, 200), Draw_Vertex2f(200, 200), Draw_Vertex2f(200, 100);
    Draw_End();
    EXPECT_TRUE(PixelNear(ReadPixel(150, 150), 255, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteBuffers(1, &junk);

    // The same clockwise quad again, now with culling asked for through the layer: the green must
    // not appear, and the red from before stays.
    Draw_SetCullFace(true);
    Draw_Color3f(0, 1, 0);
    Draw_Begin(DrawQuads);
    Draw_Vertex2f(100, 100), Draw_Vertex2f(100, 200), Draw_Vertex2f(200, 200), Draw_Vertex2f(200, 100);
    Draw_End();
    Draw_SetCullFace(false);
    // Opens columns 300 to 349. The quad spans 250 to 400, so x 320 is drawn and x 270 is not.
    Draw_SetScissor(true, 300, 0, 50, 480);
    // With red masked off, white over black comes out as (0, 255, 255).
    Draw_SetColourMask(false, true, true, true);
    Draw_Color3f(1, 1, 1);
    Quad(250, 100, 400, 200);
    // The layer keeps these switches until told otherwise, so they are undone before the next
    // test.
    Draw_SetScissor(false, 0, 0, 0, 0);
    Draw_SetColourMask(true, true, true, true);
    EXPECT_TRUE(PixelNear(ReadPixel(150, 150), 255, 0, 0)) << "culled";
    EXPECT_TRUE(PixelNear(ReadPixel(320, 150), 0, 255, 255)) << "within the scissor, red masked";
    EXPECT_TRUE(PixelNear(ReadPixel(270, 150), 0, 0, 0)) << "outside the scissor";
}

// A target that follows the window, begun inside another target, has the window's size every time.
TEST_F(ShaderTest, AWindowFollowingTargetInsideAnotherHasTheWindowsSize)
{
    RenderTarget* outer = Target_Create(64, 32, false);
    RenderTarget* following = Target_CreateFollowingWindow(0.5f, false);
    ASSERT_NE(following, nullptr);
    // The second round would show a size wrongly taken from the 64 x 32 target in the first and
    // kept: half of that would be 32 x 16.
    for (int frame = 0; frame < 2; ++frame) {
        Target_Begin(outer);
        Target_Begin(following);
        EXPECT_EQ(Target_GetWidth(following), 320);
        EXPECT_EQ(Target_GetHeight(following), 240);
        // Targets nest: this ends the inner one and returns to the outer, which the next call
        // ends.
        Target_End();
        Target_End();
        Target_Begin(following);
        EXPECT_EQ(Target_GetWidth(following), 320);
        Target_End();
    }
}

// Post_End leaves the current colour as it was; the passes' shaders and targets are reachable by number.
TEST_F(ShaderTest, PostEndLeavesTheColourAndThePassesAreReachable)
{
    PostChain* chain = Post_Create(false);
    Post_AddReadyPass(chain, "grade", "post");
    Post_AddReadyPass(chain, "scanlines", "post");
    Draw_Color4f(0.25f, 0.5f, 0.75f, 0.5f);
    Post_Begin(chain);
    WhiteSquare();
    // Set again because WhiteSquare leaves white as the current colour; this is the value Post_End
    // has to hand back after drawing its passes.
    Draw_Color4f(0.25f, 0.5f, 0.75f, 0.5f);
    Post_End(chain);
    float colour[4];
    Draw_GetColour(colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    // The first pass draws into a target, from which the second takes its picture.
    EXPECT_NE(Post_GetPassTarget(chain, 0), nullptr);
    EXPECT_EQ(Post_GetPassTarget(chain, 1), nullptr) << "the last pass draws onto the screen";
    // Passes count from 0, so two passes have the numbers 0 and 1. A number past them gives null
    // and a message.
    std::string err = CaptureStderr([&] { EXPECT_EQ(Post_GetPassShader(chain, 3), nullptr); });
    EXPECT_NE(err.find("the chain has no pass 3 (it has 2)"), std::string::npos) << err;
}
