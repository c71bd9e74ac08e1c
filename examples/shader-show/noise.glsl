// The scene's plasma: the framework's value noise (a snippet every shader can include), layered and
// drifting with the row.
#include "vrel/noise.glsl"

float plasma(vec2 p, float row)
{
    vec2 drift = vec2(row / 48.0, -row / 64.0);
    return 2.0 * vrel_fbm(p * 3.0 + drift, 4) - 1.0; // -1 to 1, as the sines it replaces
}
