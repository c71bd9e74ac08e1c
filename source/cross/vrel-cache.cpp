// Cache helper: the console platform flushes its data cache before the GPU reads; the PC has nothing to flush.
#include "vrel/vrel-memory.h"

void vrel_CacheFlushRange(const void*, size_t) {}
