// Render targets: a framebuffer object with a colour texture and, when asked, a depth renderbuffer;
// Target_Begin and Target_End keep a stack of what was drawn into before.
#include "vrel/vrel-target.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "windows/win-gl.h"
#else
// Must come before the GL headers, because glext.h declares the extension functions only when this
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vrel/vrel-draw.h"

// Lets drawing go into textures instead of the window. _Target_Make creates the GL objects,
// _Target_Size gives them storage, and Target_Begin and Target_End redirect drawing and put it
// back. A multisampled target is drawn into a second framebuffer and reaches its textures only in
// Target_End, so they must not be read before that. GL is called here directly, beside the draw
// layer, so batches are flushed before a switch and the layer's state is restated after textures
// are bound.
struct DrawnInto {
    GLint framebuffer;
    int viewport[4];
    RenderTarget* target; // the target begun over it
};

// Pairs nest, last begun first ended. Entries hold plain pointers, so a target must stay alive
// until its Target_End.
static std::vector<DrawnInto> outer; // what each open Target_Begin drew into before

// The window's drawn size (or a capture's frame): the viewport outside every target. Targets that
// follow the window take it even when begun inside another target.
static void _Target_WindowSize(int* width, int* height)
{
    int viewport[4];
    // The bottom entry was saved when no target was open, so its viewport is the window's; the
    // current viewport may be that of an enclosing target.
    if (outer.empty()) Draw_GetViewport(viewport);
    else memcpy(viewport, outer.front().viewport, sizeof(viewport));
    *width = viewport[2], *height = viewport[3];
}

// The window size is written first and then scaled in place. A width of 1279 at scale 0.5 becomes
// 640, and the floor of 1 keeps a tiny window from giving a size without pixels.
static void _Target_FollowedSize(float windowScale, int* width, int* height)
{
    _Target_WindowSize(width, height);
    *width = std::max(1, static_cast<int>(std::lround(*width * windowScale)));
    *height = std::max(1, static_cast<int>(std::lround(*height * windowScale)));
}

// The stored format, and the component type that glTexImage2D must be given with it even though no
// pixels are uploaded.
struct GLFormat {
    GLint internal;
    GLenum type;
};

static GLFormat _Target_ColourFormat(TargetFormat format)
{
    if (format == TargetRGBA16F) return {GL_RGBA16F, GL_HALF_FLOAT};
    if (format == TargetRGBA32F) return {GL_RGBA32F, GL_FLOAT};
    // Any other format value ends up as plain 8-bit colour.
    return {GL_RGBA8, GL_UNSIGNED_BYTE};
}

static void _Target_SpecifyTexture(Image* image, GLint internal, GLenum format, GLenum type, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, image->textureName);
    // Null data allocates storage with undefined contents, so resizing a target loses its picture.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The recorded size is what Target_Begin compares and what the viewport and blits use, so it
    // must follow the storage.
    image->width = width, image->height = height;
}

// The list is stored in the framebuffer bound at the time, so bind first. Without it a framebuffer
// object draws only to its first colour attachment.
static void _Target_DrawBuffers(int count)
{
    GLenum buffers[TARGET_MAX_COLOURS];
    for (int i = 0; i < count; ++i) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    glDrawBuffers(count, buffers);
}

static bool _Target_Complete(const char* what, int width, int height)
{
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) fprintf(stderr, "Target: OpenGL refuses a %d x %d %s\n", width, height, what);
    return complete;
}

// The framebuffer that holds the pictures: colour textures, and a depth picture or renderbuffer.
static bool _Target_SizePictures(RenderTarget* target, int width, int height)
{
    const TargetOptions& options = target->options;
    GLFormat colour = _Target_ColourFormat(options.format);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    for (int i = 0; i < options.colourCount; ++i) {
        _Target_SpecifyTexture(target->colours[i], colour.internal, GL_RGBA, colour.type, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, target->colours[i]->textureName, 0);
    }
    _Target_DrawBuffers(options.colourCount);
    // Depth goes to a texture if it is to be read later, otherwise to a renderbuffer if one was
    // made, otherwise nowhere.
    if (target->depthImage != nullptr) {
        _Target_SpecifyTexture(target->depthImage, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target->depthImage->textureName, 0);
    } else if (target->depth != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth);
    }
    return _Target_Complete(options.format == TargetRGBA8 ? "render target" : "floating-point render target", width, height);
}

// The multisampled framebuffer drawn into: a renderbuffer of samples per picture and for depth.
static bool _Target_SizeSamples(RenderTarget* target, int width, int height)
{
    const TargetOptions& options = target->options;
    glBindFramebuffer(GL_FRAMEBUFFER, target->multisampled);
    // The slot after the last colour is the depth buffer: with two pictures, buffers 0 and 1 hold
    // colour and 2 holds depth.
    for (int i = 0; i <= options.colourCount; ++i) {
        bool depth = i == options.colourCount;
        if (depth && !target->withDepth) break;
        glBindRenderbuffer(GL_RENDERBUFFER, target->sampleBuffers[i]);
        // The same internal formats as in _Target_SizePictures, because resolving samples by a
        // blit needs matching formats on both sides.
        GLint internal = depth ? GL_DEPTH_COMPONENT24 : _Target_ColourFormat(options.format).internal;
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, options.samples, static_cast<GLenum>(internal), width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER,
                                  target->sampleBuffers[i]);
    }
    _Target_DrawBuffers(options.colourCount);
    return _Target_Complete("multisampled render target", width, height);
}

// Gives the target's pictures the size asked for; false when a framebuffer is not complete.
static bool _Target_Size(RenderTarget* target, int width, int height)
{
    // Target_Begin can resize one target while another is being drawn into, so the binding is
    // saved here and put back below.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bool complete = _Target_SizePictures(target, width, height);
    // The sample buffers are sized only once the pictures are complete, so a failure is reported
    // for the first framebuffer that has it.
    if (complete && target->multisampled != 0) complete = _Target_SizeSamples(target, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    _Draw_Restate(); // unit 0's texture changed behind the layer
    return complete;
}

static void _Target_Delete(RenderTarget* target)
{
    glDeleteFramebuffers(1, &target->framebuffer);
    // A name of 0 means the object was never made for this target.
    if (target->depth != 0) glDeleteRenderbuffers(1, &target->depth);
    if (target->multisampled != 0) {
        glDeleteFramebuffers(1, &target->multisampled);
        // The whole array is deleted, whatever the picture count, because _Target_Make generates
        // the whole array.
        glDeleteRenderbuffers(TARGET_MAX_COLOURS + 1, target->sampleBuffers);
    }
    // target->image is the same pointer as colours[0], so it gets no deletion of its own.
    for (Image* image : target->colours)
        if (image != nullptr) Draw_DeleteTexture(image->textureName);
    if (target->depthImage != nullptr) Draw_DeleteTexture(target->depthImage->textureName);
    delete target;
}

// The options as the GL takes them: a known count of pictures, samples within its limit.
static TargetOptions _Target_Checked(TargetOptions options)
{
    if (options.colourCount < 1 || options.colourCount > TARGET_MAX_COLOURS) {
        fprintf(stderr, "Target: %d pictures asked for; a target has 1 to %d\n", options.colourCount, TARGET_MAX_COLOURS);
        options.colourCount = std::min(std::max(options.colourCount, 1), TARGET_MAX_COLOURS);
    }
    // Asking for a depth texture implies depth, even if the depth option was left off.
    options.depth = options.depth || options.depthTexture;
    if (options.samples > 1) {
        // Starts at 1 so that a query that writes nothing leads to no multisampling.
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        options.samples = std::min(options.samples, static_cast<int>(most));
    }
    // One sample is the same as none, so 0 comes to mean off and any other value is at least 2. A
    // request for 16 under a limit of 4 gives 4; under a limit of 1 it gives 0.
    if (options.samples < 2) options.samples = 0;
    return options;
}

static RenderTarget* _Target_Make(int width, int height, const TargetOptions& asked, float windowScale)
{
    if (width < 1 || height < 1) {
        fprintf(stderr, "Target_Create: a target of %d x %d has no pixels\n", width, height);
        return nullptr;
    }
    // Pending batches are drawn before the calls below change bindings.
    Draw_Flush();
    RenderTarget* target = new RenderTarget();
    target->options = _Target_Checked(asked);
    // From here on the checked options are read, not the ones asked for, so array indices stay in
    // range.
    const TargetOptions& options = target->options;
    target->withDepth = options.depth;
    // 0 marks a fixed size; a scale above 0 makes Target_Begin follow the window.
    target->windowScale = windowScale;
    // Full floats are read nearest: a browser's GL filters them only with an extension.
    GLint filter = options.format == TargetRGBA32F ? GL_NEAREST : GL_LINEAR;
    // The 1 x 1 images only provide texture names and filters; _Target_Size gives them their real
    // storage.
    for (int i = 0; i < options.colourCount; ++i) target->colours[i] = _Image_CreateRGBA(1, 1, nullptr, static_cast<unsigned>(filter), 0);
    target->image = target->colours[0];
    // Nearest, because in OpenGL ES 3 a depth texture read without comparison is not complete with
    // linear filtering.
    if (options.depthTexture) target->depthImage = _Image_CreateRGBA(1, 1, nullptr, GL_NEAREST, 0);
    glGenFramebuffers(1, &target->framebuffer);
    if (options.depth && !options.depthTexture) glGenRenderbuffers(1, &target->depth);
    if (options.samples > 0) {
        glGenFramebuffers(1, &target->multisampled);
        glGenRenderbuffers(TARGET_MAX_COLOURS + 1, target->sampleBuffers);
    }
    if (_Target_Size(target, width, height)) return target;
    // An incomplete framebuffer leaves nothing half made: what was created is released and the
    // caller gets null.
    _Target_Delete(target);
    return nullptr;
}

static TargetOptions _Target_Plain(bool withDepth)
{
    TargetOptions options;
    options.depth = withDepth;
    return options;
}

RenderTarget* Target_Create(int width, int height, bool withDepth) { return _Target_Make(width, height, _Target_Plain(withDepth), 0.0f); }
RenderTarget* Target_CreateWith(int width, int height, const TargetOptions& options) { return _Target_Make(width, height, options, 0.0f); }
RenderTarget* Target_CreateFollowingWindow(float scale, bool withDepth) { return Target_CreateFollowingWindowWith(scale, _Target_Plain(withDepth)); }

RenderTarget* Target_CreateFollowingWindowWith(float scale, const TargetOptions& options)
{
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale > 0.0f)) {
        fprintf(stderr, "Target_CreateFollowingWindow: the scale must be above 0\n");
        return nullptr;
    }
    int width = 1, height = 1;
    _Target_FollowedSize(scale, &width, &height);
    return _Target_Make(width, height, options, scale);
}

Image* Target_GetColour(const RenderTarget* target, int index)
{
    // Indices beyond the pictures in use give null, not an empty slot.
    return index >= 0 && index < target->options.colourCount ? target->colours[index] : nullptr;
}

// Null unless a depth texture was asked for; plain depth sits in a renderbuffer that cannot be
// sampled.
Image* Target_GetDepth(const RenderTarget* target) { return target->depthImage; }

void Target_Begin(RenderTarget* target)
{
    Draw_Flush(); // what was batched belongs to the target before
    // Done before the push, so that for an outermost target the stack is still empty and the live
    // viewport is measured. An unchanged size skips the resize and keeps the earlier picture.
    if (target->windowScale > 0.0f) {
        int width = 1, height = 1;
        _Target_FollowedSize(target->windowScale, &width, &height);
        if (width != target->image->width || height != target->image->height) _Target_Size(target, width, height);
    }
    DrawnInto before = {0, {0, 0, 1, 1}, target};
    // The framebuffer actually bound is saved rather than assuming 0, which lets targets nest and
    // work inside a framebuffer bound by others.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before.framebuffer);
    Draw_GetViewport(before.viewport);
    outer.push_back(before);
    glBindFramebuffer(GL_FRAMEBUFFER, target->multisampled != 0 ? target->multisampled : target->framebuffer);
    Draw_SetViewport(0, 0, target->image->width, target->image->height);
}

// The samples averaged into the pictures, one picture at a time (a blit writes every draw buffer).
static void _Target_Resolve(RenderTarget* target)
{
    int width = target->image->width, height = target->image->height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->multisampled);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
    GLenum buffers[TARGET_MAX_COLOURS];
    for (int i = 0; i < target->options.colourCount; ++i) {
        // OpenGL ES lets slot n name only attachment n, so earlier slots are set to none: for the
        // second picture the list is none, attachment 1.
        for (int j = 0; j <= i; ++j) buffers[j] = j == i ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
        glDrawBuffers(i + 1, buffers);
        // Depth is copied once, with the first picture, and only when there is a texture to
        // receive it.
        GLbitfield depth = i == 0 && target->depthImage != nullptr ? GL_DEPTH_BUFFER_BIT : 0;
        // A blit that includes depth must use nearest; both sides have the same size, so nothing
        // is scaled.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | depth, GL_NEAREST);
    }
    // Read and draw buffers are stored in the framebuffer objects, so the last pass's choice would
    // otherwise remain for later use.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    _Target_DrawBuffers(target->options.colourCount);
}

void Target_End()
{
    if (outer.empty()) {
        fprintf(stderr, "Target_End: no Target_Begin is open\n");
        return;
    }
    // Must come while the target is still bound and before the resolve, or the last batch would be
    // missing from the picture.
    Draw_Flush();
    DrawnInto before = outer.back();
    outer.pop_back();
    if (before.target->multisampled != 0) _Target_Resolve(before.target);
    // Binds reading and drawing together, which also undoes the separate bindings left by
    // _Target_Resolve.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(before.framebuffer));
    Draw_SetViewport(before.viewport[0], before.viewport[1], before.viewport[2], before.viewport[3]);
}

// Stretches the first picture over the current viewport of whatever is being drawn into. It reads
// the resolved framebuffer, so a multisampled target must have been ended first.
void Target_CopyToViewport(RenderTarget* target)
{
    Draw_Flush();
    int viewport[4];
    Draw_GetViewport(viewport);
    GLint drawing = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawing));
    // Equal sizes copy pixel for pixel; otherwise linear filtering smooths the scaling.
    bool sameSize = viewport[2] == target->image->width && viewport[3] == target->image->height;
    glBlitFramebuffer(0, 0, target->image->width, target->image->height, viewport[0], viewport[1], viewport[0] + viewport[2],
                      viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
}

// Changes the first picture only; further pictures keep the filter chosen in _Target_Make.
void Target_SetSmooth(RenderTarget* target, bool smooth)
{
    Draw_Flush();
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, target->image->textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    _Draw_Restate();
}

// The size of the current storage: a target that follows the window takes a new size at its next
// Target_Begin, not when the window changes.
int Target_GetWidth(const RenderTarget* target) { return target->image->width; }
int Target_GetHeight(const RenderTarget* target) { return target->image->height; }
