// vrel-memory: the allocation and cache helpers that stand for the console platform's own.
#pragma once
#include <cstddef>

void* vrel_AllocateAlignedMemory(size_t size);        // ordinary heap block, release with free(); no extra alignment on the PC
void vrel_CacheFlushRange(const void* pointer, size_t size); // nothing to flush on the PC
