// The GNU C library's generator: additive feedback over 31 words seeded by a Lehmer generator, its
// first 310 outputs discarded.
#include "vrel-random.h"

#include <cstdint>
#include <cstdlib>

static const int DEGREE = 31, SEPARATION = 3, DISCARDED = 310;

struct AdditiveFeedback {
    int32_t words[DEGREE];
    int next = 0; // the oldest word, replaced by the next output
};

static AdditiveFeedback generator;
static bool seeded = false;

static uint32_t _Random_Step()
{
    int oldest = generator.next, recent = (generator.next + DEGREE - SEPARATION) % DEGREE;
    uint32_t word = static_cast<uint32_t>(generator.words[oldest]) + static_cast<uint32_t>(generator.words[recent]);
    generator.words[oldest] = static_cast<int32_t>(word);
    generator.next = (generator.next + 1) % DEGREE;
    return word >> 1;
}

void _Random_Seed(unsigned seed)
{
    int32_t value = seed == 0 ? 1 : static_cast<int32_t>(seed);
    generator.words[0] = value;
    for (int i = 1; i < DEGREE; ++i) {
        // 16807 * value mod (2^31 - 1), without overflow (Schrage's method)
        int32_t high = value / 127773, low = value % 127773;
        value = 16807 * low - 2836 * high;
        if (value < 0) value += 2147483647;
        generator.words[i] = value;
    }
    generator.next = SEPARATION; // words 31 to 33 repeat words 0 to 2: the ring already holds them
    for (int i = 0; i < DISCARDED; ++i) _Random_Step();
    seeded = true;
}

int _Random_Next()
{
    if (!seeded) _Random_Seed(1);
    return static_cast<int>(_Random_Step());
}

#ifndef __GLIBC__
// The browser's and Windows' C libraries have generators of their own (mingw-w64's rand stops at 32767):
// these take their place for the whole program.
void srand(unsigned seed) { _Random_Seed(seed); }
int rand() { return _Random_Next(); }
#endif
