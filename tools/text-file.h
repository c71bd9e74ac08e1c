// text-file: a text written with stdio calls into memory, then saved whole (vrel_SaveFile), so that a
// failed save never leaves half a file where a good one was.
#pragma once
#include <cstddef>
#include <cstdio>

struct TextFile {
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = nullptr;
};

FILE* TextFile_Open(TextFile* file);                  // a stream to fprintf into; null when out of memory
int TextFile_Save(TextFile* file, const char* path);  // closes the stream and saves; 0, or -1 with errno (old file kept)
