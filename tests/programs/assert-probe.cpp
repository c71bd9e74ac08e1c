// Fails assertion sites on request, so tests can answer their prompts.
// Usage: assert-probe print|printf COUNT — fails the same site COUNT times, then a second site once.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vrel/vrel-assert.h"

static const char* const SOURCE_PATH = "tests/programs/assert-probe";

static void _FailFixedSite() { VREL_ASSERT_FAIL(SOURCE_PATH, "first site"); }
static void _FailOtherFixedSite() { VREL_ASSERT_FAIL(SOURCE_PATH, "second site"); }
static void _FailFormattedSite(int attempt) { VREL_ASSERT_FAILF(SOURCE_PATH, "formatted site %d", attempt); }
static void _FailOtherFormattedSite() { VREL_ASSERT_FAILF(SOURCE_PATH, "other formatted site"); }

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    bool formatted = strcmp(argv[1], "printf") == 0;
    int count = atoi(argv[2]);
    for (int attempt = 1; attempt <= count; ++attempt) {
        if (formatted)
            _FailFormattedSite(attempt);
        else
            _FailFixedSite();
        printf("after attempt %d\n", attempt);
    }
    if (formatted)
        _FailOtherFormattedSite();
    else
        _FailOtherFixedSite();
    printf("done\n");
    return 0;
}
