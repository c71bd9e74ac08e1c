// Value noise, from a hash of the lattice's corners: smooth, repeatable, and the same on every GPU
// (no sin-based hash, whose precision differs between drivers).
//   vrel_hash(p)         0 to 1 for each lattice point
//   vrel_noise(p)        0 to 1, smooth between the lattice points (2D and 3D)
//   vrel_fbm(p, octaves) octaves of noise, each twice as fine and half as strong, 0 to 1

float vrel_hash(vec2 p)
{
    uvec2 q = uvec2(ivec2(floor(p)) & ivec2(0x7FFFFFFF)) * uvec2(1597334673u, 3812015801u); // the bits of negative cells too
    uint n = (q.x ^ q.y) * 1597334673u;
    return float(n >> 8) / 16777216.0;
}

float vrel_hash(vec3 p)
{
    uvec3 q = uvec3(ivec3(floor(p)) & ivec3(0x7FFFFFFF)) * uvec3(1597334673u, 3812015801u, 2798796415u);
    uint n = (q.x ^ q.y ^ q.z) * 1597334673u;
    return float(n >> 8) / 16777216.0;
}

float vrel_noise(vec2 p)
{
    vec2 cell = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = vrel_hash(cell), b = vrel_hash(cell + vec2(1.0, 0.0));
    float c = vrel_hash(cell + vec2(0.0, 1.0)), d = vrel_hash(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float vrel_noise(vec3 p)
{
    vec3 cell = floor(p), f = fract(p);
    vec3 u = f * f * (3.0 - 2.0 * f);
    float near = mix(mix(vrel_hash(cell), vrel_hash(cell + vec3(1, 0, 0)), u.x),
                     mix(vrel_hash(cell + vec3(0, 1, 0)), vrel_hash(cell + vec3(1, 1, 0)), u.x), u.y);
    float far = mix(mix(vrel_hash(cell + vec3(0, 0, 1)), vrel_hash(cell + vec3(1, 0, 1)), u.x),
                    mix(vrel_hash(cell + vec3(0, 1, 1)), vrel_hash(cell + vec3(1, 1, 1)), u.x), u.y);
    return mix(near, far, u.z);
}

float vrel_fbm(vec2 p, int octaves)
{
    float sum = 0.0, weight = 0.5, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * vrel_noise(p);
        total += weight;
        p *= 2.0;
        weight *= 0.5;
    }
    return total > 0.0 ? sum / total : 0.0;
}
