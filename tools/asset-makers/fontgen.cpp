// fontgen: makes bitmap fonts.
//
//   fontgen --grid FONT.ttf PIXELS OUTPUT.png [FIRST LAST]
//       a grid font for Font_LoadPadded from a TrueType or OpenType font: the characters FIRST to LAST
//       (32 to 126 unless given) rasterised at PIXELS, white on clear, 16 equal cells to a row; it
//       prints the cell size and the call that loads it.
//   fontgen GLYPHS.txt OUTPUT.cpp
//       the debug font's text art turned into the header_data tables of the framework: one 8 x 8
//       block per code from 32 to 159 in order; the output is a 128 x 64 picture of colour map
//       indices (0 background, 1 ink), 16 cells to a row, top row first.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vrel/vrel-file.h"

static const int CELL = 8;
static const int COLUMNS = 16;
static const int FIRST_CODE = 32;
static const int CODE_COUNT = 128;
static const int WIDTH = CELL * COLUMNS;
static const int HEIGHT = CELL * (CODE_COUNT / COLUMNS);

static int fail(const std::string& message)
{
    fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

static const int GRID_COLUMNS = 16;

struct GridFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr; // the library's: freed with it
    int first = 32, last = 126;
    int cellWidth = 0, cellHeight = 0, ascender = 0;
    ~GridFont()
    {
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

static bool _Grid_Open(GridFont* grid, const char* path, int pixels, std::string* error)
{
    if (FT_Init_FreeType(&grid->library) != 0) return *error = "FreeType could not start", false;
    FT_Error failed = FT_New_Face(grid->library, path, 0, &grid->face);
    if (failed == 0) failed = FT_Set_Pixel_Sizes(grid->face, 0, static_cast<FT_UInt>(pixels));
    if (failed != 0) return *error = std::string(path) + " is not a font FreeType reads at " + std::to_string(pixels) + " pixels", false;
    const FT_Size_Metrics& metrics = grid->face->size->metrics;
    grid->ascender = static_cast<int>((metrics.ascender + 63) / 64);
    grid->cellHeight = std::max(1, static_cast<int>((metrics.ascender - metrics.descender + 63) / 64));
    for (int code = grid->first; code <= grid->last; ++code)
        if (FT_Load_Char(grid->face, static_cast<FT_ULong>(code), FT_LOAD_DEFAULT) == 0)
            grid->cellWidth = std::max(grid->cellWidth, static_cast<int>((grid->face->glyph->advance.x + 63) / 64));
    grid->cellWidth = std::max(1, grid->cellWidth);
    return true;
}

// One character's coverage into its cell: pen at the cell's left, baseline at the ascender.
static void _Grid_Draw(const GridFont& grid, int code, std::vector<unsigned char>* rgba, int width)
{
    if (FT_Load_Char(grid.face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlot slot = grid.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    int cell = code - grid.first;
    int cellLeft = (cell % GRID_COLUMNS) * grid.cellWidth, cellTop = (cell / GRID_COLUMNS) * grid.cellHeight;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        int y = grid.ascender - slot->bitmap_top + row;
        if (y < 0 || y >= grid.cellHeight) continue;
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
            int x = slot->bitmap_left + column;
            if (x < 0 || x >= grid.cellWidth) continue;
            unsigned char* out = &(*rgba)[(static_cast<size_t>(cellTop + y) * width + cellLeft + x) * 4];
            out[0] = out[1] = out[2] = 255;
            out[3] = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
        }
    }
}

static bool _Grid_Save(const char* path, const std::vector<unsigned char>& rgba, int width, int height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width), image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return false;
    std::vector<unsigned char> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) return false;
    return vrel_SaveFile(path, encoded.data(), size) == 0;
}

static int MakeGrid(int argc, char** argv)
{
    GridFont grid;
    int pixels = atoi(argv[3]);
    if (argc == 7) grid.first = atoi(argv[5]), grid.last = atoi(argv[6]);
    if (pixels < 4 || pixels > 256) return fail("the pixel size must be 4 to 256");
    if (grid.first < 1 || grid.last > 255 || grid.first > grid.last) return fail("the characters must lie within 1 to 255, first to last");
    std::string error;
    if (!_Grid_Open(&grid, argv[2], pixels, &error)) return fail(error);
    int count = grid.last - grid.first + 1, rows = (count + GRID_COLUMNS - 1) / GRID_COLUMNS;
    int width = GRID_COLUMNS * grid.cellWidth, height = rows * grid.cellHeight;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int code = grid.first; code <= grid.last; ++code) _Grid_Draw(grid, code, &rgba, width);
    if (!_Grid_Save(argv[4], rgba, width, height)) return fail(std::string("cannot write ") + argv[4]);
    printf("%s: %d x %d pixels, cells of %d x %d, characters %d to %d\n", argv[4], width, height, grid.cellWidth,
           grid.cellHeight, grid.first, grid.last);
    printf("load it with Font_LoadPadded(Image_LoadFile(\"%s\", vrx::Linear), %d, %d, %d, %d)\n", argv[4], grid.cellWidth,
           grid.cellHeight, grid.first, GRID_COLUMNS);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--grid" && (argc == 5 || argc == 7)) return MakeGrid(argc, argv);
    if (argc != 3 || argv[1][0] == '-') {
        fprintf(stderr, "usage: fontgen --grid FONT.ttf PIXELS OUTPUT.png [FIRST LAST]\n"
                        "       fontgen GLYPHS.txt OUTPUT.cpp   (the debug font's art as compiled-in data)\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) return fail(std::string("cannot read ") + argv[1]);

    std::vector<unsigned char> pixels(WIDTH * HEIGHT, 0);
    std::string line;
    int code = FIRST_CODE - 1, row = CELL, lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty()) continue;
        if (line[0] == '=') {
            if (row != CELL) return fail("block before line " + std::to_string(lineNumber) + " is short");
            int declared = std::stoi(line.substr(1));
            if (declared != code + 1) return fail("code " + std::to_string(declared) + " out of order");
            code = declared;
            row = 0;
            continue;
        }
        if (row == CELL) continue; // text between blocks is commentary
        if (line.size() != CELL) return fail("bad glyph row at line " + std::to_string(lineNumber));
        int cell = code - FIRST_CODE;
        int top = (cell / COLUMNS) * CELL + row, left = (cell % COLUMNS) * CELL;
        for (int x = 0; x < CELL; ++x) {
            if (line[x] != '#' && line[x] != '.') return fail("bad pixel at line " + std::to_string(lineNumber));
            pixels[top * WIDTH + left + x] = line[x] == '#' ? 1 : 0;
        }
        ++row;
    }
    if (code != FIRST_CODE + CODE_COUNT - 1 || row != CELL) return fail("the art must end with a whole block for 159");

    FILE* out = fopen(argv[2], "w");
    if (out == nullptr) return fail(std::string("cannot write ") + argv[2]);
    fprintf(out, "// Generated by fontgen from the debug font's text art; do not edit.\n");
    fprintf(out, "#include \"vrel/vrel-font.h\"\n\n");
    fprintf(out, "const unsigned char header_data_cmap[6] = {0, 0, 0, 255, 255, 255};\n\n");
    fprintf(out, "const unsigned char header_data[8192] = {\n");
    for (int y = 0; y < HEIGHT; ++y) {
        fprintf(out, "    ");
        for (int x = 0; x < WIDTH; ++x) fprintf(out, "%d,", pixels[y * WIDTH + x]);
        fprintf(out, "\n");
    }
    fprintf(out, "};\n");
    fclose(out);
    return 0;
}
