// Colour spaces: hue, saturation, value to RGB and back (each 0 to 1), and sRGB's curve both ways.
//   vrel_hsvToRgb(hsv), vrel_rgbToHsv(rgb), vrel_srgbToLinear(rgb), vrel_linearToSrgb(rgb)

vec3 vrel_hsvToRgb(vec3 hsv)
{
    vec3 k = clamp(abs(mod(hsv.x * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return hsv.z * mix(vec3(1.0), k, hsv.y);
}

vec3 vrel_rgbToHsv(vec3 rgb)
{
    float high = max(rgb.r, max(rgb.g, rgb.b)), low = min(rgb.r, min(rgb.g, rgb.b));
    float range = high - low;
    float hue = 0.0;
    if (range > 0.0) {
        if (high == rgb.r) hue = mod((rgb.g - rgb.b) / range, 6.0);
        else if (high == rgb.g) hue = (rgb.b - rgb.r) / range + 2.0;
        else hue = (rgb.r - rgb.g) / range + 4.0;
    }
    return vec3(hue / 6.0, high > 0.0 ? range / high : 0.0, high);
}

vec3 vrel_srgbToLinear(vec3 rgb)
{
    return mix(rgb / 12.92, pow((rgb + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), rgb));
}

vec3 vrel_linearToSrgb(vec3 rgb)
{
    return mix(rgb * 12.92, 1.055 * pow(rgb, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), rgb));
}
