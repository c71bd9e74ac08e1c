// track-editor: editing the selected track inside the running show, at the current row (rounded to
// the nearest whole row): a value typed in and set as a key (a new key takes the type of the key
// before it, or step; an existing key keeps its type), the key's interpolation cycled, the key
// deleted, or a key dragged on the timeline to another row and value (never onto or past another
// key). Every edit is saved to the table at once (AuthorSession_ReplaceKeys: only the lines of its
// keys change) and can be undone and redone for the whole run. An undo reverses only the keys its
// edit changed, in the table as it is now (saves from a text editor kept), and puts back the very
// lines the edit took; where those keys have changed since, it is refused rather than overwrite them.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "author-session.h"

// One track's side of an edit: its keys before and after, and the exact lines each side had, by row.
struct KeysEdit {
    std::string track;
    std::vector<track_key> before, after;
    std::map<int, std::string> beforeLines, afterLines;
};

// One undo step: the keys of one or more tracks, or a new track (the text it added at the table's end).
struct TrackEdit {
    std::vector<KeysEdit> tracks;
    std::string newTrack, addedText;
};

// Keys copied: a column of keys for each track from the first, rows counted from the block's first
// row. A block of the grid is rows tall and a paste puts it over all of its rows; keys copied from a
// track's selection (rows 0) go over only the rows of the keys.
struct KeyBlock {
    std::vector<std::vector<track_key>> columns;
    int rows = 0;
};

// A rectangle of the table: columns are the table's tracks in its order.
struct TableBlock {
    int firstColumn = 0, columns = 0;
    int firstRow = 0, rows = 0;
};

// What an edit did, or why it was refused or failed, as one line.
struct EditResult {
    bool done;
    std::string said;
};

// What a prompt asks for: a key's value, a row to go to, a new track's name, part of a name that
// narrows the overlay's list, or the grid's steps (rows after a typed value, a nudge's size).
enum PromptKind { PromptValue, PromptRow, PromptTrackName, PromptFilter, PromptRowStep, PromptNudgeStep };

struct TrackEditor {
    std::string selected;            // the selected track's name
    bool typing = false;
    PromptKind prompt = PromptValue;
    std::string typed;
    int typedRow = 0;                // where typing began: the row the typed value goes to
    std::vector<TrackEdit> done, undone;
    int dragKey = -1;                // the index in dragStart of the key being dragged, -1 for none
    bool dragValueOnly = false;
    std::string dragTrack;           // the track it belongs to
    int dragFromRow = 0;             // the row it was pressed at
    int dragLoads = 0;               // the session's loads when dragStart was taken
    std::vector<track_key> dragStart; // the track's keys, unmoved
    int dragRow = 0;                 // where the pointer took it last
    float dragValue = 0.0f;
    std::set<int> keyRows;           // the rows of the selected keys of the selected track
    KeyBlock copied;
};

// Selection
void TrackEditor_SelectFirst(TrackEditor* editor, const AuthorSession& session);
void TrackEditor_SelectNext(TrackEditor* editor, const AuthorSession& session, int step); // +1 next, -1 previous, as the overlay lists them
std::string TrackEditor_Prompt(const TrackEditor& editor); // the typing prompt for the overlay, "" when not typing
void TrackEditor_StartPrompt(TrackEditor* editor, PromptKind kind, int row); // typing begins; a value goes to row
bool TrackEditor_Type(TrackEditor* editor, int key); // a typed character the prompt takes (or Backspace); false for others

// Several keys: a click selects a key, Shift+click adds or takes it away, a box selects the keys in it.
// Delete and i act on the selected keys where there are any (else on the key at the row); a drag of a
// selected key moves them all. Copy takes the selected keys (or, with none, those of the loop range
// from to to); paste puts the copied block's first row at the current row, over what is there.
void TrackEditor_SelectKeys(TrackEditor* editor, const std::set<int>& rows);
EditResult TrackEditor_Copy(TrackEditor* editor, const AuthorSession& session, int fromRow, int toRow);
EditResult TrackEditor_Paste(TrackEditor* editor, AuthorSession* session, int row); // further columns into the tracks after

// Blocks of the table (the grid): copied, cut (copied and cleared, one undo step); rows inserted into
// the block's tracks at its first row (every later key moves on by the block's height) or removed
// there (its keys go, every later key moves back).
EditResult TrackEditor_CopyBlock(TrackEditor* editor, AuthorSession* session, const TableBlock& block, bool cut);
EditResult TrackEditor_ShiftRows(TrackEditor* editor, AuthorSession* session, const TableBlock& block, bool insert);

// Edits at a row
EditResult TrackEditor_SetValue(TrackEditor* editor, AuthorSession* session, int row, const std::string& typed);
EditResult TrackEditor_CycleType(TrackEditor* editor, AuthorSession* session, int row, int step); // +1 or -1 through the types
EditResult TrackEditor_NewTrack(TrackEditor* editor, AuthorSession* session, const std::string& name); // added to the table, selected
EditResult TrackEditor_DeleteKey(TrackEditor* editor, AuthorSession* session, int row);
EditResult TrackEditor_Nudge(TrackEditor* editor, AuthorSession* session, int row, double by); // the key's value moved by
EditResult TrackEditor_Undo(TrackEditor* editor, AuthorSession* session);
EditResult TrackEditor_Redo(TrackEditor* editor, AuthorSession* session);

// Dragging a key: in time (its value kept), or with valueOnly in value (finite, in steps of 0.001);
// rows stay at 0 or after, between the key's neighbours (a selection moves as one, between the keys
// around it). The show follows every move; the release is one edit over the track as it is then (a
// save from outside during the drag stays, and the undo step holds only the moved keys), and a
// release where the key started is a click, which selects it (with valueOnly, adds it to the
// selection or takes it away). A cancelled drag puts the keys back where they were.
bool TrackEditor_DragStart(TrackEditor* editor, AuthorSession* session, int key, bool valueOnly);
void TrackEditor_DragTo(TrackEditor* editor, AuthorSession* session, int row, float value);
EditResult TrackEditor_DragEnd(TrackEditor* editor, AuthorSession* session);
bool TrackEditor_CancelDrag(TrackEditor* editor, AuthorSession* session); // false when no drag was under way
