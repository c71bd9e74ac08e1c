// The author mode's tracker grid: geometry, the block, drawing.
#include "track-grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "timeline.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-util.h"

static const float ROW_NUMBERS_WIDTH = 48.0f, COLUMN_WIDTH = 72.0f, SCREEN_WIDTH = 640.0f;
// Eight characters of 8 pixels take 64 of a column's 72, which leaves 4 pixels on either side of
// text that starts 4 in.
static const int CELL_CHARACTERS = 8;
static const float CHARACTER_WIDTH = 8.0f;
static const u32 TEXT_COLOUR = 0xC0C0C0FF, NAME_COLOUR = 0x9090A0FF, CURSOR_NAME_COLOUR = 0x7FFFD4FF, CURSOR_COLOUR = 0xFFFFFFFF;
static const u32 CURRENT_ROW_COLOUR = 0x2A2A50FF, TYPING_COLOUR = 0x000000FF;
static const float BACKDROP_ALPHA = 0.7f, BLOCK_ALPHA = 0.45f;
static const Color4f BLOCK_COLOUR = {0.2f, 0.35f, 0.75f, BLOCK_ALPHA};

static float _Grid_Bottom(bool timelineShown) { return timelineShown ? TIMELINE_HEIGHT + 16.0f : 4.0f; }
// Two lines are kept free above the rows: the settings at GRID_TOP and the track names one row
// below it.
static float _Grid_RowsTop() { return GRID_TOP - 2 * GRID_ROW; }
// At least one row is reported even when the space is too low for it, so the cursor's row always
// has a line.
static int _Grid_RowsShown(bool timelineShown)
{
    return std::max(1, static_cast<int>((_Grid_RowsTop() - _Grid_Bottom(timelineShown)) / GRID_ROW));
}
// Whole columns only: (640 - 48) / 72 is 8.2, so 8 are shown.
static int _Grid_ColumnsShown() { return static_cast<int>((SCREEN_WIDTH - ROW_NUMBERS_WIDTH) / COLUMN_WIDTH); }

// The row on the grid's first line: the cursor's row sits on the middle one.
static long long _Grid_FirstRow(int cursorRow, bool timelineShown) { return static_cast<long long>(cursorRow) - _Grid_RowsShown(timelineShown) / 2; }
// Line n's bottom is line n + 1's top; callers pass a line one past the last to get a lower edge.
static float _Grid_LineTop(long long line) { return _Grid_RowsTop() - static_cast<float>(line) * GRID_ROW; }
static float _Grid_ColumnLeft(const TrackGrid& grid, int column) { return ROW_NUMBERS_WIDTH + (column - grid.firstColumn) * COLUMN_WIDTH; }

// Returns -1 when no track has the selected name, which the drawing code takes as having no cursor
// cell.
int TrackGrid_CursorColumn(const AuthorSession& session, const std::string& selected)
{
    for (size_t i = 0; i < session.table.size(); ++i)
        if (session.table[i].name == selected) return static_cast<int>(i);
    return -1;
}

// Halves round up, so 7.5 gives row 8. The cap is applied while the value is still a double,
// because converting one beyond INT_MAX to int would be undefined.
int TrackGrid_CursorRow(double currentRow) { return static_cast<int>(fmin(floor(currentRow + 0.5), INT_MAX)); }

// With no block marked, the block is the cursor's row across every track. Otherwise it spans
// anchor and cursor, both included, whichever comes first: anchor row 5 and cursor row 2 give
// firstRow 2 and rows 4.
TableBlock TrackGrid_Block(const TrackGrid& grid, const AuthorSession& session, int cursorColumn, int cursorRow)
{
    TableBlock block;
    if (!grid.blockShown) {
        block.columns = static_cast<int>(session.table.size());
        block.firstRow = cursorRow;
        block.rows = 1;
        return block;
    }
    block.firstColumn = std::min(grid.anchorColumn, cursorColumn);
    block.columns = std::abs(grid.anchorColumn - cursorColumn) + 1;
    block.firstRow = std::min(grid.anchorRow, cursorRow);
    block.rows = std::abs(grid.anchorRow - cursorRow) + 1;
    return block;
}

// On false, column and row are left untouched. Column is -1 over the row numbers and is not
// limited to the table's tracks, so it has to be compared with the track count before it is used
// as an index. Rows before 0 are pulled up to 0.
bool TrackGrid_CellAt(const TrackGrid& grid, bool timelineShown, double currentRow, vec2 point, int* column, int* row)
{
    if (point.y > _Grid_RowsTop() || point.y <= _Grid_Bottom(timelineShown)) return false;
    long long line = static_cast<long long>((_Grid_RowsTop() - point.y) / GRID_ROW);
    long long pointed = _Grid_FirstRow(TrackGrid_CursorRow(currentRow), timelineShown) + line;
    *row = static_cast<int>(std::max(0LL, std::min(pointed, static_cast<long long>(INT_MAX))));
    *column = point.x < ROW_NUMBERS_WIDTH ? -1 : grid.firstColumn + static_cast<int>((point.x - ROW_NUMBERS_WIDTH) / COLUMN_WIDTH);
    return true;
}

std::string TrackGrid_CellText(float value, int columns)
{
    std::string text = sync_value_text(value);
    // Gives up one significant digit at a time until the text fits. In 8 columns -0.00012345678
    // goes from -0.000123457 at six digits down to -0.00012 at two. What is too long even at one
    // digit becomes a run of # rather than a cut number that would read as another value.
    for (int digits = 6; static_cast<int>(text.size()) > columns && digits > 0; --digits) {
        char shorter[32];
        snprintf(shorter, sizeof(shorter), "%.*g", digits, value);
        text = shorter;
    }
    return text.size() > static_cast<size_t>(columns) ? std::string(columns, '#') : text;
}

// ---------------------------------------------------------------------------------------------
// Drawing

static void _Grid_Translucent(float x0, float y0, float x1, float y1, const Color4f& colour)
{
    Draw_BindTexture(0);
    DrawBlendedRectangle(x0, y0, x1, y1, colour.red, colour.green, colour.blue, colour.alpha);
}

// Halves each channel of a red, green, blue, alpha colour and makes it opaque: 0x9090A0FF becomes
// 0x484850FF.
static u32 _Grid_Dim(u32 colour)
{
    u32 red = (colour >> 24) / 2, green = ((colour >> 16) & 0xFF) / 2, blue = ((colour >> 8) & 0xFF) / 2;
    return red << 24 | green << 16 | blue << 8 | 0xFF;
}

// Rounds to the nearest pixel instead of truncating, so edges computed from the same float land on
// the same pixel.
static s16 _Grid_S16(float value) { return static_cast<s16>(lroundf(value)); }

// The beat and bar lines across the grid.
static void _Grid_RowLines(long long firstRow, int lines, const SyncTiming& timing)
{
    for (int line = 0; line < lines; ++line) {
        long long row = firstRow + line;
        // A bar line wins over a beat line on the same row. Both divisors must be non-zero.
        bool bar = row % timing.RowsPerBar() == 0, beat = row % timing.rowsPerBeat == 0;
        // Near the start the grid reaches above row 0. A negative multiple also leaves remainder
        // 0, so without this check lines would appear there.
        if (row < 0 || row > INT_MAX || !(bar || beat)) continue;
        s16 top = _Grid_S16(_Grid_LineTop(line));
        DrawLine(0, top, _Grid_S16(SCREEN_WIDTH), top, bar ? TIMELINE_BAR_COLOUR : TIMELINE_BEAT_COLOUR);
    }
}

static void _Grid_RowNumbers(long long firstRow, int lines, const SyncTiming& timing)
{
    for (int line = 0; line < lines; ++line) {
        long long row = firstRow + line;
        // Leaves the lines before row 0 and after INT_MAX blank, and keeps the number within its
        // 16 characters.
        if (row < 0 || row > INT_MAX) continue;
        char number[16];
        snprintf(number, sizeof(number), "%5lld", row);
        bool bar = row % timing.RowsPerBar() == 0, beat = row % timing.rowsPerBeat == 0;
        DrawText(2, _Grid_S16(_Grid_LineTop(line) - 0.5f), number, bar ? CURSOR_COLOUR : beat ? TEXT_COLOUR : NAME_COLOUR);
    }
}

// The first key of a track at or after a row.
static std::vector<track_key>::const_iterator _Grid_KeyFrom(const std::vector<track_key>& keys, long long row)
{
    // A binary search, so the keys must be in ascending row order. The row is a long long because
    // the first line in view can lie before row 0.
    return std::lower_bound(keys.begin(), keys.end(), row, [](const track_key& key, long long at) { return key.row < at; });
}

// Between two keys a faint line in the colour of the stretch that runs there, one for each stretch in view.
static void _Grid_StretchLines(const TrackText& track, float left, long long firstRow, int lines)
{
    const std::vector<track_key>& keys = track.keys;
    auto next = _Grid_KeyFrom(keys, firstRow);
    long long lastRow = firstRow + lines - 1;
    // Starts one key before the view, since that key's stretch may run into it; the last key has
    // no stretch after it. With keys at 0 and 40 and rows 10 to 30 in view, the search finds 40,
    // steps back to 0, and the line covers 10 to 30.
    for (auto key = next == keys.begin() ? next : next - 1; key != keys.end() && key + 1 != keys.end() && key->row <= lastRow; ++key) {
        long long from = std::max(static_cast<long long>(key->row) + 1, firstRow), to = std::min(static_cast<long long>((key + 1)->row) - 1, lastRow);
        // Keys on neighbouring rows have no row between them: 4 and 5 give from 5 and to 4.
        if (from > to) continue;
        s16 x = _Grid_S16(left + 6);
        DrawLine(x, _Grid_S16(_Grid_LineTop(from - firstRow)), x, _Grid_S16(_Grid_LineTop(to - firstRow + 1)),
                 _Grid_Dim(TIMELINE_KEY_COLOURS[key->type & 3]));
    }
}

// A separate pass from the values, because the current row's bar and the block are painted between
// the two.
static void _Grid_ValueBackdrops(const TrackText& track, float left, long long firstRow, int lines, const Color4f& colour)
{
    for (auto key = _Grid_KeyFrom(track.keys, firstRow); key != track.keys.end() && key->row < firstRow + lines; ++key) {
        float top = _Grid_LineTop(key->row - firstRow);
        _Grid_Translucent(left + 1, top - GRID_ROW, left + COLUMN_WIDTH - 1, top, colour);
    }
}

// The values of a track's keys in view, each in the colour of its type.
static void _Grid_Values(const TrackText& track, float left, long long firstRow, int lines)
{
    for (auto key = _Grid_KeyFrom(track.keys, firstRow); key != track.keys.end() && key->row < firstRow + lines; ++key)
        DrawText(_Grid_S16(left + 4), _Grid_S16(_Grid_LineTop(key->row - firstRow) - 0.5f),
                 TrackGrid_CellText(key->value, CELL_CHARACTERS).c_str(), TIMELINE_KEY_COLOURS[key->type & 3]);
}

// A name cut to the cell's width; a long one keeps what follows its last ':', where names of one
// prefix differ (logo:pentaBorder and logo:pentaRadius read "pentaBo~" and "pentaRa~").
static std::string _Grid_Short(const std::string& name)
{
    if (name.size() <= CELL_CHARACTERS) return name;
    size_t colon = name.rfind(':');
    // A name ending in ':' has nothing after it to show, so the whole name is cut instead.
    std::string tail = colon == std::string::npos || colon + 1 == name.size() ? name : name.substr(colon + 1);
    return tail.size() <= CELL_CHARACTERS ? tail : tail.substr(0, CELL_CHARACTERS - 1) + "~";
}

static std::string _Grid_Settings(const TrackGrid& grid, const AuthorSession& session, const std::string& selected, int cursorColumn,
                                  int cursorRow)
{
    char line[256];
    // A very long track name cuts off the rest of this line at the buffer's size; the block's size
    // is appended to the string afterwards and is still shown.
    snprintf(line, sizeof(line), "%s  row %d  Enter moves %d row%s  +/- %s", selected.empty() ? "(no track)" : selected.c_str(),
             cursorRow, grid.rowStep, grid.rowStep == 1 ? "" : "s", sync_value_text(static_cast<float>(grid.nudgeStep)).c_str());
    std::string settings = line;
    if (grid.blockShown) {
        TableBlock block = TrackGrid_Block(grid, session, cursorColumn, cursorRow);
        settings += "  block " + std::to_string(block.columns) + " x " + std::to_string(block.rows);
    }
    return settings;
}

// The first column scrolls so that the cursor's is in view.
static void _Grid_FollowCursor(TrackGrid* grid, int cursorColumn, int columnCount)
{
    int shown = _Grid_ColumnsShown();
    if (cursorColumn >= 0 && cursorColumn < grid->firstColumn) grid->firstColumn = cursorColumn;
    // Scrolls just far enough to make the cursor's column the last one: with 8 shown, column 10
    // sets firstColumn to 3.
    if (cursorColumn >= grid->firstColumn + shown) grid->firstColumn = cursorColumn - shown + 1;
    // Also pulls the view back when the table has become narrower. With fewer tracks than fit, the
    // difference is negative and the outer max gives 0.
    grid->firstColumn = std::max(0, std::min(grid->firstColumn, columnCount - shown));
}

static void _Grid_DrawBlock(const TrackGrid& grid, const TableBlock& block, long long firstRow, int lines)
{
    auto onGrid = [&](long long row) { return std::max(0LL, std::min(row - firstRow, static_cast<long long>(lines))); };
    float left = std::max(ROW_NUMBERS_WIDTH, _Grid_ColumnLeft(grid, block.firstColumn));
    float right = std::min(SCREEN_WIDTH, _Grid_ColumnLeft(grid, block.firstColumn + block.columns));
    float top = _Grid_LineTop(onGrid(block.firstRow)), bottom = _Grid_LineTop(onGrid(static_cast<long long>(block.firstRow) + block.rows));
    if (right > left && top > bottom) _Grid_Translucent(left, bottom, right, top, BLOCK_COLOUR);
}

void TrackGrid_Draw(TrackGrid* grid, const AuthorSession& session, const std::string& selected, double currentRow,
                    const SyncTiming& timing, bool timelineShown, const std::string* typed)
{
    int columnCount = static_cast<int>(session.table.size());
    int cursorColumn = TrackGrid_CursorColumn(session, selected), cursorRow = TrackGrid_CursorRow(currentRow);
    // Must come before anything is placed, as every column position below depends on firstColumn.
    _Grid_FollowCursor(grid, cursorColumn, columnCount);
    int lines = _Grid_RowsShown(timelineShown);
    long long firstRow = _Grid_FirstRow(cursorRow, timelineShown);
    float bottom = _Grid_Bottom(timelineShown), middleTop = _Grid_LineTop(cursorRow - firstRow);
    // Depth testing stays off when this function returns.
    Draw_SetDepthTest(false);
    // Backdrops under the text only: the show stays in sight between the keys.
    const Color4f backdrop = {0.0f, 0.0f, 0.0f, BACKDROP_ALPHA};
    _Grid_Translucent(0, _Grid_RowsTop(), SCREEN_WIDTH, GRID_TOP + 2, backdrop);
    _Grid_Translucent(0, bottom, ROW_NUMBERS_WIDTH, _Grid_RowsTop(), backdrop);
    for (int column = grid->firstColumn; column < std::min(columnCount, grid->firstColumn + _Grid_ColumnsShown()); ++column)
        _Grid_ValueBackdrops(session.table[column], _Grid_ColumnLeft(*grid, column), firstRow, lines, backdrop);
    // Opaque, so it comes after the value backdrops and before the translucent block, which tints
    // it.
    DrawRectangle(0, _Grid_S16(middleTop), _Grid_S16(SCREEN_WIDTH), _Grid_S16(middleTop - GRID_ROW), CURRENT_ROW_COLOUR);
    if (grid->blockShown) _Grid_DrawBlock(*grid, TrackGrid_Block(*grid, session, cursorColumn, cursorRow), firstRow, lines);
    // Every line first, then every text: each is one batch for the drawing layer.
    int lastColumn = std::min(columnCount, grid->firstColumn + _Grid_ColumnsShown());
    _Grid_RowLines(firstRow, lines, timing);
    for (int column = grid->firstColumn; column < lastColumn; ++column) {
        s16 left = _Grid_S16(_Grid_ColumnLeft(*grid, column));
        DrawLine(left, _Grid_S16(GRID_TOP - GRID_ROW), left, _Grid_S16(bottom), TIMELINE_BEAT_COLOUR);
        _Grid_StretchLines(session.table[column], left, firstRow, lines);
    }
    _Grid_RowNumbers(firstRow, lines, timing);
    DrawText(2, _Grid_S16(GRID_TOP), _Grid_Settings(*grid, session, selected, cursorColumn, cursorRow).c_str(), TEXT_COLOUR);
    for (int column = grid->firstColumn; column < lastColumn; ++column) {
        float left = _Grid_ColumnLeft(*grid, column);
        DrawText(_Grid_S16(left + 4), _Grid_S16(GRID_TOP - GRID_ROW), _Grid_Short(session.table[column].name).c_str(),
                 column == cursorColumn ? CURSOR_NAME_COLOUR : NAME_COLOUR);
        _Grid_Values(session.table[column], left, firstRow, lines);
    }
    // Without a selected track the grid is complete here; what follows belongs to the cursor cell.
    if (cursorColumn < 0) return;
    float left = _Grid_ColumnLeft(*grid, cursorColumn);
    s16 x0 = _Grid_S16(left + 1), x1 = _Grid_S16(left + COLUMN_WIDTH - 1), y0 = _Grid_S16(middleTop), y1 = _Grid_S16(middleTop - GRID_ROW);
    // A null typed means nothing is being typed; an empty string still shows the caret.
    if (typed != nullptr) {
        DrawRectangle(x0, y0, x1, y1, TYPING_COLOUR);
        // Keeps the end of a long entry, where typing goes on: 123.45678 shows as 3.45678_, seven
        // characters and the caret.
        std::string shown = typed->size() < CELL_CHARACTERS ? *typed + "_" : typed->substr(typed->size() - CELL_CHARACTERS + 1) + "_";
        DrawText(_Grid_S16(left + 4), _Grid_S16(middleTop - 0.5f), shown.c_str(), CURSOR_COLOUR);
    }
    // Drawn last so that the typing cell's fill does not cover the outline.
    DrawRectangleLines(x0, y0, x1, y1, CURSOR_COLOUR);
}
