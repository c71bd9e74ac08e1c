// vrel-vectorfunctions: small vec3 helpers. Angles are in radians; sinf and cosf are used.
#pragma once
#include "vrel/vrel-types.h"

vec3 V3f_RotateYFunc(vec3 v, float angle);  // (x cos - z sin, y, x sin + z cos)
vec3 V3f_RotateZFunc(vec3 v, float angle);  // (x cos - y sin, x sin + y cos, z)
vec3 V3f_HexToColorFunc(int r, int g, int b); // each / 255
// NOTE: not the Bernstein form: (p0 u)^3 + (3 p1 t u)^2 + u (3 p2 t)^2 + (p3 t)^3 with u = 1 - t.
float V3f_BezierFuncF(float t, float p0, float p1, float p2, float p3);
vec3 V3f_BezierFuncV3(float t, vec3 p0, vec3 p1, vec3 p2, vec3 p3); // the scalar form per axis
