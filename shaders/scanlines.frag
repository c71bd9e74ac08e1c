// scanlines: every other pair of pixel rows darkened, as on a television.
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before this pass
uniform float scanlines;         // how much darker the dark rows are, 0 to 1 (0.3)
out vec4 fragmentColour;

void main()
{
    float dark = mod(floor(gl_FragCoord.y / 2.0), 2.0);
    fragmentColour = vec4(texture(vrel_Texture, texCoord).rgb * (1.0 - scanlines * dark), 1.0);
}
