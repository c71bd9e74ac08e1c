// Browser FBX import: not offered (the importer, assimp, is not built for the browser); a show that
// loads one there is told so and gets null, as for a file that cannot be read.
#include "vrel/vrel-fbx.h"

#include <cstdio>

Scene* FBX_Load(const char* path)
{
    fprintf(stderr, "FBX_Load: %s: FBX scenes are not read in the browser\n", path);
    return nullptr;
}
