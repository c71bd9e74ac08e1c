// vrel-image: OpenGL textures made from PNG pictures, with a size and a tint, drawn as textured quads.
//
// Texture v = 0 is the bottom of the picture (PNG texels are stored bottom row first), so a quad from
// (x0, y0) to (x1, y1) with x0 < x1 and y0 < y1 in the y-up 2D view shows the picture upright.
// Grey pictures become RGBA textures (grey in red, green and blue). Drawing goes through the drawing
// layer (vrel-draw.h) and leaves its texture at 0. A picture fades with its own alpha times the
// current colour's: blending is the caller's (vrel_glSetTransparency), turned on for the picture
// alone where it is off and the picture is not opaque. Pictures go up to the GL's texture size (at
// least 4096 a side); a larger one is the checkerboard.
#pragma once
#include <string>
#include <vector>

#include "vrel/vrel-png.h"
#include "vrel/vrel-types.h"
#include "vrel/vrel-util.h"

namespace vrx {
enum AlignmentModes : int {
    Centered = 0x7FF0,     // centred on the anchor
    JustifyEnd = 0x7FF4,   // right edge on the anchor; vertically moved by one full height
    JustifyStart = 0x7FF5, // left edge on the anchor; no vertical offset (any other value acts like this)
};
}

struct Image {
    float aspectRatio;     // width factor of Image_Draw3D; 1.0 for every image made here
    float tint[3];         // red, green, blue multiplying the texture
    s32 width;             // pixels
    s32 height;            // pixels
    s32 formatTag;         // 3 for the checkerboard and the debug font image, 0 for PNG images
    u32 textureName;       // the OpenGL texture
    float alpha;           // multiplying the current colour's alpha
};

// Making images (never freed)
Image* Image_LoadFile(const char* path, vrx::TextureFilterModes filter); // never null: the checkerboard stands in
Image* Image_LoadPNG(PNGFile* png, vrx::TextureFilterModes filter);      // leaves the new texture bound
Image* Image_GenerateCheckerBoard();                                     // 8 x 8, white where column + row is even
Image* _Image_CreateRGBA(int width, int height, const u8* texels, unsigned glFilter,
                         int formatTag); // uploads packed RGBA texels, clamped, without mipmaps
void Image_SetGLName(Image* image, unsigned textureName, int width, int height, int formatTag); // also resets tint and alpha
void Image_SetTint(Image* image, float red, float green, float blue);
void Image_SetTint(Image* image, float red, float green, float blue, float alpha); // with its alpha
void Image_SetAlpha(Image* image, float alpha); // 1 opaque, 0 gone

// How a picture is read, at any time: past its edges (texture coordinates outside 0 to 1) clamped,
// repeated or mirrored, and filtered (mipmap filters make the mipmaps).
enum ImageWrap { ImageClamp, ImageRepeat, ImageMirror };
void Image_SetSampling(Image* image, ImageWrap wrap, vrx::TextureFilterModes filter);

// Cube maps (a sky, reflections) and 3D textures (a colour-grading table), which a show's shader samples
// as samplerCube (Shader_SetCubeMap) and sampler3D (Shader_SetTexture3D); linear, edges clamped.
struct CubeMap {
    u32 textureName;
    int size;  // pixels a face's side
};
struct Texture3D {
    u32 textureName;
    int width, height, depth;
};
// PNG faces +x, -x, +y, -y, +z, -z, square and all of one size; never null: a face that cannot be read,
// is not square or differs in size from the first gives a cube of checkerboards, told why.
CubeMap* Image_LoadCubeMap(const char* const faces[6]);
// RGBA texels, rows then slices; never null: a size the GL does not take (Draw_Max3DTextureSize) gives
// the identity table, told.
Texture3D* Image_CreateTexture3D(int width, int height, int depth, const u8* texels);
// A colour-grading table as the usual strip: N slices of N x N side by side (a PNG N * N wide and N
// high, red across a slice, green up it, blue from slice to slice; 2 to 64). Never null: a file that
// cannot be read or is not such a strip gives the identity table, told why.
Texture3D* Image_LoadLut(const char* path);
Texture3D* Image_IdentityLut(); // 2 x 2 x 2, each colour onto itself; made once

// Pictures loaded from files (Image_LoadFile, and the loaders built on it), so that a tool can load
// them again when their files change (author mode does).
struct LoadedImage {
    std::string path;
    vrx::TextureFilterModes filter;
    Image* image;
};
const std::vector<LoadedImage>& Image_LoadedFiles();
bool Image_Reload(const LoadedImage& loaded); // the file's new picture in the same record; false (told why): the old one stays

// Drawing
void Image_Draw2DAbsolute(Image* image, s16 x0, s16 y0, s16 x1, s16 y1);  // between two corners
void Image_Draw2DAligned(Image* image, s16 x, s16 y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                         float scale); // pixel size x scale, placed relative to the anchor (y up)
void Image_Draw3D(Image* image, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                  float scale); // quad of height scale in the plane z = 0 of the model-view
