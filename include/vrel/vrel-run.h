// vrel-run: the run modes every show gets from its command line.
//
// A show hands its command line to the framework with what it would give vrel_InitSystem:
//
//     int main(int argc, char** argv)
//     {
//         return vrel_RunShow(argc, argv, "Linux", vrx::Screen4x3, init, update, draw,
//                             FlagFullScreen | FlagHidePointer);
//     }
//
// and runs in the mode its options ask for:
//   (none)                 plays, exactly as vrel_InitSystem would;
//   --window               plays in a window instead of full screen;
//   --author [TABLE]       plays in a window with its compiled-in tracks taken from the text table TABLE
//                          (by default the table the build compiled in), reloaded the moment it is
//                          saved, with a transport, an overlay of every track and "2" to write the
//                          tracks out (--row R, --paused, --loop FROM:TO, --out DIR);
//   --capture FILE.mp4     renders the show offscreen frame by frame, each frame at its exact row
//                          (row = frame x the player's rows per second / fps), and writes an H.264
//                          video with the show's music for the range as AAC (--size WxH, --fps N,
//                          --from ROW, --to ROW);
//   --png DIR              the same as numbered PNG frames and the music's range as DIR/soundtrack.wav;
//   --help                 the modes and their options on standard output, status 0.
// A bad option prints the usage on standard error and ends with status 2.
//
// What the modes ask of a show:
//   - init sets up the sync player on the show's music (SyncPlayer_InitWithTiming, SyncPlayer_StartSync) and
//     update calls SyncPlayer_UpdateRow; the modes move the row through the player;
//   - the show ends itself with vrel_DoProgramExit from update. In --author that pauses the show where
//     it ended (Escape still quits); in --capture it is the capture's end, unless --to comes first;
//   - vrel_add_tracks (CMake) compiles the table in and registers its tracks with
//     vrel_RegisterCompiledTracks, which is what --author edits; nothing else is needed.
// In --author and --capture an assertion never waits for an answer on standard input. A capture ends
// with status 0 when its video or frames are written, and with 1 and the reason when not (the show
// could not start, say because its music is missing, or ffmpeg failed).
#pragma once
#include "sync/track.h"
#include "vrel/vrel-system.h"

// Running a show
int vrel_RunShow(int argc, char** argv, const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                 vrel_Callback update, vrel_Callback draw, u32 flags); // the exit status (playing modes do not return)

// The compiled-in tracks (written by vrel_add_tracks into a generated source)
struct vrel_CompiledTrack {
    const char* name;   // the track's name, as in the table
    sync_track** track; // the compiled-in track pointer the show reads
};
bool vrel_RegisterCompiledTracks(const vrel_CompiledTrack* tracks, int count, const char* tablePath,
                                 const char* tableDigest = nullptr); // the table's path and text digest are kept, not copied; always true
// The show's track of that name: compiled in, or (in author mode, or a capture from a table) made from
// a table track the show was not built with. Null when there is none; valid until a track is made.
const vrel_CompiledTrack* vrel_FindCompiledTrack(const char* name);
