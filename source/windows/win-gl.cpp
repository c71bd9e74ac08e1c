// Finding the driver's OpenGL functions on Windows.
#include "windows/win-gl.h"

#include <cstdint>
#include <string>

#include "vrel-platform.h"

// wglGetProcAddress answers 0 for a function it does not know, and some drivers 1, 2, 3 or -1; the
// OpenGL 1.1 functions are opengl32.dll's own.
void* WinGL_Function(const char* name)
{
    PROC function = wglGetProcAddress(name);
    intptr_t value = reinterpret_cast<intptr_t>(function);
    if (value >= -1 && value <= 3) function = GetProcAddress(GetModuleHandleA("opengl32.dll"), name);
    if (function == nullptr)
        Platform_Fail(std::string("this machine's OpenGL driver has no ") + name +
                      ": this show draws with OpenGL 3.3 (core profile), which the driver does not offer");
    return reinterpret_cast<void*>(function);
}
