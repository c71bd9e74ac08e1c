// What a show gets from the drawing layer, drawn and read back: a uniform changed between two draws,
// passes that read smoothly, eye space and matrices for lighting, uniform types checked (ints and
// arrays among them), pictures and text that fade, pictures as large as the GL takes, shader
// includes, a camera, meshes on the GPU, wrapping, a feedback pass, TrueType text, targets of floats,
// depth pictures, several pictures and samples, chains as graphs, cube maps and 3D tables. Built for the
// PC and for the browser, so that a test holds both to the same checks. One line a check, "ok NAME" or "FAIL NAME: what was read";
// the program ends with the number that failed.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/track.h"
#include "vrel/vrel-camera.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-mesh.h"
#include "vrel/vrel-post.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-shader.h"
#include "vrel/vrel-system.h"
#include "vrel/vrel-target.h"
#include "vrel/vrel-truetype.h"

static int failures = 0;

static void Check(bool ok, const char* name, const std::string& read)
{
    if (ok) printf("ok %s\n", name);
    else printf("FAIL %s: %s\n", name, read.c_str());
    failures += ok ? 0 : 1;
}

// Draws into the window's corner of width x height pixels, one unit a pixel, on black.
static void View(int width, int height)
{
    Draw_SetViewport(0, 0, width, height);
    Draw_MatrixMode(DrawProjection);
    Draw_LoadIdentity();
    Draw_Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -100, 100);
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    Draw_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void Rectangle(float x0, float y0, float x1, float y1)
{
    Draw_Begin(DrawQuads);
    Draw_Vertex2f(x0, y0), Draw_Vertex2f(x1, y0), Draw_Vertex2f(x1, y1), Draw_Vertex2f(x0, y1);
    Draw_End();
}

struct Rgb {
    int r, g, b;
};

static std::vector<Rgb> ReadRow(int x0, int x1, int y)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(x1 - x0) * 4);
    Draw_ReadPixels(x0, y, x1 - x0, 1, GL_RGBA, rgba.data());
    std::vector<Rgb> row;
    for (size_t i = 0; i < rgba.size(); i += 4) row.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    return row;
}

static Rgb Read(int x, int y) { return ReadRow(x, x + 1, y)[0]; }
static bool Near(int value, int expected, int tolerance = 3) { return value >= expected - tolerance && value <= expected + tolerance; }
static std::string Said(Rgb p) { return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b); }

static std::string SaidRow(const std::vector<Rgb>& row)
{
    std::string said;
    for (const Rgb& p : row) said += std::to_string(p.r) + " ";
    return said;
}

static Shader* Build(const char* name, const char* fragment)
{
    Shader* shader = Shader_FromText(name, nullptr, fragment);
    if (!Shader_IsGood(shader)) Check(false, name, "does not build: " + Shader_GetError(shader));
    return shader;
}

static void UniformChangedBetweenDraws()
{
    View(64, 16);
    Shader* shader = Build("level", "uniform float level;\nout vec4 fragmentColour;\n"
                                    "void main() { fragmentColour = vec4(level, 0.0, 0.0, 1.0); }\n");
    Draw_UseShader(shader);
    Shader_SetFloat(shader, "level", 0.25f);
    Rectangle(0, 0, 32, 16);
    Shader_SetFloat(shader, "level", 1.0f);
    Rectangle(32, 0, 64, 16);
    Draw_UseShader(nullptr);
    Rgb left = Read(16, 8), right = Read(48, 8);
    Check(Near(left.r, 64) && Near(right.r, 255), "a uniform changed between two draws applies to the second only",
          Said(left) + " | " + Said(right));
}

// A white line one pixel wide at x through a chain of the ready pass, read across it.
static std::vector<Rgb> LineThrough(PostChain* chain, int width, int x, int from, int to)
{
    View(width, 16);
    Post_Begin(chain);
    Draw_Clear(GL_COLOR_BUFFER_BIT);
    Draw_Color3f(1, 1, 1);
    Rectangle(static_cast<float>(x), 0, static_cast<float>(x + 1), 16);
    Post_End(chain);
    return ReadRow(from, to, 8);
}

static void BlurReadsSmoothly()
{
    PostChain* chain = Post_Create(false);
    Post_AddReadyPass(chain, "blur", "blur");
    std::vector<Rgb> row = LineThrough(chain, 64, 32, 29, 36);
    const int expected[] = {0, 32, 32, 128, 32, 32, 0};
    bool ok = true;
    for (size_t i = 0; i < row.size(); ++i) ok = ok && Near(row[i].r, expected[i], 4);
    Check(ok, "the blur spreads a thin line as 32 32 128 32 32", SaidRow(row));
}

// The glow beside the line (its own pixel and the next left out), summed: alike wherever the line is.
static void BloomDoesNotStrobe()
{
    PostChain* chain = Post_Create(false);
    Post_AddReadyPass(chain, "bloom", "glow");
    Post_SetFloat(chain, "glow", "threshold", 0.0f); // a thin line is a quarter of the texels a bright pass averages
    int least = 1 << 30, most = 0;
    std::string said;
    for (int x = 60; x < 68; ++x) {
        std::vector<Rgb> row = LineThrough(chain, 128, x, x + 2, x + 24);
        int glow = 0;
        for (const Rgb& p : row) glow += p.r;
        least = std::min(least, glow), most = std::max(most, glow);
        said += std::to_string(glow) + " ";
    }
    Check(least > 0 && least * 4 >= most * 3, "a thin line's glow is alike at every position (no strobing)", said);
}

static void EyeSpaceAndMatrices()
{
    View(64, 32);
    Shader* normals = Build("normals", "in vec3 eyeNormal;\nout vec4 fragmentColour;\n"
                                       "void main() { fragmentColour = vec4(eyeNormal, 1.0); }\n");
    Draw_UseShader(normals);
    Draw_PushMatrix();
    Draw_Translate(16, 16, 0);
    Draw_Rotate(60, 0, 1, 0);
    Draw_Normal3f(0, 0, 1);
    Rectangle(-16, -16, 16, 16);
    Draw_PopMatrix();
    Draw_UseShader(nullptr);
    Rgb normal = Read(16, 16);
    Check(Near(normal.r, 221) && Near(normal.g, 0) && Near(normal.b, 128), "a quad turned 60 degrees has the eye-space normal 0.87 0 0.5",
          Said(normal));

    // Two quads in one frame, each seeing its own modelview's translation.
    Shader* matrices = Build("matrices", "uniform mat4 vrel_ModelView;\nout vec4 fragmentColour;\n"
                                         "void main() { fragmentColour = vec4(vrel_ModelView[3].x / 64.0, 0.0, 0.0, 1.0); }\n");
    Draw_UseShader(matrices);
    for (float x : {32.0f, 48.0f}) {
        Draw_PushMatrix();
        Draw_Translate(x, 0, 0);
        Rectangle(0, 0, 16, 32);
        Draw_PopMatrix();
    }
    Draw_UseShader(nullptr);
    Rgb first = Read(40, 16), second = Read(56, 16);
    Check(Near(first.r, 128) && Near(second.r, 191), "a shader that reads the modelview sees each draw's own",
          Said(first) + " | " + Said(second));
}

static void UniformTypesIntsAndArrays()
{
    View(32, 16);
    Shader* shader = Build("typed", "uniform vec3 tint;\nuniform int pick;\nuniform float palette[4];\nout vec4 fragmentColour;\n"
                                    "void main() { fragmentColour = vec4(tint.x, palette[pick], 0.0, 1.0); }\n");
    while (glGetError() != GL_NO_ERROR) {
    }
    const float palette[] = {0.1f, 0.2f, 0.8f, 0.4f};
    Shader_SetFloat(shader, "tint", 1.0f); // not a vec3: said once, not sent
    Shader_SetInt(shader, "pick", 2);
    Shader_SetFloats(shader, "palette", palette, 4);
    Draw_UseShader(shader);
    Rectangle(0, 0, 16, 16);
    Draw_Flush();
    Rectangle(0, 0, 16, 16); // drawn again: the mismatch is not said again
    Shader_SetVec3(shader, "tint", 1, 0, 0);
    Rectangle(16, 0, 32, 16);
    Draw_UseShader(nullptr);
    Rgb mismatched = Read(8, 8), set = Read(24, 8);
    int errors = 0;
    while (glGetError() != GL_NO_ERROR) errors++;
    Check(Near(mismatched.r, 0) && Near(mismatched.g, 204) && Near(set.r, 255) && Near(set.g, 204) && errors == 0,
          "uniform types are checked; ints and arrays are set",
          Said(mismatched) + " | " + Said(set) + " | GL errors " + std::to_string(errors));
}

// The brightest red in a rectangle of pixels.
static int Brightest(int x0, int y0, int x1, int y1)
{
    int most = 0;
    for (int y = y0; y < y1; ++y)
        for (const Rgb& p : ReadRow(x0, x1, y)) most = std::max(most, p.r);
    return most;
}

// A white picture and white text over black, with blending off: at the current colour's alpha 0.5, at
// the picture's own 0.5, at a tint's alpha 0.25, and text at 0.5; the colour and blending stay the caller's.
static void PicturesAndTextFade()
{
    View(64, 16);
    std::vector<u8> white(4 * 4 * 4, 255);
    Image* picture = _Image_CreateRGBA(4, 4, white.data(), GL_NEAREST, 0);
    Draw_SetBlend(false);
    Draw_Color4f(1, 1, 1, 0.5f);
    Image_Draw2DAbsolute(picture, 0, 0, 16, 16);
    Draw_Color4f(1, 1, 1, 1);
    Image_SetAlpha(picture, 0.5f);
    Image_Draw2DAbsolute(picture, 16, 0, 32, 16);
    Image_SetTint(picture, 1, 1, 1, 0.25f);
    Image_Draw2DAbsolute(picture, 32, 0, 48, 16);
    Draw_Color4f(1, 1, 1, 0.5f);
    DrawText(52, 12, "#", 0xFFFFFFFF);
    float colour[4];
    Draw_GetColour(colour);
    bool restored = colour[3] == 0.5f && !Draw_GetState().blend;
    Draw_Color4f(1, 1, 1, 1);
    int current = Read(8, 8).r, own = Read(24, 8).r, tint = Read(40, 8).r, text = Brightest(48, 0, 64, 16);
    Check(Near(current, 128, 4) && Near(own, 128, 4) && Near(tint, 64, 4) && Near(text, 128, 4) && restored,
          "pictures and text fade with the colour's alpha and their own",
          std::to_string(current) + " " + std::to_string(own) + " " + std::to_string(tint) + " text " + std::to_string(text) +
              (restored ? "" : " (colour or blending not the caller's)"));
}

// A picture 4096 texels wide (blue, its last 64 columns red) drawn 64 pixels wide; one wider than the
// GL takes is the checkerboard.
static void PicturesAsLargeAsTheGLTakes()
{
    const int width = 4096;
    std::vector<u8> texels(static_cast<size_t>(width) * 2 * 3, 0);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < width; ++x) texels[(static_cast<size_t>(row) * width + x) * 3 + (x >= width - 64 ? 0 : 2)] = 255;
    PNGFile wide = {width, 2, 3, PNG_COLOR_RGB, texels.data()};
    Image* image = Image_LoadPNG(&wide, vrx::Nearest);
    View(64, 16);
    Image_Draw2DAbsolute(image, 0, 0, 64, 16);
    Rgb first = Read(0, 8), last = Read(63, 8);
    int largest = Draw_MaxTextureSize();
    std::vector<u8> tooWide(static_cast<size_t>(largest + 1) * 3, 255);
    PNGFile overLimit = {largest + 1, 1, 3, PNG_COLOR_RGB, tooWide.data()};
    Image* refused = Image_LoadPNG(&overLimit, vrx::Nearest);
    Check(image->width == width && Near(first.b, 255) && Near(last.r, 255) && Near(last.b, 0) && refused->width == 8,
          "a picture 4096 wide is drawn whole; one wider than the GL takes is the checkerboard",
          Said(first) + " | " + Said(last) + " | GL " + std::to_string(largest) + ", over it " + std::to_string(refused->width) + " wide");
}

static void WriteText(const char* path, const char* text)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return;
    fputs(text, file);
    fclose(file);
}

// A shader's includes: the framework's snippet "vrel/colour.glsl" (green from a hue) and a file beside
// it (red) give yellow; then the included file breaks (its own file and line are named), includes
// itself through the shader, and includes a file that is not there: each said, the yellow kept.
static void ShaderIncludes()
{
    const char* library = "/tmp/layer-check-library.glsl";
    WriteText(library, "// red, for the includer\nvec3 red() { return vec3(1.0, 0.0, 0.0); }\n");
    WriteText("/tmp/layer-check-includer.frag", "#include \"vrel/colour.glsl\"\n#include \"layer-check-library.glsl\"\n"
                                               "out vec4 fragmentColour;\n"
                                               "void main() { fragmentColour = vec4(vrel_hsvToRgb(vec3(1.0 / 3.0, 1.0, 1.0)) + red(), 1.0); }\n");
    Shader* shader = Shader_Load("includer", nullptr, "/tmp/layer-check-includer.frag");
    std::vector<std::string> files = Shader_GetFiles(shader);
    std::string said;
    const char* const breaks[][2] = {
        {"// red\n\nvec3 red() { return nothing; }\n", "/tmp/layer-check-library.glsl:3: "},
        {"#include \"layer-check-includer.frag\"\n", "/tmp/layer-check-library.glsl:1: including layer-check-includer.frag again inside itself"},
        {"\n#include \"nowhere.glsl\"\n", "/tmp/layer-check-library.glsl:2: cannot read the included file /tmp/nowhere.glsl"},
    };
    bool named = true;
    for (const auto& broken : breaks) {
        WriteText(library, broken[0]);
        bool rebuilt = Shader_Reload(shader);
        named = named && !rebuilt && Shader_GetError(shader).compare(0, strlen(broken[1]), broken[1]) == 0;
        said += " | " + Shader_GetError(shader);
    }
    View(16, 16);
    Draw_UseShader(shader);
    Rectangle(0, 0, 16, 16);
    Draw_UseShader(nullptr);
    Rgb yellow = Read(8, 8);
    bool watched = std::find(files.begin(), files.end(), library) != files.end();
    Check(Near(yellow.r, 255) && Near(yellow.g, 255) && Near(yellow.b, 0) && named && watched,
          "includes: the framework's snippets and files beside; an included file's error names it and its line",
          Said(yellow) + said + (watched ? "" : " | the included file is not among the shader's files"));
}

// The picture of a texture over a rectangle, through a shader (null: the layer's own).
static void ShowTexture(u32 texture, Shader* shader, float x0, float y0, float x1, float y1)
{
    Draw_UseShader(shader);
    Draw_BindTexture(texture);
    Draw_Begin(DrawQuads);
    Draw_TexCoord2f(0, 0), Draw_Vertex2f(x0, y0), Draw_TexCoord2f(1, 0), Draw_Vertex2f(x1, y0);
    Draw_TexCoord2f(1, 1), Draw_Vertex2f(x1, y1), Draw_TexCoord2f(0, 1), Draw_Vertex2f(x0, y1);
    Draw_End();
    Draw_BindTexture(0);
    Draw_UseShader(nullptr);
}

// Draws a quad of the shader into a new 16 x 16 target made with the options, at depth z.
static RenderTarget* DrawnTarget(const TargetOptions& options, Shader* shader, float z)
{
    RenderTarget* target = Target_CreateWith(16, 16, options);
    if (target == nullptr) return nullptr;
    Target_Begin(target);
    View(16, 16);
    Draw_SetDepthTest(target->withDepth);
    Draw_UseShader(shader);
    Draw_Begin(DrawQuads);
    Draw_Vertex3f(0, 0, z), Draw_Vertex3f(16, 0, z), Draw_Vertex3f(16, 16, z), Draw_Vertex3f(0, 16, z);
    Draw_End();
    Draw_UseShader(nullptr);
    Draw_SetDepthTest(false);
    Target_End();
    return target;
}

// A half-float target keeps 2.5 (read back a quarter: 159); a depth picture holds the quad's depth
// (z -50 in a view from -100 to 100: 0.75); two pictures written at once; and four samples a pixel
// give a diagonal edge shades between black and white where one sample gives none.
static void TargetsOfFloatsDepthPicturesAndSamples()
{
    Shader* bright = Build("bright", "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(2.5, 0.25, 0.0, 1.0); }\n");
    Shader* quarter = Build("quarter", "in vec2 texCoord;\nuniform sampler2D vrel_Texture;\nout vec4 fragmentColour;\n"
                                       "void main() { fragmentColour = vec4(texture(vrel_Texture, texCoord).rgb / 4.0, 1.0); }\n");
    Shader* two = Build("two", "layout(location = 0) out vec4 first;\nlayout(location = 1) out vec4 second;\n"
                               "void main() { first = vec4(1.0, 0.0, 0.0, 1.0); second = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    TargetOptions halfFloat, depthPicture, twoPictures;
    halfFloat.format = TargetRGBA16F;
    depthPicture.depthTexture = true;
    twoPictures.colourCount = 2;
    RenderTarget* floats = DrawnTarget(halfFloat, bright, 0);
    RenderTarget* depth = DrawnTarget(depthPicture, bright, -50);
    RenderTarget* pictures = DrawnTarget(twoPictures, two, 0);
    if (floats == nullptr || depth == nullptr || pictures == nullptr) {
        Check(false, "targets of floats, depth pictures and several pictures", "a target was refused");
        return;
    }
    View(64, 16);
    ShowTexture(floats->image->textureName, quarter, 0, 0, 16, 16);
    ShowTexture(Target_GetDepth(depth)->textureName, nullptr, 16, 0, 32, 16);
    ShowTexture(Target_GetColour(pictures, 1)->textureName, nullptr, 32, 0, 48, 16);
    ShowTexture(Target_GetColour(pictures, 0)->textureName, nullptr, 48, 0, 64, 16);
    Rgb kept = Read(8, 8), depthRead = Read(24, 8), second = Read(40, 8), first = Read(56, 8);

    std::string shades;
    for (int samples : {0, 4}) {
        TargetOptions options;
        options.samples = samples;
        RenderTarget* target = Target_CreateWith(32, 32, options);
        Target_Begin(target);
        View(32, 32);
        Draw_Color3f(1, 1, 1);
        Draw_Begin(DrawTriangles);
        Draw_Vertex2f(0, 0), Draw_Vertex2f(32, 0), Draw_Vertex2f(0, 29);
        Draw_End();
        Target_End();
        View(32, 32);
        Target_SetSmooth(target, false);
        ShowTexture(target->image->textureName, nullptr, 0, 0, 32, 32);
        int between = 0;
        for (int y = 0; y < 32; ++y)
            for (const Rgb& p : ReadRow(0, 32, y)) between += p.r > 20 && p.r < 235;
        shades += std::to_string(between) + " ";
    }
    int aliased = std::stoi(shades), smoothed = std::stoi(shades.substr(shades.find(' ') + 1));
    Check(Near(kept.r, 159) && Near(kept.g, 16) && Near(depthRead.r, 191) && Near(second.g, 255) && Near(second.r, 0) &&
              Near(first.r, 255) && aliased == 0 && smoothed >= 16,
          "targets keep floats past 1, a readable depth, two pictures at once, and multisampled edges",
          Said(kept) + " | depth " + Said(depthRead) + " | " + Said(second) + " " + Said(first) + " | shaded edge pixels " + shades);
}

// A chain as a graph over a frame of floats (white at 2.5 on the left half): "dim" a quarter, "invert"
// one minus, then "pick" reads what "dim" drew by name (0.625: 159) rather than the pass before it;
// and a pass that reads past the right edge, clamped (black) or repeated (the white left half).
static void ChainsReadNamedPassesAndWrap()
{
    TargetOptions floats;
    floats.format = TargetRGBA16F;
    PostChain* chain = Post_CreateWith(floats);
    const char* scaled = "in vec2 texCoord;\nuniform sampler2D vrel_Texture;\nuniform float factor;\nuniform float offset;\n"
                         "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(offset + factor * texture(vrel_Texture, texCoord).rgb, 1.0); }\n";
    Shader* dim = Build("dim", scaled);
    Shader* invert = Build("invert", scaled);
    Shader_SetFloat(dim, "factor", 0.25f);
    Shader_SetFloat(invert, "factor", -1.0f);
    Shader_SetFloat(invert, "offset", 1.0f);
    Shader* pick = Build("pick", "in vec2 texCoord;\nuniform sampler2D dimmed;\nout vec4 fragmentColour;\n"
                                 "void main() { fragmentColour = vec4(texture(dimmed, texCoord).rgb, 1.0); }\n");
    Post_AddPass(chain, dim, 1.0f);
    Post_AddPass(chain, invert, 1.0f);
    Post_AddPass(chain, pick, 1.0f);
    bool named = Post_SetPassInput(chain, 2, "dimmed", "dim") && !Post_SetPassInput(chain, 2, "other", "nowhere");
    PostChain* shifting = Post_Create(false);
    Shader* shift = Build("shift", "in vec2 texCoord;\nuniform sampler2D vrel_Texture;\nout vec4 fragmentColour;\n"
                                   "void main() { fragmentColour = texture(vrel_Texture, texCoord + vec2(0.75, 0.0)); }\n");
    Post_AddPass(shifting, shift, 1.0f);
    std::string said;
    std::vector<int> levels;
    for (PostChain* run : {chain, shifting, shifting}) {
        if (run == shifting) Post_SetPassWrap(shifting, 0, levels.size() == 1 ? ImageClamp : ImageRepeat);
        View(64, 16);
        Post_Begin(run);
        Draw_Clear(GL_COLOR_BUFFER_BIT);
        Draw_UseShader(Build("bright", "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(2.5, 2.5, 2.5, 1.0); }\n"));
        Rectangle(0, 0, 32, 16);
        Draw_UseShader(nullptr);
        Post_End(run);
        levels.push_back(Read(run == chain ? 8 : 40, 8).r);
        said += std::to_string(levels.back()) + " ";
    }
    bool reachable = Post_GetTarget(chain, "dim") == Post_GetPassTarget(chain, 0) && Post_GetTarget(chain, "dim") != nullptr &&
                     Post_GetTarget(chain, "scene") == Post_GetFrame(chain) && Post_GetTarget(chain, "nowhere") == nullptr;
    Check(Near(levels[0], 159) && Near(levels[1], 0) && Near(levels[2], 255) && named && reachable,
          "a pass reads any named earlier pass and wraps as asked; the chain's targets by name",
          said + (named ? "" : " | inputs by name not as expected") + (reachable ? "" : " | targets by name not as expected"));
}

// A cube map of six colours read in three directions, and the grade's table: an inverting 2 x 2 x 2
// table turns 64 128 191 into 191 127 64; a table larger than the GL takes is the identity.
static void CubeMapsAndGradingTables()
{
    static const u8 colours[6][4] = {{255, 0, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 255},
                                     {255, 0, 255, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<u8> faces[6];
    const u8* texels[6];
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < 4; ++i) faces[face].insert(faces[face].end(), colours[face], colours[face] + 4);
        texels[face] = faces[face].data();
    }
    u32 cube = Draw_CreateCubeMap(2, texels);
    Shader* sky = Build("sky", "uniform samplerCube sky;\nuniform vec3 direction;\nout vec4 fragmentColour;\n"
                               "void main() { fragmentColour = texture(sky, direction); }\n");
    Shader_SetCubeMap(sky, "sky", cube);
    View(64, 16);
    const float directions[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i) {
        Shader_SetVec3(sky, "direction", directions[i][0], directions[i][1], directions[i][2]);
        Draw_UseShader(sky);
        Rectangle(16.0f * i, 0, 16.0f * i + 16, 16);
    }
    Draw_UseShader(nullptr);
    Rgb plusX = Read(8, 8), minusY = Read(24, 8), minusZ = Read(40, 8);

    u8 inverting[2 * 2 * 2 * 4];
    for (int i = 0; i < 8; ++i) {
        u8* texel = &inverting[i * 4];
        texel[0] = (i & 1) ? 0 : 255, texel[1] = (i & 2) ? 0 : 255, texel[2] = (i & 4) ? 0 : 255, texel[3] = 255;
    }
    PostChain* chain = Post_Create(false);
    Post_AddReadyPass(chain, "grade", "grade");
    Post_SetFloat(chain, "grade", "vignette", 0.0f);
    Post_SetLut(chain, "grade", Image_CreateTexture3D(2, 2, 2, inverting));
    View(64, 16);
    Post_Begin(chain);
    Draw_Color3f(64 / 255.0f, 128 / 255.0f, 191 / 255.0f);
    Rectangle(0, 0, 64, 16);
    Post_End(chain);
    Draw_Color3f(1, 1, 1);
    Rgb graded = Read(32, 8);
    int largest = Draw_Max3DTextureSize();
    std::vector<u8> tooLarge(static_cast<size_t>(largest + 1) * 4, 255);
    bool identity = Image_CreateTexture3D(largest + 1, 1, 1, tooLarge.data()) == Image_IdentityLut();
    Check(Near(plusX.r, 255) && Near(plusX.g, 0) && Near(minusY.r, 255) && Near(minusY.b, 255) && Near(minusY.g, 0) &&
              Near(minusZ.r, 255) && Near(minusZ.g, 255) && Near(minusZ.b, 0) && Near(graded.r, 191) && Near(graded.g, 127) &&
              Near(graded.b, 64) && identity,
          "a cube map is read by direction; the grade looks colours up in a 3D table",
          Said(plusX) + " | " + Said(minusY) + " | " + Said(minusZ) + " | graded " + Said(graded) +
              (identity ? "" : " | a table too large is not the identity"));
}

// Keys for a camera's tracks: eye and target move from x 0 at row 0 to x 2.5 at row 10.
static track_key cameraKeys[] = {{0, 0.0f, KEY_LINEAR}, {10, 2.5f, KEY_STEP}};
static sync_track eyeTrack = {"cam:eyeX", cameraKeys, 2}, targetTrack = {"cam:targetX", cameraKeys, 2};
static sync_track *eyeTrackPointer = &eyeTrack, *targetTrackPointer = &targetTrack;
static const vrel_CompiledTrack cameraTracks[] = {{"cam:eyeX", &eyeTrackPointer}, {"cam:targetX", &targetTrackPointer}};

static void RedSquareAt(float x, float y, float half)
{
    Draw_Color3f(1, 0, 0);
    Rectangle(x - half, y - half, x + half, y + half);
    Draw_Color3f(1, 1, 1);
}

// A camera 5 from the origin with a 90 degree view sees a red square at the origin in the middle
// and one at x 2.5 three quarters across; keyed on tracks, it moves 2.5 to the right and the square
// with it a quarter to the left; its frustum, ray and orbit answer as drawn.
static void CameraAndItsTracks()
{
    View(32, 32);
    Camera camera;
    camera.eye = {0, 0, 5};
    camera.fovY = 90.0f;
    camera.aspect = 1.0f;
    Camera_Apply(camera);
    RedSquareAt(0, 0, 0.3f);
    RedSquareAt(2.5f, 0, 0.3f);
    Rgb middle = Read(16, 16), right = Read(24, 16), between = Read(20, 16);
    vrel_RegisterCompiledTracks(cameraTracks, 2, "layer-check.tracks");
    int found = Camera_FromTracks(&camera, "cam", 10.0);
    View(32, 32);
    Camera_Apply(camera);
    RedSquareAt(0, 0, 0.3f);
    Rgb moved = Read(8, 16), leftBehind = Read(16, 16);
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    vec3 origin, direction;
    Camera_Ray(camera, {vrel_GetScreenWidth() * 0.5f, vrel_GetScreenHeight() * 0.5f}, &origin, &direction);
    bool seeing = Camera_InFrustum(camera, {2.5f, 0, 0}, 0.1f) && !Camera_InFrustum(camera, {40, 0, 0}, 1.0f) &&
                  !Camera_InFrustum(camera, {2.5f, 0, 9}, 1.0f) && Camera_InFrustum(camera, {2.5f, 0, 9}, 5.0f);
    bool ray = fabsf(direction.z + 1.0f) < 1e-4f && origin.x == 2.5f;
    Camera orbiting;
    orbiting.eye = {0, 0, 5};
    Camera_Orbit(&orbiting, 90.0f, 0.0f);
    bool orbit = fabsf(orbiting.eye.x - 5.0f) < 1e-3f && fabsf(orbiting.eye.z) < 1e-3f;
    Check(Near(middle.r, 255) && Near(right.r, 255) && Near(between.r, 0) && found == 2 && Near(moved.r, 255) &&
              Near(leftBehind.r, 0) && seeing && ray && orbit,
          "a camera places the picture, follows its track, and answers frustum, ray and orbit",
          Said(middle) + " | " + Said(right) + " | " + Said(between) + " | tracks " + std::to_string(found) + " | " + Said(moved) +
              " | " + Said(leftBehind) + (seeing ? "" : " | frustum") + (ray ? "" : " | ray") + (orbit ? "" : " | orbit"));
}

// A square of two triangles from -1 to 1, coloured red, green, blue and white at its corners (or not).
static Mesh* Square(bool coloured)
{
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, 4, 6, coloured ? MeshFlagColors : 0);
    const vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const vec3 colours[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        Mesh_AddPosition(mesh, corners[i]);
        if (coloured) Mesh_AddColor(mesh, colours[i]);
    }
    Mesh_AddTriangle(mesh, 0, 1, 2, Mesh_AddTriangle(mesh, 0, 2, 3, 0));
    return mesh;
}

// The pixels of a 64 x 64 view of the square turned in perspective.
static std::vector<unsigned char> TurnedSquare(Mesh* mesh)
{
    View(64, 64);
    Draw_MatrixMode(DrawProjection);
    Draw_LoadIdentity();
    Draw_Perspective(60, 1, 0.1f, 10);
    Draw_MatrixMode(DrawModelView);
    Draw_Translate(0, 0, -3);
    Draw_Rotate(35, 1, 1, 0);
    Mesh_DrawElements(mesh);
    std::vector<unsigned char> pixels(64 * 64 * 4);
    Draw_ReadPixels(0, 0, 64, 64, GL_RGBA, pixels.data());
    return pixels;
}

// A mesh on the GPU draws what the batch draws, sending nothing a frame; instances land where their
// matrices put them, in their colours, in one draw call.
static void MeshesOnTheGPU()
{
    Mesh* mesh = Square(true);
    std::vector<unsigned char> batched = TurnedSquare(mesh);
    bool uploaded = Mesh_Upload(mesh);
    Draw_EndFrame();
    std::vector<unsigned char> onGPU = TurnedSquare(mesh);
    Draw_EndFrame();
    size_t sent = Draw_UploadedLastFrame();
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs = differs || abs(batched[i + c] - onGPU[i + c]) > 8;
        differing += differs;
        drawn += batched[i] + batched[i + 1] + batched[i + 2] > 0;
    }
    Mesh* plain = Square(false);
    Mesh_Upload(plain);
    View(64, 16);
    float matrices[3][16], colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        const float placed[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 8.0f + 24.0f * i, 8, 0, 1};
        memcpy(matrices[i], placed, sizeof(placed));
    }
    int before = Draw_CallsThisFrame();
    Mesh_DrawInstanced(plain, matrices[0], colours[0], 3);
    int calls = Draw_CallsThisFrame() - before;
    Rgb first = Read(8, 8), second = Read(32, 8), third = Read(56, 8), between = Read(20, 8);
    Check(uploaded && drawn > 500 && differing * 100 <= drawn && sent == 0 && calls == 1 && Near(first.r, 255) && Near(second.g, 255) &&
              Near(third.b, 255) && Near(between.r + between.g + between.b, 0),
          "a mesh on the GPU draws the batch's picture, sending nothing; instances land where their matrices say",
          std::to_string(differing) + " of " + std::to_string(drawn) + " pixels differ, " + std::to_string(sent) + " bytes sent, " +
              std::to_string(calls) + " draw calls | " + Said(first) + " | " + Said(second) + " | " + Said(third) + " | " + Said(between));
}

// A picture of two texels, red and green, drawn with texture coordinates 0 to 2 across 64 pixels:
// clamped, repeated and mirrored, each read nearest.
static void PicturesWrap()
{
    const u8 texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    Image* picture = _Image_CreateRGBA(2, 1, texels, GL_LINEAR, 0);
    std::string said;
    bool ok = true;
    const char* const expected[] = {"RGGG", "RGRG", "RGGR"}; // clamp, repeat, mirror at pixels 8, 24, 40, 56
    for (int wrap = ImageClamp; wrap <= ImageMirror; ++wrap) {
        Image_SetSampling(picture, static_cast<ImageWrap>(wrap), vrx::Nearest);
        View(64, 16);
        Draw_BindTexture(picture->textureName);
        Draw_Begin(DrawQuads);
        Draw_TexCoord2f(0, 0), Draw_Vertex2f(0, 0), Draw_TexCoord2f(2, 0), Draw_Vertex2f(64, 0);
        Draw_TexCoord2f(2, 1), Draw_Vertex2f(64, 16), Draw_TexCoord2f(0, 1), Draw_Vertex2f(0, 16);
        Draw_End();
        Draw_BindTexture(0);
        std::string read;
        for (int x : {8, 24, 40, 56}) read += Read(x, 8).r > 128 ? "R" : "G";
        ok = ok && read == expected[wrap];
        said += read + " ";
    }
    Check(ok, "pictures clamp, repeat and mirror past their edges", said);
}

// A pass with feedback that halves the picture into what it drew the frame before: over white it
// reads half, three quarters, seven eighths, frame after frame.
static void FeedbackAccumulates()
{
    PostChain* chain = Post_Create(false);
    Shader* trail = Build("trail", "in vec2 texCoord;\nuniform sampler2D vrel_Texture;\nuniform sampler2D vrel_Previous;\n"
                                   "out vec4 fragmentColour;\nvoid main() { fragmentColour = 0.5 * texture(vrel_Texture, texCoord)"
                                   " + 0.5 * texture(vrel_Previous, texCoord); }\n");
    Post_AddPass(chain, trail, 1.0f);
    Post_SetPassFeedback(chain, 0, true);
    std::string said;
    std::vector<int> levels;
    for (int frame = 0; frame < 3; ++frame) {
        View(16, 16);
        Post_Begin(chain);
        Draw_Color3f(1, 1, 1);
        Rectangle(0, 0, 16, 16);
        Post_End(chain);
        levels.push_back(Read(8, 8).r);
        said += std::to_string(levels.back()) + " ";
    }
    Check(Near(levels[0], 128, 4) && Near(levels[1], 191, 4) && Near(levels[2], 223, 4), "a feedback pass accumulates over frames", said);
}

#ifdef __EMSCRIPTEN__
static const char* const TRUETYPE_FONT = "fonts/DejaVuSans.ttf"; // packed with the page
#else
static const char* const TRUETYPE_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

// Columns of a drawn row that are lit, as runs: "3-7 20-24" for two strokes.
static std::string LitRuns(int x0, int x1, int y)
{
    std::vector<Rgb> row = ReadRow(x0, x1, y);
    std::string runs;
    for (int x = 0; x < x1 - x0; ++x) {
        bool lit = row[x].r > 128, litBefore = x > 0 && row[x - 1].r > 128, litAfter = x + 1 < x1 - x0 && row[x + 1].r > 128;
        if (lit && !litBefore) runs += (runs.empty() ? "" : " ") + std::to_string(x);
        if (lit && !litAfter) runs += "-" + std::to_string(x);
    }
    return runs;
}

static int RunCount(const std::string& runs) { return runs.empty() ? 0 : 1 + static_cast<int>(std::count(runs.begin(), runs.end(), ' ')); }

// "HT" at 48 pixels: the H's two stems above and below its bar, which crosses whole; the T's bar, then
// its one stem. A thousand glyphs are one draw call; a damaged font prints with the debug font.
static void TrueTypeText()
{
    TrueTypeFont* font = TrueType_Load(TRUETYPE_FONT, 48);
    View(128, 64);
    Draw_Color4f(1, 1, 1, 1);
    TrueType_Print(font, 0xFFFFFFFF, 4, 56, 48, "HT");
    float width = TrueType_TextWidth(font, 48, "HT");
    std::string hTop = LitRuns(0, 36, 40), hBar = LitRuns(0, 36, 29), hLow = LitRuns(0, 36, 16), tTop = LitRuns(36, 128, 45),
                tLow = LitRuns(36, 128, 16);
    std::string thousand(1000, 'x');
    int before = Draw_CallsThisFrame();
    TrueType_Print(font, 0xFFFFFFFF, 0, 0, 1, thousand.c_str());
    Draw_Flush();
    int calls = Draw_CallsThisFrame() - before;
    WriteText("/tmp/layer-check-damaged.ttf", "\x00\x01\x00\x00 not a font at all");
    TrueTypeFont* damaged = TrueType_Load("/tmp/layer-check-damaged.ttf", 16);
    View(64, 16);
    TrueType_Print(damaged, 0xFFFFFFFF, 0, 12, 8, "#");
    int fallback = Brightest(0, 0, 16, 16);
    Check(TrueType_IsLoaded(font) && RunCount(hTop) == 2 && RunCount(hBar) == 1 && RunCount(hLow) == 2 && RunCount(tTop) == 1 &&
              RunCount(tLow) == 1 && width > 48 && width < 96 && calls == 1 && !TrueType_IsLoaded(damaged) && fallback > 200,
          "TrueType text has its glyphs' shapes in one draw call; a damaged font prints with the debug font",
          "H " + hTop + " / " + hBar + " / " + hLow + ", T " + tTop + " / " + tLow + ", width " + std::to_string(width) + ", " +
              std::to_string(calls) + " calls, fallback " + std::to_string(fallback));
}

static void init() {}
static void draw() {}

// In the first update: where the platforms end a program alike.
static void update()
{
    UniformChangedBetweenDraws();
    BlurReadsSmoothly();
    BloomDoesNotStrobe();
    EyeSpaceAndMatrices();
    UniformTypesIntsAndArrays();
    PicturesAndTextFade();
    PicturesAsLargeAsTheGLTakes();
    ShaderIncludes();
    CameraAndItsTracks();
    MeshesOnTheGPU();
    PicturesWrap();
    FeedbackAccumulates();
    TrueTypeText();
    TargetsOfFloatsDepthPicturesAndSamples();
    ChainsReadNamedPassesAndWrap();
    CubeMapsAndGradingTables();
    printf("%d failed\n", failures);
    fflush(stdout);
    vrel_DoProgramExitWithStatus(failures);
}

int main(int argc, char** argv) { return vrel_RunShow(argc, argv, "layer check", vrx::Screen4x3, init, update, draw, 0); }
