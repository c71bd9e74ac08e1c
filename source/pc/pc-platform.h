// pc-platform: the PC platform runtime (GLUT window, 16 ms tick, OpenAL device, offscreen frames),
// implementing the platform interface; what follows is the PC's own part of it.
#pragma once
#include "vrel-platform.h"

// Window fitting: the design window scaled to fit, centred (letterbox or pillarbox)
PlatformViewport Platform_FitViewport(int width, int height, int designWidth, int designHeight);
void onWindowSizeChange(int width, int height); // GLUT reshape callback: sets the fitted viewport
