// One libFuzzer program per target: the build names the target with FUZZ_TARGET.
#include <cstdlib>
#include <cstring>

#include "fuzz-gl.h"
#include "fuzz-targets.h"

static const FuzzTarget* target = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzTarget_Quiet();
    // VREL_FUZZ_AS_SHOW=1 replays an input as a show loads it (scenes in a child process), to tell a
    // fault of an importer the show outlives from one that ends the show.
    const char* asShow = getenv("VREL_FUZZ_AS_SHOW");
    if (asShow == nullptr || strcmp(asShow, "1") != 0) FuzzTarget_RunInProcess();
    target = FuzzTarget_Find(FUZZ_TARGET);
    if (target == nullptr) abort();
    if (target->drawsWithGL) FuzzGL_Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return target->run(data, size); }
