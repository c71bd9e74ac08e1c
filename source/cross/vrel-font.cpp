// Bitmap fonts: glyph coordinates cut from a cell grid, and text drawn as textured quads.
#include "vrel/vrel-font.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-memory.h"

// Cuts a picture into a grid of equal cells and draws text from it as textured quads. Loading
// stores the cell size and first character code in a Font, then builds a list with one texture
// coordinate pair per glyph slot. Printing turns each character into a slot by subtracting the
// first code, looks its pair up in that list and emits one quad. A font without a picture or a
// list can still be passed to the printing calls, which then draw no glyphs. Spacing is held in
// the font and lasts for one print only.
static const char* const SOURCE_PATH = "source/cross/vrel-font";
// The print loop counts in s16, so stopping at the largest s16 value keeps its index from
// overflowing on longer text.
static const s16 MAX_TEXT_LENGTH = 32767;

// ---------------------------------------------------------------------------------------------
// Coordinate lists

// The grid checks of one list builder: each builder owns its sites, so ignoring a failure in one
// does not silence the same check in the other.
struct FontGridSites {
    // A set flag silences the message of its check only; the check itself still fails and the
    // builder still stops.
    bool dimensionsIgnored;
    bool rowsIgnored;
    bool textureIgnored;
};

static bool _Font_CheckSite(bool sound, bool& ignoreThis, int line, const char* message)
{
    // The result does not depend on the flag, so an ignored failure still reaches the caller as
    // false.
    if (!sound && !ignoreThis) AssertFunctionPrint(SOURCE_PATH, line, ignoreThis, message);
    return sound;
}

static bool _Font_CheckGrid(FontGridSites& sites, s16 characterWidth, s16 characterHeight, s16 rows,
                            s16 charactersPerRow, s16 textureWidth, s16 textureHeight)
{
    bool sound = _Font_CheckSite(characterWidth > 0 && characterHeight > 0, sites.dimensionsIgnored, __LINE__,
                                 "Character dimensions not set");
    // The &= does not short-circuit, so the later checks run and report even after an earlier one
    // has failed.
    sound &= _Font_CheckSite(rows > 0 && charactersPerRow > 0, sites.rowsIgnored, __LINE__, "Rows and cpr at zero");
    sound &= _Font_CheckSite(textureWidth > 0 && textureHeight > 0, sites.textureIgnored, __LINE__, "Texture size is 0");
    return sound;
}

// Sizes the list for glyphCount slots. A later binding reuses the list when it is large enough and
// replaces it when it is not; either way the font then has the new count.
static bool _Font_AllocateList(Font* font, int glyphCount)
{
    // The glyph count doubles as the known capacity. After a rebind from 96 glyphs to 64 the list
    // counts as 64 long, so asking for 96 again allocates a new one.
    if (font->textureCoordinates != nullptr && glyphCount <= font->glyphCount) {
        font->glyphCount = static_cast<s16>(glyphCount);
        return true;
    }
    // The old coordinates need not be carried over, because the builders fill the list again after
    // this call.
    free(font->textureCoordinates);
    // A slot is two floats, u and v, hence 8 bytes: 96 glyphs take 768 bytes.
    font->textureCoordinates = static_cast<float*>(vrel_AllocateAlignedMemory(static_cast<size_t>(glyphCount) * 8));
    if (font->textureCoordinates == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Out of memory when allocation font txcord list");
        // With a null list and a count of zero, _Font_Slot refuses every slot, so the font stays
        // usable but draws nothing.
        font->glyphCount = 0;
        return false;
    }
    font->glyphCount = static_cast<s16>(glyphCount);
    return true;
}

// Stores the bottom-left corner of a cell. Rows count down from the top of the picture while v
// counts up from its bottom, so v is flipped and row + 1 picks the lower edge. An 8 by 8 cell at
// column 2, row 1 of a 128 by 64 texture gives u = 16 / 128 = 0.125 and v = (64 - 16) / 64 = 0.75.
void _Font_CreateCoordinatesForGlyph(Font* font, unsigned slot, s16 column, s16 row, s16 textureWidth, s16 textureHeight)
{
    float* uv = font->textureCoordinates + slot * 2;
    uv[0] = static_cast<float>(font->characterWidth * column) / static_cast<float>(textureWidth);
    uv[1] = static_cast<float>(textureHeight - font->characterHeight * (row + 1)) / static_cast<float>(textureHeight);
}

// Slots run row by row, so with 16 characters per row the cell at row 2, column 3 is slot 35,
// which printing reaches as the first character's code plus 35.
void _Font_CreateTextureCoordList(Font* font, s16 rows, s16 charactersPerRow, s16 textureWidth, s16 textureHeight)
{
    static FontGridSites sites;
    if (!_Font_CheckGrid(sites, font->characterWidth, font->characterHeight, rows, charactersPerRow, textureWidth, textureHeight))
        return;
    if (!_Font_AllocateList(font, rows * charactersPerRow)) return;
    for (s16 row = 0; row < rows; ++row) {
        for (s16 column = 0; column < charactersPerRow; ++column) {
            unsigned slot = static_cast<unsigned>(row * charactersPerRow + column);
            // The stored count is an s16 and can be smaller than rows * charactersPerRow after
            // narrowing; slots past it are not written.
            if (slot >= static_cast<unsigned>(font->glyphCount)) break;
            _Font_CreateCoordinatesForGlyph(font, slot, column, row, textureWidth, textureHeight);
        }
    }
    // Must follow the last write, so that the flushed range holds the finished coordinates.
    vrel_CacheFlushRange(font->textureCoordinates, static_cast<size_t>(font->glyphCount) * 8);
}

// For pictures that hold only the listed characters, packed in ascending code order. The list
// still spans every code from the first to the last, so printing needs no search. With "ACE" and
// two cells per row there are five slots: A takes cell 0, C cell 1 and E cell 2 (column 0, row 1),
// while B and D show cell 0. The string must start with its lowest code and end with its highest.
void _Font_CreateTextureCoordListSelective(Font* font, s16 rows, s16 charactersPerRow, s16 textureWidth,
                                           s16 textureHeight, std::string characters)
{
    static FontGridSites sites;
    if (!_Font_CheckGrid(sites, font->characterWidth, font->characterHeight, rows, charactersPerRow, textureWidth, textureHeight))
        return;
    if (characters.empty()) return;
    // The cast to s8 matches the one made when printing, so slots agree whether or not plain char
    // is signed; bytes above 127 become negative codes.
    int first = static_cast<s8>(characters.front());
    int last = static_cast<s8>(characters.back());
    int count = static_cast<int>(characters.size());
    Log_InfoF("find between %d and %d: %d characters\n", first, last, count);
    // A string that ends on a lower code than it starts with returns here, before the list is
    // touched.
    if (last < first || !_Font_AllocateList(font, last - first + 1)) return;
    Log_InfoF("Creating coordinates: rows %d, cperRow %d, textureW %d, textrureH %d\n", rows, charactersPerRow,
              textureWidth, textureHeight);
    if (font->firstCharacter < 32) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "First character must be space or bigger");
        return;
    }
    // Codes the picture lacks (and any the walk never reaches) draw the top-left cell.
    for (s16 slot = 0; slot < font->glyphCount; ++slot)
        _Font_CreateCoordinatesForGlyph(font, slot, 0, 0, textureWidth, textureHeight);
    int found = 0, cell = 0, cells = rows * charactersPerRow;
    // The code picks the slot and the cell counter picks the place in the picture. The counter
    // moves on only for listed characters, and the walk ends when either the slots or the grid's
    // cells run out.
    for (int code = font->firstCharacter; code - first < font->glyphCount && cell < cells; ++code) {
        if (characters.find(static_cast<char>(code)) == std::string::npos) continue;
        _Font_CreateCoordinatesForGlyph(font, static_cast<unsigned>(code - first), static_cast<s16>(cell % charactersPerRow),
                                        static_cast<s16>(cell / charactersPerRow), textureWidth, textureHeight);
        ++cell;
        // Ends the walk early once all are placed. A repeated character is counted twice in count
        // but met once here, so such a string runs on to the loop's own limits.
        if (++found == count) {
            Log_InfoF("All %d characters found\n", count);
            break;
        }
    }
    vrel_CacheFlushRange(font->textureCoordinates, static_cast<size_t>(font->glyphCount) * 8);
}

// ---------------------------------------------------------------------------------------------
// Loading

// The common set-up of every loader; false when there is no picture to cut glyphs from.
static bool _Font_SetUp(Font* font, s16 characterWidth, s16 characterHeight, char firstCharacter)
{
    // The cell size, first code and spacing are set before the picture is checked, so they are
    // valid even when this returns false.
    const Image* image = font->image;
    font->characterWidth = characterWidth;
    font->characterHeight = characterHeight;
    font->firstCharacter = static_cast<s8>(firstCharacter);
    font->spacingX = 0.0f;
    font->spacingY = 0.0f;
    if (image == nullptr) return false; // the font then draws nothing
    // Glyph width and height are fractions of the texture, used as offsets from a slot's corner: 8
    // pixels of 128 give 0.0625. The aspect turns a text size into a quad width, so 8 by 16 cells
    // printed at size 16 are 8 wide.
    font->glyphWidth = static_cast<float>(characterWidth) / static_cast<float>(image->width);
    font->glyphHeight = static_cast<float>(characterHeight) / static_cast<float>(image->height);
    font->aspect = static_cast<float>(characterWidth) / static_cast<float>(characterHeight);
    return true;
}

// Takes the cells per row from the caller, for pictures whose rows end in unused space a cell or
// more wide. A 128 pixel row with only ten 8 pixel glyphs would otherwise be cut into 16 cells and
// shift every later row.
void _Font_BindPadded(Font* font, s16 characterWidth, s16 characterHeight, char firstCharacter, s16 charactersPerRow)
{
    if (!_Font_SetUp(font, characterWidth, characterHeight, firstCharacter)) return;
    // Has to come before the integer division below, which a zero height would break.
    if (characterHeight <= 0) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Character dimensions not set");
        return;
    }
    s16 rows = static_cast<s16>(font->image->height / characterHeight);
    _Font_CreateTextureCoordList(font, rows, charactersPerRow, static_cast<s16>(font->image->width),
                                 static_cast<s16>(font->image->height));
}

void _Font_Bind(Font* font, s16 characterWidth, s16 characterHeight, char firstCharacter)
{
    s16 charactersPerRow = 0;
    // Left at zero when it cannot be computed; the later checks then turn the binding down.
    if (font->image != nullptr && characterWidth > 0) charactersPerRow = static_cast<s16>(font->image->width / characterWidth);
    _Font_BindPadded(font, characterWidth, characterHeight, firstCharacter, charactersPerRow);
}

void _Font_BindSelective(Font* font, s16 characterWidth, s16 characterHeight, std::string characters, s16 charactersPerRow)
{
    if (font->image == nullptr) VREL_ASSERT_FAIL(SOURCE_PATH, "Font_Load got nullptr for fontImage\n");
    // An empty string only needs some first code here, as the list builder returns without making
    // a list for it.
    char first = characters.empty() ? ' ' : characters.front();
    if (!_Font_SetUp(font, characterWidth, characterHeight, first)) return;
    s16 rows = characterHeight > 0 ? static_cast<s16>(font->image->height / characterHeight) : 0;
    _Font_CreateTextureCoordListSelective(font, rows, charactersPerRow, static_cast<s16>(font->image->width),
                                          static_cast<s16>(font->image->height), characters);
}

// The caller owns the returned font. The picture is kept by pointer and read again at each print,
// so it must outlive the font.
static Font* _Font_New(Image* image)
{
    Font* font = new Font();
    font->image = image;
    font->aspect = 1.0f;
    return font;
}

// Returns a font even for a null image; printing checks the image and draws nothing.
Font* Font_Load(Image* image, s16 characterWidth, s16 characterHeight, char firstCharacter)
{
    if (image == nullptr) VREL_ASSERT_FAIL(SOURCE_PATH, "Font_Load got nullptr for fontImage\n");
    Font* font = _Font_New(image);
    _Font_Bind(font, characterWidth, characterHeight, firstCharacter);
    return font;
}

Font* Font_LoadPadded(Image* image, s16 characterWidth, s16 characterHeight, char firstCharacter, s16 charactersPerRow)
{
    if (image == nullptr) VREL_ASSERT_FAIL(SOURCE_PATH, "Font_Load got nullptr for fontImage\n");
    Font* font = _Font_New(image);
    _Font_BindPadded(font, characterWidth, characterHeight, firstCharacter, charactersPerRow);
    return font;
}

Font* Font_LoadSelective(Image* image, s16 characterWidth, s16 characterHeight, s16 charactersPerRow, std::string characters)
{
    // No null check is needed here, because _Font_BindSelective reports a missing image itself.
    Font* font = _Font_New(image);
    _Font_BindSelective(font, characterWidth, characterHeight, characters, charactersPerRow);
    return font;
}

// ---------------------------------------------------------------------------------------------
// Printing

static const float* _Font_Slot(const Font* font, int slot)
{
    // Every lookup passes through here, so characters below the first code, past the last slot or
    // in a font without a list are all caught by this one test.
    if (font->textureCoordinates == nullptr || slot < 0 || slot >= font->glyphCount) return nullptr;
    return font->textureCoordinates + slot * 2;
}

// In a font starting at space (32), 'A' (65) is slot 33, floats 66 and 67. A character outside the
// font gives (0, 0), which a caller cannot tell from a real corner.
vec2 _Font_GetTextureCoordinate(Font* font, char c)
{
    const float* uv = _Font_Slot(font, static_cast<s8>(c) - font->firstCharacter);
    return uv ? vec2{uv[0], uv[1]} : vec2{0.0f, 0.0f};
}

vec2 _Font_GetTextureCoordinateGlyph(Font* font, vrx::IconSymbol symbol)
{
    // Symbols share the character numbering but are not narrowed to s8, so they can reach slots
    // beyond code 127.
    const float* uv = _Font_Slot(font, symbol - font->firstCharacter);
    return uv ? vec2{uv[0], uv[1]} : vec2{0.0f, 0.0f};
}

// Moves the anchor so that a text of n bytes lands as the alignment asks.
static void _Font_Align(const Font* font, float size, int byteCount, vrx::AlignmentModes alignX,
                        vrx::AlignmentModes alignY, float* x, float* y)
{
    // With aspect 0.5 and size 16 a character is 8 wide, so ten bytes move the anchor 40 to the
    // left when centred and 80 when end-justified.
    float characterWidth = font->aspect * size;
    if (alignX == vrx::Centered)
        *x -= byteCount * characterWidth * 0.5f;
    else if (alignX == vrx::JustifyEnd)
        *x -= byteCount * characterWidth;
    // Glyphs hang below y, so raising it by half a line centres that line on the anchor and a full
    // line puts its bottom there.
    if (alignY == vrx::Centered)
        *y += 0.5f * size;
    else if (alignY == vrx::JustifyEnd)
        *y += size;
}

// Text fades with its colour's alpha times the current colour's; the alpha test still drops only
// the glyphs' clear texels, whatever the fade.
static DrawFaded _Font_BeginQuads(const Font* font, u32 colour)
{
    Draw_BindTexture(font->image->textureName);
    Color4f c = ColorToFloats(colour);
    DrawFaded faded = Draw_BeginFaded(c.red, c.green, c.blue, c.alpha);
    // The threshold shrinks with the fade: at alpha 0.5 it is 0.15, so a texel of 0.4, drawn at
    // 0.2, passes just as it does unfaded against 0.3. At zero alpha the test is switched off.
    Draw_SetAlphaTest(faded.alpha > 0.0f, 0.3f * faded.alpha);
    Draw_Begin(DrawQuads);
    return faded;
}

static void _Font_EndQuads(const DrawFaded& faded)
{
    // Closes what _Font_BeginQuads opened, and needs the value that call returned. The quads end
    // first, before the texture and alpha test are reset.
    Draw_End();
    Draw_BindTexture(0);
    Draw_SetAlphaTest(false, 0.3f);
    Draw_EndFaded(faded);
}

// One glyph quad with its top-left corner at (x, y); a slot outside the font draws nothing.
static void _Font_Glyph(const Font* font, int slot, float x, float y, float size)
{
    const float* uv = _Font_Slot(font, slot);
    if (uv == nullptr) return;
    float w = font->aspect * size;
    float u = uv[0], v = uv[1];
    // Corners go bottom-left, bottom-right, top-right, top-left. Texture and position must keep
    // the same order, or the glyph comes out mirrored or twisted.
    Draw_TexCoord2f(u, v);
    Draw_Vertex3f(x, y - size, 0.0f);
    Draw_TexCoord2f(u + font->glyphWidth, v);
    Draw_Vertex3f(x + w, y - size, 0.0f);
    Draw_TexCoord2f(u + font->glyphWidth, v + font->glyphHeight);
    Draw_Vertex3f(x + w, y, 0.0f);
    Draw_TexCoord2f(u, v + font->glyphHeight);
    Draw_Vertex3f(x, y, 0.0f);
}

void Font_PrintAligned(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                       vrx::AlignmentModes alignY, const char* text)
{
    if (font->image != nullptr && text != nullptr) {
        size_t length = strlen(text);
        _Font_Align(font, size, static_cast<int>(length), alignX, alignY, &x, &y);
        DrawFaded faded = _Font_BeginQuads(font, colour);
        float pen = x;
        for (s16 i = 0; i < MAX_TEXT_LENGTH && text[i] != '\0'; ++i) {
            if (text[i] == '\n') {
                pen = x;
                // y grows upwards, so a new line subtracts; the pen returns to the aligned x, not
                // the caller's.
                y -= font->spacingY + size;
                continue;
            }
            _Font_Glyph(font, static_cast<s8>(text[i]) - font->firstCharacter, pen, y, size);
            // The pen moves on even when the font lacks the character, which leaves a gap one
            // glyph wide.
            pen += font->spacingX + font->aspect * size;
        }
        _Font_EndQuads(faded);
    }
    // Outside the condition on purpose of the one-print rule: spacing is used up even when there
    // was nothing to draw, so it cannot leak into a later text.
    font->spacingX = 0.0f;
    font->spacingY = 0.0f;
}

void Font_Print(Font* font, u32 colour, float x, float y, float size, const char* text)
{
    Font_PrintAligned(font, colour, x, y, size, vrx::JustifyStart, vrx::JustifyStart, text);
}

void Font_PrintOrigo(Font* font, u32 colour, float size, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                     const char* text)
{
    Font_PrintAligned(font, colour, 0.0f, 0.0f, size, alignX, alignY, text);
}

// Formats into the shared buffer, cleared first and cut at 255 characters.
static const char* _Font_Format(const char* format, va_list args)
{
    // The text lives in a shared buffer and lasts until the next use of it. An argument that
    // points into this buffer is wiped by the memset before it can be formatted.
    char* buffer = vrel_GetPrintfBuffer();
    memset(buffer, 0, VREL_PRINTF_BUFFER_SIZE);
    vsnprintf(buffer, VREL_PRINTF_BUFFER_SIZE, format, args);
    return buffer;
}

void Font_Printf(Font* font, u32 colour, float x, float y, float size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = _Font_Format(format, args);
    va_end(args);
    Font_Print(font, colour, x, y, size, text);
}

void Font_PrintfOrigo(Font* font, u32 colour, float size, vrx::AlignmentModes alignX, vrx::AlignmentModes alignY,
                      const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = _Font_Format(format, args);
    va_end(args);
    Font_PrintOrigo(font, colour, size, alignX, alignY, text);
}

void Font_PrintfAligned(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
                        vrx::AlignmentModes alignY, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = _Font_Format(format, args);
    va_end(args);
    Font_PrintAligned(font, colour, x, y, size, alignX, alignY, text);
}

void Font_Icon(Font* font, u32 colour, float x, float y, float size, vrx::AlignmentModes alignX,
               vrx::AlignmentModes alignY, vrx::IconSymbol symbol)
{
    if (font->image == nullptr) return;
    // An icon is aligned as a text of one byte. Spacing is neither used nor reset here, so it
    // stays set for the next print.
    _Font_Align(font, size, 1, alignX, alignY, &x, &y);
    DrawFaded faded = _Font_BeginQuads(font, colour);
    _Font_Glyph(font, symbol - font->firstCharacter, x, y, size);
    _Font_EndQuads(faded);
}

// Both values are in the same units as the text size: spacingX is added after each character,
// spacingY at each newline. Call it just before the print it is meant for, since that print, or
// binding the font again, sets both back to zero.
void Font_SetSpacingOnce(Font* font, float spacingX, float spacingY)
{
    font->spacingX = spacingX;
    font->spacingY = spacingY;
}
