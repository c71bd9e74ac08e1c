// bloom, last pass: the picture before the bloom with the glow of the passes before added.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the glow
uniform sampler2D vrel_Input;    // the picture before the bloom
uniform float bloom;             // how strong the glow is (1)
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
    vec3 colour = before(vrel_Input) + bloom * texture(vrel_Texture, texCoord).rgb;
    fragmentColour = vec4(min(colour, 1.0), 1.0);
}
