// logotool: draws a pixel-art PNG (RGBA) from text art with one character per pixel.
// Usage: logotool ART.txt OUTPUT.png
//
// Lines starting with '#' are comments. Pixels: '.' transparent, '#' white, '+' light grey, '-' mid grey.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "png-writer.h"

// Turns text art into an RGBA image: main gathers the art's rows, looks up their characters in the
// palette through _Logo_Pixel and appends the colours row by row, top first. The image is written
// once the whole art has passed the checks, so bad art leaves an existing output untouched.
struct PixelRow {
    char symbol;
    unsigned char rgba[4];
};

// A new symbol needs just an entry here. The mid grey is also partly see-through, with alpha 160.
static const PixelRow palette[] = {
    {'.', {0, 0, 0, 0}},
    {'#', {255, 255, 255, 255}},
    {'+', {200, 200, 200, 255}},
    {'-', {120, 120, 120, 160}},
};

// The pointer leads into the static palette, so it stays valid and is not freed; null means an
// unknown symbol.
static const unsigned char* _Logo_Pixel(char symbol)
{
    for (const PixelRow& row : palette)
        if (row.symbol == symbol) return row.rgba;
    return nullptr;
}

static int fail(const std::string& message)
{
    fprintf(stderr, "logotool: %s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: logotool ART.txt OUTPUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) return fail(std::string("cannot read ") + argv[1]);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    if (rows.empty()) return fail("the art has no rows");

    // The first row sets the width. Holding the others to it guarantees width * height * 4 bytes
    // for the writer.
    int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::vector<unsigned char> rgba;
    for (const std::string& row : rows) {
        if (static_cast<int>(row.size()) != width) return fail("every row must be " + std::to_string(width) + " wide");
        for (char symbol : row) {
            const unsigned char* pixel = _Logo_Pixel(symbol);
            if (pixel == nullptr) return fail(std::string("unknown pixel '") + symbol + "'");
            rgba.insert(rgba.end(), pixel, pixel + 4);
        }
    }
    if (!PngWriter_Write(argv[2], width, height, 4, rgba.data(), false)) return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
