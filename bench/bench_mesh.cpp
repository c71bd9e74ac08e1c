// Meshes at 1280 x 1024: a static mesh of 204,800 triangles (four grids of 51,200, the most 16-bit
// indices reach) drawn through the batch and from the GPU side by side in one run, and 10,000
// instances of a 12-triangle cube: the main thread's CPU time a frame (median of the frames), the
// bytes sent to GL a frame and the draw calls.
#include <GL/freeglut.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "bench-common.h"
#include "bench-window.h"
#include "vrel/vrel-mesh.h"

// Hands a draw callback to Measure, which wraps it in a fixed scene, runs it for a set number of
// frames and returns the figures that Report prints. The same four grids and the same callback are
// measured twice with Mesh_Upload in between, so the order in main is part of the test: the batch
// run has to come before the upload. The cube is uploaded first, then drawn with one matrix and
// one colour per instance.
static const int WIDTH = 1280, HEIGHT = 1024, FRAMES = 60, GRIDS = 4, CELLS = 160, INSTANCES = 10000;

// A grid of CELLS x CELLS squares (two triangles each) over -1 to 1, bumped, with normals.
static Mesh* Grid(float offset)
{
    Mesh* mesh = new Mesh();
    // Room for 161 x 161 = 25,921 vertices and 160 x 160 x 6 = 153,600 indices. The highest vertex
    // number, 25,920, fits the unsigned short used for the corners below.
    Mesh_Init(mesh, (CELLS + 1) * (CELLS + 1), CELLS * CELLS * 6, MeshFlagNormals);
    for (int y = 0; y <= CELLS; ++y)
        for (int x = 0; x <= CELLS; ++x) {
            float u = x * 2.0f / CELLS - 1.0f, v = y * 2.0f / CELLS - 1.0f;
            Mesh_AddPosition(mesh, {u + offset, v, 0.05f * ((x + y) % 3)});
            Mesh_AddNormal(mesh, {0, 0, 1});
        }
    unsigned triangle = 0;
    for (int y = 0; y < CELLS; ++y)
        for (int x = 0; x < CELLS; ++x) {
            // A row holds CELLS + 1 vertices, so the corner one row up is 161 further on: x = 0, y
            // = 1 gives a = 161, b = 162, c = 322, d = 323. The two triangles share the diagonal
            // from a to d and wind the same way.
            unsigned short a = static_cast<unsigned short>(y * (CELLS + 1) + x), b = static_cast<unsigned short>(a + 1);
            unsigned short c = static_cast<unsigned short>(a + CELLS + 1), d = static_cast<unsigned short>(c + 1);
            triangle = Mesh_AddTriangle(mesh, a, b, d, triangle);
            triangle = Mesh_AddTriangle(mesh, a, d, c, triangle);
        }
    return mesh;
}

static Mesh* Cube()
{
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, 8, 36, 0);
    // The bits of i choose the corner: 1 for x, 2 for y, 4 for z, so corner 5 is (0.5, -0.5, 0.5).
    // The faces below rely on this numbering.
    for (int i = 0; i < 8; ++i) Mesh_AddPosition(mesh, {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    const unsigned short faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    unsigned triangle = 0;
    for (const auto& f : faces) {
        triangle = Mesh_AddTriangle(mesh, f[0], f[1], f[2], triangle);
        triangle = Mesh_AddTriangle(mesh, f[0], f[2], f[3], triangle);
    }
    return mesh;
}

struct Frames {
    std::vector<double> cpu;
    // Bytes and draw calls of the last frame alone; Measure overwrites both every frame, while cpu
    // keeps a sample for each counted one.
    size_t sent = 0;
    int calls = 0;
};

template <typename Draw> static Frames Measure(Draw draw)
{
    Frames frames;
    // The first five frames are drawn but not sampled, which keeps first-use costs out of the
    // median and leaves FRAMES samples.
    for (int frame = 0; frame < FRAMES + 5; ++frame) {
        double start = ThreadCpuSeconds();
        Draw_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Draw_MatrixMode(DrawProjection);
        Draw_LoadIdentity();
        Draw_Perspective(60, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 100);
        Draw_MatrixMode(DrawModelView);
        Draw_LoadIdentity();
        Draw_Translate(0, 0, -6);
        Draw_Rotate(static_cast<float>(frame), 0, 1, 0);
        draw();
        Draw_EndFrame();
        glutSwapBuffers();
        // Sampled before glFinish, so the wait for GL to complete is not counted; finishing
        // afterwards keeps this frame's leftover work from running into the next sample.
        if (frame >= 5) frames.cpu.push_back(ThreadCpuSeconds() - start);
        frames.sent = Draw_UploadedLastFrame();
        frames.calls = Draw_CallsLastFrame();
        glFinish();
    }
    return frames;
}

static void Report(const char* what, const Frames& frames)
{
    printf("%s: main thread CPU median %.2f ms a frame, %.1f KiB sent a frame, %d draw calls\n", what, Median(frames.cpu) * 1e3,
           frames.sent / 1024.0, frames.calls);
}

int main()
{
    if (!OpenBenchWindow(WIDTH, HEIGHT, "bench_mesh")) return 1;
    Draw_SetViewport(0, 0, WIDTH, HEIGHT);
    std::vector<Mesh*> grids;
    for (int i = 0; i < GRIDS; ++i) grids.push_back(Grid(i * 0.5f - 0.75f));
    auto drawGrids = [&] {
        for (Mesh* grid : grids) Mesh_DrawElements(grid);
    };
    Frames batched = Measure(drawGrids);
    for (Mesh* grid : grids) Mesh_Upload(grid);
    Frames uploaded = Measure(drawGrids);
    Report("204,800 triangles through the batch", batched);
    Report("204,800 triangles from the GPU", uploaded);
    printf("  the GPU's copy: %.2f x the batch's CPU time (goal at most 0.3 x, at most 64 KiB sent)\n",
           Median(uploaded.cpu) / Median(batched.cpu));

    Mesh* cube = Cube();
    Mesh_Upload(cube);
    std::vector<float> matrices(static_cast<size_t>(INSTANCES) * 16), colours(static_cast<size_t>(INSTANCES) * 4);
    for (int i = 0; i < INSTANCES; ++i) {
        float* m = &matrices[static_cast<size_t>(i) * 16];
        // Scale 0.03 on the diagonal, position in elements 12 to 14, 100 instances to a row: i =
        // 250 lands at x = 50 * 0.05 - 2.5 = 0, y = 2 * 0.05 - 2.5 = -2.4. The 0.05 spacing leaves
        // gaps of 0.02 between cubes.
        const float placed[16] = {0.03f, 0, 0, 0, 0, 0.03f, 0, 0, 0, 0, 0.03f, 0, (i % 100) * 0.05f - 2.5f, (i / 100) * 0.05f - 2.5f, 0, 1};
        std::copy(placed, placed + 16, m);
        const float colour[4] = {(i % 7) / 7.0f, (i % 11) / 11.0f, 1, 1};
        std::copy(colour, colour + 4, &colours[static_cast<size_t>(i) * 4]);
    }
    Report("10,000 instances of a 12-triangle cube", Measure([&] { Mesh_DrawInstanced(cube, matrices.data(), colours.data(), INSTANCES); }));
    return 0;
}
