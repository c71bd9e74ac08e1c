// The live authoring session: reloading the watched table into the show's tracks, the transport,
// the overlay and writing the edits out.
#include "author-session.h"

#ifndef _WIN32 // a Windows program reads its table once: authoring is the Linux build's
#define VREL_WATCH_TABLE 1
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

#include "sync/device.h"
#include "sync/vrel-syncplayer.h"
#include "run-modes.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-file.h"
#include "vrel/vrel-gui.h"
#include "vrel/vrel-opengl.h"

// The overlay's rows: the debug font's 8-unit text, 8.8 units apart, from the top left corner.
static const float OVERLAY_LEFT = 4, OVERLAY_TOP = 476, OVERLAY_RIGHT = 636, OVERLAY_ROW = 8.8f;
static const float OVERLAY_BOTTOM = 124; // above the timeline strip and the message line
static const u32 OVERLAY_BACKGROUND = 0x00000000;
static const u32 OVERLAY_SELECTED = 0x7FFFD4FF;
static const u32 OVERLAY_TEXT = 0xFFFFFFFF;
static const u32 OVERLAY_CHANGED = 0xFFE14DFF;
static const u32 OVERLAY_HIGHLIGHT = 0x7F7FFFFF;
static const u32 OVERLAY_ERROR = 0xFF6060FF;
static const char* const SCENE_TRACK = "scene";
static const char* const SAVED_FROM_OUTSIDE = "the table was saved from outside: reloaded it, nothing saved; edit again";

// ---------------------------------------------------------------------------------------------
// Tracks

static sync_track* _Author_CompiledTrack(const std::string& name)
{
    int count = 0;
    const vrel_CompiledTrack* tracks = RunModes_CompiledTracks(&count);
    for (int i = 0; i < count; ++i)
        if (name == tracks[i].name) return *tracks[i].track;
    return nullptr;
}

// The keys each show track was built with, taken before any table replaces them: a track that a
// later table lacks goes back to these (its keys must never point into a table that is gone).
static const std::vector<sync_track>& _Author_BuiltKeys()
{
    static std::vector<sync_track> built;
    int count = 0;
    const vrel_CompiledTrack* tracks = RunModes_CompiledTracks(&count);
    if (built.empty())
        for (int i = 0; i < RunModes_BuiltTrackCount(); ++i) built.push_back(**tracks[i].track);
    return built;
}

static const TrackText* _Author_FindText(const std::vector<TrackText>& table, const char* name)
{
    for (const TrackText& text : table)
        if (text.name == name) return &text;
    return nullptr;
}

static bool _Author_SameKeys(const track_key* keys, int count, const sync_track* track)
{
    if (count != track->num_keys) return false;
    for (int i = 0; i < count; ++i) {
        const track_key &a = keys[i], &b = track->keys[i];
        if (a.row != b.row || a.value != b.value || a.type != b.type) return false;
    }
    return true;
}

// Points every show track at the new table's keys (which the session keeps alive), or back at the
// keys it was built with when the table lacks it. A table track the show was not built with becomes
// a show track first, so that shaders and lookups by name find it; when a later table lacks it, it
// has no keys (and is not listed).
static void _Author_Apply(AuthorSession* session, std::vector<TrackText>& table)
{
    const std::vector<sync_track>& built = _Author_BuiltKeys();
    for (const TrackText& text : table) RunModes_AddTableTrack(text.name.c_str());
    session->changed.clear();
    session->builtIn.clear();
    int trackCount = 0;
    const vrel_CompiledTrack* tracks = RunModes_CompiledTracks(&trackCount);
    for (int i = 0; i < trackCount; ++i) {
        sync_track* track = *tracks[i].track;
        const TrackText* text = _Author_FindText(table, tracks[i].name);
        bool compiledIn = i < static_cast<int>(built.size());
        track_key* keys = text ? const_cast<track_key*>(text->keys.data()) : compiledIn ? built[i].keys : nullptr;
        int count = text ? static_cast<int>(text->keys.size()) : compiledIn ? built[i].num_keys : 0;
        if (text == nullptr && compiledIn) session->builtIn.insert(tracks[i].name);
        if (!_Author_SameKeys(keys, count, track)) session->changed.insert(tracks[i].name);
        track->keys = keys;
        track->num_keys = count;
    }
    session->table.swap(table);
    ++session->loads;
}

bool AuthorSession_ApplyText(AuthorSession* session, const std::string& text)
{
    std::vector<TrackText> table;
    std::string error;
    std::istringstream in(text);
    SyncTiming timing;
    if (!TrackTable_Parse(in, session->tablePath, &table, &error, &timing)) {
        session->error = error;
        return false;
    }
    session->timing = timing;
    session->error.clear();
    session->text = text;
    _Author_Apply(session, table);
    return true;
}

// Reads the table; a text the same as last seen (the session's own save, or a save of the same
// text) is no news unless asked for, or unless the file could not be read meanwhile (moved aside and
// back): then its error goes.
static AuthorReload _Author_Load(AuthorSession* session, bool evenUnchanged)
{
    std::string text, error;
    if (!TrackTable_ReadText(session->tablePath.c_str(), &text, &error)) {
        session->error = error;
        session->unreadable = true;
        return ReloadFailed;
    }
    bool wasUnreadable = session->unreadable;
    session->unreadable = false;
    if (!evenUnchanged && !wasUnreadable && text == session->disk) return ReloadUnchanged;
    session->disk = text;
    return AuthorSession_ApplyText(session, text) ? ReloadParsed : ReloadFailed;
}

AuthorReload AuthorSession_Reload(AuthorSession* session) { return _Author_Load(session, false); }

// An edit goes over the text the session last saw and parsed, or not at all: a save from outside
// that the watch has not reported yet is loaded now (the author edits again on what it shows), and
// a table that does not parse stays as the author left it.
static bool _Author_SafeToSave(AuthorSession* session, std::string* error)
{
    if (_Author_Load(session, false) == ReloadParsed) {
        *error = SAVED_FROM_OUTSIDE;
        return false;
    }
    if (session->error.empty()) return true;
    *error = "the table does not parse (" + session->error + "): nothing saved until it does";
    return false;
}

// The save itself goes only over the text last seen: one from outside that lands while the edit is
// written is loaded, never overwritten.
static bool _Author_Save(AuthorSession* session, const std::string& text, std::string* error)
{
    const std::string& seen = session->disk;
    int saved = vrel_SaveFileOver(session->tablePath.c_str(), text.data(), text.size(), seen.data(), seen.size());
    if (saved == 1) {
        _Author_Load(session, false);
        *error = SAVED_FROM_OUTSIDE;
        return false;
    }
    if (saved != 0) {
        *error = session->tablePath + ": cannot save the table: " + strerror(errno);
        return false;
    }
    session->disk = text;
    return true;
}

const TrackText* AuthorSession_FindTrack(const AuthorSession& session, const std::string& name)
{
    return _Author_FindText(session.table, name.c_str());
}

bool AuthorSession_ReplaceKeys(AuthorSession* session, std::vector<KeysChange>* changes, std::string* error)
{
    if (!_Author_SafeToSave(session, error)) return false;
    for (const KeysChange& change : *changes) {
        if (AuthorSession_FindTrack(*session, change.track) != nullptr) continue;
        *error = "the table has no track " + change.track;
        return false;
    }
    std::string text = TrackTable_ReplaceKeysOfTracks(session->text, session->table, changes);
    if (!_Author_Save(session, text, error)) return false;
    return AuthorSession_ApplyText(session, text);
}

// A new track goes at the end of the table, after a blank line: with the keys the show plays when it
// is a show track the table lacks (its value stays where it was), else with none yet. The name must be
// one the table takes (the parse of the new text says why not, with its line).
bool AuthorSession_AddTrack(AuthorSession* session, const std::string& name, std::string* added, std::string* error)
{
    if (name.empty()) {
        *error = "a new track needs a name";
        return false;
    }
    if (const TrackText* there = AuthorSession_FindTrack(*session, name)) { // said plainly, at the line it is on
        *error = session->tablePath + ":" + std::to_string(there->nameLine + 1) + ": the table has a track " + name + " already";
        return false;
    }
    const std::string& text = session->text;
    bool crlf = text.find("\r\n") != std::string::npos;
    std::string end = crlf ? "\r\n" : "\n";
    std::string block = (text.empty() || text.back() == '\n' ? "" : end) + (text.empty() ? "" : end) + name + end;
    const sync_track* playing = session->builtIn.count(name) > 0 ? _Author_CompiledTrack(name) : nullptr;
    for (int i = 0; playing != nullptr && i < playing->num_keys; ++i) block += TrackTable_FormatKey(playing->keys[i]) + end;
    *added = block;
    return AuthorSession_Append(session, block, error);
}

bool AuthorSession_Append(AuthorSession* session, const std::string& block, std::string* error)
{
    if (!_Author_SafeToSave(session, error)) return false;
    std::string text = session->text + block;
    std::vector<TrackText> table;
    std::istringstream in(text);
    if (!TrackTable_Parse(in, session->tablePath, &table, error)) return false;
    if (!_Author_Save(session, text, error)) return false;
    return AuthorSession_ApplyText(session, text);
}

bool AuthorSession_TakeBack(AuthorSession* session, const std::string& block, std::string* error)
{
    if (!_Author_SafeToSave(session, error)) return false;
    const std::string& text = session->text;
    if (text.size() < block.size() || text.compare(text.size() - block.size(), block.size(), block) != 0) {
        *error = "the table's end has changed since";
        return false;
    }
    std::string shorter = text.substr(0, text.size() - block.size());
    if (!_Author_Save(session, shorter, error)) return false;
    return AuthorSession_ApplyText(session, shorter);
}

// Folders are watched rather than the file: a save by rename replaces the file (and a watch on it).
// A table reached through a symbolic link is watched where the file is, and the link's own name is
// watched too, so that pointing the link elsewhere moves the watch with it.
#ifdef VREL_WATCH_TABLE
static void _Author_Watch(AuthorSession* session)
{
    auto splitPath = [](const std::string& path, std::string* folder, std::string* name) {
        size_t slash = path.find_last_of('/');
        *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    };
    const uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
    std::string folder;
    if (session->linkWatch < 0) {
        splitPath(session->tablePath, &folder, &session->linkName);
        session->linkWatch = inotify_add_watch(session->watch, folder.c_str(), events);
    }
    char* resolved = realpath(session->tablePath.c_str(), nullptr);
    std::string file = resolved != nullptr ? resolved : session->tablePath;
    free(resolved);
    session->inodeWatch = inotify_add_watch(session->watch, file.c_str(), IN_CLOSE_WRITE); // a save by rename makes a new file
    if (file == session->filePath) return;
    if (session->fileWatch >= 0 && session->fileWatch != session->linkWatch) inotify_rm_watch(session->watch, session->fileWatch);
    session->filePath = file;
    splitPath(file, &folder, &session->fileName);
    session->fileWatch = inotify_add_watch(session->watch, folder.c_str(), events);
}

#endif

bool AuthorSession_Open(AuthorSession* session, const std::string& tablePath)
{
    session->tablePath = tablePath;
#ifdef VREL_WATCH_TABLE
    session->watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (session->watch >= 0) _Author_Watch(session);
#endif
    bool read = _Author_Load(session, true) == ReloadParsed;
    session->changed.clear(); // the first reading is no edit
    return read;
}

bool AuthorSession_TableChanged(AuthorSession* session)
{
    if (session->watch < 0) return false;
#ifdef VREL_WATCH_TABLE
    alignas(inotify_event) char buffer[4096];
    bool changed = false, relinked = false;
    ssize_t length;
    while ((length = read(session->watch, buffer, sizeof(buffer))) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && event->wd == session->fileWatch && session->fileName == event->name && !(event->mask & IN_CREATE))
                changed = true;
            if (event->len > 0 && event->wd == session->linkWatch && session->linkName == event->name) relinked = true;
            if (event->len == 0 && event->wd == session->inodeWatch && (event->mask & IN_CLOSE_WRITE)) changed = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (relinked || changed) {
        std::string before = session->filePath;
        _Author_Watch(session);
        changed = changed || session->filePath != before;
    }
    return changed;
#else
    return false;
#endif
}

// ---------------------------------------------------------------------------------------------
// Transport

void AuthorSession_Jump(double row) { SyncPlayer_SetFractionalRow(row < 0.0 ? 0.0 : row); }

void AuthorSession_Step(double rows) { AuthorSession_Jump(floor(SyncPlayer_GetRow() + 0.5) + rows); }

static bool _Author_JumpToKeyOf(const track_key* keys, int count, bool forward)
{
    double row = SyncPlayer_GetRow();
    int target = -1;
    for (int i = 0; i < count; ++i) {
        int keyRow = keys[i].row;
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

bool AuthorSession_JumpToSceneKey(bool forward)
{
    sync_track* scene = _Author_CompiledTrack(SCENE_TRACK);
    return scene != nullptr && _Author_JumpToKeyOf(scene->keys, scene->num_keys, forward);
}

bool AuthorSession_JumpToKey(const AuthorSession& session, const std::string& name, bool forward)
{
    const TrackText* text = _Author_FindText(session.table, name.c_str());
    if (text != nullptr) return _Author_JumpToKeyOf(text->keys.data(), static_cast<int>(text->keys.size()), forward);
    sync_track* track = _Author_CompiledTrack(name);
    return track != nullptr && _Author_JumpToKeyOf(track->keys, track->num_keys, forward);
}

bool AuthorSession_Paused() { return SyncPlayer_GetState() != SyncPlaying; }
void AuthorSession_TogglePause() { SyncPlayer_Pause(!AuthorSession_Paused()); }

void AuthorSession_KeepInLoop(const AuthorSession& session)
{
    if (session.looping && session.loopTo > session.loopFrom && SyncPlayer_GetRow() >= session.loopTo)
        AuthorSession_Jump(session.loopFrom);
}

// ---------------------------------------------------------------------------------------------
// Overlay

static const char* _Author_StretchType(const sync_track* track, double row)
{
    int index = -1;
    for (int i = 0; i < track->num_keys && track->keys[i].row <= floor(row); ++i) index = i;
    return index < 0 ? "before" : TrackTable_TypeName(track->keys[index].type);
}

// A dim backdrop under the overlay's rows, so its text reads over any scene.
static void _Author_Backdrop(int rows)
{
    float bottom = OVERLAY_TOP - rows * OVERLAY_ROW - 2;
    Draw_SetDepthTest(false);
    Draw_BindTexture(0);
    DrawBlendedRectangle(OVERLAY_LEFT - 2, bottom, OVERLAY_RIGHT, OVERLAY_TOP + 2, 0.0f, 0.0f, 0.0f, 0.6f);
}

static int _Author_HeaderRows(const AuthorSession& session) { return session.looping ? 2 : 1; }

static void _Author_Row(u32 colour, const char* text)
{
    Menu_SetColors(OVERLAY_BACKGROUND, colour, OVERLAY_HIGHLIGHT);
    Menu_Text(text);
}

std::vector<std::string> AuthorSession_ListedTracks(const AuthorSession& session)
{
    std::vector<std::string> names;
    auto listed = [&](const std::string& name) { return name.find(session.filter) != std::string::npos; };
    for (const TrackText& text : session.table)
        if (listed(text.name)) names.push_back(text.name);
    int trackCount = 0;
    const vrel_CompiledTrack* tracks = RunModes_CompiledTracks(&trackCount);
    for (int i = 0; i < trackCount; ++i)
        if (session.builtIn.count(tracks[i].name) > 0 && listed(tracks[i].name)) names.push_back(tracks[i].name);
    return names;
}

// A listed track's line: its value at the row and the type of the stretch it is in.
static std::string _Author_TrackLine(const AuthorSession& session, const std::string& name, bool isSelected, double row, int nameWidth)
{
    const sync_track* track = _Author_CompiledTrack(name);
    sync_track none = {name.c_str(), nullptr, 0};
    if (track == nullptr) track = &none;
    const char* note = session.builtIn.count(name) > 0 ? " (built-in: not in the table)" : "";
    char line[192];
    snprintf(line, sizeof(line), "%s%-*s %*.3f %s%s", isSelected ? ">" : " ", nameWidth, name.c_str(), nameWidth > 0 ? 9 : 0,
             sync_get_val(track, row), _Author_StretchType(track, row), note);
    return line;
}

static std::string _Author_Header(double row)
{
    SyncTiming timing = SyncPlayer_GetTiming();
    char line[160];
    snprintf(line, sizeof(line), "row %.2f  beat %d  bar %d  %.2f s  %s", row, static_cast<int>(floor(row / timing.rowsPerBeat)),
             static_cast<int>(floor(row / timing.RowsPerBar())), row / timing.RowsPerSecond(),
             AuthorSession_Paused() ? "paused" : "playing");
    return line;
}

// The full list scrolls to keep the selected track on screen, between the header and the rows under
// the list, above the timeline and the message line.
static void _Author_TrackList(const AuthorSession& session, const std::vector<std::string>& names, const std::string& selected,
                              double row, int rowsLeft)
{
    int count = static_cast<int>(names.size());
    session.overlayCountRow = count > rowsLeft || !session.filter.empty(); // a row for the count when they do not all fit
    int shown = std::max(0, std::min(count, rowsLeft - session.overlayCountRow));
    int at = static_cast<int>(std::find(names.begin(), names.end(), selected) - names.begin());
    int first = at < count && at >= shown ? at - shown + 1 : 0;
    session.overlayFirst = first;
    session.overlayShown = shown;
    if (session.overlayCountRow)
        Menu_TextF("tracks %d-%d of %d%s%s", first + 1, first + session.overlayShown, count,
                   session.filter.empty() ? "" : " named like ", session.filter.c_str());
    for (int i = first; i < first + session.overlayShown; ++i) {
        bool isSelected = names[i] == selected;
        u32 colour = isSelected ? OVERLAY_SELECTED : session.changed.count(names[i]) > 0 ? OVERLAY_CHANGED : OVERLAY_TEXT;
        _Author_Row(colour, _Author_TrackLine(session, names[i], isSelected, row, 22).c_str());
    }
}

void AuthorSession_DrawOverlay(const AuthorSession& session, const std::string& selected, const std::string& prompt)
{
    static Menu* menu = Menu_CreateDefault();
    std::vector<std::string> below; // the prompt and the error, under the tracks
    if (!prompt.empty()) below.push_back(prompt);
    if (!session.notice.empty()) below.push_back(session.notice);
    if (!session.error.empty()) below.push_back(session.error);
    // A table error or a refused edit shows even with the overlay hidden: the author must see why a
    // save or an edit did nothing.
    int header = _Author_HeaderRows(session), room = static_cast<int>((OVERLAY_TOP - OVERLAY_BOTTOM) / OVERLAY_ROW);
    std::vector<std::string> names = AuthorSession_ListedTracks(session);
    int listed = static_cast<int>(names.size()) + !session.filter.empty();
    int listRows = std::max(1, std::min(room - header - static_cast<int>(below.size()), listed));
    int rows = static_cast<int>(below.size());
    if (session.overlay == OverlayFull) rows += header + listRows;
    if (session.overlay == OverlayCompact) rows += 1;
    session.overlayShown = 0;
    if (rows == 0) return;
    _Author_Backdrop(rows);
    double row = SyncPlayer_GetRow();
    Menu_SetActive(menu);
    Menu_SetColors(OVERLAY_BACKGROUND, OVERLAY_TEXT, OVERLAY_HIGHLIGHT);
    Menu_Start(OVERLAY_LEFT, OVERLAY_TOP, OVERLAY_RIGHT - OVERLAY_LEFT);
    if (session.overlay == OverlayCompact) {
        std::string line = _Author_Header(row);
        if (!selected.empty()) line += "  " + _Author_TrackLine(session, selected, true, row, 0).substr(1);
        _Author_Row(OVERLAY_SELECTED, line.c_str());
    }
    if (session.overlay == OverlayFull) {
        Menu_Text(_Author_Header(row).c_str());
        if (session.looping) Menu_TextF("loop %d .. %d", session.loopFrom, session.loopTo);
        _Author_TrackList(session, names, selected, row, listRows);
    }
    if (!prompt.empty()) _Author_Row(OVERLAY_TEXT, prompt.c_str());
    if (!session.notice.empty()) _Author_Row(OVERLAY_ERROR, AuthorSession_ShortPaths(session.notice).c_str());
    if (!session.error.empty()) _Author_Row(OVERLAY_ERROR, AuthorSession_ShortPaths(session.error).c_str());
    Menu_SetColors(OVERLAY_BACKGROUND, OVERLAY_TEXT, OVERLAY_HIGHLIGHT);
}

std::string AuthorSession_OverlayTrackAt(const AuthorSession& session, vec2 point)
{
    if (session.overlay != OverlayFull || session.overlayShown == 0 || point.x < OVERLAY_LEFT || point.x > OVERLAY_RIGHT ||
        point.y > OVERLAY_TOP)
        return "";
    int line = static_cast<int>(floor((OVERLAY_TOP - point.y) / OVERLAY_ROW)) - _Author_HeaderRows(session) - session.overlayCountRow;
    std::vector<std::string> names = AuthorSession_ListedTracks(session);
    if (line < 0 || line >= session.overlayShown || session.overlayFirst + line >= static_cast<int>(names.size())) return "";
    return names[session.overlayFirst + line];
}

// ---------------------------------------------------------------------------------------------
// Messages in the window

std::string AuthorSession_ShortPaths(const std::string& text)
{
    std::string shortened;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string word = text.substr(at, end - at);
        size_t colon = word.find(':'), slash = word.rfind('/', colon);
        if (colon != std::string::npos && slash != std::string::npos) word.erase(0, slash + 1);
        shortened += word;
        at = end;
    }
    return shortened;
}

std::vector<std::string> AuthorSession_Wrap(const std::string& text, int columns)
{
    std::vector<std::string> lines;
    size_t width = static_cast<size_t>(std::max(columns, 1));
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.size(), at + width);
        size_t space = text.rfind(' ', end);
        if (end < text.size() && space != std::string::npos && space > at) end = space;
        lines.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Writing out

static bool _Author_MakeFolder(const std::string& folder)
{
    std::string path;
    for (size_t at = 0; at != std::string::npos;) {
        size_t slash = folder.find('/', at + 1);
        path = folder.substr(0, slash);
        if (!path.empty() && vrel_MakeFolder(path.c_str()) != 0 && errno != EEXIST) return false;
        at = slash;
    }
    return true;
}

bool AuthorSession_WriteOut(const std::string& folder, std::string* error)
{
    if (!_Author_MakeFolder(folder)) {
        *error = folder + ": cannot make the folder";
        return false;
    }
    // The tracks the show plays: the table's keys where it has the track, the built-in ones otherwise.
    int trackCount = 0;
    const vrel_CompiledTrack* compiled = RunModes_CompiledTracks(&trackCount);
    if (trackCount == 0) {
        *error = "the show has no tracks to write";
        return false;
    }
    std::vector<sync_track> tracks;
    for (int i = 0; i < trackCount; ++i) tracks.push_back({compiled[i].name, (*compiled[i].track)->keys, (*compiled[i].track)->num_keys});
    for (const sync_track& track : tracks) {
        if (sync_save_track_in(folder.c_str(), "sync", &track) != 0) {
            *error = folder + ": cannot write the track file of " + track.name;
            return false;
        }
    }
    std::vector<const sync_track*> pointers;
    for (const sync_track& track : tracks) pointers.push_back(&track);
    std::string header = folder + "/sync_tracks.h", source = folder + "/sync_tracks.cpp";
    if (sync_export_tracks(pointers.data(), static_cast<int>(pointers.size()), header.c_str(), source.c_str(), SyncPlayer_GetTiming()) != 0) {
        *error = folder + ": cannot write sync_tracks.h/.cpp";
        return false;
    }
    return true;
}
