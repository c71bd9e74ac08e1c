// TrueType and OpenType text: FreeType rasterises each glyph once into the font's atlas texture, and
// a print is a batch of textured quads placed by the glyphs' metrics and the font's kerning.
#include "vrel/vrel-truetype.h"

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrel/vrel-draw.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-packed.h"
#include "vrel/vrel-util.h"

static const int ATLAS_SIDE = 1024;
static const int MIN_PIXEL_SIZE = 4, MAX_PIXEL_SIZE = 256;
static const long MAX_FONT_FILE = 64 << 20; // larger than any real font: refused unread
static const unsigned GL_RGBA_FORMAT = 0x1908, GL_LINEAR_FILTER = 0x2601;
static const u32 REPLACEMENT_CHARACTER = 0xFFFD;

struct AtlasGlyph {
    u32 index = 0;                                  // the glyph's number in the face
    int width = 0, height = 0;                      // its bitmap in pixels (0: nothing drawn)
    int left = 0, top = 0;                          // the bitmap's corner from the pen on the baseline
    float advance = 0.0f;                           // pixels
    std::vector<u8> texels;                         // rasterised, until it is placed in the atlas
    bool placed = false;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f; // the bitmap in the atlas
};

struct TrueTypeFont {
    std::string path;
    std::vector<unsigned char> file; // FreeType reads the face from here while it lives
    FT_Face face = nullptr;          // null: the debug font prints
    int pixelSize = 0;
    float ascender = 0.0f, descender = 0.0f, lineHeight = 0.0f; // pixels
    u32 texture = 0;                 // the atlas, made at the first print
    int shelfX = 0, shelfY = 0, shelfHeight = 0; // where the next glyph goes: shelves from the bottom up
    std::unordered_map<u32, AtlasGlyph> glyphs;  // by code point
    bool toldAtlasFull = false;
};

static FT_Library _TrueType_Library()
{
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) {
            fprintf(stderr, "TrueType: FreeType could not start; text prints with the debug font\n");
            library = nullptr;
        }
    }
    return library;
}

static bool _TrueType_IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

static bool _TrueType_ReadFile(TrueTypeFont* font)
{
    if (_TrueType_IsFolder(font->path)) { // one answer on every system: some open a folder as a file, some do not
        fprintf(stderr, "TrueType: %s is a folder, not a font; it prints with the debug font\n", font->path.c_str());
        return false;
    }
    FILE* file = vrel_OpenFile(font->path.c_str());
    long size = file != nullptr ? vrel_FileBytes(file) : -1;
    if (file != nullptr) fclose(file);
    if (size <= 0 || size > MAX_FONT_FILE) {
        fprintf(stderr, "TrueType: %s %s; it prints with the debug font\n", font->path.c_str(),
                file == nullptr ? "cannot be read" : size <= 0 ? "is empty" : "is larger than any font (64 MiB)");
        return false;
    }
    std::string contents;
    if (!vrel_ReadFile(font->path.c_str(), &contents)) return false;
    font->file.assign(contents.begin(), contents.end());
    return true;
}

static bool _TrueType_OpenFace(TrueTypeFont* font)
{
    FT_Library library = _TrueType_Library();
    if (library == nullptr || !_TrueType_ReadFile(font)) return false;
    FT_Error error = FT_New_Memory_Face(library, font->file.data(), static_cast<FT_Long>(font->file.size()), 0, &font->face);
    if (error == 0) error = FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(font->pixelSize));
    if (error != 0) {
        fprintf(stderr, "TrueType: %s is not a font FreeType reads at %d pixels (FreeType error %d); it prints with the debug font\n",
                font->path.c_str(), font->pixelSize, error);
        if (font->face != nullptr) FT_Done_Face(font->face);
        font->face = nullptr;
        return false;
    }
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    font->ascender = metrics.ascender / 64.0f;
    font->descender = metrics.descender / 64.0f;
    font->lineHeight = std::max(1.0f, metrics.height / 64.0f);
    return true;
}

TrueTypeFont* TrueType_Load(const char* path, int pixelSize)
{
    TrueTypeFont* font = new TrueTypeFont();
    font->path = path != nullptr ? path : "";
    font->pixelSize = std::min(std::max(pixelSize, MIN_PIXEL_SIZE), MAX_PIXEL_SIZE);
    if (font->pixelSize != pixelSize)
        fprintf(stderr, "TrueType: %s is rasterised at %d pixels (%d to %d are taken, not %d)\n", font->path.c_str(),
                font->pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE, pixelSize);
    if (!_TrueType_OpenFace(font)) font->file.clear();
    return font;
}

void TrueType_Delete(TrueTypeFont* font)
{
    if (font == nullptr) return;
    if (font->face != nullptr) FT_Done_Face(font->face);
    if (font->texture != 0) Draw_DeleteTexture(font->texture);
    delete font;
}

bool TrueType_IsLoaded(const TrueTypeFont* font) { return font->face != nullptr; }

// ---------------------------------------------------------------------------------------------
// UTF-8

static bool _TrueType_IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point at text[*at], moving *at past it; a malformed sequence is one U+FFFD per byte.
static u32 _TrueType_NextCodePoint(const char* text, size_t* at)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned char lead = bytes[(*at)++];
    if (lead < 0x80) return lead;
    int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0) return REPLACEMENT_CHARACTER;
    u32 code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!_TrueType_IsContinuation(bytes[*at])) return REPLACEMENT_CHARACTER; // the terminator stops here too
        code = (code << 6) | (bytes[(*at)++] & 0x3F);
    }
    static const u32 smallest[5] = {0, 0, 0x80, 0x800, 0x10000}; // overlong forms are malformed
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return REPLACEMENT_CHARACTER;
    return code;
}

static std::vector<u32> _TrueType_Decode(const char* text)
{
    std::vector<u32> codes;
    for (size_t at = 0; text[at] != '\0';) codes.push_back(_TrueType_NextCodePoint(text, &at));
    return codes;
}

// ---------------------------------------------------------------------------------------------
// The atlas

// The glyph's coverage as white texels with a clear border of one texel, bottom row first, so that
// filtering at its edges never reads a neighbour.
static std::vector<u8> _TrueType_Texels(const FT_Bitmap& bitmap)
{
    int width = static_cast<int>(bitmap.width) + 2, height = static_cast<int>(bitmap.rows) + 2;
    std::vector<u8> texels(static_cast<size_t>(width) * height * 4, 0);
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        u8* out = &texels[(static_cast<size_t>(height - 2 - row) * width + 1) * 4];
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column, out += 4) {
            bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            u8 coverage = mono ? ((source[column >> 3] >> (7 - (column & 7))) & 1) * 255 : source[column];
            out[0] = out[1] = out[2] = 255;
            out[3] = coverage;
        }
    }
    return texels;
}

// A code point's glyph: its metrics, and its bitmap rasterised at the first ask.
static AtlasGlyph& _TrueType_Glyph(TrueTypeFont* font, u32 code)
{
    auto known = font->glyphs.find(code);
    if (known != font->glyphs.end()) return known->second;
    AtlasGlyph& glyph = font->glyphs[code];
    FT_Face face = font->face;
    glyph.index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_RENDER) != 0) return glyph; // a glyph it cannot draw is blank
    const FT_GlyphSlot slot = face->glyph;
    glyph.advance = slot->advance.x / 64.0f;
    const FT_Bitmap& bitmap = slot->bitmap;
    bool readable = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    bool fits = bitmap.width + 2 <= static_cast<unsigned>(ATLAS_SIDE) && bitmap.rows + 2 <= static_cast<unsigned>(ATLAS_SIDE);
    if (!readable || !fits || bitmap.width == 0 || bitmap.rows == 0) return glyph;
    glyph.width = static_cast<int>(bitmap.width), glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left, glyph.top = slot->bitmap_top;
    glyph.texels = _TrueType_Texels(bitmap);
    return glyph;
}

// A place for a width x height block on the shelves; false when the atlas is full.
static bool _TrueType_Place(TrueTypeFont* font, int width, int height, int* x, int* y)
{
    if (font->shelfX + width > ATLAS_SIDE) {
        font->shelfY += font->shelfHeight;
        font->shelfX = 0, font->shelfHeight = 0;
    }
    if (font->shelfY + height > ATLAS_SIDE) return false;
    *x = font->shelfX, *y = font->shelfY;
    font->shelfX += width;
    font->shelfHeight = std::max(font->shelfHeight, height);
    return true;
}

// Puts a rasterised glyph into the atlas; false when the atlas has no room left for it.
static bool _TrueType_Upload(TrueTypeFont* font, AtlasGlyph* glyph)
{
    int width = glyph->width + 2, height = glyph->height + 2, x = 0, y = 0;
    if (!_TrueType_Place(font, width, height, &x, &y)) return false;
    Draw_UpdateTexture(font->texture, x, y, width, height, GL_RGBA_FORMAT, glyph->texels.data());
    std::vector<u8>().swap(glyph->texels);
    glyph->placed = true;
    glyph->u0 = (x + 1) / static_cast<float>(ATLAS_SIDE), glyph->u1 = (x + 1 + glyph->width) / static_cast<float>(ATLAS_SIDE);
    glyph->v0 = (y + 1) / static_cast<float>(ATLAS_SIDE), glyph->v1 = (y + 1 + glyph->height) / static_cast<float>(ATLAS_SIDE);
    return true;
}

// Every glyph of the text in the atlas. When it fills up, it starts afresh once (what was printed
// before is drawn first: updating the texture flushes the batch); a text that alone overfills it
// leaves the glyphs that found no room blank.
static void _TrueType_PlaceGlyphs(TrueTypeFont* font, const std::vector<u32>& codes)
{
    if (font->texture == 0) {
        std::vector<u8> clear(static_cast<size_t>(ATLAS_SIDE) * ATLAS_SIDE * 4, 0);
        font->texture = Draw_CreateTexture(ATLAS_SIDE, ATLAS_SIDE, GL_RGBA_FORMAT, clear.data(), GL_LINEAR_FILTER);
    }
    bool startedAfresh = false;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == '\n') continue;
        AtlasGlyph& glyph = _TrueType_Glyph(font, codes[i]);
        if (glyph.placed || glyph.width == 0 || _TrueType_Upload(font, &glyph)) continue;
        if (!startedAfresh) {
            startedAfresh = true;
            font->glyphs.clear();
            font->shelfX = font->shelfY = font->shelfHeight = 0;
            i = static_cast<size_t>(-1); // again from the text's first glyph
            continue;
        }
        if (!font->toldAtlasFull)
            fprintf(stderr, "TrueType: %s: a text of more glyphs than its atlas holds at %d pixels\n", font->path.c_str(), font->pixelSize);
        font->toldAtlasFull = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing

static float _TrueType_Kerning(const TrueTypeFont* font, u32 previous, u32 next)
{
    if (previous == 0 || !FT_HAS_KERNING(font->face)) return 0.0f;
    FT_Vector delta = {0, 0};
    if (FT_Get_Kerning(font->face, previous, next, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
    return delta.x / 64.0f;
}

// Walks the text as laid out in pixels: visit(glyph, penX, line) for each glyph; returns the widest
// line's advance.
template <typename Visit>
static float _TrueType_Layout(TrueTypeFont* font, const std::vector<u32>& codes, Visit visit)
{
    float pen = 0.0f, widest = 0.0f;
    int line = 0;
    u32 previous = 0;
    for (u32 code : codes) {
        if (code == '\n') {
            widest = std::max(widest, pen);
            pen = 0.0f, previous = 0, ++line;
            continue;
        }
        const AtlasGlyph& glyph = _TrueType_Glyph(font, code);
        pen += _TrueType_Kerning(font, previous, glyph.index);
        visit(glyph, pen, line);
        pen += glyph.advance;
        previous = glyph.index;
    }
    return std::max(widest, pen);
}

static void _TrueType_Quad(const AtlasGlyph& glyph, float left, float top, float scale)
{
    float right = left + glyph.width * scale, bottom = top - glyph.height * scale;
    Draw_TexCoord2f(glyph.u0, glyph.v0);
    Draw_Vertex3f(left, bottom, 0.0f);
    Draw_TexCoord2f(glyph.u1, glyph.v0);
    Draw_Vertex3f(right, bottom, 0.0f);
    Draw_TexCoord2f(glyph.u1, glyph.v1);
    Draw_Vertex3f(right, top, 0.0f);
    Draw_TexCoord2f(glyph.u0, glyph.v1);
    Draw_Vertex3f(left, top, 0.0f);
}

static int _TrueType_LineCount(const std::vector<u32>& codes)
{
    return 1 + static_cast<int>(std::count(codes.begin(), codes.end(), static_cast<u32>('\n')));
}

void TrueType_PrintAligned(TrueTypeFont* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                           vrx::AlignmentModes alignY, const char* text)
{
    if (text == nullptr) return;
    if (font->face == nullptr) {
        Font_PrintAligned(Font_GetDebugFont(), colour, x, y, size, alignX, alignY, text);
        return;
    }
    std::vector<u32> codes = _TrueType_Decode(text);
    _TrueType_PlaceGlyphs(font, codes);
    float scale = size / font->pixelSize;
    float width = _TrueType_Layout(font, codes, [](const AtlasGlyph&, float, int) {}) * scale;
    float height = (font->ascender - font->descender + (_TrueType_LineCount(codes) - 1) * font->lineHeight) * scale;
    if (alignX == vrx::Centered) x -= 0.5f * width;
    else if (alignX == vrx::JustifyEnd) x -= width;
    if (alignY == vrx::Centered) y += 0.5f * height;
    else if (alignY == vrx::JustifyEnd) y += height;

    Draw_BindTexture(font->texture);
    Color4f c = ColorToFloats(colour);
    DrawFaded faded = Draw_BeginFaded(c.red, c.green, c.blue, c.alpha, true);
    Draw_Begin(DrawQuads);
    float baseline = y - font->ascender * scale;
    _TrueType_Layout(font, codes, [&](const AtlasGlyph& glyph, float pen, int line) {
        if (!glyph.placed) return;
        float lineBaseline = baseline - line * font->lineHeight * scale;
        _TrueType_Quad(glyph, x + (pen + glyph.left) * scale, lineBaseline + glyph.top * scale, scale);
    });
    Draw_End();
    Draw_BindTexture(0);
    Draw_EndFaded(faded);
}

void TrueType_Print(TrueTypeFont* font, u32 colour, float x, float y, float size, const char* text)
{
    TrueType_PrintAligned(font, colour, x, y, size, vrx::JustifyStart, vrx::JustifyStart, text);
}

float TrueType_TextWidth(TrueTypeFont* font, float size, const char* text)
{
    if (text == nullptr) return 0.0f;
    if (font->face == nullptr) { // the debug font: every byte one character wide
        size_t longest = 0, start = 0;
        std::string whole(text);
        for (size_t end = whole.find('\n'); ; end = whole.find('\n', start)) {
            longest = std::max(longest, (end == std::string::npos ? whole.size() : end) - start);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return longest * Font_GetDebugFont()->aspect * size;
    }
    std::vector<u32> codes = _TrueType_Decode(text);
    return _TrueType_Layout(font, codes, [](const AtlasGlyph&, float, int) {}) * size / font->pixelSize;
}
