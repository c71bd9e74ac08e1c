// The asset loading facade: each loader hands its file to the module that owns the format.
#include "vrel/vrel-loaders.h"

#include "vrel/vrel-log.h"

PNGFile* LoadPNG(const char* path) { return PNG_ReadFile(path); }
Image* LoadImage(const char* path, vrx::TextureFilterModes filter) { return Image_LoadFile(path, filter); }
Image* LoadImagePNG(PNGFile* png, vrx::TextureFilterModes filter) { return Image_LoadPNG(png, filter); }
Sound* LoadSound(const char* path) { return Sound_Load(path); }
Music* LoadOgg(const char* path) { return Music_LoadOgg(path); }
Music* LoadWav(const char* path) { return Music_LoadWav(path); }
Scene* LoadFBX(const char* path) { return FBX_Load(path); }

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

// A missing file gives the 8 x 8 checkerboard, smaller than most frames; a picture smaller than one
// frame becomes a one-frame sprite of the whole picture instead of a grid with no cells.
Sprite* LoadSprite(const char* path, short frameWidth, short frameHeight)
{
    Image* image = Image_LoadFile(path, vrx::Nearest);
    if (image->width < frameWidth || image->height < frameHeight) {
        Log_InfoF("LoadSprite: %s is smaller than one %d x %d frame; the sprite is the whole picture\n", path,
                  frameWidth, frameHeight);
        frameWidth = static_cast<short>(image->width);
        frameHeight = static_cast<short>(image->height);
    }
    return Sprite_Load(Font_Load(image, frameWidth, frameHeight, 0));
}
