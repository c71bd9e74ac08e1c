// Post-processing: the show's frame drawn into a target, then each pass a full-screen quad drawn
// with its shader from the picture before it into a target of its own, the last onto the screen.
#include "vrel/vrel-post.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "vrel/vrel-draw.h"

struct ReadyShader {
    const char* name;
    const char* text;
};
extern const ReadyShader READY_SHADERS[];
extern const int READY_SHADER_COUNT;

struct PostPass {
    Shader* shader;
    float scale;
    RenderTarget* target; // made at the first Post_End, following the screen
    size_t inputOf;       // the pass whose picture read is this pass's vrel_Input
    DrawFilter filter;    // how it reads the picture before it
    bool centred;         // it reads the picture before it at its own pixels' centres only
    RenderTarget* previous = nullptr; // with feedback: what it drew the frame before (target and previous take turns)
    bool feedback = false;
    ImageWrap wrap = ImageClamp;      // how it reads the picture before it past its edges
    std::vector<std::pair<std::string, size_t>> inputs; // sampler uniform, and the pass it reads (SCENE: the frame)
};

static const size_t SCENE = static_cast<size_t>(-1);

struct PostChain {
    RenderTarget* frame;
    std::vector<PostPass> passes;
    bool open = false;
};

PostChain* Post_Create(bool withDepth)
{
    TargetOptions frame;
    frame.depth = withDepth;
    return Post_CreateWith(frame);
}

PostChain* Post_CreateWith(const TargetOptions& options)
{
    RenderTarget* frame = Target_CreateFollowingWindowWith(1.0f, options);
    if (frame == nullptr) return nullptr;
    PostChain* chain = new PostChain();
    chain->frame = frame;
    return chain;
}

void Post_AddPass(PostChain* chain, Shader* shader, float scale)
{
    size_t previous = chain->passes.empty() ? 0 : chain->passes.size() - 1;
    chain->passes.push_back({shader, scale > 0.0f ? scale : 1.0f, nullptr, previous, DrawLinear, false});
}

RenderTarget* Post_GetFrame(PostChain* chain) { return chain->frame; }
int Post_PassCount(const PostChain* chain) { return static_cast<int>(chain->passes.size()); }

static PostPass* _Post_Pass(PostChain* chain, int pass)
{
    if (pass >= 0 && pass < Post_PassCount(chain)) return &chain->passes[static_cast<size_t>(pass)];
    fprintf(stderr, "Post: the chain has no pass %d (it has %d)\n", pass, Post_PassCount(chain));
    return nullptr;
}

Shader* Post_GetPassShader(PostChain* chain, int pass)
{
    PostPass* found = _Post_Pass(chain, pass);
    return found != nullptr ? found->shader : nullptr;
}

RenderTarget* Post_GetPassTarget(PostChain* chain, int pass)
{
    PostPass* found = _Post_Pass(chain, pass);
    return found != nullptr ? found->target : nullptr;
}

void Post_SetPassSmooth(PostChain* chain, int pass, bool smooth)
{
    PostPass* found = _Post_Pass(chain, pass);
    if (found != nullptr) found->filter = smooth ? DrawLinear : DrawNearest;
}

void Post_SetPassFeedback(PostChain* chain, int pass, bool feedback)
{
    PostPass* found = _Post_Pass(chain, pass);
    if (found != nullptr) found->feedback = feedback;
}

void Post_SetPassWrap(PostChain* chain, int pass, ImageWrap wrap)
{
    PostPass* found = _Post_Pass(chain, pass);
    if (found != nullptr) found->wrap = wrap;
}

static bool _Post_Named(const PostPass& pass, const char* name)
{
    return pass.shader != nullptr && strcmp(Shader_GetName(pass.shader), name) == 0;
}

// The last pass before `before` named name; SCENE for "scene", and count when there is none.
static size_t _Post_Find(const PostChain* chain, size_t before, const char* name)
{
    if (strcmp(name, "scene") == 0) return SCENE;
    for (size_t i = std::min(before, chain->passes.size()); i-- > 0;)
        if (_Post_Named(chain->passes[i], name)) return i;
    return chain->passes.size();
}

bool Post_SetPassInput(PostChain* chain, int pass, const char* uniform, const char* from)
{
    PostPass* found = _Post_Pass(chain, pass);
    if (found == nullptr) return false;
    size_t source = _Post_Find(chain, static_cast<size_t>(pass), from);
    if (source == chain->passes.size()) {
        fprintf(stderr, "Post_SetPassInput: no pass before pass %d is named \"%s\"\n", pass, from);
        return false;
    }
    found->inputs.emplace_back(uniform, source);
    return true;
}

RenderTarget* Post_GetTarget(PostChain* chain, const char* name)
{
    size_t found = _Post_Find(chain, chain->passes.size(), name);
    if (found == SCENE) return chain->frame;
    return found < chain->passes.size() ? chain->passes[found].target : nullptr;
}

void Post_SetLut(PostChain* chain, const char* name, const Texture3D* lut)
{
    for (PostPass& pass : chain->passes)
        if (_Post_Named(pass, name)) {
            Shader_SetTexture3D(pass.shader, "vrel_Lut", lut->textureName);
            Shader_SetFloat(pass.shader, "lut", 1.0f);
        }
}

void Post_SetFloat(PostChain* chain, const char* name, const char* uniform, float value)
{
    for (PostPass& pass : chain->passes)
        if (_Post_Named(pass, name)) Shader_SetFloat(pass.shader, uniform, value);
}

static const char* _Post_ReadyText(const std::string& name)
{
    for (int i = 0; i < READY_SHADER_COUNT; ++i)
        if (name == READY_SHADERS[i].name) return READY_SHADERS[i].text;
    return nullptr;
}

// A ready pass's uniforms start at the values its file gives in brackets after their names.
static void _Post_SetStartingValues(Shader* shader, const std::string& text)
{
    static const std::regex declared(R"(uniform (float|vec3) (\w+);\s*//[^(\n]*\(([-0-9. ]+)\))");
    for (std::sregex_iterator it(text.begin(), text.end(), declared), end; it != end; ++it) {
        float values[3] = {0, 0, 0};
        int count = sscanf((*it)[3].str().c_str(), "%f %f %f", &values[0], &values[1], &values[2]);
        std::string name = (*it)[2].str();
        if ((*it)[1] == "float" && count == 1) Shader_SetFloat(shader, name.c_str(), values[0]);
        if ((*it)[1] == "vec3" && count == 3) Shader_SetVec3(shader, name.c_str(), values[0], values[1], values[2]);
    }
}

static Shader* _Post_AddReady(PostChain* chain, const char* file, const char* name, float scale)
{
    const char* text = _Post_ReadyText(file);
    Shader* shader = Shader_FromText(name, nullptr, text);
    _Post_SetStartingValues(shader, text);
    Post_AddPass(chain, shader, scale);
    // Those that read one texel a pixel at the picture's own size read it nearest: the same texel,
    // without a filter to pay for (a third of a pass on a software renderer).
    chain->passes.back().centred = strcmp(file, "grade") == 0 || strcmp(file, "scanlines") == 0;
    if (strcmp(file, "grade") == 0) Shader_SetTexture3D(shader, "vrel_Lut", Image_IdentityLut()->textureName);
    return shader;
}

Shader* Post_AddReadyPass(PostChain* chain, const char* ready, const char* name)
{
    std::string kind = ready != nullptr ? ready : "";
    if (kind == "bloom") {
        size_t first = chain->passes.size();
        _Post_AddReady(chain, "bloom-bright", name, 0.25f);
        _Post_AddReady(chain, "bloom-blur", name, 0.25f);
        Shader* combine = _Post_AddReady(chain, "bloom", name, 1.0f);
        chain->passes.back().inputOf = first; // the picture before the bloom
        return combine;
    }
    if (kind.rfind("bloom-", 0) == 0 || _Post_ReadyText(kind) == nullptr) {
        fprintf(stderr, "Post_AddReadyPass: there is no ready pass \"%s\" (blur, bloom, grade, scanlines)\n", kind.c_str());
        return nullptr;
    }
    return _Post_AddReady(chain, kind.c_str(), name, 1.0f);
}

void Post_Begin(PostChain* chain)
{
    if (chain->open) return;
    chain->open = true;
    Target_Begin(chain->frame);
}

// Draws one pass from source (and input, what the pass before it read) into what is bound now;
// sourceScale is the source's size against the screen's.
static void _Post_Draw(const PostPass& pass, u32 source, float sourceScale, u32 input, u32 scene)
{
    if (pass.shader != nullptr) {
        Shader_SetTexture(pass.shader, "vrel_Input", input);
        Shader_SetTexture(pass.shader, "vrel_Scene", scene);
    }
    Draw_UseShader(pass.shader);
    Draw_SetTextureFilter(pass.centred && sourceScale == pass.scale ? DrawNearest : pass.filter);
    Draw_SetTextureWrap(static_cast<DrawWrap>(pass.wrap));
    Draw_BindTexture(source);
    Draw_Color4f(1, 1, 1, 1);
    Draw_FullScreenQuad();
}

// A pass's targets, made at its first use: its own, and with feedback the one it drew last frame
// (cleared at first).
static bool _Post_Targets(PostPass* pass)
{
    if (pass->target == nullptr) pass->target = Target_CreateFollowingWindow(pass->scale, false);
    if (pass->feedback && pass->previous == nullptr && pass->target != nullptr) {
        pass->previous = Target_CreateFollowingWindow(pass->scale, false);
        if (pass->previous == nullptr) return false;
        Target_Begin(pass->previous);
        Draw_Clear(GL_COLOR_BUFFER_BIT);
        Target_End();
    }
    return pass->target != nullptr;
}

void Post_End(PostChain* chain)
{
    if (!chain->open) return;
    chain->open = false;
    Target_End();
    DrawState saved = Draw_GetState();
    float colour[4];
    Draw_GetColour(colour);
    Draw_SetBlend(false);
    Draw_SetDepthTest(false);
    Draw_SetAlphaTest(false, saved.alphaThreshold);
    u32 scene = chain->frame->image->textureName, source = scene;
    float sourceScale = 1.0f;
    size_t count = chain->passes.size();
    std::vector<u32> read(count, scene), drew(count, 0); // the picture each pass read, and drew
    for (size_t i = 0; i < count; ++i) {
        PostPass& pass = chain->passes[i];
        read[i] = source;
        for (const auto& input : pass.inputs)
            if (pass.shader != nullptr) Shader_SetTexture(pass.shader, input.first.c_str(), input.second == SCENE ? scene : drew[input.second]);
        u32 input = read[pass.inputOf < i ? pass.inputOf : i];
        bool last = i + 1 == count;
        if (last && !pass.feedback) { // the last pass onto what was drawn into before
            _Post_Draw(pass, source, sourceScale, input, scene);
            break;
        }
        if (!_Post_Targets(&pass)) continue;
        if (pass.feedback && pass.shader != nullptr) Shader_SetTexture(pass.shader, "vrel_Previous", pass.previous->image->textureName);
        Target_Begin(pass.target);
        _Post_Draw(pass, source, sourceScale, input, scene);
        Target_End();
        source = drew[i] = pass.target->image->textureName;
        sourceScale = pass.scale;
        if (last) Target_CopyToViewport(pass.target); // kept for the next frame, and shown
        if (pass.feedback) std::swap(pass.target, pass.previous); // what it drew is the next frame's previous
    }
    if (count == 0) _Post_Draw({nullptr, 1.0f, nullptr, 0, DrawLinear, true}, scene, 1.0f, scene, scene); // the frame as it is
    Draw_UseShader(saved.shader);
    Draw_SetTextureFilter(saved.filter);
    Draw_SetTextureWrap(saved.wrap);
    Draw_Color4f(colour[0], colour[1], colour[2], colour[3]);
    Draw_BindTexture(saved.texture);
    Draw_SetBlend(saved.blend);
    Draw_SetDepthTest(saved.depthTest);
    Draw_SetAlphaTest(saved.alphaTest, saved.alphaThreshold);
}
