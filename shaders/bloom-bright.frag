// bloom, first pass: the bright parts of the picture before the bloom, at a quarter of its size (a
// glow needs no detail, and a quarter of the size is a sixteenth of the pixels). Four taps, each
// between four texels, average the 4 x 4 texels under the pixel.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before the bloom
uniform float threshold;         // the brightness, 0 to 1, above which a colour glows (0.6)
out vec4 fragmentColour;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(vrel_Texture, 0));
    vec3 sum = texture(vrel_Texture, texCoord + vec2(-1.0, -1.0) * texel).rgb + texture(vrel_Texture, texCoord + vec2(1.0, -1.0) * texel).rgb +
               texture(vrel_Texture, texCoord + vec2(-1.0, 1.0) * texel).rgb + texture(vrel_Texture, texCoord + vec2(1.0, 1.0) * texel).rgb;
    fragmentColour = vec4(max(sum / 4.0 - threshold, 0.0) / max(1.0 - threshold, 0.001), 1.0);
}
