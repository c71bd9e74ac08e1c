// author-session: the live side of the author mode, apart from its window: the table that is watched
// and reloaded, the show's tracks given the table's keys, the transport (pause, step, jump, loop),
// the overlay, and writing the edited tracks out.
//
// The show reads its compiled-in tracks through pointers (registered by vrel_add_tracks); a loaded
// table gives each of those tracks the table's keys, and a track the table lacks plays the keys the
// show was built with. A table track the show was not built with is made a show track at load, so
// every track of the table is live (a shader uniform of its name follows it at once). A table that
// does not parse leaves the tracks as they were and keeps its error (file:line and what is wrong)
// until a good save replaces it. Saves are seen through inotify on the folder of the file the
// table's path leads to (through a symbolic link, which is followed again when it is pointed
// elsewhere), so editors that write a new file and rename it over the old one are seen as well as
// those that write in place; the file itself is watched too, for writes through another name of it
// (a hard link).
//
// An edit is saved only over the very text the session last read or wrote: a file changed on disk
// since is reloaded first and the edit refused, and a table that does not parse is never saved over.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sync/track-table.h"
#include "vrel/vrel-types.h"

// The overlay: every listed track's value, one line with the selected track's, or none (a table
// error or a refused edit shows in every mode).
enum OverlayMode { OverlayFull, OverlayCompact, OverlayHidden };

struct AuthorSession {
    std::string tablePath;
    std::string text;                   // the table's text that parsed last
    std::string disk;                   // the file's text as the session last read or wrote it (parsed or not)
    std::string notice;                 // the latest refused or failed edit, shown in the window until an edit succeeds
    std::vector<TrackText> table;       // the keys the show draws with (the latest table that parsed)
    int loads = 0;                      // tables applied so far: keys copied from an earlier one are stale
    SyncTiming timing;                  // the timing of the latest table that parsed
    std::set<std::string> changed;      // tracks whose keys the latest reload changed
    std::set<std::string> builtIn;      // show tracks the table lacks: they play the keys the show was built with
    std::string error;                  // the latest reload's error, empty when it parsed
    bool unreadable = false;            // the latest reading failed (the file gone or unreadable)
    int watch = -1;                     // inotify descriptor, -1 without
    int linkWatch = -1, fileWatch = -1; // the watches on the folders of the path itself and of the file it leads to
    int inodeWatch = -1;                // the watch on the file itself: writes through its other names (hard links)
    std::string linkName, fileName;     // the names watched in them
    std::string filePath;               // the file the path leads to
    bool looping = false;
    int loopFrom = 0, loopTo = 0;
    OverlayMode overlay = OverlayFull;
    std::string filter;                 // the overlay lists the tracks whose names contain it
    mutable int overlayFirst = 0, overlayShown = 0; // the listed tracks the overlay drew last (for the pointer)
    mutable bool overlayCountRow = false;           // and whether a row of counts came before them
};

// Tracks
bool AuthorSession_Open(AuthorSession* session, const std::string& tablePath); // reads and watches; false: error is set
enum AuthorReload { ReloadParsed, ReloadFailed, ReloadUnchanged };
AuthorReload AuthorSession_Reload(AuthorSession* session); // reads the table again; tracks kept when it does not parse or is as last seen
bool AuthorSession_ApplyText(AuthorSession* session, const std::string& text); // the show's tracks from this text; false: error is set
const TrackText* AuthorSession_FindTrack(const AuthorSession& session, const std::string& name); // null when the table lacks it
bool AuthorSession_ReplaceKeys(AuthorSession* session, std::vector<KeysChange>* changes,
                               std::string* error); // the table saved with new keys for its tracks in one save (only their
                                                    // lines touched), then applied; refused when the file changed since it
                                                    // was last seen, does not parse or lacks a track
bool AuthorSession_AddTrack(AuthorSession* session, const std::string& name, std::string* added,
                            std::string* error); // a new track (with the keys the show plays) at the table's end, saved; *added: the text added
bool AuthorSession_Append(AuthorSession* session, const std::string& block, std::string* error); // text added at the end, saved
bool AuthorSession_TakeBack(AuthorSession* session, const std::string& block,
                            std::string* error); // the text Append added, taken off the end; refused when the end is not it now
bool AuthorSession_TableChanged(AuthorSession* session); // true once for each save seen since the last call (never blocks)

// Transport (the sync player's row and the music move together)
void AuthorSession_Jump(double row);                 // to a row (not below 0), the music with it
void AuthorSession_Step(double rows);                // by rows from the current one
bool AuthorSession_JumpToSceneKey(bool forward);     // the previous or next key of the "scene" track; false at the end
bool AuthorSession_JumpToKey(const AuthorSession& session, const std::string& name, bool forward); // of a track; false at the end
void AuthorSession_TogglePause();
bool AuthorSession_Paused();
void AuthorSession_KeepInLoop(const AuthorSession& session); // back to the loop's start once its end is passed

// Drawing and writing
void AuthorSession_DrawOverlay(const AuthorSession& session, const std::string& selected,
                               const std::string& prompt); // row, time, every track's value (the selected one marked), the prompt, a table error
std::string AuthorSession_OverlayTrackAt(const AuthorSession& session, vec2 point); // the track whose overlay line is under the point, or ""
std::vector<std::string> AuthorSession_ListedTracks(const AuthorSession& session); // the overlay's order: the table's, then
                                                                                  // show tracks it lacks; narrowed by the filter
bool AuthorSession_WriteOut(const std::string& folder, std::string* error); // the tracks the show plays, as track files and a generated pair

// Messages in the window: a path that leads a "file:line: reason" or "file: reason" loses its folders
// (standard error keeps the whole text), and a long message wraps at spaces to lines of columns.
std::string AuthorSession_ShortPaths(const std::string& text);
std::vector<std::string> AuthorSession_Wrap(const std::string& text, int columns);
