// The cost of one frame of each scene at 640 x 480 and 1280 x 1024 (median and worst over the show's
// rows), the drawing layer's draw calls per frame, and the start-up time from process start to the first drawn frame against oggdec decoding
// the soundtrack. Run under a display at least 1280 x 1024 (bench/run starts one).
#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench-common.h"
#include "bench-window.h"
#include "demo.h"
#include "pc/pc-platform.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"

static const int STARTUP_RUNS = 9;

static double Monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

static std::vector<double> drawCalls; // of every frame FrameTimes drew

// Draws every row of [first, last) with the real demo code and returns each frame's seconds.
static std::vector<double> FrameTimes(Demo& demo, int first, int last)
{
    std::vector<double> seconds;
    for (int row = first; row < last; ++row) {
        SyncPlayer_SetRow(row);
        double start = Now();
        demo.Draw();
        Draw_EndFrame();
        glutSwapBuffers();
        glFinish();
        seconds.push_back(Now() - start);
        drawCalls.push_back(Draw_CallsLastFrame());
    }
    return seconds;
}

static int MeasureFrames(int width, int height)
{
    if (!OpenBenchWindow(width, height, "bench_frames")) return 1;
    PlatformViewport viewport = Platform_FitViewport(width, height, 640, 480);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    Log_SetLevel(0);
    (void)!freopen("/dev/null", "w", stdout);
    static Demo demo;
    demo.Init();
    SyncPlayer_Pause(true);
    // Warm up: llvmpipe compiles its pipeline for each new combination of state on first use.
    FrameTimes(demo, 0, 416);
    drawCalls.clear();
    std::vector<double> logo = FrameTimes(demo, 0, 272), cubes = FrameTimes(demo, 272, 416);
    auto slowest = [](const std::vector<double>& times, int first) {
        return first + static_cast<int>(std::max_element(times.begin(), times.end()) - times.begin());
    };
    fprintf(stderr, "%4d x %-4d slowest rows: %d and %d\n", width, height, slowest(logo, 0), slowest(cubes, 272));
    fprintf(stderr, "%4d x %-4d logo scene: median %.2f ms, worst %.2f ms; cube scene: median %.2f ms, worst %.2f ms\n",
            width, height, Median(logo) * 1e3, Worst(logo) * 1e3, Median(cubes) * 1e3, Worst(cubes) * 1e3);
    fprintf(stderr, "%4d x %-4d draw calls per frame: median %.0f, most %.0f\n", width, height, Median(drawCalls), Worst(drawCalls));
    return 0;
}

// Runs the real show with the first-frame shim and returns the seconds from its start to its first frame.
static double StartUpSeconds(const std::string& shim)
{
    std::string out = "/tmp/vrel-bench-first-frame.txt";
    double start = Monotonic();
    Shell("cd " VREL_SOURCE_DIR " && LD_PRELOAD=" + shim + " " VANTORE " > /dev/null 2> " + out);
    FILE* file = fopen(out.c_str(), "r");
    double frame = 0;
    char line[256];
    while (file != nullptr && fgets(line, sizeof(line), file))
        if (sscanf(line, "first-frame %lf", &frame) == 1) break;
    if (file != nullptr) fclose(file);
    return frame - start;
}

int main(int argc, char** argv)
{
    if (argc == 3) return MeasureFrames(atoi(argv[1]), atoi(argv[2]));
    std::string self = argv[0];
    Shell("cd " VREL_SOURCE_DIR " && " + self + " 640 480");
    Shell("cd " VREL_SOURCE_DIR " && " + self + " 1280 1024");

    std::string shim = self.substr(0, self.find_last_of('/')) + "/first-frame-shim.so";
    std::vector<double> startUp, decode;
    for (int i = 0; i < STARTUP_RUNS; ++i) {
        startUp.push_back(StartUpSeconds(shim));
        decode.push_back(TimeRuns(1, [] { Shell("oggdec -Q -o /dev/null " VREL_SOURCE_DIR "/assets/tessarun_thx.ogg"); })[0]);
    }
    double allowed = 1.2 * Median(decode) + 0.2;
    fprintf(stderr, "start-up to the first frame: median %.3f s; oggdec of the soundtrack: median %.3f s; "
                    "goal <= %.3f s\n", Median(startUp), Median(decode), allowed);
    return 0;
}
