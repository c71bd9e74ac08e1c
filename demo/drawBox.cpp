// The cube of the mist cube scene: five flat faces in one batch of quads.
#include "drawBox.h"

#include "vrel/vrel-draw.h"

vec3 vec3New(float x, float y, float z) { return {x, y, z}; }

vec3 vec3Multiply(vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

void Quad(vec3& a, const vec3& b, const vec3& c, const vec3& d, const vec3& normal)
{
    const vec3* corners[4] = {&a, &d, &c, &b};
    for (const vec3* corner : corners) {
        Draw_Normal3f(normal.x, normal.y, normal.z);
        Draw_Vertex3f(corner->x, corner->y, corner->z);
    }
}

void SolidCube(float size)
{
    float h = size / 2;
    // Corner names: l/r for x = -h/+h, b/t for y, n/f for z = -h/+h.
    vec3 lbn = vec3Multiply(vec3New(-1, -1, -1), h), lbf = vec3Multiply(vec3New(-1, -1, 1), h);
    vec3 ltn = vec3Multiply(vec3New(-1, 1, -1), h), ltf = vec3Multiply(vec3New(-1, 1, 1), h);
    vec3 rbn = vec3Multiply(vec3New(1, -1, -1), h), rbf = vec3Multiply(vec3New(1, -1, 1), h);
    vec3 rtn = vec3Multiply(vec3New(1, 1, -1), h), rtf = vec3Multiply(vec3New(1, 1, 1), h);

    Draw_Begin(DrawQuads);
    // The bottom face is left out: with one flat colour per cube, the inside shows through in the
    // same colour, so the cube still looks closed.
    Quad(lbn, ltn, ltf, lbf, vec3New(-1, 0, 0));
    Quad(rbf, rtf, ltf, lbf, vec3New(0, 0, 1));
    Quad(rbf, rtf, rtn, rbn, vec3New(1, 0, 0));
    Quad(rbn, rtn, ltn, lbn, vec3New(0, 0, -1));
    Quad(ltf, ltn, rtn, rtf, vec3New(0, 1, 0));
    Draw_End();
}
