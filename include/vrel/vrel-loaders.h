// vrel-loaders: one flat family of asset loaders, each a single call with a file path.
// Each returns the record its module allocated (the caller owns it), or null where the module does.
// Nothing is cached: loading a path twice loads it twice.
#pragma once
#include "vrel/vrel-fbx.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-png.h"
#include "vrel/vrel-sound.h"
#include "vrel/vrel-sprite.h"

PNGFile* LoadPNG(const char* path);                                      // decoded texels
Image* LoadImage(const char* path, vrx::TextureFilterModes filter);      // never null (checkerboard)
Image* LoadImagePNG(PNGFile* png, vrx::TextureFilterModes filter);       // from an already decoded picture
Sound* LoadSound(const char* path);
Music* LoadOgg(const char* path);
Music* LoadWav(const char* path);
Font* LoadFont(const char* path, s16 characterWidth, s16 characterHeight, char firstCharacter); // nearest filtering
Font* LoadFontCustom(const char* path, s16 characterWidth, s16 characterHeight, char firstCharacter,
                     s16 charactersPerRow); // linear filtering, cells per row given
Font* LoadFontCustom(const char* path, s16 characterWidth, s16 characterHeight, s16 charactersPerRow,
                     const char* characters); // linear filtering, only these characters; null text gives null
Sprite* LoadSprite(const char* path, short frameWidth, short frameHeight); // never null: a missing or too small picture is one frame
Scene* LoadFBX(const char* path); // FBX_Load: null when the file cannot be read
