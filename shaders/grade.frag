// grade: exposure, contrast, saturation and a tint, a vignette that darkens the corners, then a
// colour-grading table looked up (Post_SetLut).
in vec2 texCoord;
uniform sampler2D vrel_Texture;  // the picture before this pass
uniform float exposure;          // multiplies the colour (1)
uniform float contrast;          // around middle grey (1)
uniform float saturation;        // 0 grey, 1 as it was (1)
uniform vec3 tint;               // multiplies the colour (1 1 1)
uniform float vignette;          // how dark the corners get, 0 to 1 (0.35)
uniform sampler3D vrel_Lut;      // the grading table, red, green and blue onto the graded colour
uniform float lut;               // how much of the table's colour, 0 to 1 (0)
out vec4 fragmentColour;

void main()
{
    vec3 colour = texture(vrel_Texture, texCoord).rgb * exposure;
    colour = (colour - 0.5) * contrast + 0.5;
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(vec3(grey), colour, saturation) * tint;
    vec2 fromCentre = texCoord - 0.5;
    colour = clamp(colour * (1.0 - vignette * 2.0 * dot(fromCentre, fromCentre)), 0.0, 1.0);
    float size = float(textureSize(vrel_Lut, 0).x); // texel centres from the first to the last
    vec3 looked = texture(vrel_Lut, colour * (size - 1.0) / size + 0.5 / size).rgb;
    fragmentColour = vec4(mix(colour, looked, lut), 1.0);
}
