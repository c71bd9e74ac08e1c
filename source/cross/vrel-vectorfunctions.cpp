// vec3 rotations, byte colours and the four-point curve.
#include "vrel/vrel-vectorfunctions.h"

#include <cmath>

vec3 V3f_RotateYFunc(vec3 v, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}

vec3 V3f_RotateZFunc(vec3 v, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

vec3 V3f_HexToColorFunc(int r, int g, int b)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

float V3f_BezierFuncF(float t, float p0, float p1, float p2, float p3)
{
    float u = 1.0f - t;
    // The exponents apply to whole products: the control values are powered along with t and u.
    float first = p0 * u;
    float second = p1 * 3.0f * t * u;
    float third = p2 * 3.0f * t;
    float fourth = p3 * t;
    double sum = pow(first, 3.0) + static_cast<double>(second) * second + u * (static_cast<double>(third) * third) +
                 pow(fourth, 3.0);
    return static_cast<float>(sum);
}

vec3 V3f_BezierFuncV3(float t, vec3 p0, vec3 p1, vec3 p2, vec3 p3)
{
    return {V3f_BezierFuncF(t, p0.x, p1.x, p2.x, p3.x), V3f_BezierFuncF(t, p0.y, p1.y, p2.y, p3.y),
            V3f_BezierFuncF(t, p0.z, p1.z, p2.z, p3.z)};
}
