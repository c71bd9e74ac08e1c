// Images: textures from PNG pictures or the checkerboard, drawn as textured quads.
#include "vrel/vrel-image.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "windows/win-gl.h"
#else
// glext.h declares the functions newer than the base header only when this is defined, so it has
// to stand before both includes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-packed.h"

static const char* const SOURCE_PATH = "source/cross/vrel-image";
static const int CHECKER_SIZE = 8;

// Grey and grey-with-alpha pictures as RGBA (grey in red, green and blue), since OpenGL's core
// profile has no luminance textures; other formats are uploaded as they are.
static u32 _Image_UploadPNG(PNGFile* png, unsigned filter)
{
    unsigned format = PNG_GetGLFormat(png);
    if (format != GL_LUMINANCE && format != GL_LUMINANCE_ALPHA)
        return Draw_CreateTexture(png->width, png->height, format, PNG_GetTexels(png), filter);
    size_t texelCount = static_cast<size_t>(png->width) * static_cast<size_t>(png->height);
    // Bytes per source texel. With alpha, texel 3 is read from bytes 6 and 7 and written to bytes
    // 12 to 15.
    size_t step = format == GL_LUMINANCE ? 1 : 2;
    const u8* grey = PNG_GetTexels(png);
    std::vector<u8> rgba(texelCount * 4);
    for (size_t i = 0; i < texelCount; ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey[i * step];
        // Grey without alpha becomes fully opaque.
        rgba[i * 4 + 3] = step == 2 ? grey[i * step + 1] : 255;
    }
    return Draw_CreateTexture(png->width, png->height, GL_RGBA, rgba.data(), filter);
}

static Image* _Image_Create(u32 textureName, int width, int height, int formatTag)
{
    Image* image = new Image();
    // Set here because Image_SetGLName leaves the aspect ratio alone; the tint and alpha get their
    // first values there.
    image->aspectRatio = 1.0f;
    Image_SetGLName(image, textureName, width, height, formatTag);
    return image;
}

static std::vector<u8> _Image_CheckerTexels()
{
    std::vector<u8> texels(CHECKER_SIZE * CHECKER_SIZE * 4);
    for (int row = 0; row < CHECKER_SIZE; ++row) {
        for (int column = 0; column < CHECKER_SIZE; ++column) {
            u8* texel = &texels[(row * CHECKER_SIZE + column) * 4];
            // Neighbours differ along both axes: column 0, row 0 is white, column 1, row 0 is
            // black, column 1, row 1 is white again.
            u8 shade = (column + row) % 2 == 0 ? 255 : 0;
            texel[0] = texel[1] = texel[2] = shade;
            texel[3] = 255;
        }
    }
    return texels;
}

Image* Image_GenerateCheckerBoard()
{
    // Tag 3 marks the checkerboard, where a PNG's image gets 0; Image_Reload tells the two apart
    // by it. The temporary vector lives until the whole call has returned, so its pointer holds
    // during the upload.
    return _Image_CreateRGBA(CHECKER_SIZE, CHECKER_SIZE, _Image_CheckerTexels().data(), GL_NEAREST, 3);
}

Image* _Image_CreateRGBA(int width, int height, const u8* texels, unsigned filter, int formatTag)
{
    u32 name = Draw_CreateTexture(width, height, GL_RGBA, texels, filter);
    return _Image_Create(name, width, height, formatTag);
}

// A picture larger than the GL's textures would leave a texture with nothing in it: the checkerboard
// stands in, and the message says why.
static Image* _Image_FromPNG(PNGFile* png, vrx::TextureFilterModes filter, const char* name)
{
    if (png == nullptr || png->texels == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Image_LoadPNG got nullptr for png\n");
        return Image_GenerateCheckerBoard();
    }
    int largest = Draw_MaxTextureSize();
    if (png->width > largest || png->height > largest) {
        fprintf(stderr, "%s: %d x %d is larger than this GL's textures (%d a side): a checkerboard takes its place\n", name,
                png->width, png->height, largest);
        return Image_GenerateCheckerBoard();
    }
    // The PNG is only read here and is never freed, so it stays with the caller: Image_LoadFile
    // and Image_Reload delete theirs after this returns.
    u32 texture = _Image_UploadPNG(png, vrx::TextureFilterToGLFilter(filter));
    return _Image_Create(texture, png->width, png->height, 0);
}

Image* Image_LoadPNG(PNGFile* png, vrx::TextureFilterModes filter) { return _Image_FromPNG(png, filter, "a picture"); }

static std::vector<LoadedImage>& _Image_Loaded()
{
    // Built at the first call, so the list exists however early an image is loaded. It is handed
    // out by reference, and Image_LoadFile appends to this same list.
    static std::vector<LoadedImage> loaded;
    return loaded;
}

// A later Image_LoadFile may move the entries as the list grows, so a reference to one of them
// must not be kept across a load.
const std::vector<LoadedImage>& Image_LoadedFiles() { return _Image_Loaded(); }

Image* Image_LoadFile(const char* path, vrx::TextureFilterModes filter)
{
    Log_InfoF("Loading image %s\n", path);
    PNGFile* png = PNG_ReadFile(path);
    Image* image = nullptr;
    if (png == nullptr) {
        _Log_PrintF("a checkerboard takes the place of %s\n", path);
        image = Image_GenerateCheckerBoard();
    } else {
        image = _Image_FromPNG(png, filter, path);
        PNG_DeleteData(png);
        delete png;
    }
    // Recorded even when the checkerboard stands in, so a later Image_Reload can put the real
    // picture into the same record once the file can be read. Loading one path twice gives two
    // entries, each with its own image.
    _Image_Loaded().push_back({path, filter, image});
    return image;
}

// The new texture takes the old one's place in the same record, so every holder of the image draws
// the new picture; the tint and alpha stay.
bool Image_Reload(const LoadedImage& loaded)
{
    PNGFile* png = PNG_ReadFile(loaded.path.c_str());
    // Nothing has been changed yet, so the image goes on with the picture it had.
    if (png == nullptr) return false;
    Image* fresh = _Image_FromPNG(png, loaded.filter, loaded.path.c_str());
    PNG_DeleteData(png);
    delete png;
    if (fresh->formatTag != 0) { // the checkerboard: the picture does not fit the GL
        Draw_DeleteTexture(fresh->textureName);
        delete fresh;
        return false;
    }
    Image* image = loaded.image;
    u32 old = image->textureName;
    // Saved first, because Image_SetGLName resets the tint and alpha to opaque white.
    float tint[3] = {image->tint[0], image->tint[1], image->tint[2]}, alpha = image->alpha;
    Image_SetGLName(image, fresh->textureName, fresh->width, fresh->height, fresh->formatTag);
    Image_SetTint(image, tint[0], tint[1], tint[2], alpha);
    // Only the temporary record goes; its texture now belongs to the old record and must not be
    // deleted with it.
    delete fresh;
    Draw_DeleteTexture(old); // what is batched with it is drawn first
    return true;
}

// Points the record at another texture without deleting the one it held, so a caller replacing a
// texture has to keep the old name and delete it, as Image_Reload does.
void Image_SetGLName(Image* image, unsigned textureName, int width, int height, int formatTag)
{
    image->textureName = textureName;
    image->width = width;
    image->height = height;
    image->formatTag = formatTag;
    Image_SetTint(image, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Leaves alpha as it was; the overload with four values sets both.
void Image_SetTint(Image* image, float red, float green, float blue)
{
    image->tint[0] = red;
    image->tint[1] = green;
    image->tint[2] = blue;
}

void Image_SetTint(Image* image, float red, float green, float blue, float alpha)
{
    Image_SetTint(image, red, green, blue);
    Image_SetAlpha(image, alpha);
}

void Image_SetAlpha(Image* image, float alpha) { image->alpha = alpha; }

void Image_SetSampling(Image* image, ImageWrap wrap, vrx::TextureFilterModes filter)
{
    // Indexed directly by wrap, so the entries must stay in the order of ImageWrap's values.
    static const unsigned WRAPS[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
    unsigned minFilter = vrx::TextureFilterToGLFilter(filter);
    // GL takes only GL_NEAREST or GL_LINEAR for magnification, so a mipmap filter is reduced to
    // its base: NearestMipmapLinear magnifies with GL_NEAREST. The settings go to the texture and
    // are not kept in the record.
    bool nearest = filter == vrx::Nearest || filter == vrx::NearestMipmapNearest || filter == vrx::NearestMipmapLinear;
    Draw_SetTextureSampling(image->textureName, WRAPS[wrap], minFilter, nearest ? GL_NEAREST : GL_LINEAR);
}

// The returned value has to reach _Image_End, which hands it to Draw_EndFaded once the quad is
// closed.
static DrawFaded _Image_Begin(const Image* image)
{
    Draw_BindTexture(image->textureName);
    DrawFaded faded = Draw_BeginFaded(image->tint[0], image->tint[1], image->tint[2], image->alpha);
    Draw_Begin(DrawQuads);
    return faded;
}

static void _Image_End(const DrawFaded& faded)
{
    Draw_End();
    Draw_BindTexture(0);
    Draw_EndFaded(faded);
}

// The picture is stretched over the rectangle whatever its own size: texture corner (0, 0) lands
// on (x0, y0) and (1, 1) on (x1, y1).
void Image_Draw2DAbsolute(Image* image, s16 x0, s16 y0, s16 x1, s16 y1)
{
    DrawFaded faded = _Image_Begin(image);
    Draw_TexCoord2f(0.0f, 0.0f);
    Draw_Vertex2f(x0, y0);
    Draw_TexCoord2f(1.0f, 0.0f);
    Draw_Vertex2f(x1, y0);
    Draw_TexCoord2f(1.0f, 1.0f);
    Draw_Vertex2f(x1, y1);
    Draw_TexCoord2f(0.0f, 1.0f);
    Draw_Vertex2f(x0, y1);
    _Image_End(faded);
}

void Image_Draw2DAligned(Image* image, s16 x, s16 y, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY, float scale)
{
    // The scaled size is cut to whole units: a width of 5 at scale 0.5 gives 2.
    int w = static_cast<int>(static_cast<float>(image->width) * scale);
    int h = static_cast<int>(static_cast<float>(image->height) * scale);
    int left = x, bottom = y;
    // Centred, a picture 8 wide at scale 2 with x = 100 has w = 16 and runs from 92 to 108.
    if (alignX == vrx::Centered)
        left -= static_cast<s16>(w) / 2;
    else if (alignX == vrx::JustifyEnd)
        left -= w;
    if (alignY == vrx::Centered)
        bottom -= static_cast<s16>(h) / 2;
    else if (alignY == vrx::JustifyEnd)
        bottom += h;
    Image_Draw2DAbsolute(image, static_cast<s16>(left), static_cast<s16>(bottom), static_cast<s16>(left + w),
                         static_cast<s16>(bottom + h));
}

void Image_Draw3D(Image* image, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY, float scale)
{
    float a = image->aspectRatio;
    float dx = alignX == vrx::Centered ? -0.5f * a * scale : alignX == vrx::JustifyEnd ? -a * scale : 0.0f;
    // The quad is scale high and aspectRatio times scale wide; the pixel size plays no part. An
    // aspect ratio of 2 at scale 3 gives half sizes 3 and 1.5, a quad of 6 x 3.
    float halfHeight = 0.5f * scale;
    float halfWidth = a * halfHeight;
    float dy = alignY == vrx::Centered ? halfHeight : alignY == vrx::JustifyEnd ? scale : 0.0f;
    DrawFaded faded = _Image_Begin(image);
    Draw_TexCoord2f(0.0f, 0.0f);
    Draw_Vertex3f(dx - halfWidth, dy - halfHeight, 0.0f);
    Draw_TexCoord2f(1.0f, 0.0f);
    Draw_Vertex3f(dx + halfWidth, dy - halfHeight, 0.0f);
    Draw_TexCoord2f(1.0f, 1.0f);
    Draw_Vertex3f(dx + halfWidth, dy + halfHeight, 0.0f);
    Draw_TexCoord2f(0.0f, 1.0f);
    Draw_Vertex3f(dx - halfWidth, dy + halfHeight, 0.0f);
    _Image_End(faded);
}

// ---------------------------------------------------------------------------------------------
// Cube maps and 3D textures

// The picture's RGBA texels, top row first.
static std::vector<u8> _Image_TopRowFirst(PNGFile* png)
{
    std::vector<u8> texels(static_cast<size_t>(png->width) * png->height * 4);
    u8* out = texels.data();
    // Rows are read from the last to the first while out only moves forward, which turns the
    // picture over: at height 2, row 1 fills the first half of the buffer.
    for (int row = png->height - 1; row >= 0; --row)
        for (int x = 0; x < png->width; ++x, out += 4) {
            u32 colour = PNG_GetRGBA(png, x, row);
            // Red sits in the highest byte and alpha in the lowest: 0x11223344 comes out as 0x11,
            // 0x22, 0x33, 0x44.
            out[0] = colour >> 24, out[1] = (colour >> 16) & 0xFF, out[2] = (colour >> 8) & 0xFF, out[3] = colour & 0xFF;
        }
    return texels;
}

// The size a PNG's header claims, read without decoding it; false when the file is no PNG.
static bool _Image_PeekPNGSize(const char* path, u32* width, u32* height)
{
    static const unsigned char SIGNATURE_AND_HEADER[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Sixteen bytes to compare, then width and height of four bytes each, highest byte first: 0,
    // 0, 2, 0 reads as 512.
    unsigned char bytes[24];
    FILE* file = vrel_OpenFile(path);
    bool read = file != nullptr && fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    if (file != nullptr) fclose(file);
    // A file shorter than 24 bytes fails here too, and width and height are then left untouched.
    if (!read || memcmp(bytes, SIGNATURE_AND_HEADER, sizeof(SIGNATURE_AND_HEADER)) != 0) return false;
    *width = static_cast<u32>(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
    *height = static_cast<u32>(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
    return true;
}

// What the GL holds of a cube at most (six RGBA faces): a 4096 cube takes 384 MiB, 16384 would take
// 6 GiB, more than a machine should be asked for by one asset.
static const double CUBE_MAP_BUDGET_BYTES = 1024.0 * 1024 * 1024;

// "" when the six headers claim square faces of one size that the GL and the budget take, or why not;
// told before any face is decoded.
static std::string _Image_CheckFaces(const char* const paths[6], int* size)
{
    u32 first = 0;
    for (int face = 0; face < 6; ++face) {
        u32 width = 0, height = 0;
        if (!_Image_PeekPNGSize(paths[face], &width, &height)) return std::string("cannot read the face ") + paths[face];
        // The first face sets the size for the others. One of 512 x 256 is itself refused, as not
        // 512 x 512.
        if (face == 0) first = width;
        if (width != height || width != first || width == 0)
            return std::string("the face ") + paths[face] + " is " + std::to_string(width) + " x " + std::to_string(height) +
                   ", not " + std::to_string(first) + " x " + std::to_string(first);
    }
    // Starting from a double keeps the whole product out of 32-bit arithmetic, where a 16384
    // cube's 6 GiB would wrap round and seem to fit. An 8192 cube comes to 1.5 GiB and is over the
    // budget.
    double bytes = 6.0 * first * first * 4;
    const int largest = Draw_MaxCubeMapSize();
    if (first > static_cast<u32>(largest) || bytes > CUBE_MAP_BUDGET_BYTES) {
        char why[160];
        snprintf(why, sizeof(why), "a cube of %u x %u faces (%.0f MiB) is more than the GL takes (%d a side) or a cube may hold (%.0f MiB)",
                 first, first, bytes / (1024 * 1024), largest, CUBE_MAP_BUDGET_BYTES / (1024 * 1024));
        return why;
    }
    *size = static_cast<int>(first);
    return "";
}

// Each face decoded, converted and uploaded before the next is read, so only one is ever in memory.
static std::string _Image_UploadFaces(const char* const paths[6], int size, u32 cube)
{
    for (int face = 0; face < 6; ++face) {
        PNGFile* png = PNG_ReadFile(paths[face]);
        if (png == nullptr) return std::string("cannot read the face ") + paths[face];
        // The upload is told only size, so a smaller picture would have it read past the end of
        // the texels.
        bool same = png->width == size && png->height == size; // as its header said
        if (same) Draw_UploadCubeFace(cube, size, face, _Image_TopRowFirst(png).data());
        PNG_DeleteData(png);
        delete png;
        if (!same) return std::string("the face ") + paths[face] + " is not the size its header says";
    }
    return "";
}

static CubeMap* _Image_CheckerCube()
{
    u32 cube = Draw_CreateCubeMap(CHECKER_SIZE, nullptr);
    std::vector<u8> checker = _Image_CheckerTexels();
    for (int face = 0; face < 6; ++face) Draw_UploadCubeFace(cube, CHECKER_SIZE, face, checker.data());
    return new CubeMap{cube, CHECKER_SIZE};
}

CubeMap* Image_LoadCubeMap(const char* const paths[6])
{
    int size = 0;
    std::string why = _Image_CheckFaces(paths, &size);
    if (why.empty()) {
        // An empty why means success throughout. If a face fails after others were uploaded, the
        // cube is deleted, so a partly filled one is never returned.
        u32 cube = Draw_CreateCubeMap(size, nullptr);
        why = cube != 0 ? _Image_UploadFaces(paths, size, cube) : "the GL refused a cube of that size";
        if (why.empty()) return new CubeMap{cube, size};
        Draw_DeleteTexture(cube);
    }
    _Log_PrintF("Image_LoadCubeMap: %s; a cube of checkerboards takes its place\n", why.c_str());
    return _Image_CheckerCube();
}

Texture3D* Image_IdentityLut()
{
    // One table shared by all who ask, made at the first call, which therefore needs a working GL.
    // Since failed loads return this same pointer, a caller must not delete or alter it as its
    // own.
    static Texture3D* identity = nullptr;
    if (identity == nullptr) {
        u8 texels[2 * 2 * 2 * 4];
        // The bits of i are the texel's coordinates, red lowest, and each corner holds the colour
        // of its own place: i = 5 is red 1, green 0, blue 1, stored as 255, 0, 255.
        for (int i = 0; i < 8; ++i) {
            u8* texel = &texels[i * 4];
            texel[0] = (i & 1) ? 255 : 0, texel[1] = (i & 2) ? 255 : 0, texel[2] = (i & 4) ? 255 : 0, texel[3] = 255;
        }
        identity = new Texture3D{Draw_CreateTexture3D(2, 2, 2, texels), 2, 2, 2};
    }
    return identity;
}

Texture3D* Image_CreateTexture3D(int width, int height, int depth, const u8* texels)
{
    int largest = Draw_Max3DTextureSize();
    bool taken = width >= 1 && height >= 1 && depth >= 1 && width <= largest && height <= largest && depth <= largest;
    // A size out of range never reaches the GL; it yields 0, the same as a refusal by the GL, so
    // both end in the identity table.
    u32 texture = taken ? Draw_CreateTexture3D(width, height, depth, texels) : 0;
    if (texture != 0) return new Texture3D{texture, width, height, depth};
    _Log_PrintF("Image_CreateTexture3D: the GL does not take a %d x %d x %d texture (at most %d a side); the identity table takes its place\n",
                width, height, depth, largest);
    return Image_IdentityLut();
}

static const int LUT_MIN_SIZE = 2, LUT_MAX_SIZE = 64;

Texture3D* Image_LoadLut(const char* path)
{
    PNGFile* png = PNG_ReadFile(path);
    if (png == nullptr) {
        _Log_PrintF("Image_LoadLut: cannot read %s; the identity table takes its place\n", path);
        return Image_IdentityLut();
    }
    int n = png->height;
    // The range is tested before n * n is worked out, so the product is at most 4096 and cannot
    // overflow. With N = 16 the strip must be 256 x 16.
    if (n < LUT_MIN_SIZE || n > LUT_MAX_SIZE || png->width != n * n) {
        _Log_PrintF("Image_LoadLut: %s is %d x %d, not a strip of N slices of N x N (N 2 to 64); the identity table takes its place\n",
                    path, png->width, png->height);
        PNG_DeleteData(png);
        delete png;
        return Image_IdentityLut();
    }
    // The strip's slice b, column r, row g (top row green 0, as such strips are drawn) is texel (r, g, b).
    std::vector<u8> strip = _Image_TopRowFirst(png), texels(strip.size());
    PNG_DeleteData(png);
    delete png;
    // In the strip a row runs across all slices, while the 3D texture wants each slice whole, so N
    // texels are moved at a time. For N = 16, blue 2, green 3, texels 800 to 815 of the strip (3 *
    // 256 + 2 * 16) go to 560 to 575 ((2 * 16 + 3) * 16).
    for (int blue = 0; blue < n; ++blue)
        for (int green = 0; green < n; ++green)
            memcpy(&texels[((static_cast<size_t>(blue) * n + green) * n) * 4], &strip[(static_cast<size_t>(green) * n * n + blue * n) * 4], n * 4);
    // The GL may still refuse the size, and the caller then gets the shared identity table.
    return Image_CreateTexture3D(n, n, n, texels.data());
}
