// run-modes: what the run modes share behind vrel_RunShow: the parsed options, the show's callbacks,
// the registered compiled-in tracks, and the two modes that do more than play.
#pragma once
#include <string>

#include "vrel/vrel-run.h"

struct RunOptions {
    enum Mode { Play, Author, Capture } mode = Play;
    bool window = false;
    // --author
    std::string table;              // --author's table, "" for the one the build compiled in; a capture's --table, "" for none
    std::string out = "author-out"; // where "2" writes
    double row = 0.0;
    bool paused = false;
    bool loop = false;
    int loopFrom = 0, loopTo = 0;
    // --capture and --png
    std::string video;              // the MP4, "" with --png
    std::string pngFolder;          // "" for a video
    int fps = 60;
    int width = 1920, height = 1080;
    double fromRow = 0.0;
    double toRow = -1.0;            // < 0: where the show ends itself
};

struct ShowCallbacks {
    const char* platformName;
    vrx::ScreenAspect aspect;
    vrel_Callback init, update, draw;
    u32 flags;
};

// The show ended itself (vrel_DoProgramExit) where a mode goes on: thrown by the modes' exit handler,
// caught by the mode around the show's callback.
struct ShowEnded {};

// The show's tracks: the compiled-in ones, then those made from a table (valid until a track is added)
const vrel_CompiledTrack* RunModes_CompiledTracks(int* count); // null and 0 when the show registered none
int RunModes_BuiltTrackCount();                                // the compiled-in ones: the first of the list
sync_track* RunModes_AddTableTrack(const char* name); // the show's track of that name, made (without keys) when it has none
int RunModes_TrackListVersion();                      // changes whenever a track is registered or made
const char* RunModes_TablePath();                     // the table the build compiled in, "" when none
const char* RunModes_TableDigest();                   // a digest of that table's text when it was built, "" when unknown

// The modes
int AuthorMode_Run(const RunOptions& options, const ShowCallbacks& show);  // does not return while it runs
int CaptureMode_Run(const RunOptions& options, const ShowCallbacks& show); // the exit status
