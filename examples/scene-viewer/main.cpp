// scene-viewer: shows an FBX file turning slowly, framed to its bounds, with a matcap material on
// every mesh (a lit sphere drawn at start-up when no matcap picture is given), and its node tree on
// the debug menu. A file without a mesh is said so, on the terminal and on screen.
// Escape quits. A missing or unreadable file is reported and the viewer exits with status 1.
//
// Usage: scene-viewer FILE.fbx [MATCAP.png]
#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vrel/vrel-gui.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-system.h"

static const float DEGREES_PER_SECOND = 20.0f;

struct Viewer {
    const char* path = nullptr;
    const char* matcapPath = nullptr;
    Scene* scene = nullptr;
    Material* fallback = nullptr; // for meshes the file gives no material
    Menu* menu = nullptr;
    vec3 centre = {0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    float angle = 0.0f;
    int meshCount = 0;
};

static Viewer viewer;

// Matcap coordinates need an array to go in; meshes the file gave none get one.
static void _Viewer_PrepareNode(Node* node)
{
    if (node->mesh != nullptr) {
        if (node->mesh->uvs == nullptr && node->mesh->normals != nullptr)
            node->mesh->uvs = static_cast<float*>(calloc(node->mesh->vertexCount * 2, sizeof(float)));
        if (node->material == nullptr) node->material = viewer.fallback;
    }
    for (Node* child : node->children) _Viewer_PrepareNode(child);
}

// Bounds of every vertex as drawn: each node's matrix read back while walking as Scene_DrawNode does.
static void _Viewer_Bounds(Node* node, vec3* low, vec3* high)
{
    Draw_PushMatrix();
    Node_ApplyTransform(node);
    if (node->mesh != nullptr) {
        float m[16];
        Draw_GetMatrix(DrawModelView, m);
        for (u32 e = 0; e < node->mesh->indexCount; ++e) {
            const float* p = node->mesh->positions + node->mesh->indices[e] * 3;
            float world[3];
            for (int r = 0; r < 3; ++r) world[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
            low->x = fminf(low->x, world[0]), low->y = fminf(low->y, world[1]), low->z = fminf(low->z, world[2]);
            high->x = fmaxf(high->x, world[0]), high->y = fmaxf(high->y, world[1]), high->z = fmaxf(high->z, world[2]);
        }
    }
    for (Node* child : node->children) _Viewer_Bounds(child, low, high);
    Draw_PopMatrix();
}

static void _Viewer_Frame()
{
    vec3 low = {FLT_MAX, FLT_MAX, FLT_MAX}, high = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    _Viewer_Bounds(viewer.scene->rootNode, &low, &high);
    if (low.x > high.x) return; // nothing to frame: no meshes
    viewer.centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    float dx = high.x - low.x, dy = high.y - low.y, dz = high.z - low.z;
    viewer.radius = fmaxf(0.5f * sqrtf(dx * dx + dy * dy + dz * dz), 1e-3f);
}

static int _Viewer_CountMeshes(const Node* node)
{
    int count = node->mesh != nullptr ? 1 : 0;
    for (const Node* child : node->children) count += _Viewer_CountMeshes(child);
    return count;
}

// The default matcap: a sphere lit from the upper left (diffuse and a highlight), so that a model's
// shape reads without a picture of one's own. Texels run bottom row first, so y goes up.
static Image* _Viewer_ShadedSphere()
{
    const int size = 128;
    const float light[3] = {-0.45f, 0.6f, 0.66f};
    static u8 texels[size * size * 4];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float nx = (x + 0.5f) / size * 2.0f - 1.0f, ny = (y + 0.5f) / size * 2.0f - 1.0f;
            float length = sqrtf(nx * nx + ny * ny);
            if (length > 1.0f) nx /= length, ny /= length; // outside the disc: the rim's shade
            float nz = sqrtf(fmaxf(0.0f, 1.0f - nx * nx - ny * ny));
            float diffuse = fmaxf(0.0f, nx * light[0] + ny * light[1] + nz * light[2]);
            float reflectedZ = 2.0f * diffuse * nz - light[2]; // the reflection's part towards the viewer
            float highlight = powf(fmaxf(0.0f, reflectedZ), 24.0f);
            float shade = 0.12f + 0.78f * diffuse;
            const float base[3] = {0.82f, 0.8f, 0.76f};
            u8* texel = texels + (y * size + x) * 4;
            for (int c = 0; c < 3; ++c) texel[c] = static_cast<u8>(fminf(1.0f, base[c] * shade + 0.6f * highlight) * 255.0f);
            texel[3] = 255;
        }
    }
    return _Image_CreateRGBA(size, size, texels, GL_LINEAR, 0);
}

static void init()
{
    Image* texture = viewer.matcapPath != nullptr ? LoadImage(viewer.matcapPath, vrx::Linear) : _Viewer_ShadedSphere();
    viewer.meshCount = _Viewer_CountMeshes(viewer.scene->rootNode);
    if (viewer.meshCount == 0) printf("scene-viewer: %s has no mesh to show, only its nodes\n", viewer.path);
    viewer.fallback = Material_Load("scene-viewer", texture, MaterialTypeMatcap);
    for (Material* material : viewer.scene->materials) material->type = MaterialTypeMatcap;
    Scene_SetAllMaterialTextures(viewer.scene, texture);
    _Viewer_PrepareNode(viewer.scene->rootNode);
    _Viewer_Frame();
    viewer.menu = Menu_CreateDefault();
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    viewer.angle += DEGREES_PER_SECOND * vrel_GetDeltaTime();
}

static void draw()
{
    glClearColor(0.12f, 0.12f, 0.16f, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float distance = viewer.radius * 2.6f;
    vrel_InitPerspectiveProjection(45.0f, distance * 0.05f, distance * 4.0f);
    vrel_InitCamera({0.0f, viewer.radius * 0.4f, distance}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Draw_Rotate(viewer.angle, 0.0f, 1.0f, 0.0f);
    Draw_Translate(-viewer.centre.x, -viewer.centre.y, -viewer.centre.z);
    Draw_SetDepthTest(true);
    Draw_Color3f(1.0f, 1.0f, 1.0f);
    Scene_Draw(viewer.scene);
    Draw_SetDepthTest(false);

    vrel_InitOrthoProjection();
    Menu_SetActive(viewer.menu);
    Menu_Start(8, 472, 200);
    Menu_Text(viewer.path);
    if (viewer.meshCount == 0) Menu_Text("no mesh in this file: nothing to draw");
    Scene_DebugDraw(viewer.scene, viewer.menu, 0);
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: scene-viewer FILE.fbx [MATCAP.png]\n");
        return 2;
    }
    viewer.path = argv[1];
    viewer.matcapPath = argc == 3 ? argv[2] : nullptr;
    viewer.scene = LoadFBX(viewer.path);
    if (viewer.scene == nullptr) {
        fprintf(stderr, "scene-viewer: cannot show %s: it is missing or not a readable FBX file\n", viewer.path);
        return 1;
    }
    vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, 0);
    return 0;
}
