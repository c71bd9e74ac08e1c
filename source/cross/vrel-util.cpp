// Colour word conversions and the vrx numeric utilities.
#include "vrel/vrel-util.h"

#include <GL/gl.h>

#include <cstdlib>

// Converts packed colours, red in the top byte and alpha in the lowest, and supplies small numeric
// helpers; only the random functions touch shared state, rand()'s sequence.
static const float PI_F = 3.1415927f;

static const unsigned textureFilters[] = {
    GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR,
};

static float _ColorByte(u32 colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }
static u32 _ComponentByte(float component, int shift) { return (static_cast<u32>(static_cast<s64>(component)) & 0xFF) << shift; }

Color4f ColorToFloats(u32 colour)
{
    return {_ColorByte(colour, 24), _ColorByte(colour, 16), _ColorByte(colour, 8), _ColorByte(colour, 0)};
}

// Takes components already in 0 to 255, not the 0 to 1 that ColorToFloats returns: 1.0 becomes
// byte 1, and 256 wraps to 0.
u32 ComponentsToColor(Color4f c)
{
    return _ComponentByte(c.red, 24) | _ComponentByte(c.green, 16) | _ComponentByte(c.blue, 8) | _ComponentByte(c.alpha, 0);
}

u32 ColorToComponents(u32 colour)
{
    u8 bytes[4] = {static_cast<u8>(colour >> 24), static_cast<u8>(colour >> 16), static_cast<u8>(colour >> 8),
                   static_cast<u8>(colour)};
    u32 result;
    // The bytes lie in memory as red, green, blue, alpha on any CPU; on a little-endian one
    // 0x11223344 yields 0x44332211.
    __builtin_memcpy(&result, bytes, sizeof(result));
    return result;
}

namespace vrx {

float GetRandomFloat(float min, float max)
{
    return static_cast<float>(rand()) * 4.656613e-10f * (max - min) + min;
}

// max is exclusive and must differ from min, or the remainder divides by zero: 3 and 6 give 3, 4
// or 5.
int GetRandomInt(int min, int max) { return min + rand() % (max - min); }

unsigned clampU32(unsigned value, unsigned lo, unsigned hi) { return value < lo ? lo : value < hi ? value : hi; }
float clampF(float value, float lo, float hi) { return value < lo ? lo : hi < value ? hi : value; }
float minF(float a, float b) { return a < b ? a : b; }
float maxF(float a, float b) { return a > b ? a : b; }
unsigned minU32(unsigned a, unsigned b) { return a < b ? a : b; }
unsigned maxU32(unsigned a, unsigned b) { return a > b ? a : b; }
float Deg2Rad(float degrees) { return degrees * PI_F / 180.0f; }
float Rad2Deg(float radians) { return radians * 180.0f / PI_F; }

unsigned TextureFilterToGLFilter(TextureFilterModes mode)
{
    int index = static_cast<int>(mode);
    // A mode outside the table's 0 to 5 falls back to linear filtering.
    return index >= 0 && index <= 5 ? textureFilters[index] : GL_LINEAR;
}

} // namespace vrx
