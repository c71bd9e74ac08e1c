// The scene: rings running out from the middle over a slow plasma (noise.glsl, included beside it).
// Its float uniforms are fed by the tracks "scene:NAME" of show.tracks.
in vec2 texCoord;
uniform float vrel_Row;         // the sync row, for motion between keys
uniform vec2 vrel_Resolution;   // pixels drawn into
uniform float rings;            // how many rings fit from the middle to an edge
uniform float pulse;            // the rings' brightness, flashed on the beat
uniform float hue;              // 0 to 1 around the colour wheel
out vec4 fragmentColour;

#include "noise.glsl"

vec3 wheel(float at) { return 0.5 + 0.5 * cos(6.2832 * (at + vec3(0.0, 0.33, 0.67))); }

void main()
{
    vec2 p = (texCoord - 0.5) * vec2(vrel_Resolution.x / vrel_Resolution.y, 1.0);
    float distance = length(p);
    float ring = pow(0.5 + 0.5 * cos(6.2832 * (distance * rings - vrel_Row / 8.0)), 8.0);
    float cloud = plasma(p, vrel_Row);
    vec3 colour = wheel(hue + 0.1 * cloud) * (0.25 + 0.1 * cloud) + wheel(hue + 0.5) * ring * pulse;
    fragmentColour = vec4(colour, 1.0);
}
