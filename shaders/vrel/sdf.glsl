// Signed distances to shapes centred on the origin (negative inside), and ways to combine them.
//   2D: vrel_sdCircle(p, radius), vrel_sdBox(p, halfSize), vrel_sdSegment(p, a, b)
//   3D: vrel_sdSphere(p, radius), vrel_sdBox(p, halfSize), vrel_sdTorus(p, radii: ring, tube)
//   vrel_union(a, b), vrel_intersection(a, b), vrel_difference(a, b), vrel_smoothUnion(a, b, k)

float vrel_sdCircle(vec2 p, float radius) { return length(p) - radius; }

float vrel_sdBox(vec2 p, vec2 halfSize)
{
    vec2 d = abs(p) - halfSize;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

float vrel_sdSegment(vec2 p, vec2 a, vec2 b)
{
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}

float vrel_sdSphere(vec3 p, float radius) { return length(p) - radius; }

float vrel_sdBox(vec3 p, vec3 halfSize)
{
    vec3 d = abs(p) - halfSize;
    return length(max(d, 0.0)) + min(max(d.x, max(d.y, d.z)), 0.0);
}

float vrel_sdTorus(vec3 p, vec2 radii) { return length(vec2(length(p.xz) - radii.x, p.y)) - radii.y; }

float vrel_union(float a, float b) { return min(a, b); }
float vrel_intersection(float a, float b) { return max(a, b); }
float vrel_difference(float a, float b) { return max(a, -b); }

// Blends the two shapes where they come within k of each other.
float vrel_smoothUnion(float a, float b, float k)
{
    float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}
