// Packings read back from programs made by vrel-pack, whole and damaged: a damaged footer or index
// is refused as a whole, never read past.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "cross/vrel-packed-internal.h"
#include "process.h"

static const size_t FOOTER = 28; // count (4), index offset (8), packing start (8), "VRELPACK"

// Packs three small files once for the suite and keeps the result in memory. Most tests damage a
// copy of those bytes with WithNumber or substr and ask Count what the reader makes of it, while
// the last two run vrel-pack again in the same folder.
class Packing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The program is exactly 4000 bytes, so the packing starts at offset 4000, and the tests
        // below rely on that number. The empty file covers an entry with no bytes.
        folder = new std::string(ScratchDir() + "/packing");
        std::string make = "mkdir -p " + *folder + " && cd " + *folder + " && head -c 4000 /dev/urandom > program && " +
                           "printf 'ring ring' > music.ogg && printf 'xy' > logo.png && : > empty && " + VREL_PACK +
                           " program packed music.ogg@music.ogg logo.png@logo.png empty@empty > /dev/null";
        ASSERT_TRUE(RunShell(make));
        whole = new std::string(ReadFile(*folder + "/packed"));
    }
    // Gives the number of packed files, 0 where there is no packing and -1 where one is damaged. A
    // failed fmemopen returns -2, so it can't pass for any of these.
    static int Count(const std::string& bytes)
    {
        FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (file == nullptr) return -2;
        int count = _Packed_CountIn(file);
        fclose(file);
        return count;
    }
    // Overwrites width bytes from at, lowest byte first, in a copy of the bytes. The caller must
    // keep at + width within the string, as nothing here checks it.
    static std::string WithNumber(std::string bytes, size_t at, uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i, value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
        return bytes;
    }
    static std::string* folder;
    static std::string* whole;
};
std::string* Packing::folder = nullptr;
std::string* Packing::whole = nullptr;

TEST_F(Packing, AWholePackingCountsItsFilesAndAPlainProgramHasNone)
{
    EXPECT_EQ(Count(*whole), 3);
    EXPECT_EQ(Count(whole->substr(0, 4000)), 0);
    EXPECT_EQ(Count(""), 0);
    EXPECT_EQ(Count("VRELPACK"), 0) << "a marker alone is shorter than a footer";
}

// Every packing start that falls inside the footer itself, and every other start that cannot be one.
TEST_F(Packing, EveryStartInsideOrPastTheFooterIsDamaged)
{
    // The packing start follows the 4-byte count and the 8-byte index offset, hence 12 bytes into
    // the footer.
    const size_t size = whole->size(), startAt = size - FOOTER + 12;
    for (size_t start = size - FOOTER; start < size + 2; ++start)
        EXPECT_EQ(Count(WithNumber(*whole, startAt, start, 8)), -1) << "start " << start << " of " << size;
    // The true start is 4000, so 3999 and 4001 miss it by one byte. The two largest values would
    // wrap or turn negative in careless 64-bit arithmetic.
    for (uint64_t start : {uint64_t(1), uint64_t(3999), uint64_t(4001), ~uint64_t(0), uint64_t(1) << 63})
        EXPECT_EQ(Count(WithNumber(*whole, startAt, start, 8)), -1) << "start " << start;
}

TEST_F(Packing, DamagedIndexesCutsAndAppendedBytesAreRefused)
{
    const size_t size = whole->size(), countAt = size - FOOTER, indexAt = countAt + 4;
    const std::string marker = whole->substr(size - 8);
    // In the last case the files' 9 + 2 bytes put the index at 4011. The first entry's 4-byte name
    // length, its 9-byte name and 8 more bytes lead to the size field at 4032. The cut case drops
    // the 12 bytes just before the footer.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one file fewer counted", WithNumber(*whole, countAt, 2, 4)},
        {"one file more counted", WithNumber(*whole, countAt, 4, 4)},
        {"a huge count", WithNumber(*whole, countAt, 0xFFFFFFFF, 4)},
        {"the index past the footer", WithNumber(*whole, indexAt, size, 8)},
        {"the index at the packing's start", WithNumber(*whole, indexAt, 0, 8)},
        {"cut before its footer", whole->substr(0, size - 40) + whole->substr(size - FOOTER)},
        {"bytes appended after a copy of the footer", *whole + "tail" + whole->substr(size - FOOTER)},
        {"a file's size past its bytes", WithNumber(*whole, 4000 + 9 + 2 + 4 + 9 + 8, 1000, 8)},
    };
    for (const Case& test : cases) EXPECT_EQ(Count(test.bytes), -1) << test.what;
    // Without the marker the file counts as an ordinary program, so the answer is 0 and not -1.
    std::string unmarked = *whole;
    unmarked[size - 1] = 'X';
    EXPECT_EQ(Count(unmarked), 0) << "a damaged marker is no packing at all";
}

// What vrel-pack is given is checked before anything is written: each mistake named, status 1.
TEST_F(Packing, VrelPackRefusesWhatTheProgramCouldNotFindAndMendsALeadingDotSlash)
{
    const std::string pack = std::string(VREL_PACK) + " program out ";
    struct Case {
        const char* files;
        const char* said; // "" where it packs
    } cases[] = {
        {"music.ogg@./music.ogg", ""},
        {"music.ogg@music.ogg logo.png@music.ogg", "two files are packed as \"music.ogg\""},
        {"music.ogg@music.ogg logo.png@./music.ogg", "two files are packed as \"music.ogg\""},
        {".@assets", ". is a folder, not a file"},
        {"music.ogg@./", "\"./\" names no file to pack it as"},
        {"missing.ogg@music.ogg", "cannot read missing.ogg"},
    };
    for (const Case& test : cases) {
        // Any earlier output is removed first, so finding or missing "out" afterwards speaks for
        // this run alone.
        ProcessResult result = RunProcess({"/bin/sh", "-c", "rm -f out && " + pack + test.files}, "", true, {}, *folder);
        if (test.said[0] == '\0') {
            EXPECT_EQ(result.exitStatus, 0) << test.files << ": " << result.err;
            std::string packed = ReadFile(*folder + "/out");
            // The name is stored behind its length as four bytes, 9 for music.ogg. The explicit 13
            // (4 + 9) is needed because a plain C string would end at the first zero byte.
            EXPECT_NE(packed.find(std::string("\x09\0\0\0music.ogg", 13)), std::string::npos) << "stored as the name the program asks for";
            EXPECT_EQ(packed.find("./music.ogg"), std::string::npos);
        } else {
            EXPECT_EQ(result.exitStatus, 1) << test.files;
            EXPECT_NE(result.err.find(test.said), std::string::npos) << test.files << ": " << result.err;
            EXPECT_FALSE(RunShell("test -e " + *folder + "/out")) << test.files << ": nothing is written";
        }
    }
}

// A packed file whose name is longer than a memory file's may be (249 bytes) is still read whole, by
// a real program that has it packed.
TEST_F(Packing, AFileUnderALongNameIsReadFromThePacking)
{
    const std::string name = std::string(300, 'n') + ".wav";
    // Half a second at 8000 Hz is 4000 frames, the count the program must report below.
    ASSERT_TRUE(RunShell("cd " + *folder + " && sox -n -r 8000 -b 16 -c 1 tone.wav synth 0.5 sine 440 && " + VREL_PACK + " " +
                         LOAD_VERDICT + " verdict tone.wav@" + name + " > /dev/null"));
    ProcessResult packed = RunProcess({*folder + "/verdict", "music", name}, "", true, {}, "/");
    EXPECT_EQ(packed.exitStatus, 0) << packed.err;
    EXPECT_EQ(packed.out.find("refused"), std::string::npos) << packed.out << packed.err;
    EXPECT_NE(packed.out.find(name + " 4000 frames"), std::string::npos) << packed.out;
}
