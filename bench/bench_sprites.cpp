// 10,000 pictures of one texture a frame at 1280 x 1024, as a particle field or a tile map draws
// them: the drawing layer's draw calls a frame and the main thread's CPU time for the frame (the
// calls, the batch and its hand-over to GL, and the swap), median of 200 frames. Written against
// calls older trees have too, so bench/sprites-side-by-side can build it against an earlier commit.
#include <GL/freeglut.h>

#include <cstdio>
#include <ctime>

#include "bench-common.h"
#include "bench-window.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-opengl.h"

static const int WIDTH = 1280, HEIGHT = 1024, SPRITES = 10000, FRAMES = 200;

static double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

int main()
{
    if (!OpenBenchWindow(WIDTH, HEIGHT, "bench_sprites")) return 1;
    glViewport(0, 0, WIDTH, HEIGHT);
    u8 texels[4 * 4 * 4];
    for (int i = 0; i < 64; ++i) texels[i] = static_cast<u8>(i * 4);
    Image* image = _Image_CreateRGBA(4, 4, texels, GL_NEAREST, 0);
    vrel_InitOrthoProjection();
    std::vector<double> cpu;
    int calls = 0;
    for (int frame = 0; frame < FRAMES + 20; ++frame) {
        double start = ThreadSeconds();
        vrel_glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < SPRITES; ++i) {
            s16 x = static_cast<s16>((i * 37 + frame) % 630), y = static_cast<s16>((i * 53) % 470);
            Image_Draw2DAbsolute(image, x, y, static_cast<s16>(x + 8), static_cast<s16>(y + 8));
        }
        Draw_EndFrame();
        glutSwapBuffers();
        if (frame >= 20) cpu.push_back(ThreadSeconds() - start); // the first frames warm up
        calls = Draw_CallsLastFrame();
        glFinish();
    }
    printf("10000 sprites: %d draw calls a frame, main thread CPU median %.2f ms, worst %.2f ms\n", calls, Median(cpu) * 1e3,
           Worst(cpu) * 1e3);
    return 0;
}
