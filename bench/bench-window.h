// The window of the benchmarks that draw: GLUT with an OpenGL 3.3 core context, the drawing layer on it.
#pragma once
#include <GL/freeglut.h>

#include "vrel/vrel-draw.h"

inline bool OpenBenchWindow(int width, int height, const char* title)
{
    int argumentCount = 1;
    char name[] = "bench";
    char* arguments[] = {name, nullptr};
    glutInit(&argumentCount, arguments);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutCreateWindow(title);
    return Draw_Init();
}
