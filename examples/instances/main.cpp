// instances: two thousand cubes in one draw call, seen by a camera that orbits them, leaving trails
// through a feedback pass, under a title in a TrueType font. The 16:9 screen. Escape quits.
//
// Usage: instances [FONT.ttf]   (DejaVu Sans from Debian's fonts-dejavu-core by default; without it
//                                the title is in the debug font)
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vrel/vrel-camera.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-mesh.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-post.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-truetype.h"

static const int CUBES = 2000;
static const float TURNS = 7.0f; // of the ring's spiral
static const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each frame adds what it sees to what it saw, dimmed: moving cubes leave trails.
static const char* const TRAILS = R"(in vec2 texCoord;
uniform sampler2D vrel_Texture;
uniform sampler2D vrel_Previous;
out vec4 fragmentColour;
void main()
{
    // The small step down lets a trail go out entirely, where 85 % of a dim texel rounds back to it.
    fragmentColour = max(texture(vrel_Texture, texCoord), 0.85 * texture(vrel_Previous, texCoord) - 2.0 / 255.0);
}
)";

static Mesh* cube;
static PostChain* trails;
static TrueTypeFont* title;
static Camera camera;
static std::vector<float> matrices(CUBES * 16), colours(CUBES * 4);

static Mesh* MakeCube()
{
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, 8, 36, 0);
    for (int i = 0; i < 8; ++i) Mesh_AddPosition(mesh, {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int triangle = 0;
    for (const int* f : faces) {
        triangle = Mesh_AddTriangle(mesh, f[0], f[1], f[2], triangle);
        triangle = Mesh_AddTriangle(mesh, f[0], f[2], f[3], triangle);
    }
    Mesh_Upload(mesh); // kept on the GPU: drawing it sends nothing but the instances
    return mesh;
}

static void init()
{
    cube = MakeCube();
    trails = Post_Create(true);
    Post_AddPass(trails, Shader_FromText("trails", nullptr, TRAILS), 1.0f);
    Post_SetPassFeedback(trails, 0, true);
    Post_SetPassSmooth(trails, 0, false); // read at its own size: nearest texels are the same, and cheaper
    title = TrueType_Load(fontPath, 48);
    camera.eye = {0.0f, 3.0f, 9.0f};
    camera.fovY = 50.0f;
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    Camera_Orbit(&camera, 20.0f * vrel_GetDeltaTime(), 0.0f);
}

// Cube i sits on a spiral around a ring, turning and pulsing with the time.
static void PlaceCubes(float seconds)
{
    for (int i = 0; i < CUBES; ++i) {
        float along = i / static_cast<float>(CUBES), angle = 6.2831853f * along + 0.3f * seconds;
        float twist = 6.2831853f * TURNS * along + seconds, radius = 3.0f + 0.8f * cosf(twist);
        float size = 0.08f + 0.05f * sinf(8.0f * along * 6.2831853f - 3.0f * seconds);
        const float placed[16] = {size * cosf(twist), size * sinf(twist), 0, 0, -size * sinf(twist), size * cosf(twist), 0, 0,
                                  0, 0, size, 0, radius * cosf(angle), 0.8f * sinf(twist), radius * sinf(angle), 1};
        std::copy(placed, placed + 16, &matrices[i * 16]);
        float* colour = &colours[i * 4];
        colour[0] = 0.5f + 0.5f * cosf(twist), colour[1] = 0.5f + 0.5f * cosf(twist + 2.1f), colour[2] = 0.5f + 0.5f * cosf(twist + 4.2f);
        colour[3] = 1.0f;
    }
}

static void draw()
{
    Post_Begin(trails);
    Draw_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera_Apply(camera);
    Draw_SetDepthTest(true);
    PlaceCubes(vrel_GetElapsedSeconds());
    Mesh_DrawInstanced(cube, matrices.data(), colours.data(), CUBES); // one draw call for all of them
    Draw_SetDepthTest(false);
    Post_End(trails);
    vrel_InitOrthoProjection();
    TrueType_PrintAligned(title, 0xFFFFFFFF, 320, 470, 36, vrx::Centered, vrx::JustifyStart, "Two thousand cubes, one draw");
}

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-') fontPath = argv[1], --argc, ++argv;
    return vrel_RunShow(argc, argv, "Linux", vrx::Screen16x9, init, update, draw, 0);
}
