// OpenGL on Windows: opengl32.dll exports OpenGL 1.1 alone; the rest is the driver's, defined for the
// framework and the show by the generated win-gl-functions.cpp, each function found on its first call.
#pragma once
#include "win-headers.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The driver's function of that name; where the driver has none, the program ends saying so.
void* WinGL_Function(const char* name);
