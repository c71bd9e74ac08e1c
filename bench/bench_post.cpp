// Post-processing at 1280 x 720 on the machine's OpenGL: what the chains cost over a frame of a few
// bright squares (no pass, bloom, bloom with grade and scanlines, a feedback pass), the shader show's own frame through
// its chain, and a shader saved to disk, reloaded and on screen. Run under a display at least
// 1280 x 720 (bench/run starts one).
#include <GL/freeglut.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench-common.h"
#include "bench-window.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-post.h"

static const int WIDTH = 1280, HEIGHT = 720, FRAMES = 200, RELOADS = 30;

static void FullScreen(Shader* shader)
{
    Draw_UseShader(shader);
    Draw_FullScreenQuad();
    Draw_UseShader(nullptr);
}

static void Present()
{
    Draw_EndFrame();
    glutSwapBuffers();
    glFinish();
}

// A few bright squares on grey, drawn with the default shader: a frame that costs next to nothing.
static void Squares()
{
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 8; ++i) {
        Draw_Color3f(1.0f, 0.3f + 0.1f * i, 0.2f);
        Draw_Begin(DrawQuads);
        float x = 40.0f + 72.0f * i;
        Draw_Vertex2f(x, 200), Draw_Vertex2f(x + 40, 200), Draw_Vertex2f(x + 40, 280), Draw_Vertex2f(x, 280);
        Draw_End();
    }
}

// Each frame's seconds: the frame drawn into the chain, the passes, the swap.
static std::vector<double> ChainFrames(PostChain* chain, Shader* scene)
{
    return TimeRuns(FRAMES, [&] {
        Post_Begin(chain);
        vrel_InitOrthoProjection();
        if (scene != nullptr) FullScreen(scene);
        else Squares();
        Post_End(chain);
        Present();
    });
}

static void Report(const char* what, const std::vector<double>& seconds)
{
    fprintf(stderr, "%d x %d, %s: median %.2f ms, worst %.2f ms\n", WIDTH, HEIGHT, what, Median(seconds) * 1e3, Worst(seconds) * 1e3);
}

int main()
{
    if (!OpenBenchWindow(WIDTH, HEIGHT, "bench_post")) return 1;
    glViewport(0, 0, WIDTH, HEIGHT);
    Shader* scene = Shader_Load("scene", nullptr, VREL_SOURCE_DIR "/examples/shader-show/scene.frag");
    Shader_SetFloat(scene, "rings", 4), Shader_SetFloat(scene, "pulse", 1), Shader_SetFloat(scene, "hue", 0.6f);

    PostChain* nothing = Post_Create(false);
    PostChain* bloom = Post_Create(false);
    Shader* bloomPass = Post_AddReadyPass(bloom, "bloom", "post");
    Shader_SetFloat(bloomPass, "bloom", 1.0f);
    PostChain* full = Post_Create(false);
    Post_AddReadyPass(full, "bloom", "post"), Post_AddReadyPass(full, "grade", "post"), Post_AddReadyPass(full, "scanlines", "post");
    PostChain* trails = Post_Create(false);
    Post_AddPass(trails, Shader_FromText("trails", nullptr,
                                         "in vec2 texCoord;\nuniform sampler2D vrel_Texture;\nuniform sampler2D vrel_Previous;\n"
                                         "out vec4 fragmentColour;\nvoid main() { fragmentColour = max(texture(vrel_Texture, texCoord),"
                                         " 0.9 * texture(vrel_Previous, texCoord)); }\n"),
                 1.0f);
    Post_SetPassFeedback(trails, 0, true);
    Post_SetPassSmooth(trails, 0, false); // as trails at the screen's size should: 2 ms less on llvmpipe
    for (PostChain* chain : {nothing, bloom, full, trails}) ChainFrames(chain, nullptr), ChainFrames(chain, scene); // warm up
    Report("squares through no pass", ChainFrames(nothing, nullptr));
    Report("squares through bloom (goal 8 ms)", ChainFrames(bloom, nullptr));
    Report("squares through bloom, grade and scanlines", ChainFrames(full, nullptr));
    std::vector<double> plain = ChainFrames(nothing, nullptr), fading = ChainFrames(trails, nullptr);
    Report("squares through a feedback pass (trails)", fading);
    fprintf(stderr, "  the feedback pass's own cost: %.2f ms a frame (goal under 4 ms)\n", (Median(fading) - Median(plain)) * 1e3);
    Report("the shader show's scene through no pass", ChainFrames(nothing, scene));
    Report("the shader show's scene through bloom, grade and scanlines", ChainFrames(full, scene));

    // A shader saved, reloaded and drawn: what an author waits for after a save.
    std::string path = "/tmp/vrel-bench-reload.frag";
    Shader* live = nullptr;
    std::vector<double> reloads;
    for (int i = 0; i < RELOADS; ++i) {
        std::ofstream(path) << "out vec4 fragmentColour;\nvoid main() { fragmentColour = vec4(" << (i % 10) / 10.0 << ", 0.5, 0.5, 1.0); }\n";
        double start = Now();
        if (live == nullptr) live = Shader_Load("live", nullptr, path.c_str());
        else Shader_Reload(live);
        FullScreen(live);
        Present();
        reloads.push_back(Now() - start);
    }
    std::remove(path.c_str());
    fprintf(stderr, "shader reload to screen: median %.1f ms, worst %.1f ms (goal 100 ms)\n", Median(reloads) * 1e3, Worst(reloads) * 1e3);
    return 0;
}
