// PC platform runtime: GLUT window and frame loop, the time base, the OpenAL device, the exit path.
// Leaves to the platform: the window's close button (GLUT's default handling ends the process).
// The browser build runs it too, on emscripten's GLUT and OpenAL: there the GLUT main loop returns to
// the browser's frame callbacks, the page is the screen (no full screen), and frames are never drawn
// offscreen (no capture).
//
// Phases: a start-up phase (the hold-to-start gate) may run before the main loop. Each phase is a pair
// of GLUT callbacks, a display function and a 16 ms one-shot timer tick; a start-up tick that hands
// over registers the main loop's tick instead of re-arming itself. The splash phase (FlagSplashScreen)
// comes first when asked for; with FlagHoldA it shows the hold message and waits for A, otherwise it
// hands over once its animation has run. The hold gate alone draws nothing.
#include "pc/pc-platform.h"

#ifdef _WIN32
#include "windows/win-gl.h"
#else
#define GL_GLEXT_PROTOTYPES 1 // framebuffer objects are OpenGL 3.0, exported by the system's libGL
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/freeglut.h>
#include <GL/glext.h>
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#define VREL_X11 1
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VREL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VREL_LEAK_CHECK 1
#endif
#endif
#ifdef VREL_LEAK_CHECK
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "pc/pc-glut-input.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-splash.h"

static const char* const SOURCE_PATH = "source/pc/pc-platform";
static const unsigned TICK_MS = 16;
static const float HOLD_SECONDS = 1.0f;

struct AspectRow {
    int windowWidth;
    int windowHeight;
    float aspectRatio;
};

static const AspectRow aspectTable[] = {
    {854, 480, 16.0f / 9.0f}, // Screen16x9
    {854, 480, 16.0f / 9.0f}, // the second 16:9 value
    {640, 480, 4.0f / 3.0f},  // Screen4x3
};

struct PlatformPhase {
    void (*display)();
    void (*tick)(int);
};

// ---------------------------------------------------------------------------------------------
// Module state
static Platform platformPC = {nullptr, 640, 480, 4.0f / 3.0f, 0.0f, 0.0f, 0};
static vrel_Callback initCall, updateCall, drawCall;
static int windowWidth = 640, windowHeight = 480; // the design window (Screen4x3 until start-up sets the aspect)
static int glutElapsedMS = 0;
static int glutElapsedStartMS = 0;
static float startUpDeltaTimeMs = 0.0f; // seconds, despite the name
static float aHoldTimer = 0.0f;
static bool showHoldAMessage = false; // read by the splash phase, which shows the hold message
static float splashProgress = 0.0f;   // the value of the latest splash frame
static int windowPixelsWide = 0, windowPixelsHigh = 0; // the window's size at the latest reshape
static ALCdevice* device = nullptr;
static ALCcontext* context = nullptr;
static WiiController glutController;

// ---------------------------------------------------------------------------------------------
// Internal helpers

static void RenderLoop();
static void UpdateLoop(int);
static void RenderAHold();
static void UpdateAHold(int);
static void RenderSplash();
static void UpdateSplash(int);

static const PlatformPhase mainLoopPhase = {RenderLoop, UpdateLoop};
static const PlatformPhase holdPhase = {RenderAHold, UpdateAHold};
static const PlatformPhase splashPhase = {RenderSplash, UpdateSplash};

static void _Platform_CloseAudio()
{
    if (context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device != nullptr) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

// Opens the default device and makes one context current; on failure the program runs silent.
static void _Platform_OpenAudio()
{
    Log_Info("Setting up OpenAL Audio Device.\n");
    device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        Log_Error("Failed to open OpenAL device\n");
        return;
    }
    Log_Info("Setting up OpenAL Audio Context.\n");
    context = alcCreateContext(device, nullptr);
    if (alcGetError(device) != ALC_NO_ERROR || context == nullptr) {
        Log_Error("Failed to create OpenAL context\n");
        _Platform_CloseAudio();
        return;
    }
    if (alcMakeContextCurrent(context)) {
        Log_Info("OpenAL context created\n");
    } else {
        Log_Error("Failed to make OpenAL context current\n");
        _Platform_CloseAudio();
    }
}

static void _Platform_SetAspect(vrx::ScreenAspect aspect)
{
    int row = static_cast<int>(aspect);
    if (row < 0 || row > 2) {
        // A 0 x 0 design window would make the reshape divide by zero.
        Log_Error("Unknown screen aspect, using Screen4x3\n");
        row = vrx::Screen4x3;
    }
    windowWidth = aspectTable[row].windowWidth;
    windowHeight = aspectTable[row].windowHeight;
    platformPC.aspectRatio = aspectTable[row].aspectRatio;
}

static void _Platform_EnterPhase(const PlatformPhase& phase)
{
    glutDisplayFunc(phase.display);
    glutTimerFunc(TICK_MS, phase.tick, 0);
}

static const PlatformPhase& _Platform_FirstPhase(u32 flags)
{
    if (vrel_IsFlagSet(flags, FlagHoldA | FlagSplashScreen)) {
        aHoldTimer = 0.0f;
        showHoldAMessage = vrel_IsFlagSet(flags, FlagHoldA);
    }
    if (vrel_IsFlagSet(flags, FlagSplashScreen)) {
        splashProgress = 0.0f;
        return splashPhase;
    }
    if (vrel_IsFlagSet(flags, FlagHoldA)) return holdPhase;
    return mainLoopPhase;
}

// The common end of every tick: clear per-tick input, advance the time base, ask for a frame.
static void _Platform_EndTick()
{
    WiiController_StartFrame(&glutController);
    glutElapsedStartMS = glutElapsedMS;
    platformPC.elapsedUpdates++;
    glutPostRedisplay();
}

static void _Platform_Present()
{
    Draw_EndFrame();
    glFlush();
    glutSwapBuffers();
}

// ---------------------------------------------------------------------------------------------
// Phase callbacks

static void UpdateLoop(int)
{
    glutElapsedMS = glutGet(GLUT_ELAPSED_TIME);
    if (updateCall) updateCall();
    glutTimerFunc(TICK_MS, UpdateLoop, 0);
    _Platform_EndTick();
}

static void RenderLoop()
{
    if (drawCall) drawCall();
    _Platform_Present();
}

// Samples the time of a start-up tick; true once A has been held long enough without a release.
static bool _Platform_HoldTick()
{
    glutElapsedMS = glutGet(GLUT_ELAPSED_TIME);
    startUpDeltaTimeMs = static_cast<float>(glutElapsedMS - glutElapsedStartMS) / 1000.0f;
    if (!WiiController_ButtonHeld(&glutController, ButtonA)) {
        aHoldTimer = 0.0f;
        return false;
    }
    aHoldTimer += startUpDeltaTimeMs;
    return aHoldTimer >= HOLD_SECONDS;
}

// Ends a start-up tick: the main loop's tick takes over, or this phase's tick runs again.
static void _Platform_EndStartUpTick(bool handOver, void (*tick)(int))
{
    if (handOver)
        _Platform_EnterPhase(mainLoopPhase);
    else
        glutTimerFunc(TICK_MS, tick, 0);
    _Platform_EndTick();
}

static void UpdateAHold(int) { _Platform_EndStartUpTick(_Platform_HoldTick(), UpdateAHold); }

static void RenderAHold() { _Platform_Present(); }

static void UpdateSplash(int)
{
    bool held = _Platform_HoldTick();
    _Platform_EndStartUpTick(showHoldAMessage ? held : splashProgress > 1.0f, UpdateSplash);
}

static void RenderSplash()
{
    splashProgress = vrx::DrawSplashScreen(startUpDeltaTimeMs, showHoldAMessage, aHoldTimer);
    _Platform_Present();
}

static std::string windowTitle; // "" until the program sets one: its own name
static bool windowOpen = false;

std::string Platform_ProgramPath()
{
#ifdef _WIN32
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof(self));
    return length > 0 && length < sizeof(self) ? std::string(self, length) : "";
#else
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
#endif
}

// The program's name (its file's), for a window whose program gave it no title.
static std::string _Platform_WindowTitle()
{
    if (!windowTitle.empty()) return windowTitle;
    std::string path = Platform_ProgramPath();
    if (path.empty()) return "vrel";
    std::string name = path.substr(path.find_last_of("/\\") + 1);
#ifdef _WIN32
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
#endif
    return name;
}

static const char* const NEEDS_CORE_CONTEXT = "this show draws with OpenGL 3.3 (core profile), which this machine's OpenGL driver does not offer";

void Platform_Fail(const std::string& text)
{
    std::string title = _Platform_WindowTitle();
    fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
#ifdef _WIN32
    // Started from a desktop, the program has no console to read: the words come in a box as well.
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (errors == nullptr || errors == INVALID_HANDLE_VALUE || GetFileType(errors) == FILE_TYPE_CHAR)
        MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
#endif
    exit(1);
}

#ifndef __EMSCRIPTEN__
// GLUT's fatal errors (no display, no context of the version asked for) end the program with status
// 1, told in words a show's user can act on.
static void _Platform_GlutFailed(const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    Platform_Fail(strstr(format, "context") != nullptr ? std::string(text) + "\n" + NEEDS_CORE_CONTEXT : text);
}
#endif

#ifdef VREL_X11
// A driver without the context asked for refuses it with an X error, which Xlib's own handler
// would answer by ending the program with its request codes alone.
static int _Platform_ContextRefused(Display*, XErrorEvent* error)
{
    fprintf(stderr, "%s: the window's OpenGL context was refused (X error %d)\n%s\n", _Platform_WindowTitle().c_str(),
            error->error_code, NEEDS_CORE_CONTEXT);
    exit(1);
}
#endif

static void _Platform_CreateWindow(const char* title)
{
#ifndef VREL_X11
    glutCreateWindow(title);
#else
    XErrorHandler previous = XSetErrorHandler(_Platform_ContextRefused);
    glutCreateWindow(title);
    Display* display = glXGetCurrentDisplay();
    if (display != nullptr) XSync(display, False); // errors of the window's requests arrive here at the latest
    XSetErrorHandler(previous);
#endif
}

// GLUT needs an argument list even when the program's own is not handed over.
static void _Platform_InitGlut()
{
    Log_Info("GlutInit\n");
    int argumentCount = 0;
    char* arguments[] = {nullptr};
    glutInit(&argumentCount, arguments);
    Log_Info("glutInitDisplayMode\n");
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
#ifndef __EMSCRIPTEN__ // the browser's GLUT makes a WebGL 2 context where the build asks for one
    glutInitErrorFunc(_Platform_GlutFailed);
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
#endif
}

// The window's context is made current: the drawing layer is set up on it, or the program ends.
static void _Platform_OpenDrawing()
{
    if (!Draw_Init()) Platform_Fail(NEEDS_CORE_CONTEXT);
}

static void _Platform_Start(const char* platformName, vrx::ScreenAspect aspect)
{
    platformPC.name = platformName;
    platformPC.screenWidth = 640;
    platformPC.screenHeight = 480;
    _Platform_SetAspect(aspect);
}

static void _Platform_InitController()
{
    WiiController_Init(&glutController, 0);
    WiiController_ZeroAllInputs(&glutController);
    WiiController_StartFrame(&glutController);
}

// A framebuffer object with a colour and a depth renderbuffer, bound for drawing and reading.
static bool _Platform_CreateOffscreenTarget(int width, int height)
{
#ifdef __EMSCRIPTEN__
    (void)width, (void)height;
    return false;
#else
    GLuint framebuffer, colour, depth;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
#endif
}

// ---------------------------------------------------------------------------------------------
// Public functions

void Platform_SetWindowTitle(const char* title)
{
    windowTitle = title != nullptr ? title : "";
#ifndef __EMSCRIPTEN__ // a page's title is its own
    if (windowOpen) glutSetWindowTitle(_Platform_WindowTitle().c_str());
#endif
}

int Platform_DecodeThreads()
{
#ifdef __EMSCRIPTEN__
    return 1; // the page runs on one thread
#else
    const unsigned MOST = 8;
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(cores == 0 ? 1 : cores < MOST ? cores : MOST);
#endif
}

const char* Platform_MissingFileHint()
{
#ifdef __EMSCRIPTEN__
    return " (a page holds only the files named in vrel_add_web_show: add it there)";
#else
    return "";
#endif
}

void Platform_TellMissingFile(const char* loader, const char* path)
{
#ifdef __EMSCRIPTEN__
    fprintf(stderr, "%s did not find %s%s\n", loader, path, Platform_MissingFileHint());
#else
    _Log_PrintF("%s did not find %s\n", loader, path);
#endif
}

void Platform_Init(const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                   vrel_Callback update, vrel_Callback draw, u32 flags)
{
    if (!init) VREL_ASSERT_FAIL(SOURCE_PATH, "Need to provide init callback before system init on PC");
    if (!update) VREL_ASSERT_FAIL(SOURCE_PATH, "Need to provide update callback before system init on PC");
    if (!draw) VREL_ASSERT_FAIL(SOURCE_PATH, "Need to provide draw callback before system init on PC");
    initCall = std::move(init);
    updateCall = std::move(update);
    drawCall = std::move(draw);

    _Platform_Start(platformName, aspect);
    _Platform_OpenAudio();
    _Platform_InitGlut();
    _Platform_CreateWindow(_Platform_WindowTitle().c_str());
    windowOpen = true;
    _Platform_OpenDrawing();
    if (vrel_IsFlagSet(flags, FlagFullScreen)) glutFullScreen();
    // A show that hides the pointer does so only where it fills the screen: a window keeps it.
    if (vrel_IsFlagSet(flags, FlagFullScreen) && vrel_IsFlagSet(flags, FlagHidePointer)) glutSetCursor(GLUT_CURSOR_NONE);

    GlutInput_SetController(&glutController);
    glutKeyboardFunc(keyboardDown);
    glutKeyboardUpFunc(keyboardUp);
    glutSpecialFunc(specialKeyDown);
    glutSpecialUpFunc(specialKeyUp);
    glutMouseFunc(mouseKey);
    glutMotionFunc(mouseMove);
    glutPassiveMotionFunc(mouseMove);
    glutReshapeFunc(onWindowSizeChange);

    const PlatformPhase& firstPhase = _Platform_FirstPhase(flags);
    glutDisplayFunc(firstPhase.display);

    _Platform_InitController();

    if (initCall) initCall();

    // The first tick measures from here, not from glutInit: a slow init must not count as time
    // spent in the first phase (a hold gate would otherwise open after a moment's holding).
    glutElapsedMS = glutGet(GLUT_ELAPSED_TIME);
    glutElapsedStartMS = glutElapsedMS;
    platformPC.elapsedUpdates = 0;
    glutTimerFunc(TICK_MS, firstPhase.tick, 0);
    glutMainLoop();
}

bool Platform_InitOffscreen(const char* platformName, vrx::ScreenAspect aspect, int width, int height)
{
    _Platform_Start(platformName, aspect);
    _Platform_InitGlut();
    _Platform_CreateWindow("offscreen");
#ifndef __EMSCRIPTEN__
    glutHideWindow();
#endif
    _Platform_OpenDrawing();
    if (!_Platform_CreateOffscreenTarget(width, height)) {
        fprintf(stderr, "cannot make a %d x %d offscreen framebuffer (it needs OpenGL 3.0)\n", width, height);
        return false;
    }
    // The design screen letterboxed into the target, as a window of that size would show it.
    onWindowSizeChange(width, height);
    _Platform_InitController();
    glutElapsedMS = glutElapsedStartMS = 0;
    platformPC.elapsedUpdates = 0;
    return true;
}

void Platform_EndOffscreenFrame(double seconds)
{
    glutElapsedStartMS = glutElapsedMS;
    glutElapsedMS = static_cast<int>(seconds * 1000.0 + 0.5);
    WiiController_StartFrame(&glutController);
    platformPC.elapsedUpdates++;
}

void Platform_SetKeyCallback(vrel_KeyCallback callback) { GlutInput_SetKeyCallback(callback); }
void Platform_SetPointerCallback(vrel_PointerCallback callback) { GlutInput_SetPointerCallback(callback); }
int Platform_GetKeyModifiers() { return GlutInput_GetKeyModifiers(); }

#ifdef VREL_LEAK_CHECK
// Closing the display unloads the GL driver; kept mapped, what it still holds is reported under its
// own name, which the suppressions for system libraries match.
static int _Platform_KeepModuleLoaded(dl_phdr_info* module, size_t, void*)
{
    if (module->dlpi_name != nullptr && module->dlpi_name[0] != '\0') dlopen(module->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

// The leak check stops every thread of the process and reads their stacks and registers; it runs
// once the audio device and the display are closed, so that OpenAL's mixer and the GL driver's
// worker threads have ended and what is left to stop and scan is the program's own.
void Platform_CheckLeaks()
{
#ifdef VREL_LEAK_CHECK
    _Platform_CloseAudio();
    dl_iterate_phdr(_Platform_KeepModuleLoaded, nullptr);
    if (glutGet(GLUT_INIT_STATE)) glutExit();
    __lsan_do_leak_check();
#endif
}

void Platform_DoProgramExit(int status)
{
    Log_Info("DoProgramExit\n");
    Platform_CheckLeaks();
    _Platform_CloseAudio();
    exit(status);
}

Platform* Platform_GetSingleton() { return &platformPC; }
WiiController* Platform_GetController(int) { return &glutController; }

float Platform_GetDeltaTime()
{
    platformPC.deltaTime = static_cast<float>(glutElapsedMS - glutElapsedStartMS) / 1000.0f;
    return platformPC.deltaTime;
}

float Platform_GetElapsedSeconds()
{
    platformPC.elapsedSeconds = static_cast<float>(glutElapsedMS) / 1000.0f;
    return platformPC.elapsedSeconds;
}

s32 Platform_GetElapsedUpdates() { return platformPC.elapsedUpdates; }

static int _Platform_CentredOffset(int available, float used, int usedTruncated)
{
    return static_cast<float>(available) > used ? static_cast<int>((available - usedTruncated) * 0.5f) : 0;
}

PlatformViewport Platform_FitViewport(int width, int height, int designWidth, int designHeight)
{
    float scaleX = static_cast<float>(width) / static_cast<float>(designWidth);
    float scaleY = static_cast<float>(height) / static_cast<float>(designHeight);
    float scale = scaleX < scaleY ? scaleX : scaleY;
    float fittedWidth = static_cast<float>(designWidth) * scale;
    float fittedHeight = static_cast<float>(designHeight) * scale;
    PlatformViewport viewport;
    viewport.width = static_cast<int>(fittedWidth);
    viewport.height = static_cast<int>(fittedHeight);
    viewport.x = _Platform_CentredOffset(width, fittedWidth, viewport.width);
    viewport.y = _Platform_CentredOffset(height, fittedHeight, viewport.height);
    return viewport;
}

PlatformViewport Platform_FitWindow(int width, int height)
{
    return Platform_FitViewport(width, height, windowWidth, windowHeight);
}

void onWindowSizeChange(int width, int height)
{
    windowPixelsWide = width;
    windowPixelsHigh = height;
    PlatformViewport viewport = Platform_FitWindow(width, height);
    Draw_SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

// The logical screen fills the fitted viewport, so a window pixel maps through it; before the first
// reshape the window has its design size.
vec2 Platform_WindowToScreen(vec2 windowPixel)
{
    int width = windowPixelsWide > 0 ? windowPixelsWide : windowWidth;
    int height = windowPixelsHigh > 0 ? windowPixelsHigh : windowHeight;
    if (width <= 0 || height <= 0) return {windowPixel.x, platformPC.screenHeight - windowPixel.y};
    PlatformViewport viewport = Platform_FitWindow(width, height);
    float fromLeft = windowPixel.x - static_cast<float>(viewport.x);
    float fromBottom = static_cast<float>(height - viewport.y) - windowPixel.y;
    return {fromLeft * platformPC.screenWidth / static_cast<float>(viewport.width),
            fromBottom * platformPC.screenHeight / static_cast<float>(viewport.height)};
}
