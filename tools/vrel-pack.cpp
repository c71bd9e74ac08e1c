// vrel-pack: a program with its files packed after its own bytes, as a release carries them (the
// layout is in include/vrel/vrel-packed.h; the framework reads them back by name).
//
//   vrel-pack PROGRAM OUT [--limit BYTES] FILE@NAME...
//
// Writes OUT (executable), says its size and what takes it; with --limit, a result larger than BYTES
// is not written and the parts are listed, largest first, with status 1.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pack-writer.h"
#include "vrel/vrel-file.h"

static int fail(const std::string& message)
{
    fprintf(stderr, "vrel-pack: %s\n", message.c_str());
    return 1;
}

static bool ReadWhole(const std::string& path, std::string* contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *contents = bytes.str();
    // An empty file passes with empty contents; only a read error makes this false.
    return !in.bad();
}

// Sizes in the binary units a release's SIZE_LIMIT is given in (64M is 64 MiB).
static std::string Mebibytes(size_t bytes)
{
    char text[32];
    snprintf(text, sizeof(text), "%.2f MiB", bytes / 1048576.0);
    return text;
}

// A limit as it was given: 5M is "5 MiB", 100K "100 KiB".
static std::string LimitText(unsigned long long bytes)
{
    static const struct {
        unsigned long long factor;
        const char* unit;
    } units[] = {{1ull << 30, "GiB"}, {1ull << 20, "MiB"}, {1ull << 10, "KiB"}};
    for (const auto& unit : units)
        if (bytes % unit.factor == 0) return std::to_string(bytes / unit.factor) + " " + unit.unit;
    return std::to_string(bytes) + " bytes";
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vrel-pack PROGRAM OUT [--limit BYTES] FILE@NAME...\n");
        return 2;
    }
    std::string program, out = argv[2];
    if (!ReadWhole(argv[1], &program)) return fail(std::string("cannot read ") + argv[1]);
    unsigned long long limit = 0;
    std::vector<std::pair<std::string, size_t>> parts = {{"the program", program.size()}};
    PackWriter writer;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limit = strtoull(argv[++i], nullptr, 10);
            continue;
        }
        std::string asset = argv[i];
        size_t at = asset.rfind('@');
        if (at == std::string::npos || at == 0 || at + 1 == asset.size()) return fail("\"" + asset + "\" is not FILE@NAME");
        std::string file = asset.substr(0, at), contents, error;
        struct stat info;
        if (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fail(file + " is a folder, not a file");
        if (!ReadWhole(file, &contents)) return fail("cannot read " + file);
        if (!PackWriter_Add(&writer, asset.substr(at + 1), contents, &error)) return fail(error);
        parts.emplace_back(PackWriter_Name(asset.substr(at + 1)), contents.size());
    }
    std::string packing = PackWriter_Finish(writer, program.size());
    size_t total = program.size() + packing.size();
    std::sort(parts.begin() + 1, parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string said;
    for (const auto& part : parts) said += (said.empty() ? "" : ", ") + part.first + " " + Mebibytes(part.second);
    if (limit > 0 && total > limit) {
        std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        said.clear();
        for (const auto& part : parts) said += (said.empty() ? "" : ", ") + part.first + " " + Mebibytes(part.second);
        return fail(out + " would be " + Mebibytes(total) + ", over its limit of " + LimitText(limit) + ": " + said);
    }
    program += packing;
    if (vrel_SaveFile(out.c_str(), program.data(), program.size()) != 0 || chmod(out.c_str(), 0755) != 0)
        return fail("cannot write " + out);
    printf("%s: %s (%s)\n", out.c_str(), Mebibytes(total).c_str(), said.c_str());
    return 0;
}
