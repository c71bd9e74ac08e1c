// The live authoring session: reloading the watched table into the show's tracks, the transport,
// the overlay and writing the edits out.
#include "author-session.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "sync/device.h"
#include "sync/vrel-syncplayer.h"
#include "track-registry.h"
#include "vrel/vrel-gui.h"

// Keeps a playing show in step with a table file under edit: a reload points the compiled tracks
// straight at the parsed keys, so the session's table has to live as long as those tracks use it.
// AuthorSession_Open sets the watch and does the first reading; from then on the caller asks
// AuthorSession_TableChanged and calls AuthorSession_Reload itself. The transport moves the shared
// sync player, whose row the loop check and the overlay read back. Writing out takes its keys from
// the table, not from the compiled tracks.
static const u32 OVERLAY_BACKGROUND = 0x00000000;
static const u32 OVERLAY_TEXT = 0xFFFFFFFF;
static const u32 OVERLAY_CHANGED = 0xFFE14DFF;
static const u32 OVERLAY_HIGHLIGHT = 0x7F7FFFFF;
static const u32 OVERLAY_ERROR = 0xFF6060FF;
static const char* const SCENE_TRACK = "scene";

// ---------------------------------------------------------------------------------------------
// Tracks

static sync_track* _Author_CompiledTrack(const std::string& name)
{
    for (int i = 0; i < compiledTrackCount; ++i)
        if (name == compiledTracks[i].name) return *compiledTracks[i].track;
    return nullptr;
}

// Values are compared exactly, so the smallest edit counts. The count comes first, which keeps the
// index inside both arrays.
static bool _Author_SameKeys(const TrackText& text, const sync_track* track)
{
    if (static_cast<int>(text.keys.size()) != track->num_keys) return false;
    for (int i = 0; i < track->num_keys; ++i) {
        const track_key &a = text.keys[i], &b = track->keys[i];
        if (a.row != b.row || a.value != b.value || a.type != b.type) return false;
    }
    return true;
}

// Points every show track the table names at the table's keys (which the session keeps alive);
// the show's tracks the table leaves out keep their keys.
static void _Author_Apply(AuthorSession* session, std::vector<TrackText>& table)
{
    session->changed.clear();
    for (TrackText& text : table) {
        sync_track* track = _Author_CompiledTrack(text.name);
        if (track == nullptr) continue;
        // Compared before the next two lines replace the track's old keys; after them nothing
        // would differ.
        if (!_Author_SameKeys(text, track)) session->changed.insert(text.name);
        track->keys = text.keys.data();
        track->num_keys = static_cast<int>(text.keys.size());
    }
    // A swap hands over the buffers without moving the keys, so the pointers just stored stay
    // valid. A copy would leave them on the caller's local table, which dies when the reload
    // returns.
    session->table.swap(table);
}

// A failed reading sets only the error: tracks, table and changed names stay as the last good
// reading left them.
bool AuthorSession_Reload(AuthorSession* session)
{
    std::vector<TrackText> table;
    std::string error;
    if (!TrackTable_Read(session->tablePath.c_str(), &table, &error)) {
        session->error = error;
        return false;
    }
    session->error.clear();
    _Author_Apply(session, table);
    return true;
}

// The folder is watched rather than the file: a save by rename replaces the file (and its watch).
bool AuthorSession_Open(AuthorSession* session, const std::string& tablePath)
{
    session->tablePath = tablePath;
    size_t slash = tablePath.find_last_of('/');
    // The slash is kept so that a table in the root gives "/" and not an empty name.
    std::string folder = slash == std::string::npos ? "." : tablePath.substr(0, slash + 1);
    session->watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A watch that cannot be set is no failure of the opening: -1 makes AuthorSession_TableChanged
    // answer false from then on.
    if (session->watch >= 0 && inotify_add_watch(session->watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        close(session->watch);
        session->watch = -1;
    }
    // Read after the watch is set, so a save made in between waits in the queue instead of going
    // unnoticed.
    bool read = AuthorSession_Reload(session);
    session->changed.clear(); // the first reading is no edit
    return read;
}

bool AuthorSession_TableChanged(AuthorSession* session)
{
    if (session->watch < 0) return false;
    std::string name = session->tablePath.substr(session->tablePath.find_last_of('/') + 1);
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    ssize_t length;
    // Empties the queue, so several saves since the last call give one true. The descriptor does
    // not block: with nothing left, read returns -1 and the loop ends.
    while ((length = read(session->watch, buffer, sizeof(buffer))) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            // A file just created may still be empty; the close after writing is what counts.
            // Events without a name concern the folder itself.
            if (event->len > 0 && name == event->name && !(event->mask & IN_CREATE)) changed = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return changed;
}

// Lists the table's names that _Author_Apply passed over, appending to what names already holds.
int AuthorSession_UnknownTracks(const AuthorSession& session, std::string* names)
{
    int count = 0;
    for (const TrackText& text : session.table) {
        if (_Author_CompiledTrack(text.name) != nullptr) continue;
        *names += (count++ ? ", " : "") + text.name;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Transport

void AuthorSession_Jump(double row) { SyncPlayer_SetFractionalRow(row < 0.0 ? 0.0 : row); }

// Rounds to a whole row before stepping: from 12.4 a step of 1 lands on 13, and from 12.6 a step
// of -1 lands on 12.
void AuthorSession_Step(double rows) { AuthorSession_Jump(floor(SyncPlayer_GetRow() + 0.5) + rows); }

// Relies on keys in ascending rows: forward stops at the first key past the row, backward keeps
// the last one before it. With keys at 0, 64 and 128, row 64 leads to 128 or 0; the small margin
// stops a key from finding itself.
bool AuthorSession_JumpToSceneKey(bool forward)
{
    sync_track* scene = _Author_CompiledTrack(SCENE_TRACK);
    if (scene == nullptr) return false;
    double row = SyncPlayer_GetRow();
    int target = -1;
    for (int i = 0; i < scene->num_keys; ++i) {
        int keyRow = scene->keys[i].row;
        if (forward && keyRow > row + 1e-9) {
            target = keyRow;
            break;
        }
        if (!forward && keyRow < row - 1e-9) target = keyRow;
    }
    if (target < 0) return false;
    AuthorSession_Jump(target);
    return true;
}

bool AuthorSession_Paused() { return SyncPlayer_GetState() != SyncPlaying; }
void AuthorSession_TogglePause() { SyncPlayer_Pause(!AuthorSession_Paused()); }

// A loop of no length is ignored, as it would jump back on every call. A row before the loop plays
// on into it, and any overshoot is dropped: with 16 to 32, row 32.3 goes to 16.
void AuthorSession_KeepInLoop(const AuthorSession& session)
{
    if (session.looping && session.loopTo > session.loopFrom && SyncPlayer_GetRow() >= session.loopTo)
        AuthorSession_Jump(session.loopFrom);
}

// ---------------------------------------------------------------------------------------------
// Overlay

static const char* _Author_StretchType(const sync_track* track, double row)
{
    // Finds the last key at or before the whole row; -1 stays when the row lies ahead of the first
    // key or there are no keys.
    int index = -1;
    for (int i = 0; i < track->num_keys && track->keys[i].row <= floor(row); ++i) index = i;
    return index < 0 ? "before" : TrackTable_TypeName(track->keys[index].type);
}

void AuthorSession_DrawOverlay(const AuthorSession& session)
{
    static Menu* menu = Menu_CreateDefault();
    if (!session.overlay) return;
    double row = SyncPlayer_GetRow();
    Menu_SetActive(menu);
    Menu_SetColors(OVERLAY_BACKGROUND, OVERLAY_TEXT, OVERLAY_HIGHLIGHT);
    Menu_Start(4, 476, 300);
    // A beat is 4 rows and a bar 16 here, both counted from 0: row 37.5 shows beat 9, bar 2.
    Menu_TextF("row %.2f  beat %d  bar %d  %.2f s  %s", row, static_cast<int>(floor(row / 4)), static_cast<int>(floor(row / 16)),
               row / _SyncPlayer_GetSingleton()->rowsPerSecond, AuthorSession_Paused() ? "paused" : "playing");
    if (session.looping) Menu_TextF("loop %d .. %d", session.loopFrom, session.loopTo);
    for (int i = 0; i < compiledTrackCount; ++i) {
        const sync_track* track = *compiledTracks[i].track;
        bool changed = session.changed.count(compiledTracks[i].name) > 0;
        Menu_SetColors(OVERLAY_BACKGROUND, changed ? OVERLAY_CHANGED : OVERLAY_TEXT, OVERLAY_HIGHLIGHT);
        Menu_TextF("%-22s %9.3f %s", compiledTracks[i].name, SyncPlayer_Double(track), _Author_StretchType(track, row));
    }
    if (!session.error.empty()) {
        Menu_SetColors(OVERLAY_BACKGROUND, OVERLAY_ERROR, OVERLAY_HIGHLIGHT);
        Menu_Text(session.error.c_str());
    }
    Menu_SetColors(OVERLAY_BACKGROUND, OVERLAY_TEXT, OVERLAY_HIGHLIGHT);
}

// ---------------------------------------------------------------------------------------------
// Writing out

static bool _Author_MakeFolder(const std::string& folder)
{
    std::string path;
    // Makes each parent in turn: "out/a/b" tries "out", "out/a", then "out/a/b". The search starts
    // one past the last slash, so a leading slash is never taken as a folder of its own.
    for (size_t at = 0; at != std::string::npos;) {
        size_t slash = folder.find('/', at + 1);
        path = folder.substr(0, slash);
        if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
        at = slash;
    }
    return true;
}

bool AuthorSession_WriteOut(const AuthorSession& session, const std::string& folder, std::string* error)
{
    if (!_Author_MakeFolder(folder)) {
        *error = folder + ": cannot make the folder";
        return false;
    }
    std::string header = folder + "/sync_tracks.h", source = folder + "/sync_tracks.cpp";
    start_save_sync(header.c_str(), source.c_str());
    for (const TrackText& text : session.table) {
        // A view that borrows the table's name and keys. The cast only satisfies the struct's
        // field type; the session is const, so the writers must not change the keys.
        sync_track track = {text.name.c_str(), const_cast<track_key*>(text.keys.data()), static_cast<int>(text.keys.size())};
        std::string path = folder + "/" + sync_track_file_name("sync", text.name.c_str());
        if (sync_write_track_file(&track, path.c_str()) != 0) {
            *error = path + ": cannot write the track file";
            return false;
        }
        save_sync(&track, header.c_str(), source.c_str());
    }
    end_save_sync(header.c_str(), source.c_str());
    return true;
}
