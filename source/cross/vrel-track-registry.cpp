// The show's tracks by name: the compiled-in ones its generated registry hands over at start-up, and
// the tracks a table brings that the show was not built with (made while a table drives the show:
// author mode, a capture from a table). The author mode edits them all, and shaders find the tracks
// named after their uniforms.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "modes/run-modes.h"
#include "vrel/vrel-run.h"

// A track made from a table: its name and record stay where they are for the rest of the run, so
// the pointers handed out (to shaders among others) stay valid.
struct TableTrack {
    std::string name;
    sync_track track;
    sync_track* pointer;
};

struct RegisteredTracks {
    std::vector<vrel_CompiledTrack> all; // the compiled-in tracks, then the table's
    int compiledCount = 0;
    std::deque<TableTrack> tableTracks;
    const char* tablePath = "";
    const char* tableDigest = "";
    int version = 0;
};
// Made on first use: the generated registry registers from a static initialiser of its own, which
// may run before this file's statics are constructed.
static RegisteredTracks& _Registry()
{
    static RegisteredTracks registered;
    return registered;
}

bool vrel_RegisterCompiledTracks(const vrel_CompiledTrack* tracks, int count, const char* tablePath, const char* tableDigest)
{
    RegisteredTracks& registered = _Registry();
    registered.all.assign(tracks, tracks + count);
    registered.compiledCount = count;
    registered.tablePath = tablePath != nullptr ? tablePath : "";
    registered.tableDigest = tableDigest != nullptr ? tableDigest : "";
    ++registered.version;
    return true;
}

const vrel_CompiledTrack* vrel_FindCompiledTrack(const char* name)
{
    for (const vrel_CompiledTrack& track : _Registry().all)
        if (strcmp(track.name, name) == 0) return &track;
    return nullptr;
}

const vrel_CompiledTrack* RunModes_CompiledTracks(int* count)
{
    *count = static_cast<int>(_Registry().all.size());
    return _Registry().all.data();
}

int RunModes_BuiltTrackCount() { return _Registry().compiledCount; }

sync_track* RunModes_AddTableTrack(const char* name)
{
    const vrel_CompiledTrack* known = vrel_FindCompiledTrack(name);
    if (known != nullptr) return *known->track;
    RegisteredTracks& registered = _Registry();
    registered.tableTracks.push_back({name, {nullptr, nullptr, 0}, nullptr});
    TableTrack& made = registered.tableTracks.back();
    made.track.name = made.name.c_str();
    made.pointer = &made.track;
    registered.all.push_back({made.name.c_str(), &made.pointer});
    ++registered.version;
    return made.pointer;
}

int RunModes_TrackListVersion() { return _Registry().version; }

const char* RunModes_TablePath() { return _Registry().tablePath; }
const char* RunModes_TableDigest() { return _Registry().tableDigest; }
