// bloom, last pass: the picture before the bloom with the glow of the passes before added.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the glow
uniform sampler2D vrel_Input;    // the picture before the bloom
uniform float bloom;             // how strong the glow is (1)
out vec4 fragmentColour;

void main()
{
    vec3 colour = texture(vrel_Input, texCoord).rgb + bloom * texture(vrel_Texture, texCoord).rgb;
    fragmentColour = vec4(min(colour, 1.0), 1.0);
}
