// Author mode: the show in a window with its tracks read from their table at run time, reloaded the
// moment the table is saved, with a transport to pause, step, jump and loop, an overlay of every
// track's value, a timeline of the selected track over the music's waveform, a tracker grid of every
// track's keys (F2), editing where the author sees it (each edit saved to the table at once,
// undoable), and "2" to write the tracks out as track files and generated source.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "author-session.h"
#include "file-watch.h"
#include "music-reload.h"
#include "run-modes.h"
#include "timeline.h"
#include "track-editor.h"
#include "track-grid.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-shader.h"
#include "vrel/vrel-system.h"

// The message line: the latest refusal, failure or write-out, over the timeline for a few seconds.
struct MessageLine {
    std::string text;
    bool failure = false;
    double shownUntil = 0.0; // the program's elapsed seconds
};
static const double MESSAGE_SECONDS = 5.0;
static const int MESSAGE_LINE_HEIGHT = 12, MESSAGE_MAX_LINES = 4;
static const float CLICK_SLOP = 4.0f; // a press let go within this many units of where it began is a click, never a drag
static const u32 MESSAGE_BACKGROUND = 0x000000FF, MESSAGE_TEXT = 0xFFFFFFFF, MESSAGE_FAILURE = 0xFF6060FF;
static const u32 BOX_COLOUR = 0xFFFFFFFF;

struct AuthorMode {
    RunOptions options;
    ShowCallbacks show;
    AuthorSession session;
    TrackEditor editor;
    Timeline timeline;
    TrackGrid grid;
    bool gridPressed = false;  // a press in the grid: a drag from it selects a block
    double gridOrigin = 0.0;   // the row the grid showed when it was pressed
    bool quitting = false;     // Escape: the exit handler lets the exit through
    bool inShowUpdate = false; // an exit asked for here is the show ending itself
    bool toldEnd = false;
    MessageLine message;
    bool seeking = false;      // a press on the timeline's ruler: the row follows the pointer
    double seekOrigin = 0.0;   // the row the ruler showed when it was pressed
    bool boxing = false;       // a press on the timeline away from the keys: a box selects the keys in it
    vec2 boxFrom = {0, 0}, boxTo = {0, 0};
    vec2 pressedAt = {0, 0};   // where the button went down on a key
    bool dragging = false;     // the pointer has left the press's spot since: the key moves with it
    bool askedToEnd = false;   // Escape asked once: Escape again or q ends
    FileWatch assets;          // the music and the pictures the show loaded
    FileSettle musicSave;               // a saved music, waited for until it stands still
    MusicReload* musicReload = nullptr; // a saved music decoding beside the show
    bool musicSavedAgain = false;       // and saved again meanwhile: decoded again once it is in
};

static AuthorMode author;

// ---------------------------------------------------------------------------------------------
// What happens, told on standard output for whoever watches the terminal (and for tests)

static void _Tell(const char* what)
{
    printf("%s: row %.2f%s\n", what, SyncPlayer_GetRow(), AuthorSession_Paused() ? " (paused)" : "");
    fflush(stdout);
}

// Show tracks the table lacks are worth a word after each load.
static void _TellMismatches()
{
    std::string names;
    for (const std::string& name : author.session.builtIn) names += " " + name;
    if (!names.empty()) printf("not in the table, playing the keys the show was built with:%s\n", names.c_str());
    fflush(stdout);
}

static bool _SameTiming(const SyncTiming& a, const SyncTiming& b)
{
    return a.beatsPerMinute == b.beatsPerMinute && a.rowsPerBeat == b.rowsPerBeat && a.beatsPerBar == b.beatsPerBar;
}

// The player takes the table's timing: the music stays where it is in seconds and the row follows, and
// the waveform is laid out again at the new rows a second.
static void _FollowTiming()
{
    const SyncTiming& timing = author.session.timing;
    if (_SameTiming(timing, SyncPlayer_GetTiming())) return;
    SyncPlayer_SetTiming(timing);
    const SyncPlayer* player = _SyncPlayer_GetSingleton();
    if (player->music != nullptr) Timeline_LoadMusic(&author.timeline, player->music->path, player->rowsPerSecond);
    printf("timing: %.9g beats a minute, %d rows a beat, %d beats a bar (%.9g rows a second)\n", timing.beatsPerMinute,
           timing.rowsPerBeat, timing.beatsPerBar, timing.RowsPerSecond());
}

// The message line, in every mode of the overlay.
static void _Show(const std::string& text, bool failure)
{
    author.message = {AuthorSession_ShortPaths(text), failure, vrel_GetElapsedSeconds() + MESSAGE_SECONDS};
}

// A message for the author: on standard error whole, and on the message line.
static void _Say(const std::string& text, bool failure)
{
    fprintf(stderr, "author: %s\n", text.c_str());
    _Show(text, failure);
}

static void _TellReload(AuthorReload reload)
{
    if (reload == ReloadUnchanged) return; // the table as last seen (the editor's own save): nothing new
    if (reload == ReloadFailed) return _Say(author.session.error + " (the previous tracks stay)", true);
    _FollowTiming();
    TrackEditor_SelectFirst(&author.editor, author.session); // a selected track the save removed gives way
    std::string changed;
    for (const std::string& name : author.session.changed) changed += " " + name;
    printf("reloaded %s:%s\n", author.session.tablePath.c_str(), changed.empty() ? " no track changed" : changed.c_str());
    _TellMismatches();
}

// ---------------------------------------------------------------------------------------------
// Keys

// What an edit did goes to standard output and the message line; a refusal or failure goes to the
// message line and stays in the overlay until an edit succeeds.
static void _TellEdit(const EditResult& result)
{
    if (result.said.empty()) return;
    if (result.done) {
        author.session.notice.clear();
        printf("%s\n", result.said.c_str());
        fflush(stdout);
        return _Show(result.said, false);
    }
    author.session.notice = result.said;
    _Say(result.said, true);
}

static void _WriteOut()
{
    std::string error;
    if (!AuthorSession_WriteOut(author.options.out, &error)) return _TellEdit({false, error});
    int trackCount = 0;
    RunModes_CompiledTracks(&trackCount);
    char said[256];
    snprintf(said, sizeof(said), "wrote %d track files and sync_tracks.h/.cpp to %s", trackCount, author.options.out.c_str());
    _TellEdit({true, said});
}

static const int KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_DELETE = 127;
static const int KEY_CTRL_C = 3, KEY_CTRL_S = 19, KEY_CTRL_V = 22, KEY_CTRL_X = 24, KEY_CTRL_Y = 25,
                 KEY_CTRL_Z = 26; // Ctrl+letters arrive as control characters

static int _CurrentRow() { return static_cast<int>(fmin(floor(SyncPlayer_GetRow() + 0.5), INT_MAX)); }

// A row typed for g: one a table can hold.
static void _GoToTypedRow(const std::string& typed)
{
    if (typed.empty()) return;
    double row = strtod(typed.c_str(), nullptr);
    if (row > INT_MAX) return _Say("row " + typed + " is past the last row a table holds (" + std::to_string(INT_MAX) + ")", true);
    AuthorSession_Jump(row);
    _Tell("went to the row");
}

// A value typed in the grid sets its key and moves the cursor on by the grid's step, as a column is
// typed down in a tracker.
static void _Author_SetTypedValue()
{
    TrackEditor& editor = author.editor;
    EditResult result = TrackEditor_SetValue(&editor, &author.session, editor.typedRow, editor.typed);
    _TellEdit(result);
    if (!result.done || !author.grid.visible || author.grid.rowStep == 0) return;
    AuthorSession_Jump(static_cast<double>(editor.typedRow) + author.grid.rowStep);
    _Tell("cursor on");
}

static void _Author_SetGridStep(const std::string& typed)
{
    if (typed.empty()) return;
    author.grid.rowStep = static_cast<int>(std::min(strtod(typed.c_str(), nullptr), 1024.0));
    _TellEdit({true, "a typed value moves the cursor " + std::to_string(author.grid.rowStep) + " rows on"});
}

static void _Author_SetNudgeStep(const std::string& typed)
{
    char* end = nullptr;
    double step = strtod(typed.c_str(), &end);
    if (typed.empty() || *end != '\0' || !std::isfinite(step) || step <= 0.0 || step > 1e30)
        return _TellEdit({false, "not a step for + and -: '" + typed + "' (a number above 0)"});
    author.grid.nudgeStep = step;
    _TellEdit({true, "+ and - add " + typed + " to a key (with Shift a tenth)"});
}

// What Enter does with what was typed.
static void _Author_PromptDone()
{
    TrackEditor& editor = author.editor;
    editor.typing = false;
    switch (editor.prompt) {
    case PromptValue: return _Author_SetTypedValue();
    case PromptRowStep: return _Author_SetGridStep(editor.typed);
    case PromptNudgeStep: return _Author_SetNudgeStep(editor.typed);
    case PromptRow: return _GoToTypedRow(editor.typed);
    case PromptTrackName: return _TellEdit(TrackEditor_NewTrack(&editor, &author.session, editor.typed));
    case PromptFilter: return;
    }
}

// While typing, every key goes to the prompt (and "2" is a 2, not a write); Escape cancels the typing
// only (and a narrowing of the list with it).
static void _Author_Typing(int key)
{
    TrackEditor& editor = author.editor;
    if (key == KEY_ESCAPE) {
        editor.typing = false;
        if (editor.prompt == PromptFilter) author.session.filter.clear();
        return _TellEdit({true, "typing cancelled"});
    }
    if (key == KEY_ENTER) return _Author_PromptDone();
    TrackEditor_Type(&editor, key);
    if (editor.prompt == PromptFilter) author.session.filter = editor.typed;
}

// Delete and i act on the selected keys while any of them is on the strip; a selection out of sight
// gives way to the key at the row, which the author is looking at.
static void _Author_ForgetUnseenSelection()
{
    TrackEditor& editor = author.editor;
    double row = SyncPlayer_GetRow();
    double first = Timeline_Row(author.timeline, row, 0.0f), last = Timeline_Row(author.timeline, row, 640.0f);
    bool seen = author.timeline.visible && std::any_of(editor.keyRows.begin(), editor.keyRows.end(), [&](int key) {
                    return key >= first && key <= last;
                });
    if (!seen) editor.keyRows.clear();
}

// Keys that edit the selected track or choose it; false for the others.
static bool _Author_EditKey(int key)
{
    TrackEditor& editor = author.editor;
    bool control = (vrel_GetKeyModifiers() & KeyModCtrl) != 0;
    if (key == 'i' || key == 'I' || key == KEY_DELETE) _Author_ForgetUnseenSelection();
    switch (key) {
    case KEY_ENTER: TrackEditor_StartPrompt(&editor, PromptValue, _CurrentRow()); return true; // the value goes where typing began
    case 'g': TrackEditor_StartPrompt(&editor, PromptRow, _CurrentRow()); return true;
    case 'n': TrackEditor_StartPrompt(&editor, PromptTrackName, _CurrentRow()); return true;
    case '/': TrackEditor_StartPrompt(&editor, PromptFilter, _CurrentRow()); return true;
    case 'i':
    case 'I': _TellEdit(TrackEditor_CycleType(&editor, &author.session, _CurrentRow(), key == 'i' ? 1 : -1)); return true;
    case KEY_DELETE: _TellEdit(TrackEditor_DeleteKey(&editor, &author.session, _CurrentRow())); return true;
    case KEY_CTRL_Z: _TellEdit(TrackEditor_Undo(&editor, &author.session)); return true;
    case KEY_CTRL_Y: _TellEdit(TrackEditor_Redo(&editor, &author.session)); return true;
    case KEY_CTRL_C:
        _TellEdit(TrackEditor_Copy(&editor, author.session, author.session.loopFrom, author.session.loopTo));
        return true;
    case KEY_CTRL_V: _TellEdit(TrackEditor_Paste(&editor, &author.session, _CurrentRow())); return true;
    case KeyUp:
    case KeyDown:
        if (!control) return false;
        TrackEditor_SelectNext(&editor, author.session, key == KeyUp ? -1 : 1);
        _TellEdit({true, "selected " + editor.selected});
        return true;
    case 't':
    case 'T': author.timeline.visible = !author.timeline.visible; return true;
    case KeyF2:
        author.grid.visible = !author.grid.visible;
        author.grid.blockShown = false;
        _Tell(author.grid.visible ? "grid shown" : "grid hidden");
        return true;
    case '-': Timeline_Zoom(&author.timeline, false); return true;
    case '=': Timeline_Zoom(&author.timeline, true); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The grid's keys: the cursor moves over cells (a column is a track, a row a row: it seeks), Shift
// grows a block from where it was, values are typed straight into the cursor's cell.

// Moves the cursor by columns and rows; with extend the block grows from the cursor's cell, without
// it the block gives way.
static void _Grid_MoveCursor(int columns, int rows, bool extend, const char* what)
{
    TrackGrid& grid = author.grid;
    const std::vector<TrackText>& table = author.session.table;
    int column = TrackGrid_CursorColumn(author.session, author.editor.selected), row = _CurrentRow();
    if (extend && !grid.blockShown) {
        grid.blockShown = true;
        grid.anchorColumn = std::max(column, 0);
        grid.anchorRow = row;
    }
    if (!extend) grid.blockShown = false;
    if (columns != 0 && !table.empty()) {
        int next = std::max(0, std::min(static_cast<int>(table.size()) - 1, column < 0 ? 0 : column + columns));
        author.editor.selected = table[next].name;
        author.editor.keyRows.clear();
        printf("selected %s\n", table[next].name.c_str());
    }
    if (rows == 0) return (void)fflush(stdout);
    AuthorSession_Jump(static_cast<double>(row) + rows);
    _Tell(what);
}

// + and - (the key of + and = on most keyboards) nudge the key at the cursor; Shift a tenth as far.
static void _Grid_Nudge(int key)
{
    bool tenth = key == '_' || (key == '+' && (vrel_GetKeyModifiers() & KeyModShift) != 0);
    double by = author.grid.nudgeStep * (tenth ? 0.1 : 1.0) * (key == '-' || key == '_' ? -1.0 : 1.0);
    _TellEdit(TrackEditor_Nudge(&author.editor, &author.session, _CurrentRow(), by));
}

static TableBlock _Grid_Block()
{
    int column = TrackGrid_CursorColumn(author.session, author.editor.selected);
    return TrackGrid_Block(author.grid, author.session, column, _CurrentRow());
}

static bool _Grid_BlockKey(int key, bool control)
{
    TrackEditor& editor = author.editor;
    switch (key) {
    case KeyInsert:
    case KEY_DELETE:
        if (!control) return false;
        _TellEdit(TrackEditor_ShiftRows(&editor, &author.session, _Grid_Block(), key == KeyInsert));
        return true;
    case KEY_CTRL_C:
    case KEY_CTRL_X:
        if (!author.grid.blockShown && key == KEY_CTRL_C) return false; // the selected keys or the loop's range, as without the grid
        if (!author.grid.blockShown) _TellEdit({false, "nothing to cut: select a block (Shift+arrows or a drag in the grid)"});
        else _TellEdit(TrackEditor_CopyBlock(&editor, &author.session, _Grid_Block(), key == KEY_CTRL_X));
        return true;
    case KEY_ESCAPE:
        if (!author.grid.blockShown) return false;
        author.grid.blockShown = false;
        return true;
    default: return false;
    }
}

// The keys the grid takes while it is shown; false for the others.
static bool _Author_GridKey(int key)
{
    if (!author.grid.visible) return false;
    int modifiers = vrel_GetKeyModifiers();
    bool shift = (modifiers & KeyModShift) != 0, control = (modifiers & KeyModCtrl) != 0;
    SyncTiming timing = SyncPlayer_GetTiming();
    int rows = control ? timing.rowsPerBeat : 1;
    switch (key) {
    case KeyLeft:
    case KeyRight:
        if (control) return false; // the previous or next key, as without the grid
        _Grid_MoveCursor(key == KeyLeft ? -1 : 1, 0, shift, "");
        return true;
    case KeyUp: _Grid_MoveCursor(0, -rows, shift, control ? "beat back" : "row back"); return true;
    case KeyDown: _Grid_MoveCursor(0, rows, shift, control ? "beat on" : "row on"); return true;
    case KeyPageUp: _Grid_MoveCursor(0, -timing.RowsPerBar(), shift, "bar back"); return true;
    case KeyPageDown: _Grid_MoveCursor(0, timing.RowsPerBar(), shift, "bar on"); return true;
    case '+':
    case '=':
    case '-':
    case '_': _Grid_Nudge(key); return true;
    case '*': TrackEditor_StartPrompt(&author.editor, PromptRowStep, _CurrentRow()); return true;
    case 's': TrackEditor_StartPrompt(&author.editor, PromptNudgeStep, _CurrentRow()); return true;
    default: break;
    }
    if (_Grid_BlockKey(key, control)) return true;
    if (!((key >= '0' && key <= '9') || key == '.')) return false;
    TrackEditor_StartPrompt(&author.editor, PromptValue, _CurrentRow()); // typed straight into the cursor's cell
    TrackEditor_Type(&author.editor, key);
    return true;
}

// Left and Right: a beat; with Shift a row; with Ctrl to the selected track's previous or next key.
static void _Author_StepInTime(int direction)
{
    int modifiers = vrel_GetKeyModifiers();
    const char* const onward = direction > 0 ? "on" : "back";
    if (modifiers & KeyModCtrl) {
        bool found = AuthorSession_JumpToKey(author.session, author.editor.selected, direction > 0);
        if (!found) _Say("no " + std::string(direction > 0 ? "next" : "previous") + " key of " + author.editor.selected, true);
        return _Tell(direction > 0 ? "next key" : "previous key");
    }
    bool oneRow = (modifiers & KeyModShift) != 0;
    AuthorSession_Step(direction * (oneRow ? 1 : SyncPlayer_GetTiming().rowsPerBeat));
    _Tell((std::string(oneRow ? "row " : "beat ") + onward).c_str());
}

// Escape first lists every track again when the list is narrowed; otherwise ending asks once, since
// the undo history ends with the run: Escape again (or q) ends it, any other key goes on.
static void _Author_AskToEnd(int key)
{
    if (key == KEY_ESCAPE && !author.session.filter.empty()) {
        author.session.filter.clear();
        return _Show("every track listed", false);
    }
    if (author.askedToEnd) {
        author.quitting = true;
        vrel_DoProgramExit();
    }
    author.askedToEnd = true;
    _Show("Escape again (or q) ends author mode and its undo history; any other key goes on", false);
}

// The keys author mode takes never reach the show's controller.
static bool _Author_OnKey(int key)
{
    AuthorSession& session = author.session;
    if (author.editor.typing) {
        _Author_Typing(key);
        return true;
    }
    if (TrackEditor_CancelDrag(&author.editor, &session)) _Say("the drag is cancelled: its keys are back where they were", true);
    if (key == KEY_ESCAPE && _Grid_BlockKey(key, false)) return true;
    if (key == KEY_ESCAPE || key == 'q') {
        _Author_AskToEnd(key);
        return true;
    }
    author.askedToEnd = false;
    if (_Author_GridKey(key) || _Author_EditKey(key)) return true;
    author.toldEnd = false; // any move may take the show off its end
    SyncTiming timing = SyncPlayer_GetTiming();
    switch (key) {
    case ' ': AuthorSession_TogglePause(); _Tell(AuthorSession_Paused() ? "paused" : "playing"); break;
    case KeyLeft: _Author_StepInTime(-1); break;
    case KeyRight: _Author_StepInTime(1); break;
    case KeyDown: AuthorSession_Step(-timing.RowsPerBar()); _Tell("bar back"); break;
    case KeyUp: AuthorSession_Step(timing.RowsPerBar()); _Tell("bar on"); break;
    case KeyPageUp: AuthorSession_JumpToSceneKey(false); _Tell("previous scene key"); break;
    case KeyPageDown: AuthorSession_JumpToSceneKey(true); _Tell("next scene key"); break;
    case KeyHome: AuthorSession_Jump(0); _Tell("start"); break;
    case '[': session.loopFrom = static_cast<int>(SyncPlayer_GetRow()); _Tell("loop start"); break;
    case ']': session.loopTo = static_cast<int>(SyncPlayer_GetRow()); _Tell("loop end"); break;
    case 'l':
    case 'L': session.looping = !session.looping; _Tell(session.looping ? "loop on" : "loop off"); break;
    case '\t': session.overlay = static_cast<OverlayMode>((session.overlay + 1) % 3); break;
    case '2': // in the grid a digit types a value: Ctrl+S writes out there (and everywhere)
    case KEY_CTRL_S: _WriteOut(); break;
    default: return false;
    }
    return true;
}

// The pointer: a click on a track's overlay line selects it; on the timeline, a key is taken and
// dragged in time, its value kept (with Shift, in value only), and saved where it is let go; a click
// that does not move it changes nothing. A press on the ruler along the strip's foot, away from the
// keys, seeks there, and the row follows the pointer until it is let go.
static void _Author_Seek(vrel_PointerEvent event, vec2 point)
{
    double row = Timeline_Row(author.timeline, author.seekOrigin, point.x);
    AuthorSession_Jump(floor(row + 0.5));
    if (event != PointerRelease) return;
    author.seeking = false;
    _Tell("seek");
}

// The keys of the selected track inside the box, selected when it is let go (a box too small to hold
// one clears the selection).
static void _Author_Box(vrel_PointerEvent event, vec2 point)
{
    author.boxTo = point;
    if (event != PointerRelease) return;
    author.boxing = false;
    const TrackText* track = AuthorSession_FindTrack(author.session, author.editor.selected);
    if (track == nullptr) return;
    double row = SyncPlayer_GetRow();
    double fromRow = Timeline_Row(author.timeline, row, fminf(author.boxFrom.x, point.x));
    double toRow = Timeline_Row(author.timeline, row, fmaxf(author.boxFrom.x, point.x));
    float low = Timeline_Value(author.timeline, fminf(author.boxFrom.y, point.y));
    float high = Timeline_Value(author.timeline, fmaxf(author.boxFrom.y, point.y));
    std::set<int> rows;
    for (const track_key& key : track->keys)
        if (key.row >= fromRow && key.row <= toRow && key.value >= low && key.value <= high) rows.insert(key.row);
    TrackEditor_SelectKeys(&author.editor, rows);
    _TellEdit({true, std::to_string(rows.size()) + (rows.size() == 1 ? " key of " : " keys of ") + track->name + " selected"});
}

// In the grid a press puts the cursor on the cell (its track, its row), and a drag from there selects
// the block to the cell under the pointer; the cells are read at the rows the grid showed at the press,
// so the rows scrolling after the cursor never run away with the pointer. The wheel scrolls the rows.
static bool _Author_GridPointer(vrel_PointerEvent event, vec2 point)
{
    TrackGrid& grid = author.grid;
    if (!grid.visible) return false;
    if (event == PointerWheelUp || event == PointerWheelDown) {
        AuthorSession_Step(event == PointerWheelUp ? -1 : 1);
        return true;
    }
    int column = 0, row = 0;
    if (event == PointerPress) author.gridOrigin = SyncPlayer_GetRow();
    bool onCell = TrackGrid_CellAt(grid, author.timeline.visible, author.gridOrigin, point, &column, &row);
    if (event == PointerPress && !onCell) return false;
    if (event == PointerPress) author.gridPressed = true;
    if (!author.gridPressed) return false;
    if (event == PointerRelease) author.gridPressed = false;
    if (!onCell) return true;
    const std::vector<TrackText>& table = author.session.table;
    column = std::max(0, std::min(column, static_cast<int>(table.size()) - 1));
    if (event == PointerPress) {
        grid.blockShown = false;
        grid.anchorColumn = column;
        grid.anchorRow = row;
    } else {
        grid.blockShown = grid.blockShown || column != grid.anchorColumn || row != grid.anchorRow;
    }
    if (!table.empty() && author.editor.selected != table[column].name) {
        author.editor.selected = table[column].name;
        author.editor.keyRows.clear();
    }
    AuthorSession_Jump(row);
    if (event == PointerRelease) _Tell(grid.blockShown ? "block" : "cell");
    return true;
}

static void _Author_OnPointer(vrel_PointerEvent event, vec2 point)
{
    TrackEditor& editor = author.editor;
    double row = SyncPlayer_GetRow();
    if (event == PointerWheelUp || event == PointerWheelDown) return (void)_Author_GridPointer(event, point);
    if (author.seeking) return _Author_Seek(event, point);
    if (author.boxing) return _Author_Box(event, point);
    if (_Author_GridPointer(event, point)) return;
    if (event == PointerPress) {
        std::string name = AuthorSession_OverlayTrackAt(author.session, point);
        if (!name.empty()) {
            editor.selected = name;
            editor.keyRows.clear();
            return _TellEdit({true, "selected " + name});
        }
        if (!Timeline_Contains(author.timeline, point)) return;
        const TrackText* track = AuthorSession_FindTrack(author.session, editor.selected);
        int key = track != nullptr ? Timeline_KeyAt(author.timeline, *track, row, point) : -1;
        if (key < 0 && Timeline_OnRuler(author.timeline, point)) {
            author.seeking = true;
            author.seekOrigin = row;
            return _Author_Seek(event, point);
        }
        if (key < 0 && track != nullptr) {
            author.boxing = true;
            author.boxFrom = author.boxTo = point;
            return;
        }
        bool valueOnly = (vrel_GetKeyModifiers() & KeyModShift) != 0;
        author.timeline.rangeHeld = TrackEditor_DragStart(&editor, &author.session, key, valueOnly);
        author.pressedAt = point;
        author.dragging = false;
        return;
    }
    if (event == PointerRelease) author.timeline.rangeHeld = false;
    if (editor.dragKey < 0) return;
    // The key stays put until the pointer leaves the press's spot: a click only selects, even while
    // the show plays on under the pointer.
    author.dragging = author.dragging || hypotf(point.x - author.pressedAt.x, point.y - author.pressedAt.y) > CLICK_SLOP;
    if (author.dragging) {
        int pointedRow = static_cast<int>(floor(Timeline_Row(author.timeline, row, point.x) + 0.5));
        TrackEditor_DragTo(&editor, &author.session, pointedRow, Timeline_Value(author.timeline, point.y));
    }
    if (event == PointerRelease) _TellEdit(TrackEditor_DragEnd(&editor, &author.session));
}

// ---------------------------------------------------------------------------------------------
// Live assets: the music, the pictures and the shaders the show loaded are loaded again when their
// files are saved; a file that does not load keeps what was there, as a broken table does.

static void _Author_WatchAssets()
{
    const SyncPlayer* player = _SyncPlayer_GetSingleton();
    if (player->music != nullptr && player->music->path[0] != '\0') FileWatch_Add(&author.assets, player->music->path);
    for (const LoadedImage& loaded : Image_LoadedFiles()) FileWatch_Add(&author.assets, loaded.path);
    for (Shader* shader : Shader_LoadedFromFiles())
        for (const std::string& file : Shader_GetFiles(shader)) FileWatch_Add(&author.assets, file);
}

// A shader that does not build keeps drawing with its last good program; the message line says where
// the compiler stopped. A saved file a shader includes builds it again as well.
static void _Author_ReloadShaders(const std::string& path)
{
    for (Shader* shader : Shader_LoadedFromFiles()) {
        std::vector<std::string> files = Shader_GetFiles(shader);
        if (std::find(files.begin(), files.end(), path) == files.end()) continue;
        if (Shader_Reload(shader)) printf("reloaded %s\n", path.c_str());
        else _Say(Shader_GetError(shader) + " (the last good shader stays)", true);
        for (const std::string& file : Shader_GetFiles(shader)) FileWatch_Add(&author.assets, file); // a new include is watched too
    }
}

// A saved music decodes beside the show, which plays on with the old one; once it is in, the new one
// goes on where the show is, playing or paused as it was, and the waveform follows it.
static void _Author_StartMusicReload(const Music* music)
{
    if (author.musicReload != nullptr) {
        author.musicSavedAgain = true;
        return;
    }
    double rowsPerSecond = _SyncPlayer_GetSingleton()->rowsPerSecond;
    author.musicReload = MusicReload_Start(music->path, 1.0 / (rowsPerSecond * author.timeline.binsPerRow));
}

static void _Author_SwitchMusic(Music* music)
{
    if (author.musicReload == nullptr || !MusicReload_Ready(author.musicReload)) return;
    std::vector<float> peaks;
    Music* fresh = MusicReload_Take(author.musicReload, &peaks);
    author.musicReload = nullptr;
    if (fresh == nullptr) {
        _Say(std::string(music->path) + ": the new music does not load; the previous one plays on", true);
    } else {
        // A shorter music past whose end the show was stands at its end (as --row past the end does),
        // where seeking and playing go on from.
        double row = SyncPlayer_GetRow(), rowsPerSecond = _SyncPlayer_GetSingleton()->rowsPerSecond;
        double endRow = floor(Music_GetLengthSeconds(fresh) * rowsPerSecond);
        Music_Adopt(music, fresh);
        SyncPlayer_SetFractionalRow(std::min(row, endRow));
        author.timeline.envelope.swap(peaks);
        if (row > endRow)
            printf("reloaded %s: the new music ends at row %.2f, before row %.2f where the show was: it stands at its end\n",
                   music->path, endRow, row);
        else
            printf("reloaded %s: the music goes on at row %.2f\n", music->path, row);
    }
    if (author.musicSavedAgain) _Author_StartMusicReload(music);
    author.musicSavedAgain = false;
}

static void _Author_ReloadAssets()
{
    Music* music = _SyncPlayer_GetSingleton()->music;
    for (const std::string& path : FileWatch_Saved(&author.assets)) {
        if (music != nullptr && path == music->path) FileSettle_Saved(&author.musicSave, path);
        for (const LoadedImage& loaded : Image_LoadedFiles()) {
            if (loaded.path != path) continue;
            if (Image_Reload(loaded)) printf("reloaded %s\n", path.c_str());
            else _Say(path + ": the new picture does not load; the previous one stays", true);
        }
        _Author_ReloadShaders(path);
    }
    if (music != nullptr && FileSettle_Ready(&author.musicSave, music->path)) _Author_StartMusicReload(music);
    if (music != nullptr) _Author_SwitchMusic(music);
    fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// The show's end: where the show would exit, the author is left at its end to look and go back

// A show that fails (a status of its own) ends the run with it.
static void _Author_OnExit(int status)
{
    if (status == 0 && !author.quitting && author.inShowUpdate) throw ShowEnded();
}

static void _Author_HoldAtTheEnd()
{
    if (!AuthorSession_Paused()) SyncPlayer_Pause(true);
    if (!author.toldEnd) _Tell("the show ended itself; paused at its end (Home or a jump goes on)");
    author.toldEnd = true;
}

// ---------------------------------------------------------------------------------------------
// The show's callbacks, wrapped

static void _Author_Init()
{
    author.show.init();
    printf("author: watching %s (each save reloads the show; 2 writes the tracks to %s)\n", author.options.table.c_str(),
           author.options.out.c_str());
    if (!AuthorSession_Open(&author.session, author.options.table)) _TellReload(ReloadFailed);
    _TellMismatches();
    TrackEditor_SelectFirst(&author.editor, author.session);
    const SyncPlayer* player = _SyncPlayer_GetSingleton();
    if (!_SameTiming(author.session.timing, SyncPlayer_GetTiming()) && author.session.error.empty()) _FollowTiming();
    else if (player->music != nullptr) Timeline_LoadMusic(&author.timeline, player->music->path, player->rowsPerSecond);
    AuthorSession& session = author.session;
    session.looping = author.options.loop;
    session.loopFrom = author.options.loopFrom;
    session.loopTo = author.options.loopTo;
    if (author.options.paused) SyncPlayer_Pause(true);
    if (player->music != nullptr) {
        double endRow = floor(Music_GetLengthSeconds(player->music) * player->rowsPerSecond);
        if (author.options.row > endRow) {
            fprintf(stderr, "author: --row %.10g lies past the end of the music; starting at its end, row %.10g\n", author.options.row, endRow);
            author.options.row = endRow;
        }
    }
    AuthorSession_Jump(author.options.row);
    SyncPlayer_UpdateRow();
    _Author_WatchAssets();
    vrel_SetKeyCallback(_Author_OnKey);
    vrel_SetPointerCallback(_Author_OnPointer);
    _vrel_SetExitHandler(_Author_OnExit);
    _Tell("started");
}

static void _Author_Update()
{
    if (AuthorSession_TableChanged(&author.session)) _TellReload(AuthorSession_Reload(&author.session));
    _Author_ReloadAssets();
    author.inShowUpdate = true;
    try {
        author.show.update();
    } catch (const ShowEnded&) {
        _Author_HoldAtTheEnd();
    }
    author.inShowUpdate = false;
    AuthorSession_KeepInLoop(author.session);
}

// The message line sits on the timeline's top edge (at the foot of the window when it is hidden), and
// grows upward to wrap a long message at the window's width.
static void _Author_DrawMessage()
{
    if (author.message.text.empty() || vrel_GetElapsedSeconds() > author.message.shownUntil) return;
    int columns = (640 - 8) / Font_GetDebugFont()->characterWidth;
    std::vector<std::string> lines = AuthorSession_Wrap(author.message.text, columns);
    if (lines.size() > MESSAGE_MAX_LINES) lines.resize(MESSAGE_MAX_LINES);
    s16 bottom = static_cast<s16>(author.timeline.visible ? TIMELINE_HEIGHT + 2 : 2);
    s16 top = static_cast<s16>(bottom + MESSAGE_LINE_HEIGHT * static_cast<int>(lines.size()));
    DrawRectangle(0, bottom, 640, top, MESSAGE_BACKGROUND);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawText(4, static_cast<s16>(top - 2 - MESSAGE_LINE_HEIGHT * static_cast<int>(i)), lines[i].c_str(),
                 author.message.failure ? MESSAGE_FAILURE : MESSAGE_TEXT);
}

static void _Author_Draw()
{
    author.show.draw();
    vrel_InitOrthoProjection();
    Draw_Color4f(1, 1, 1, 1); // the show's last colour must not fade the author's text
    Timeline_Draw(&author.timeline, AuthorSession_FindTrack(author.session, author.editor.selected),
                  AuthorSession_FindTrack(author.session, "scene"), SyncPlayer_GetRow(), SyncPlayer_GetTiming(), author.editor.keyRows);
    if (author.boxing)
        DrawRectangleLines(static_cast<s16>(author.boxFrom.x), static_cast<s16>(author.boxFrom.y), static_cast<s16>(author.boxTo.x),
                           static_cast<s16>(author.boxTo.y), BOX_COLOUR);
    // Under the grid the overlay keeps to one line: the grid shows every track.
    OverlayMode overlay = author.session.overlay;
    if (author.grid.visible) {
        bool typingValue = author.editor.typing && author.editor.prompt == PromptValue;
        TrackGrid_Draw(&author.grid, author.session, author.editor.selected, SyncPlayer_GetRow(), SyncPlayer_GetTiming(),
                       author.timeline.visible, typingValue ? &author.editor.typed : nullptr);
        if (overlay == OverlayFull) author.session.overlay = OverlayCompact;
    }
    AuthorSession_DrawOverlay(author.session, author.editor.selected, TrackEditor_Prompt(author.editor));
    author.session.overlay = overlay;
    _Author_DrawMessage();
}

// ---------------------------------------------------------------------------------------------

int AuthorMode_Run(const RunOptions& options, const ShowCallbacks& show)
{
    int trackCount = 0;
    RunModes_CompiledTracks(&trackCount);
    if (trackCount == 0) {
        fprintf(stderr, "author: this show registered no compiled-in tracks to author; build it with vrel_add_tracks "
                        "(CMake) and its table\n");
        return 1;
    }
    author.options = options;
    author.show = show;
    if (author.options.table.empty()) author.options.table = RunModes_TablePath();
    // A table that is not there yet may be written during the run; a folder or an unreadable file is a mistake.
    struct stat info;
    const char* table = author.options.table.c_str();
    if (stat(table, &info) == 0 && (S_ISDIR(info.st_mode) || access(table, R_OK) != 0)) {
        fprintf(stderr, "author: %s: %s; give the table file to author\n", table, S_ISDIR(info.st_mode) ? "a folder" : strerror(errno));
        return 2;
    }
    vrel_SetAssertPrompts(false);
    vrel_SetWindowTitle(("author: " + author.options.table + " (Press 2 to write sync tracks)").c_str());
    // A window, straight into the show: the author looks at it beside an editor.
    u32 flags = show.flags & ~static_cast<u32>(FlagFullScreen | FlagSplashScreen | FlagHoldA);
    vrel_InitSystem(show.platformName, show.aspect, _Author_Init, _Author_Update, _Author_Draw, flags);
    return 0;
}
