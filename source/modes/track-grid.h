// track-grid: the author mode's tracker view, above the timeline: a column for each track of the
// table in its order, a line for each row with its number, and the current row fixed at the grid's
// middle while the rows scroll under it. A cell shows the key at its row (its value, in the colour of
// its interpolation) or, between keys, a faint line in the colour of the stretch that runs there.
// Only the text has a dark backdrop, so the show stays in sight between the keys.
//
// The cursor is a cell: the selected track's column at the current row (rounded), so moving it seeks.
// A block runs from an anchor cell to the cursor. Columns scroll sideways to keep the cursor's in view.
//
// Geometry, in logical screen units (640 x 480, y up): a line of what the grid is set to and a line
// of track names at the top (GRID_TOP), then rows GRID_ROW units high down to the timeline's top (or
// the window's foot with the timeline hidden); a column of row numbers, then the tracks' columns.
#pragma once
#include <string>
#include <vector>

#include "author-session.h"
#include "track-editor.h"
#include "vrel/vrel-types.h"

static const float GRID_TOP = 436.0f;
static const float GRID_ROW = 9.0f;

struct TrackGrid {
    bool visible = false;
    int firstColumn = 0;     // the leftmost track column shown
    int rowStep = 1;         // rows the cursor moves down after a typed value
    double nudgeStep = 1.0;  // what + and - add to a key's value (with Shift a tenth of it)
    bool blockShown = false; // a block is selected, from the anchor to the cursor
    int anchorColumn = 0, anchorRow = 0;
};

// The cursor's column: the selected track's place in the table, -1 when it has none there.
int TrackGrid_CursorColumn(const AuthorSession& session, const std::string& selected);
int TrackGrid_CursorRow(double currentRow);

// The block from the anchor to the cursor (inclusive), or the cursor's row in every track with none.
TableBlock TrackGrid_Block(const TrackGrid& grid, const AuthorSession& session, int cursorColumn, int cursorRow);

// The cell under a point: its column (-1 on the row numbers) and row; false outside the rows.
bool TrackGrid_CellAt(const TrackGrid& grid, bool timelineShown, double currentRow, vec2 point, int* column, int* row);

// Drawing (in the 2D view): typed, while a value is typed (else null), is shown in the cursor's cell.
void TrackGrid_Draw(TrackGrid* grid, const AuthorSession& session, const std::string& selected, double currentRow,
                    const SyncTiming& timing, bool timelineShown, const std::string* typed);

// A value as a cell holds it: at most columns characters.
std::string TrackGrid_CellText(float value, int columns);
