// blur: a soft blur of the picture before it, nine taps `radius` pixels apart, weighted 1 2 1.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before this pass
uniform vec2 vrel_Resolution;    // the pixels this pass draws
uniform float radius;            // in pixels (1.5); 0 leaves the picture as it was
out vec4 fragmentColour;

void main()
{
    vec2 step = radius / vrel_Resolution;
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(vrel_Texture, texCoord + vec2(x, y) * step) * ((x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0));
    fragmentColour = sum / 16.0;
}
