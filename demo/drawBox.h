// drawBox: the flat-shaded cube of the mist cube scene, in immediate mode.
#pragma once
#include "vrel/vrel-types.h"

vec3 vec3New(float x, float y, float z);
vec3 vec3Multiply(vec3 v, float s);  // each component times s
void Quad(vec3& a, const vec3& b, const vec3& c, const vec3& d, const vec3& normal); // emits a, d, c, b with the normal
void SolidCube(float size); // edge size, centred on the origin, one batch of quads; no colour set
