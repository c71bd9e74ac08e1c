// The fuzzers' context: EGL on Mesa's surfaceless platform, which needs no display.
#include "fuzz-gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "vrel/vrel-draw.h"

static EGLDisplay _FuzzGL_Display()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                         : EGL_NO_DISPLAY;
}

bool FuzzGL_Start()
{
    EGLDisplay display = _FuzzGL_Display();
    const EGLint contextWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    // No surface, so no config: the context draws only into the layer's own targets.
    bool made = display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API) &&
                (context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextWanted)) != EGL_NO_CONTEXT &&
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) && Draw_Init();
    if (!made) fprintf(stderr, "fuzz: no surfaceless OpenGL 3.3 context; the loaders run without a GL\n");
    return made;
}
