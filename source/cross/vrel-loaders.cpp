// The asset loading facade: each loader hands its file to the module that owns the format.
#include "vrel/vrel-loaders.h"

#include "vrel/vrel-log.h"

PNGFile* LoadPNG(const char* path) { return PNG_ReadFile(path); }
Image* LoadImage(const char* path, vrx::TextureFilterModes filter) { return Image_LoadFile(path, filter); }
Image* LoadImagePNG(PNGFile* png, vrx::TextureFilterModes filter) { return Image_LoadPNG(png, filter); }
Sound* LoadSound(const char* path) { return Sound_Load(path); }
Music* LoadOgg(const char* path) { return Music_LoadOgg(path); }
Music* LoadWav(const char* path) { return Music_LoadWav(path); }

Font* LoadFont(const char* path, s16 characterWidth, s16 characterHeight, char firstCharacter)
{
    return Font_Load(Image_LoadFile(path, vrx::Nearest), characterWidth, characterHeight, firstCharacter);
}

Font* LoadFontCustom(const char* path, s16 characterWidth, s16 characterHeight, char firstCharacter, s16 charactersPerRow)
{
    return Font_LoadPadded(Image_LoadFile(path, vrx::Linear), characterWidth, characterHeight, firstCharacter,
                           charactersPerRow);
}

Font* LoadFontCustom(const char* path, s16 characterWidth, s16 characterHeight, s16 charactersPerRow, const char* characters)
{
    if (characters == nullptr) {
        Log_Error("LoadFontCustom needs the list of characters in the font\n");
        return nullptr;
    }
    return Font_LoadSelective(Image_LoadFile(path, vrx::Linear), characterWidth, characterHeight, charactersPerRow,
                              characters);
}
