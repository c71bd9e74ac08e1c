// FBX import cost: FBX_Load of the largest real test file against assimp's own import of the same
// file with the same options, measured in one run (median of many loads each).
#include <assimp/config.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>

#include "bench-common.h"
#include "vrel/vrel-fbx.h"
#include "vrel/vrel-log.h"

static const char* const FILE_PATH = VREL_TESTDATA_DIR "/fbx/motionbuilder_lights_7700_ascii.fbx";
static const int RUNS = 101;

int main()
{
    Log_SetLevel(0); // the import's log lines would be timed too
    double assimpAlone = Median(TimeRuns(RUNS, [] {
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        importer.ReadFile(FILE_PATH, 0);
    }));
    double framework = Median(TimeRuns(RUNS, [] { FBX_Load(FILE_PATH); }));
    printf("FBX import of %s (median of %d)\n", FILE_PATH, RUNS);
    printf("  assimp alone:  %7.3f ms\n  FBX_Load:      %7.3f ms  (%.2f x assimp alone; goal at most 1.2 x)\n",
           assimpAlone * 1e3, framework * 1e3, framework / assimpAlone);
    return 0;
}
