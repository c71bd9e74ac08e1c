// vrel-palette: indexed colour palettes. Indices wrap: entry = index (as u8) modulo size.
//
// NOTE: a palette refers to its colour array, it does not copy it; the array must outlive the
// palette, and Palette_SetColor writes into it. Palettes are never freed.
#pragma once
#include "vrel/vrel-util.h"

struct Palette {
    u32* colors; // the entries; not owned (Palette_CreateEmpty's block excepted)
    u8 size;     // 1 to 255 entries
};

Palette* Palette_GetDefault();                         // the eight built-in colours; the same pointer every call
Palette* Palette_Create(u32* colors, int size);        // refers to the caller's array; low 8 bits of size kept
Palette* Palette_CreateEmpty(int count);               // a fresh, uninitialised array of count entries
u32 Palette_GetColor(const Palette* palette, u8 index);       // entry index modulo size
Color4f Palette_GetColor4f(const Palette* palette, u8 index); // the same entry as floats
void Palette_SetColor(Palette* palette, u8 index, u32 colour); // writes into the palette's array
