// The show's compiled-in tracks by name, as its generated registry hands them over at start-up: the
// author mode edits them, and shaders find the tracks named after their uniforms.
#include <cstring>

#include "modes/run-modes.h"
#include "vrel/vrel-run.h"

struct RegisteredTracks {
    const vrel_CompiledTrack* tracks = nullptr;
    int count = 0;
    const char* tablePath = "";
};
static RegisteredTracks registered;

bool vrel_RegisterCompiledTracks(const vrel_CompiledTrack* tracks, int count, const char* tablePath)
{
    registered.tracks = tracks;
    registered.count = count;
    registered.tablePath = tablePath != nullptr ? tablePath : "";
    return true;
}

const vrel_CompiledTrack* vrel_FindCompiledTrack(const char* name)
{
    for (int i = 0; i < registered.count; ++i)
        if (strcmp(registered.tracks[i].name, name) == 0) return &registered.tracks[i];
    return nullptr;
}

const vrel_CompiledTrack* RunModes_CompiledTracks(int* count)
{
    *count = registered.count;
    return registered.tracks;
}

const char* RunModes_TablePath() { return registered.tablePath; }
