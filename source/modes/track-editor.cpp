// Editing tracks inside the running show: selection, the edits, undo and redo, dragging.
#include "track-editor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

// ---------------------------------------------------------------------------------------------
// Selection

void TrackEditor_SelectFirst(TrackEditor* editor, const AuthorSession& session)
{
    if (AuthorSession_FindTrack(session, editor->selected) == nullptr && !session.table.empty())
        editor->selected = session.table.front().name;
}

void TrackEditor_SelectNext(TrackEditor* editor, const AuthorSession& session, int step)
{
    std::vector<std::string> names = AuthorSession_ListedTracks(session);
    int count = static_cast<int>(names.size());
    if (count == 0) return;
    int at = static_cast<int>(std::find(names.begin(), names.end(), editor->selected) - names.begin());
    if (at == count) at = step > 0 ? -1 : 0; // the selection is not listed: the first (or the last) one
    editor->selected = names[((at + step) % count + count) % count];
    editor->keyRows.clear();
}

std::string TrackEditor_Prompt(const TrackEditor& editor)
{
    if (!editor.typing) return "";
    std::string typed = ": " + editor.typed + "_  (Enter ";
    switch (editor.prompt) {
    case PromptRow: return "go to row" + typed + "goes, Escape cancels)";
    case PromptTrackName: return "new track" + typed + "adds it to the table, Escape cancels)";
    case PromptFilter: return "tracks named like" + typed + "or Escape ends the typing; an empty name lists all)";
    case PromptRowStep: return "rows the cursor moves after a value" + typed + "sets, Escape cancels)";
    case PromptNudgeStep: return "what + and - add to a key" + typed + "sets, Escape cancels)";
    default: return "value for " + editor.selected + " at row " + std::to_string(editor.typedRow) + typed + "sets, Escape cancels)";
    }
}

void TrackEditor_StartPrompt(TrackEditor* editor, PromptKind kind, int row)
{
    editor->typing = true;
    editor->prompt = kind;
    editor->typed.clear();
    editor->typedRow = row;
}

// Numbers take digits, a point, a sign and an exponent; names take what a track name may hold.
static bool _Editor_Takes(PromptKind kind, int key)
{
    bool digit = key >= '0' && key <= '9';
    if (kind == PromptRow || kind == PromptRowStep) return digit;
    if (kind == PromptValue || kind == PromptNudgeStep) return digit || key == '.' || key == '-' || key == 'e' || key == 'E';
    return digit || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || key == '_' || key == ':';
}

bool TrackEditor_Type(TrackEditor* editor, int key)
{
    const int backspace = 8, deleteKey = 127;
    if (key == backspace || key == deleteKey) {
        if (!editor->typed.empty()) editor->typed.pop_back();
        return true;
    }
    if (!_Editor_Takes(editor->prompt, key)) return false;
    editor->typed += static_cast<char>(key);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Edits

static int _Editor_KeyIndex(const std::vector<track_key>& keys, int row)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].row == row) return static_cast<int>(i);
    return -1;
}

static bool _Editor_SameKey(const track_key& a, const track_key& b)
{
    return a.row == b.row && a.value == b.value && a.type == b.type;
}

// The rows whose keys differ between two versions of a track (each in row order), in order: the keys
// an edit changed.
static std::vector<int> _Editor_ChangedRows(const std::vector<track_key>& a, const std::vector<track_key>& b)
{
    std::vector<int> rows;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        bool fromA = j == b.size() || (i < a.size() && a[i].row <= b[j].row);
        bool fromB = i == a.size() || (j < b.size() && b[j].row <= a[i].row);
        if (!(fromA && fromB && _Editor_SameKey(a[i], b[j]))) rows.push_back(fromA ? a[i].row : b[j].row);
        i += fromA;
        j += fromB;
    }
    return rows;
}

// The keys (in row order) whose rows are among rows (in order), or with inside false the others.
static std::vector<track_key> _Editor_KeysAt(const std::vector<track_key>& keys, const std::vector<int>& rows, bool inside)
{
    std::vector<track_key> kept;
    auto row = rows.begin();
    for (const track_key& key : keys) {
        while (row != rows.end() && *row < key.row) ++row;
        if ((row != rows.end() && *row == key.row) == inside) kept.push_back(key);
    }
    return kept;
}

static bool _Editor_SameKeys(const std::vector<track_key>& a, const std::vector<track_key>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), _Editor_SameKey);
}

static EditResult _Editor_Refused(const std::string& why) { return {false, why}; }

// New keys for tracks, by name, as one edit.
typedef std::vector<std::pair<std::string, std::vector<track_key>>> TracksKeys;

// Saves a new edit of the tracks' keys in one save and keeps it as one undo step; tracks whose keys
// are as they were take no part (with none changed: no save, no undo step).
static EditResult _Editor_CommitTracks(TrackEditor* editor, AuthorSession* session, const TracksKeys& tracks, const std::string& done)
{
    TrackEdit edit;
    std::vector<KeysChange> changes;
    for (const auto& named : tracks) {
        const TrackText* track = AuthorSession_FindTrack(*session, named.first);
        if (track == nullptr || _Editor_SameKeys(track->keys, named.second)) continue;
        edit.tracks.push_back({named.first, track->keys, named.second, {}, {}});
        changes.push_back({named.first, named.second, {}, {}});
    }
    if (changes.empty()) return {true, ""};
    std::string error;
    if (!AuthorSession_ReplaceKeys(session, &changes, &error)) return _Editor_Refused(error);
    for (size_t i = 0; i < changes.size(); ++i) edit.tracks[i].beforeLines = std::move(changes[i].replacedLines);
    editor->done.push_back(std::move(edit));
    editor->undone.clear();
    return {true, done};
}

// Saves a new edit of the selected track.
static EditResult _Editor_Commit(TrackEditor* editor, AuthorSession* session, const std::vector<track_key>& keys, const std::string& done)
{
    return _Editor_CommitTracks(editor, session, {{editor->selected, keys}}, done);
}

// The selected track's keys, or why there are none to edit.
static const TrackText* _Editor_Track(const TrackEditor& editor, const AuthorSession& session, std::string* why)
{
    const TrackText* track = AuthorSession_FindTrack(session, editor.selected);
    if (track == nullptr) *why = editor.selected.empty() ? "no track selected" : "the table has no track " + editor.selected;
    return track;
}

static std::string _Editor_Where(const TrackEditor& editor, int row)
{
    return editor.selected + " at row " + std::to_string(row);
}

EditResult TrackEditor_SetValue(TrackEditor* editor, AuthorSession* session, int row, const std::string& typed)
{
    std::string why;
    const TrackText* track = _Editor_Track(*editor, *session, &why);
    if (track == nullptr) return _Editor_Refused(why);
    char* end = nullptr;
    double number = strtod(typed.c_str(), &end);
    if (typed.empty() || *end != '\0' || !std::isfinite(number)) return _Editor_Refused("not a number: '" + typed + "'");
    float value = static_cast<float>(number);
    // A number a key cannot hold is refused as it is, never stored as something else (inf, or 0).
    if (!std::isfinite(value) || (value == 0.0f && number != 0.0))
        return _Editor_Refused("out of range for a key's value: '" + typed + "' (a float holds about 1e-38 to 3e38)");
    std::vector<track_key> keys = track->keys;
    int index = _Editor_KeyIndex(keys, row);
    if (index >= 0) {
        keys[index].value = value;
    } else {
        size_t at = 0;
        while (at < keys.size() && keys[at].row < row) ++at;
        key_type type = at > 0 ? keys[at - 1].type : KEY_STEP;
        keys.insert(keys.begin() + static_cast<long>(at), track_key{row, value, type});
    }
    return _Editor_Commit(editor, session, keys, "set " + _Editor_Where(*editor, row) + " to " + sync_value_text(value));
}

// The selected track's keys and the index of its key at the row; "" when found, else why not.
static std::string _Editor_KeyAt(const TrackEditor& editor, const AuthorSession& session, int row, std::vector<track_key>* keys,
                                 int* index)
{
    std::string why;
    const TrackText* track = _Editor_Track(editor, session, &why);
    if (track == nullptr) return why;
    *keys = track->keys;
    *index = _Editor_KeyIndex(*keys, row);
    return *index < 0 ? "no key of " + _Editor_Where(editor, row) : "";
}

// The selected keys that the track still has, or, with none selected, the key at the row.
static std::string _Editor_Targets(const TrackEditor& editor, const AuthorSession& session, int row, std::vector<track_key>* keys,
                                   std::vector<int>* indices)
{
    int index = -1;
    std::string why = _Editor_KeyAt(editor, session, row, keys, &index);
    if (editor.keyRows.empty()) {
        if (why.empty()) indices->push_back(index);
        return why;
    }
    for (size_t i = 0; i < keys->size(); ++i)
        if (editor.keyRows.count((*keys)[i].row) > 0) indices->push_back(static_cast<int>(i));
    return indices->empty() ? "the selected keys of " + editor.selected + " are gone" : "";
}

static std::string _Editor_What(const TrackEditor& editor, const std::vector<track_key>& keys, const std::vector<int>& indices)
{
    if (indices.size() == 1) return _Editor_Where(editor, keys[indices[0]].row);
    return std::to_string(indices.size()) + " keys of " + editor.selected;
}

EditResult TrackEditor_CycleType(TrackEditor* editor, AuthorSession* session, int row, int step)
{
    std::vector<track_key> keys;
    std::vector<int> indices;
    std::string why = _Editor_Targets(*editor, *session, row, &keys, &indices);
    if (!why.empty()) return _Editor_Refused(why);
    for (int index : indices) keys[index].type = static_cast<key_type>(((keys[index].type + step) % 4 + 4) % 4);
    std::string what = _Editor_What(*editor, keys, indices);
    return _Editor_Commit(editor, session, keys, what + (indices.size() == 1 ? " is" : " are") + " now " +
                                                     TrackTable_TypeName(keys[indices[0]].type));
}

EditResult TrackEditor_DeleteKey(TrackEditor* editor, AuthorSession* session, int row)
{
    std::vector<track_key> keys;
    std::vector<int> indices;
    std::string why = _Editor_Targets(*editor, *session, row, &keys, &indices);
    if (!why.empty()) return _Editor_Refused(why);
    std::string what = _Editor_What(*editor, keys, indices);
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) keys.erase(keys.begin() + *index);
    editor->keyRows.clear();
    return _Editor_Commit(editor, session, keys, "deleted " + std::string(indices.size() == 1 ? "the key of " : "") + what);
}

EditResult TrackEditor_Nudge(TrackEditor* editor, AuthorSession* session, int row, double by)
{
    std::vector<track_key> keys;
    int index = -1;
    std::string why = _Editor_KeyAt(*editor, *session, row, &keys, &index);
    if (!why.empty()) return _Editor_Refused(why + " to nudge");
    const double limit = 1e30; // far inside what a float holds: the table reads back every such value
    double value = std::round((keys[index].value + by) * 1e6) / 1e6; // steps of a tenth add up without float dust
    keys[index].value = static_cast<float>(std::max(-limit, std::min(limit, value)));
    return _Editor_Commit(editor, session, keys, "nudged " + _Editor_Where(*editor, row) + " to " + sync_value_text(keys[index].value));
}

void TrackEditor_SelectKeys(TrackEditor* editor, const std::set<int>& rows) { editor->keyRows = rows; }

// The copy keeps its rows counted from the block's first row: the first selected key, or the loop's start.
EditResult TrackEditor_Copy(TrackEditor* editor, const AuthorSession& session, int fromRow, int toRow)
{
    std::string why;
    const TrackText* track = _Editor_Track(*editor, session, &why);
    if (track == nullptr) return _Editor_Refused(why);
    bool range = editor->keyRows.empty();
    if (range && toRow <= fromRow)
        return _Editor_Refused("nothing to copy: select keys (a click, Shift+click or a box) or set a loop range with [ and ]");
    int first = range ? fromRow : *editor->keyRows.begin();
    std::vector<track_key> copied;
    for (track_key key : track->keys) {
        bool taken = range ? key.row >= fromRow && key.row < toRow : editor->keyRows.count(key.row) > 0;
        if (!taken) continue;
        key.row -= first;
        copied.push_back(key);
    }
    if (copied.empty()) return _Editor_Refused("no keys of " + editor->selected + " to copy there");
    editor->copied = {{copied}, 0};
    return {true, "copied " + std::to_string(copied.size()) + " keys of " + editor->selected};
}

static int _Editor_Column(const AuthorSession& session, const std::string& name)
{
    for (size_t i = 0; i < session.table.size(); ++i)
        if (session.table[i].name == name) return static_cast<int>(i);
    return -1;
}

static bool _Editor_Inside(int row, long long firstRow, long long rows) { return row >= firstRow && row < firstRow + rows; }

static void _Editor_SortByRow(std::vector<track_key>* keys)
{
    std::sort(keys->begin(), keys->end(), [](const track_key& a, const track_key& b) { return a.row < b.row; });
}

// A column of the copied block over a track, its first row at row: over the block's rows, or only
// over the rows of its keys. False when a key would land past the last row a table holds.
static bool _Editor_PasteColumn(const std::vector<track_key>& column, int blockRows, const TrackText& track, int row,
                                std::vector<track_key>* keys, std::set<int>* pastedRows)
{
    std::vector<track_key> placed;
    for (track_key key : column) {
        if (static_cast<long long>(key.row) + row > INT_MAX) return false;
        key.row += row;
        pastedRows->insert(key.row);
        placed.push_back(key);
    }
    if (blockRows > 0) {
        keys->clear();
        for (const track_key& key : track.keys)
            if (!_Editor_Inside(key.row, row, blockRows)) keys->push_back(key);
    } else {
        *keys = _Editor_KeysAt(track.keys, std::vector<int>(pastedRows->begin(), pastedRows->end()), false);
    }
    keys->insert(keys->end(), placed.begin(), placed.end());
    _Editor_SortByRow(keys);
    return true;
}

EditResult TrackEditor_Paste(TrackEditor* editor, AuthorSession* session, int row)
{
    std::string why;
    const TrackText* track = _Editor_Track(*editor, *session, &why);
    if (track == nullptr) return _Editor_Refused(why);
    const KeyBlock& copied = editor->copied;
    if (copied.columns.empty()) return _Editor_Refused("nothing copied yet (Ctrl+C copies)");
    int first = _Editor_Column(*session, editor->selected);
    int columns = std::min(static_cast<int>(copied.columns.size()), static_cast<int>(session->table.size()) - first);
    TracksKeys pasted;
    std::set<int> rows;
    size_t count = 0;
    for (int i = 0; i < columns; ++i) {
        std::vector<track_key> keys;
        rows.clear();
        if (!_Editor_PasteColumn(copied.columns[i], copied.rows, session->table[first + i], row, &keys, &rows))
            return _Editor_Refused("cannot paste at row " + std::to_string(row) + ": the keys would go past the last row a table holds");
        pasted.push_back({session->table[first + i].name, keys});
        count += copied.columns[i].size();
    }
    std::string what = "pasted " + std::to_string(count) + " keys at " + _Editor_Where(*editor, row);
    if (copied.rows > 0) what += " (" + std::to_string(columns) + " tracks x " + std::to_string(copied.rows) + " rows)";
    if (columns < static_cast<int>(copied.columns.size()))
        what += "; " + std::to_string(copied.columns.size() - columns) + " copied tracks left out: no tracks there";
    EditResult result = _Editor_CommitTracks(editor, session, pasted, what);
    if (result.done && columns == 1) editor->keyRows = rows;
    return result;
}

// The table's tracks a block covers (as far as the table goes).
static std::vector<const TrackText*> _Editor_BlockTracks(const AuthorSession& session, const TableBlock& block)
{
    std::vector<const TrackText*> tracks;
    for (int column = std::max(0, block.firstColumn);
         column < static_cast<int>(session.table.size()) && column < block.firstColumn + block.columns; ++column)
        tracks.push_back(&session.table[column]);
    return tracks;
}

static std::string _Editor_BlockSize(size_t tracks, int rows)
{
    return std::to_string(tracks) + (tracks == 1 ? " track" : " tracks") + " x " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

EditResult TrackEditor_CopyBlock(TrackEditor* editor, AuthorSession* session, const TableBlock& block, bool cut)
{
    std::vector<const TrackText*> tracks = _Editor_BlockTracks(*session, block);
    if (tracks.empty() || block.rows <= 0) return _Editor_Refused("no block to copy");
    KeyBlock copied;
    copied.rows = block.rows;
    TracksKeys cleared;
    size_t count = 0;
    for (const TrackText* track : tracks) {
        std::vector<track_key> column, kept;
        for (track_key key : track->keys) {
            if (!_Editor_Inside(key.row, block.firstRow, block.rows)) {
                kept.push_back(key);
                continue;
            }
            key.row -= block.firstRow;
            column.push_back(key);
        }
        count += column.size();
        copied.columns.push_back(column);
        cleared.push_back({track->name, kept});
    }
    editor->copied = copied;
    std::string what = std::to_string(count) + " keys from row " + std::to_string(block.firstRow) + " (" +
                       _Editor_BlockSize(tracks.size(), block.rows) + ")";
    if (!cut) return {true, "copied " + what};
    return _Editor_CommitTracks(editor, session, cleared, "cut " + what);
}

EditResult TrackEditor_ShiftRows(TrackEditor* editor, AuthorSession* session, const TableBlock& block, bool insert)
{
    std::vector<const TrackText*> tracks = _Editor_BlockTracks(*session, block);
    if (tracks.empty() || block.rows <= 0) return _Editor_Refused("no tracks to shift");
    TracksKeys shifted;
    for (const TrackText* track : tracks) {
        std::vector<track_key> keys;
        for (track_key key : track->keys) {
            if (key.row >= block.firstRow && insert) {
                if (static_cast<long long>(key.row) + block.rows > INT_MAX)
                    return _Editor_Refused("cannot insert rows: a key of " + track->name + " would go past the last row a table holds");
                key.row += block.rows;
            } else if (key.row >= block.firstRow) {
                if (_Editor_Inside(key.row, block.firstRow, block.rows)) continue;
                key.row -= block.rows;
            }
            keys.push_back(key);
        }
        shifted.push_back({track->name, keys});
    }
    bool everyTrack = tracks.size() == session->table.size();
    std::string what = std::string(insert ? "inserted " : "removed ") + std::to_string(block.rows) + (block.rows == 1 ? " row" : " rows") +
                       " at row " + std::to_string(block.firstRow) + (everyTrack ? " in every track" : " in " + std::to_string(tracks.size()) +
                       (tracks.size() == 1 ? " track" : " tracks"));
    EditResult result = _Editor_CommitTracks(editor, session, shifted, what);
    if (result.done && result.said.empty()) result.said = what + " (no keys moved)";
    return result;
}

EditResult TrackEditor_NewTrack(TrackEditor* editor, AuthorSession* session, const std::string& name)
{
    TrackEdit edit;
    edit.newTrack = name;
    std::string error;
    if (!AuthorSession_AddTrack(session, name, &edit.addedText, &error)) return _Editor_Refused(error);
    editor->done.push_back(edit);
    editor->undone.clear();
    editor->selected = name;
    editor->keyRows.clear();
    return {true, "added the track " + name + " to the table (Enter sets its first key)"};
}

// A new track is taken back only while the table still ends with the text it added.
static EditResult _Editor_ReplayNewTrack(AuthorSession* session, const TrackEdit& edit, bool backwards, const char* what)
{
    std::string error;
    bool done = backwards ? AuthorSession_TakeBack(session, edit.addedText, &error) : AuthorSession_Append(session, edit.addedText, &error);
    if (!done) return _Editor_Refused(std::string("cannot ") + what + " the new track " + edit.newTrack + ": " + error);
    return {true, std::string(what) + (backwards ? ": removed the new track " : ": added the track ") + edit.newTrack};
}

// One track's side of an undo or redo: only the rows the edit changed are put back, in the track as
// it is now, and only while they still hold what the edit left there. "" when it can, else why not.
static std::string _Editor_ReplayTrack(const AuthorSession& session, const KeysEdit& side, bool backwards, const char* what,
                                       KeysChange* change)
{
    const std::vector<track_key>& goal = backwards ? side.before : side.after;
    const std::vector<track_key>& left = backwards ? side.after : side.before;
    const TrackText* track = AuthorSession_FindTrack(session, side.track);
    if (track == nullptr) return std::string("cannot ") + what + ": the table has no track " + side.track + " now";
    std::vector<int> rows = _Editor_ChangedRows(side.before, side.after);
    if (!_Editor_SameKeys(_Editor_KeysAt(track->keys, rows, true), _Editor_KeysAt(left, rows, true)))
        return std::string("cannot ") + what + " on " + side.track + ": its keys there have changed since";
    std::vector<track_key> keys = _Editor_KeysAt(track->keys, rows, false);
    for (const track_key& key : _Editor_KeysAt(goal, rows, true)) keys.push_back(key);
    _Editor_SortByRow(&keys);
    *change = {side.track, keys, backwards ? side.beforeLines : side.afterLines, {}};
    return "";
}

// Undo and redo move an edit between the two lists. Every track of the edit goes back in one save or
// none does; the side put back is saved with its own lines, and the lines of the side it leaves are taken.
static EditResult _Editor_ReplayKeys(AuthorSession* session, TrackEdit* edit, bool backwards, const char* what)
{
    std::vector<KeysChange> changes(edit->tracks.size());
    for (size_t i = 0; i < edit->tracks.size(); ++i) {
        std::string why = _Editor_ReplayTrack(*session, edit->tracks[i], backwards, what, &changes[i]);
        if (!why.empty()) return _Editor_Refused(why);
    }
    std::string error;
    if (!AuthorSession_ReplaceKeys(session, &changes, &error)) return _Editor_Refused(error);
    for (size_t i = 0; i < changes.size(); ++i)
        (backwards ? edit->tracks[i].afterLines : edit->tracks[i].beforeLines) = std::move(changes[i].replacedLines);
    std::string on = edit->tracks.size() == 1 ? edit->tracks[0].track : std::to_string(edit->tracks.size()) + " tracks";
    return {true, std::string(what) + " on " + on};
}

static EditResult _Editor_Replay(AuthorSession* session, std::vector<TrackEdit>* from, std::vector<TrackEdit>* to, bool backwards,
                                 const char* what)
{
    if (from->empty()) return _Editor_Refused(std::string("nothing to ") + what);
    TrackEdit& edit = from->back(); // changed only where it succeeds
    EditResult result = edit.newTrack.empty() ? _Editor_ReplayKeys(session, &edit, backwards, what)
                                              : _Editor_ReplayNewTrack(session, edit, backwards, what);
    if (!result.done) return result;
    to->push_back(std::move(edit));
    from->pop_back();
    return result;
}

EditResult TrackEditor_Undo(TrackEditor* editor, AuthorSession* session)
{
    return _Editor_Replay(session, &editor->done, &editor->undone, true, "undo");
}

EditResult TrackEditor_Redo(TrackEditor* editor, AuthorSession* session)
{
    return _Editor_Replay(session, &editor->undone, &editor->done, false, "redo");
}

// ---------------------------------------------------------------------------------------------
// Dragging: the session's keys of the track move in place (the show reads them there), between the
// neighbours of the dragged key, so the keys stay in order and their count stays.

static TrackText* _Editor_MutableTrack(AuthorSession* session, const std::string& name)
{
    return const_cast<TrackText*>(AuthorSession_FindTrack(*session, name));
}

// The dragged track with its keys as the table has them now. A table loaded during the drag (a save
// from outside) becomes the drag's new start, so that the release saves over the table as it is;
// null, with why, when the track or the dragged key is gone from it.
static TrackText* _Editor_DragTrack(TrackEditor* editor, AuthorSession* session, std::string* why)
{
    TrackText* track = _Editor_MutableTrack(session, editor->dragTrack);
    if (track == nullptr) {
        *why = "the table has no track " + editor->dragTrack + " now";
        return nullptr;
    }
    if (session->loads == editor->dragLoads) return track;
    int index = _Editor_KeyIndex(track->keys, editor->dragFromRow);
    if (index < 0) {
        *why = "a save from outside removed the key of " + editor->dragTrack + " at row " + std::to_string(editor->dragFromRow);
        return nullptr;
    }
    editor->dragStart = track->keys;
    editor->dragKey = index;
    editor->dragLoads = session->loads;
    return track;
}

bool TrackEditor_DragStart(TrackEditor* editor, AuthorSession* session, int key, bool valueOnly)
{
    TrackText* track = _Editor_MutableTrack(session, editor->selected);
    if (track == nullptr || key < 0 || key >= static_cast<int>(track->keys.size())) return false;
    editor->dragKey = key;
    editor->dragValueOnly = valueOnly;
    editor->dragTrack = editor->selected;
    editor->dragFromRow = editor->dragRow = track->keys[key].row;
    editor->dragValue = track->keys[key].value;
    editor->dragLoads = session->loads;
    editor->dragStart = track->keys;
    return true;
}

// A selection moves by one offset, as far as keeps every selected key between the keys around it.
static void _Editor_DragGroup(TrackEditor* editor, TrackText* track, int row)
{
    const std::vector<track_key>& start = editor->dragStart;
    int lowest = INT_MIN, highest = INT_MAX;
    for (size_t i = 0; i < start.size(); ++i) {
        if (editor->keyRows.count(start[i].row) == 0) continue;
        size_t before = i, after = i;
        while (before > 0 && editor->keyRows.count(start[before - 1].row) > 0) --before;
        while (after + 1 < start.size() && editor->keyRows.count(start[after + 1].row) > 0) ++after;
        int floorRow = before > 0 ? start[before - 1].row + 1 : 0;
        int ceilingRow = after + 1 < start.size() ? start[after + 1].row - 1 : INT_MAX;
        lowest = std::max(lowest, floorRow - start[i].row);
        if (ceilingRow != INT_MAX) highest = std::min(highest, ceilingRow - start[i].row);
    }
    int offset = std::max(lowest, std::min(highest, row - start[editor->dragKey].row));
    for (size_t i = 0; i < start.size(); ++i)
        track->keys[i].row = start[i].row + (editor->keyRows.count(start[i].row) > 0 ? offset : 0);
}

static bool _Editor_DragsGroup(const TrackEditor& editor)
{
    return !editor.dragValueOnly && editor.keyRows.size() > 1 && editor.keyRows.count(editor.dragStart[editor.dragKey].row) > 0;
}

// The track's keys as dragStart with the drag's latest move made.
static void _Editor_Move(TrackEditor* editor, TrackText* track)
{
    track->keys = editor->dragStart;
    if (_Editor_DragsGroup(*editor)) return _Editor_DragGroup(editor, track, editor->dragRow);
    track_key& key = track->keys[editor->dragKey];
    if (editor->dragValueOnly) {
        const float limit = 1e30f; // far inside what a float holds: the table reads back every such value
        float value = editor->dragValue;
        float clamped = std::max(-limit, std::min(limit, std::isfinite(value) ? value : key.value));
        key.value = roundf(clamped * 1000.0f) / 1000.0f;
        return;
    }
    int lowest = editor->dragKey > 0 ? track->keys[editor->dragKey - 1].row + 1 : 0;
    int highest = editor->dragKey + 1 < static_cast<int>(track->keys.size()) ? track->keys[editor->dragKey + 1].row - 1 : INT_MAX;
    key.row = std::max(lowest, std::min(highest, editor->dragRow));
}

void TrackEditor_DragTo(TrackEditor* editor, AuthorSession* session, int row, float value)
{
    if (editor->dragKey < 0) return;
    std::string why;
    TrackText* track = _Editor_DragTrack(editor, session, &why);
    if (track == nullptr) return; // the release tells why
    editor->dragRow = row;
    editor->dragValue = value;
    _Editor_Move(editor, track);
}

bool TrackEditor_CancelDrag(TrackEditor* editor, AuthorSession* session)
{
    if (editor->dragKey < 0) return false;
    TrackText* track = _Editor_MutableTrack(session, editor->dragTrack);
    if (track != nullptr && session->loads == editor->dragLoads) track->keys = editor->dragStart;
    editor->dragKey = -1;
    return true;
}

// A click on a key selects it alone; with Shift it joins the selection or leaves it.
static EditResult _Editor_Click(TrackEditor* editor, int row)
{
    if (!editor->dragValueOnly) editor->keyRows = {row};
    else if (editor->keyRows.erase(row) == 0) editor->keyRows.insert(row);
    return {true, std::to_string(editor->keyRows.size()) + " key" + (editor->keyRows.size() == 1 ? "" : "s") + " of " +
                      editor->selected + " selected"};
}

EditResult TrackEditor_DragEnd(TrackEditor* editor, AuthorSession* session)
{
    if (editor->dragKey < 0) return {true, ""};
    std::string why;
    TrackText* track = _Editor_DragTrack(editor, session, &why);
    if (track == nullptr) {
        editor->dragKey = -1;
        return _Editor_Refused("the drag saved nothing: " + why);
    }
    _Editor_Move(editor, track);
    std::vector<track_key> moved = track->keys;
    track->keys = editor->dragStart; // the table's text still says these; the edit saves the moved ones
    track_key key = moved[editor->dragKey];
    int from = editor->dragStart[editor->dragKey].row;
    bool group = _Editor_DragsGroup(*editor);
    editor->dragKey = -1;
    if (_Editor_SameKeys(moved, editor->dragStart)) return _Editor_Click(editor, from);
    std::set<int> movedRows = {key.row};
    for (size_t i = 0; group && i < moved.size(); ++i)
        if (editor->keyRows.count(editor->dragStart[i].row) > 0) movedRows.insert(moved[i].row);
    std::string what = group ? std::to_string(movedRows.size()) + " keys of " + editor->selected + " from row " + std::to_string(from)
                             : _Editor_Where(*editor, from);
    EditResult result = _Editor_Commit(editor, session, moved,
                                       "moved " + what + " to row " + std::to_string(key.row) + ", " + sync_value_text(key.value));
    if (result.done) editor->keyRows = movedRows; // the moved keys stay selected
    return result;
}
