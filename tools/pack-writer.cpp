// The packing as vrel-pack writes it: each file's bytes, the index, then the footer.
#include "pack-writer.h"

#include <cstdint>

// Builds a packing in memory. Each file added puts its contents at the end of one string and a
// record in the index: name length, name, offset and size, with offsets counted from the first
// file byte. Finishing joins the two strings and closes with the count and sizes.
static const char MAGIC[8] = {'V', 'R', 'E', 'L', 'P', 'A', 'C', 'K'};

static void _PackWriter_Number(std::string* out, uint64_t value, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 258 in 4 bytes is 02 01 00 00.
    for (int i = 0; i < bytes; ++i, value >>= 8) out->push_back(static_cast<char>(value & 0xFF));
}

// The program drops a leading "./" from the names it opens.
std::string PackWriter_Name(std::string name)
{
    while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
    return name;
}

bool PackWriter_Add(PackWriter* writer, const std::string& name, const std::string& contents, std::string* error)
{
    std::string packedName = PackWriter_Name(name);
    if (packedName.empty()) {
        *error = "\"" + name + "\" names no file to pack it as";
        return false;
    }
    if (!writer->names.insert(packedName).second) {
        *error = "two files are packed as \"" + packedName + "\"";
        return false;
    }
    _PackWriter_Number(&writer->index, packedName.size(), 4);
    writer->index += packedName;
    // The offset is the length of files before these contents join it, so this must precede the
    // append below.
    _PackWriter_Number(&writer->index, writer->files.size(), 8);
    _PackWriter_Number(&writer->index, contents.size(), 8);
    writer->files += contents;
    ++writer->count;
    return true;
}

std::string PackWriter_Finish(const PackWriter& writer, size_t programBytes)
{
    std::string packing = writer.files + writer.index;
    _PackWriter_Number(&packing, writer.count, 4);
    _PackWriter_Number(&packing, writer.files.size(), 8);
    _PackWriter_Number(&packing, programBytes, 8);
    packing.append(MAGIC, sizeof(MAGIC));
    return packing;
}
