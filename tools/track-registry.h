// track-registry: every compiled-in track of a program by name, so that a tool can give the show's
// own tracks new keys at run time (the show reads its tracks through these pointers).
// `synctool registry TABLE SOURCE` writes the list for a table's tracks.
#pragma once
#include "sync/track.h"

struct CompiledTrack {
    const char* name;   // the track's name, as in the table
    sync_track** track; // the compiled-in track pointer the show reads
};

extern const CompiledTrack compiledTracks[];
extern const int compiledTrackCount;
