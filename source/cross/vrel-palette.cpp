// Indexed palettes and the default palette.
#include "vrel/vrel-palette.h"

#include <cstdlib>

// Looks up and changes 32-bit colours in palettes, wrapping indices past the end, and makes a
// default palette at first use.
static u32 blessing[] = {
    0x484848FF, 0x74569BFF, 0x096FBCFF, 0xF7FFAEFF, 0xFFB3CBFF, 0xD8BFD8FF, 0xA9AFA6FF, 0x7D7A76FF,
};

static Palette* defaultPalette_ = nullptr;

// With 8 colours, index 10 wraps to slot 2, which in the default palette is 0x096FBCFF.
static u8 _Palette_Slot(const Palette* palette, u8 index) { return static_cast<u8>(index % palette->size); }

Palette* Palette_GetDefault()
{
    if (defaultPalette_ == nullptr) defaultPalette_ = Palette_Create(blessing, 8);
    return defaultPalette_;
}

// Keeps the caller's array without copying it, so the array must outlive the palette and
// Palette_SetColor writes into it.
Palette* Palette_Create(u32* colors, int size)
{
    Palette* palette = new Palette();
    palette->colors = colors;
    palette->size = static_cast<u8>(size);
    return palette;
}

// The colours hold no defined values until they are set.
Palette* Palette_CreateEmpty(int count)
{
    return Palette_Create(static_cast<u32*>(malloc(static_cast<size_t>(count) * sizeof(u32))), count);
}

u32 Palette_GetColor(const Palette* palette, u8 index) { return palette->colors[_Palette_Slot(palette, index)]; }
Color4f Palette_GetColor4f(const Palette* palette, u8 index) { return ColorToFloats(Palette_GetColor(palette, index)); }
void Palette_SetColor(Palette* palette, u8 index, u32 colour) { palette->colors[_Palette_Slot(palette, index)] = colour; }
