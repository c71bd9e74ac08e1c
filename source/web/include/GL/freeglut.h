// The freeglut header the GLUT runtime includes, in the browser: emscripten's GLUT, which has the
// freeglut additions the runtime uses.
#pragma once
#include <GL/glut.h>
#include <GL/freeglut_std.h>
