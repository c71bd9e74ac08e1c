// Allocation helper: the console platform aligns its blocks; the PC uses the ordinary heap.
#include "vrel/vrel-memory.h"

#include <cstdlib>

void* vrel_AllocateAlignedMemory(size_t size) { return malloc(size); }
