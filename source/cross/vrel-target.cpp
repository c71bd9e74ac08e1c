// Render targets: a framebuffer object with a colour texture and, when asked, a depth renderbuffer;
// Target_Begin and Target_End keep a stack of what was drawn into before.
#include "vrel/vrel-target.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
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

struct DrawnInto {
    GLint framebuffer;
    int viewport[4];
};

static std::vector<DrawnInto> outer; // what each open Target_Begin drew into before

// The window's drawn size (or a capture's frame): the viewport outside every target. Targets that
// follow the window take it even when begun inside another target.
static void _Target_WindowSize(int* width, int* height)
{
    int viewport[4];
    if (outer.empty()) Draw_GetViewport(viewport);
    else memcpy(viewport, outer.front().viewport, sizeof(viewport));
    *width = viewport[2], *height = viewport[3];
}

static void _Target_FollowedSize(const RenderTarget* target, int* width, int* height)
{
    _Target_WindowSize(width, height);
    *width = std::max(1, static_cast<int>(std::lround(*width * target->windowScale)));
    *height = std::max(1, static_cast<int>(std::lround(*height * target->windowScale)));
}

// Gives the target's texture and depth the size asked for; false when the framebuffer is not complete.
static bool _Target_Size(RenderTarget* target, int width, int height)
{
    Image* image = target->image;
    glBindTexture(GL_TEXTURE_2D, image->textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    _Draw_Restate(); // unit 0's texture changed behind the layer
    image->width = width, image->height = height;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->textureName, 0);
    if (target->withDepth) {
        glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) fprintf(stderr, "Target: OpenGL refuses a %d x %d render target\n", width, height);
    return complete;
}

static RenderTarget* _Target_Make(int width, int height, bool withDepth, float windowScale)
{
    if (width < 1 || height < 1) {
        fprintf(stderr, "Target_Create: a target of %d x %d has no pixels\n", width, height);
        return nullptr;
    }
    Draw_Flush();
    RenderTarget* target = new RenderTarget();
    target->withDepth = withDepth;
    target->windowScale = windowScale;
    target->image = _Image_CreateRGBA(1, 1, nullptr, GL_LINEAR, 0);
    glGenFramebuffers(1, &target->framebuffer);
    if (withDepth) glGenRenderbuffers(1, &target->depth);
    if (_Target_Size(target, width, height)) return target;
    glDeleteFramebuffers(1, &target->framebuffer);
    if (withDepth) glDeleteRenderbuffers(1, &target->depth);
    delete target;
    return nullptr;
}

RenderTarget* Target_Create(int width, int height, bool withDepth) { return _Target_Make(width, height, withDepth, 0.0f); }

RenderTarget* Target_CreateFollowingWindow(float scale, bool withDepth)
{
    if (!(scale > 0.0f)) {
        fprintf(stderr, "Target_CreateFollowingWindow: the scale must be above 0\n");
        return nullptr;
    }
    RenderTarget following = {};
    following.windowScale = scale;
    int width = 1, height = 1;
    _Target_FollowedSize(&following, &width, &height);
    return _Target_Make(width, height, withDepth, scale);
}

void Target_Begin(RenderTarget* target)
{
    Draw_Flush(); // what was batched belongs to the target before
    if (target->windowScale > 0.0f) {
        int width = 1, height = 1;
        _Target_FollowedSize(target, &width, &height);
        if (width != target->image->width || height != target->image->height) _Target_Size(target, width, height);
    }
    DrawnInto before = {0, {0, 0, 1, 1}};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before.framebuffer);
    Draw_GetViewport(before.viewport);
    outer.push_back(before);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    Draw_SetViewport(0, 0, target->image->width, target->image->height);
}

void Target_End()
{
    if (outer.empty()) {
        fprintf(stderr, "Target_End: no Target_Begin is open\n");
        return;
    }
    Draw_Flush();
    DrawnInto before = outer.back();
    outer.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(before.framebuffer));
    Draw_SetViewport(before.viewport[0], before.viewport[1], before.viewport[2], before.viewport[3]);
}

void Target_CopyToViewport(RenderTarget* target)
{
    Draw_Flush();
    int viewport[4];
    Draw_GetViewport(viewport);
    GLint drawing = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawing));
    bool sameSize = viewport[2] == target->image->width && viewport[3] == target->image->height;
    glBlitFramebuffer(0, 0, target->image->width, target->image->height, viewport[0], viewport[1], viewport[0] + viewport[2],
                      viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
}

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

int Target_GetWidth(const RenderTarget* target) { return target->image->width; }
int Target_GetHeight(const RenderTarget* target) { return target->image->height; }
