// vrel-util: colour words and their conversions, and the vrx numeric utilities.
//
// A colour word is 0xRRGGBBAA: red in the top byte, alpha in the low byte; 0xFF alpha is opaque.
// Random numbers come from rand, so srand(seed) gives a repeatable sequence: the GNU C library's
// generator on every platform (the browser and Windows get the framework's copy of it in place of
// their own C library's), so a seeded layout is the same show everywhere.
#pragma once
#include "vrel/vrel-types.h"

struct Color4f {
    float red;
    float green;
    float blue;
    float alpha;
};

// Colour conversions
Color4f ColorToFloats(u32 colour);          // each byte / 255
u32 ComponentsToColor(Color4f components);  // components in 0..255 (not 0..1), truncated, low 8 bits kept
u32 ColorToComponents(u32 colour);          // bytes red, green, blue, alpha in memory order

namespace vrx {
enum TextureFilterModes : int {
    Nearest = 0,
    Linear = 1,
    NearestMipmapNearest = 2,
    LinearMipmapNearest = 3,
    NearestMipmapLinear = 4,
    LinearMipmapLinear = 5,
};

float GetRandomFloat(float min, float max); // min + (max - min) * rand() * 2^-31, single precision
int GetRandomInt(int min, int max);         // min + rand() % (max - min); needs max > min
unsigned clampU32(unsigned value, unsigned lo, unsigned hi);
float clampF(float value, float lo, float hi);
float minF(float a, float b);
float maxF(float a, float b);
unsigned minU32(unsigned a, unsigned b);
unsigned maxU32(unsigned a, unsigned b);
float Deg2Rad(float degrees);
float Rad2Deg(float radians);
unsigned TextureFilterToGLFilter(TextureFilterModes mode); // GL filter constant; values above 5 give GL_LINEAR
} // namespace vrx
