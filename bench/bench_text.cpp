// 1,000 glyphs of TrueType text a frame at 1280 x 1024 (25 lines of 40 characters, DejaVu Sans at 24
// pixels): the draw calls the text takes and the main thread's CPU time a frame (median of 200
// frames), and what the first print costs, when every glyph is rasterised into the atlas.
#include <GL/freeglut.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "bench-common.h"
#include "bench-window.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-truetype.h"

static const int WIDTH = 1280, HEIGHT = 1024, LINES = 25, COLUMNS = 40, FRAMES = 200;

int main()
{
    if (!OpenBenchWindow(WIDTH, HEIGHT, "bench_text")) return 1;
    glViewport(0, 0, WIDTH, HEIGHT);
    TrueTypeFont* font = TrueType_Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    std::string text;
    for (int line = 0; line < LINES; ++line) {
        for (int column = 0; column < COLUMNS; ++column) text += static_cast<char>('!' + (line * COLUMNS + column) % 94);
        if (line + 1 < LINES) text += '\n';
    }
    vrel_InitOrthoProjection();
    std::vector<double> cpu;
    int calls = 0;
    double first = 0.0;
    for (int frame = 0; frame < FRAMES + 20; ++frame) {
        double start = ThreadCpuSeconds();
        vrel_glClear(GL_COLOR_BUFFER_BIT);
        int before = Draw_CallsThisFrame();
        TrueType_Print(font, 0xFFFFFFFF, 10, 470, 16, text.c_str());
        Draw_Flush();
        calls = Draw_CallsThisFrame() - before;
        Draw_EndFrame();
        glutSwapBuffers();
        if (frame == 0) first = ThreadCpuSeconds() - start;
        if (frame >= 20) cpu.push_back(ThreadCpuSeconds() - start); // the first frames warm up
        glFinish();
    }
    printf("1000 TrueType glyphs: %d draw call(s) for the text, main thread CPU median %.2f ms, worst %.2f ms; the first frame "
           "(rasterising the atlas) %.2f ms\n", calls, Median(cpu) * 1e3, Worst(cpu) * 1e3, first * 1e3);
    return 0;
}
