// PNG decoding: the whole PngSuite against a second decoder, size limits, log lines and bad input.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <GL/gl.h>
#include <dirent.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "process.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-png.h"

// Runs the PNG reader over a folder of sample pictures and over files made on the spot, and checks
// pixels, colour types, log lines and refusals. Names starting with x are expected to be refused;
// the others must match stb_image byte for byte. Made files go from a small libpng writer to the
// scratch folder and back through the reader, one of them with its header patched. The log level
// is global, so tests that raise it to 3 set it back to 1 at their end.
static std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    std::string directory = std::string(VREL_TESTDATA_DIR) + "/pngsuite";
    DIR* dir = opendir(directory.c_str());
    // A folder that cannot be opened gives an empty list; the callers check how many files they
    // handled, so they fail instead of passing on nothing.
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The length test comes first because size() - 4 would wrap round for a shorter name such
        // as ".." and substr would throw.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png") names.push_back(name);
    }
    closedir(dir);
    return names;
}

static std::string SuitePath(const std::string& name) { return std::string(VREL_TESTDATA_DIR) + "/pngsuite/" + name; }

TEST(PngSuite, ValidFilesMatchASecondDecoder)
{
    std::vector<std::string> files = SuiteFiles();
    ASSERT_GT(files.size(), 150u) << "the PngSuite is missing";
    int checked = 0;
    for (const std::string& name : files) {
        if (name[0] == 'x') continue;
        PNGFile* png = nullptr;
        // The capture keeps the reader's log lines out of the test output.
        CaptureStdout([&] { png = PNG_ReadFile(SuitePath(name).c_str()); });
        ASSERT_NE(png, nullptr) << name;
        EXPECT_EQ(png->bytesPerPixel, PNG_ColorTypeToBPP(png->colorType)) << name;

        // The colour type follows the file's: palettes and tRNS chunks expand as libpng is asked to.
        int width = 0, height = 0, fileComponents = 0;
        stbi_info(SuitePath(name).c_str(), &width, &height, &fileComponents);
        // This flag is global to stb_image and stays set for later loads.
        stbi_set_flip_vertically_on_load(1); // our buffer holds the bottom row first
        // The last argument asks for as many channels as our reader produced, so the two buffers
        // have the same layout; fileComponents still receives the file's own count.
        unsigned char* reference = stbi_load(SuitePath(name).c_str(), &width, &height, &fileComponents, png->bytesPerPixel);
        ASSERT_NE(reference, nullptr) << name;
        EXPECT_EQ(png->width, width) << name;
        EXPECT_EQ(png->height, height) << name;
        // The cast comes first so that the whole product is computed in size_t and not in int.
        size_t size = static_cast<size_t>(width) * height * png->bytesPerPixel;
        EXPECT_EQ(memcmp(png->texels, reference, size), 0) << name;
        stbi_image_free(reference);
        PNG_DeleteData(png);
        EXPECT_EQ(png->texels, nullptr);
        PNG_DeleteData(png); // a second release does nothing
        // PNG_DeleteData releases the texels but not the struct, which the caller has to delete.
        delete png;
        ++checked;
    }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT(checked, 140);
}

TEST(PngSuite, ColourTypesAfterTheTransformations)
{
    struct Row {
        const char* name;
        int colorType, bytesPerPixel;
    };
    // Types 0, 2, 4 and 6 are grey, RGB, grey with alpha and RGBA. 16-bit samples come out as one
    // byte each, palettes become RGB, and a tRNS chunk adds an alpha channel: tbbn3p08 goes from
    // palette to type 6 with 4 bytes.
    const Row rows[] = {
        {"basn0g01.png", 0, 1}, {"basn0g04.png", 0, 1}, {"basn0g16.png", 0, 1}, {"basn2c16.png", 2, 3},
        {"basn3p08.png", 2, 3}, {"tbbn3p08.png", 6, 4}, {"basn4a16.png", 4, 2}, {"basn6a16.png", 6, 4},
        {"basi3p02.png", 2, 3}, {"tbrn2c08.png", 6, 4}, {"tbbn0g04.png", 4, 2},
    };
    for (const Row& row : rows) {
        PNGFile* png = nullptr;
        CaptureStdout([&] { png = PNG_ReadFile(SuitePath(row.name).c_str()); });
        ASSERT_NE(png, nullptr) << row.name;
        EXPECT_EQ(png->colorType, row.colorType) << row.name;
        EXPECT_EQ(png->bytesPerPixel, row.bytesPerPixel) << row.name;
    }
}

TEST(PngSuite, DamagedFilesAreRefused)
{
    // At this level the reasons for a refusal are printed; the check below needs a message for
    // every file.
    Log_SetLevel(3);
    int refused = 0;
    for (const std::string& name : SuiteFiles()) {
        if (name[0] != 'x') continue;
        // A non-null start value, so that a null afterwards can only have come from the reader.
        PNGFile* png = reinterpret_cast<PNGFile*>(1);
        std::string out, err;
        err = CaptureStderr([&] { out = CaptureStdout([&] { png = PNG_ReadFile(SuitePath(name).c_str()); }); });
        EXPECT_EQ(png, nullptr) << name;
        // The message may arrive on either stream, so the file fails only when both are empty.
        EXPECT_FALSE(out.empty() && err.empty()) << name << " was refused without a message";
        ++refused;
    }
    Log_SetLevel(1);
    EXPECT_GE(refused, 14);
}

// Writes a picture with a known pattern into the scratch folder and returns its path; a repeated
// name overwrites the earlier file. Byte i of row y is (y * 7 + i) modulo 256, so a test can tell
// from a byte which row it came from. Colour types other than RGB and RGBA count as one channel.
// The file is closed before the return, which flushes it for the reader.
static std::string WritePng(const std::string& name, int width, int height, int colorType, int bitDepth)
{
    std::string path = ScratchDir() + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // Depths below 8 divide to 0 and are raised to one byte per sample, more than the packed row
    // needs. For 64 RGBA pixels at 8 bits this gives 64 * 4 * 1 + 8 = 264 bytes.
    std::vector<unsigned char> row(static_cast<size_t>(width) * channels * (bitDepth / 8 ? bitDepth / 8 : 1) + 8);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(y * 7 + i);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return path;
}

TEST(PngLimits, SidesUpTo16384)
{
    struct Row {
        int width, height;
        bool accepted;
    };
    // The limit is inclusive and holds for width and height separately: 16384 passes and 16385
    // fails on either side, however few pixels there are.
    const Row rows[] = {{16384, 1, true}, {16385, 1, false}, {1, 16385, false}, {1, 1, true}};
    for (const Row& row : rows) {
        std::string path = WritePng("size.png", row.width, row.height, PNG_COLOR_TYPE_GRAY, 8);
        PNGFile* png = nullptr;
        std::string out, err = CaptureStderr([&] { out = CaptureStdout([&] { png = PNG_ReadFile(path.c_str()); }); });
        EXPECT_EQ(png != nullptr, row.accepted) << row.width << "x" << row.height;
        // Said once, on standard error, at the default log level.
        std::string why = "PNG image too large (" + std::to_string(row.width) + " x " + std::to_string(row.height) +
                          "), max size 16384\n";
        EXPECT_EQ(err, row.accepted ? "" : why);
        EXPECT_EQ(out.find("too large"), std::string::npos);
    }
}

// The CRC a PNG chunk ends with, over its type and data.
static unsigned long ChunkCrc(const unsigned char* bytes, size_t length)
{
    unsigned long crc = 0xFFFFFFFFul;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the constant is
        // XORed in only when the bit shifted out was 1. The constant is 32 bits wide, so the upper
        // half stays 0 where unsigned long has 64 bits.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1ul)));
    }
    return crc ^ 0xFFFFFFFFul;
}

// A picture's header may claim a size its file cannot hold: refused before its texels are allocated,
// and said with the file's name. A real picture of that many pixels, all alike, is read.
TEST(PngLimits, NoLargerThanTheFileCanHold)
{
    std::string path = WritePng("hostile.png", 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    std::string bytes = ReadFile(path);
    // The signature takes bytes 0..7 and the chunk length 8..11, so the type starts at 12, the
    // width at 16 and the height at 20.
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    for (int at : {16, 20}) { // width and height, big-endian: 16000 each
        // 16000 is 0x3E80, stored as 00 00 3E 80. It lies below the side limit of 16384, so that
        // check cannot be the one that refuses the file.
        bytes[at] = 0, bytes[at + 1] = 0, bytes[at + 2] = static_cast<char>(16000 >> 8), bytes[at + 3] = static_cast<char>(16000 & 0xFF);
    }
    // The sum covers 4 bytes of type and 13 of data, 17 from offset 12, and is stored at 12 + 17 =
    // 29. Without a matching sum libpng would reject the header for its CRC, before the size was
    // judged.
    unsigned long crc = ChunkCrc(reinterpret_cast<const unsigned char*>(bytes.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    std::ofstream(path, std::ios::binary) << bytes;
    PNGFile* png = reinterpret_cast<PNGFile*>(1);
    std::string out, err = CaptureStderr([&] { out = CaptureStdout([&] { png = PNG_ReadFile(path.c_str()); }); });
    EXPECT_EQ(png, nullptr);
    EXPECT_EQ(err, path + ": a 16000 x 16000 picture cannot come from a file of " + std::to_string(bytes.size()) +
                       " bytes (a damaged or hostile file)\n");
    // That log line goes with reserving the texels, so its absence shows the refusal came earlier.
    EXPECT_EQ(out.find("Allocating"), std::string::npos) << out;
    // A file packed into a release is a stream over memory, with no descriptor: held to the same size.
    FILE* packed = fmemopen(&bytes[0], bytes.size(), "rb");
    ASSERT_NE(packed, nullptr);
    err = CaptureStderr([&] { out = CaptureStdout([&] { png = _PNG_ReadFilePointer(packed, "packed.png"); }); });
    fclose(packed);
    EXPECT_EQ(png, nullptr);
    EXPECT_EQ(err, "packed.png: a 16000 x 16000 picture cannot come from a file of " + std::to_string(bytes.size()) +
                       " bytes (a damaged or hostile file)\n");

    // One colour over 4096 * 4096 = 16777216 pixels compresses to a very small file, so the size
    // check must allow for the best ratio the format can reach.
    ASSERT_TRUE(RunShell("convert -size 4096x4096 xc:'#336699' " + ScratchDir() + "/plain.png"));
    out = CaptureStdout([&] { png = PNG_ReadFile((ScratchDir() + "/plain.png").c_str()); });
    ASSERT_NE(png, nullptr) << out;
    EXPECT_EQ(png->width, 4096);
    // The shift drops the alpha byte and leaves red, green and blue; (4095, 4095) is the far
    // corner of the picture.
    EXPECT_EQ(PNG_GetRGBA(png, 4095, 4095) >> 8, 0x336699u);
}

TEST(PngLog, LinesOfAnRGBARead)
{
    std::string path = WritePng("rgba.png", 64, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    PNGFile* png = nullptr;
    std::string out = CaptureStdout([&] { png = PNG_ReadFile(path.c_str()); });
    ASSERT_NE(png, nullptr);
    // 64 * 32 pixels at 4 bytes make the 8192 bytes.
    EXPECT_EQ(out, "\tColor: RGBA Alpha: NO Bit depth: 8 \n\tSize: 64 x 32\n\tAllocating 8192 bytes\nPNG read done\n");
    // The first row of the buffer is the bottom row of the picture: the file's last row (y = 31).
    EXPECT_EQ(png->texels[0], static_cast<unsigned char>(31 * 7));
    // 31 * 7 = 217 = 0xD9, so the first pixel is 0xD9DADBDC.
    EXPECT_EQ(PNG_GetRGBA(png, 0, 0), static_cast<u32>((31 * 7) << 24 | (31 * 7 + 1) << 16 | (31 * 7 + 2) << 8 | (31 * 7 + 3)));
    EXPECT_EQ(PNG_GetGLFormat(png), static_cast<unsigned>(GL_RGBA));
    EXPECT_EQ(PNG_GetGLInternalFormat(png), static_cast<unsigned>(GL_UNSIGNED_BYTE));
}

TEST(PngLog, SixteenBitAndLowBitDepths)
{
    PNGFile* png = nullptr;
    std::string out = CaptureStdout([&] { png = PNG_ReadFile(SuitePath("basn6a16.png").c_str()); });
    EXPECT_NE(out.find("Bit depth: 16 "), std::string::npos);
    out = CaptureStdout([&] { png = PNG_ReadFile(SuitePath("basn0g04.png").c_str()); });
    EXPECT_NE(out.find("Color: grayscale Alpha: NO Bit depth: <8 \n"), std::string::npos) << out;
    out = CaptureStdout([&] { png = PNG_ReadFile(SuitePath("tbrn2c08.png").c_str()); });
    EXPECT_NE(out.find("Color: RGB Alpha: YES "), std::string::npos) << out;
    // The log names the file's own colour type; the table above has the same file as RGB after
    // expansion.
    out = CaptureStdout([&] { png = PNG_ReadFile(SuitePath("basn3p08.png").c_str()); });
    EXPECT_NE(out.find("Color: palette "), std::string::npos) << out;
}

TEST(PngQueries, GreyPixelsAndFormatTables)
{
    Log_SetLevel(3);
    unsigned char grey[4] = {128, 255, 10, 200};
    // The fields are width, height, bytes per pixel, colour type and texels. The texels are a
    // local array, so these pictures are not passed to PNG_DeleteData.
    PNGFile greyPicture = {2, 1, 2, 4, grey};
    EXPECT_EQ(PNG_GetRGBA(&greyPicture, 0, 0), 0x808080FFu); // the grey byte as red, green and blue
    // Pixel 1 starts at byte 1 * 2 = 2, whose value 10 is 0x0A; the stored alpha of 200 does not
    // enter the result.
    EXPECT_EQ(PNG_GetRGBA(&greyPicture, 1, 0), 0x0A0A0AFFu);
    // Grey is divided by 256, not 255: 128 gives exactly 0.5, and 255 stays just below 1.
    EXPECT_EQ(PNG_GetGrayscale(&greyPicture, 0, 0), 0.5f);
    PNGFile plain = {4, 1, 1, 0, grey};
    EXPECT_EQ(PNG_GetGrayscale(&plain, 1, 0), 255.0f / 256.0f);
    EXPECT_EQ(PNG_GetRGBA(&plain, 3, 0), 0xC8C8C8FFu);

    EXPECT_EQ(PNG_ColorTypeToBPP(0), 1);
    EXPECT_EQ(PNG_ColorTypeToBPP(2), 3);
    EXPECT_EQ(PNG_ColorTypeToBPP(4), 2);
    EXPECT_EQ(PNG_ColorTypeToBPP(6), 4);
    EXPECT_EQ(PNG_PNGtoGLFormat(0), static_cast<unsigned>(GL_LUMINANCE));
    EXPECT_EQ(PNG_PNGtoGLFormat(4), static_cast<unsigned>(GL_LUMINANCE_ALPHA));
    EXPECT_EQ(PNG_PNGtoGLFormat(2), static_cast<unsigned>(GL_RGB));
    // An unsupported type gives 0 and one log line per call, hence the same line three times.
    std::string out = CaptureStdout([] {
        EXPECT_EQ(PNG_ColorTypeToBPP(3), 0);
        EXPECT_EQ(PNG_PNGtoGLFormat(5), 0u);
        EXPECT_EQ(PNG_PNGtoGLInternalFormat(1), 0u);
    });
    EXPECT_EQ(out, "Unsupported PNG color type\nUnsupported PNG color type\nUnsupported PNG color type\n");
    Log_SetLevel(1);
}

TEST(PngBadInput, TextFileAndMissingPath)
{
    AnswerPromptsWithEndOfInput();
    Log_SetLevel(3);
    std::string text = ScratchDir() + "/text.png";
    std::ofstream(text) << "just some text, not a picture\n";
    PNGFile* png = reinterpret_cast<PNGFile*>(1);
    std::string out = CaptureStdout([&] { png = PNG_ReadFile(text.c_str()); });
    EXPECT_EQ(png, nullptr);
    EXPECT_EQ(out, "Invalid PNG data\n");
    // An empty file is shorter than the 8-byte PNG signature.
    std::string empty = ScratchDir() + "/empty.png";
    std::ofstream(empty) << "";
    out = CaptureStdout([&] { png = PNG_ReadFile(empty.c_str()); });
    EXPECT_EQ(png, nullptr);
    out = CaptureStdout([&] { png = PNG_ReadFile("/nonexistent/picture.png"); });
    EXPECT_EQ(png, nullptr);
    EXPECT_EQ(out.find("Assert failed!"), std::string::npos) << "a missing file is told, never asked about";
    EXPECT_NE(out.find("PNG_ReadFile did not find /nonexistent/picture.png\n"), std::string::npos);
    Log_SetLevel(1);
}
