// One libFuzzer program per target: the build names the target with FUZZ_TARGET.
#include <cstdlib>

#include "fuzz-targets.h"

static const FuzzTarget* target = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzTarget_Quiet();
    target = FuzzTarget_Find(FUZZ_TARGET);
    if (target == nullptr) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return target->run(data, size); }
