// FBX import where assimp is not built (the browser, a release's one-file programs): a show that
// loads one there is told so and gets null, as for a file that cannot be read.
#include "vrel/vrel-fbx.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
static const char* const WHERE = "in the browser";
#else
static const char* const WHERE = "by a release's program (the show's own build reads them)";
#endif

Scene* FBX_Load(const char* path)
{
    fprintf(stderr, "FBX_Load: %s: FBX scenes are not read %s\n", path, WHERE);
    return nullptr;
}
