// vrel-packed: files packed into the program itself, as a release carries its assets (vrel_add_release
// appends them to the program with vrel-pack), opened by the name the show uses for them.
//
// The loaders open files through vrel_OpenFile and vrel_ReadFile: a name packed into the program
// ("music.ogg", "shaders/scene.frag"; a leading "./" is the same name) is read from the program, any
// other from disk, so a show's code is the same in its build tree and in its release. A program with
// nothing packed (or a packing that does not check out, told once) reads only from disk.
//
// The packing, after the program's own bytes: each file's bytes, then an index (for each file, its
// name's length as 4 bytes, the name, its offset from the packing's start and its size as 8 bytes
// each), then the file count (4 bytes), the index's offset (8), the packing's start in the program
// (8) and "VRELPACK"; numbers little-endian.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

FILE* vrel_OpenFile(const char* path);                        // for reading; null when neither packed nor on disk
bool vrel_ReadFile(const char* path, std::string* contents); // the whole file, from the same places
long vrel_FileBytes(FILE* file);                              // its size, -1 when it cannot be told
bool vrel_CanOpenFile(const char* path);                      // packed, or a file on disk that can be read
int vrel_OpenPackedDescriptor(const char* path);              // a packed file as a file descriptor of its own (for libraries that take one); -1 when not packed
int vrel_PackedFileCount();                                   // files packed into this program
