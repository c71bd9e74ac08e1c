// pack-writer: the packing vrel-pack appends to a program (the layout is in include/vrel/vrel-packed.h),
// built in memory from named files. Names are checked as the program will look them up.
#pragma once
#include <set>
#include <string>

struct PackWriter {
    std::string files, index; // the files' bytes, and the index so far
    std::set<std::string> names;
    unsigned count = 0;
};

std::string PackWriter_Name(std::string name); // the name the program looks a file up by (no leading "./")
bool PackWriter_Add(PackWriter* writer, const std::string& name, const std::string& contents, std::string* error); // false with why: an empty name, or one already packed
std::string PackWriter_Finish(const PackWriter& writer, size_t programBytes); // the packing to append to a program of that size
