// bloom, second pass: the bright parts spread out, still at a quarter size: sixteen taps, each
// between four texels, weighted 1 2 2 1 each way.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the bright parts
uniform float spread;            // how far the glow reaches, in pixels of the frame (24)
out vec4 fragmentColour;

void main()
{
    vec2 step = spread / 8.0 / vec2(textureSize(vrel_Texture, 0));
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            float weight = (x == 0 || x == 3 ? 1.0 : 2.0) * (y == 0 || y == 3 ? 1.0 : 2.0);
            sum += texture(vrel_Texture, texCoord + (vec2(x, y) - 1.5) * step).rgb * weight;
        }
    fragmentColour = vec4(sum / 36.0, 1.0);
}
