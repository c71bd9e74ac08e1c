// fuzz-gl: an OpenGL 3.3 context with no window (Mesa's surfaceless EGL platform) and the drawing
// layer started on it, for the fuzzers whose loaders hand pictures to the GL (fonts' atlases, cube
// faces, grading tables), so that they run as in a show rather than against a GL that does nothing.
#pragma once

bool FuzzGL_Start(); // false (and told) when no such context can be made; the loaders then run without one
