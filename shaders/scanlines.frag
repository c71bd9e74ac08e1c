// scanlines: every other pair of pixel rows darkened, as on a television.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before this pass
uniform float scanlines;         // how much darker the dark rows are, 0 to 1 (0.3)
uniform vec2 vrel_Resolution;    // the pixels this pass draws
out vec4 fragmentColour;

// The picture before at this pixel: texel for texel where it has this pass's size (no filtering to
// pay for), read smoothly where it does not.
vec3 before(sampler2D picture)
{
    ivec2 size = textureSize(picture, 0);
    if (size == ivec2(vrel_Resolution)) return texelFetch(picture, ivec2(texCoord * vec2(size)), 0).rgb;
    return texture(picture, texCoord).rgb;
}

void main()
{
    float dark = mod(floor(gl_FragCoord.y / 2.0), 2.0);
    fragmentColour = vec4(before(vrel_Texture) * (1.0 - scanlines * dark), 1.0);
}
