// bloom, first pass: the bright parts of the picture before the bloom, blurred, drawn at a quarter
// of its size (a glow needs no detail, and a quarter of the size costs a sixteenth of the pixels).
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before the bloom
uniform vec2 vrel_Resolution;    // the pixels this pass draws
uniform float threshold;         // the brightness, 0 to 1, above which a colour glows (0.6)
out vec4 fragmentColour;

vec3 bright(vec2 at)
{
    vec3 colour = texture(vrel_Texture, at).rgb;
    return max(colour - threshold, 0.0) / max(1.0 - threshold, 0.001);
}

void main()
{
    vec2 step = 1.0 / vrel_Resolution;
    vec3 sum = vec3(0.0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) sum += bright(texCoord + vec2(x, y) * step);
    fragmentColour = vec4(sum / 25.0, 1.0);
}
