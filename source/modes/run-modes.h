// run-modes: what the run modes share behind vrel_RunShow: the parsed options, the show's callbacks,
// the registered compiled-in tracks, and the two modes that do more than play.
#pragma once
#include <string>

#include "vrel/vrel-run.h"

struct RunOptions {
    enum Mode { Play, Author, Capture } mode = Play;
    bool window = false;
    // --author
    std::string table;              // "" for the table the build compiled in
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

// Registered compiled-in tracks
const vrel_CompiledTrack* RunModes_CompiledTracks(int* count); // null and 0 when the show registered none
const char* RunModes_TablePath();                              // the table the build compiled in, "" when none

// The modes
int AuthorMode_Run(const RunOptions& options, const ShowCallbacks& show);  // does not return while it runs
int CaptureMode_Run(const RunOptions& options, const ShowCallbacks& show); // the exit status
