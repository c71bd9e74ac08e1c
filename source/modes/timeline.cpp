// The author mode's timeline strip: drawing and hit-testing.
#include "timeline.h"

#include <cmath>
#include <cstdio>

#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-waveform.h"

// Two linear mappings carry the strip: rows to x around the current row, and values to y within a
// band. Drawing and hit-testing both go through them, so what is drawn and what the pointer takes
// agree. The current row is passed into each call that needs it; zoom, value range and music
// envelope live in the Timeline. Timeline_Draw refreshes the value range from the track it is
// given, so the value conversions and the key search between frames work with the range the last
// draw left.
static const float SCREEN_WIDTH = 640.0f;
static const float KEY_REACH = 6.0f;    // how near the pointer must come to a key to take it
static const int MIN_SPAN = 8, MAX_SPAN = 1024;

static const u32 WAVE_COLOUR = 0x3C5A80FF;
static const u32 SELECTED_COLOUR = 0xFFFFFFFF;
static const u32 SCENE_COLOUR = 0xE0C040FF, NOW_COLOUR = 0xFF4040FF, CURVE_COLOUR = 0xFFFFFFFF, TEXT_COLOUR = 0xC0C0C0FF;

// ---------------------------------------------------------------------------------------------
// Set-up

bool Timeline_LoadMusic(Timeline* timeline, const char* path, double rowsPerSecond)
{
    MusicSamples samples;
    if (path == nullptr || path[0] == '\0' || !Music_DecodeFile(path, &samples)) return false;
    // The third factor is the length of one bin in seconds: at 8 rows a second and 4 bins a row,
    // 1/32 s. The tempo is thus baked into the envelope, and another rowsPerSecond needs the music
    // loaded again.
    timeline->envelope = Waveform_PeakEnvelope(samples, 1.0 / (rowsPerSecond * timeline->binsPerRow));
    Music_FreeSamples(&samples);
    return true;
}

void Timeline_Zoom(Timeline* timeline, bool in)
{
    int span = in ? timeline->spanRows / 2 : timeline->spanRows * 2;
    // The clamp also keeps the span above zero, which the row width divides by. Zooming in from 64
    // gives 32, 16, 8 and then stays at 8.
    timeline->spanRows = span < MIN_SPAN ? MIN_SPAN : span > MAX_SPAN ? MAX_SPAN : span;
}

// ---------------------------------------------------------------------------------------------
// Geometry

static float _Timeline_RowWidth(const Timeline& timeline) { return SCREEN_WIDTH / timeline.spanRows; }

float Timeline_X(const Timeline& timeline, double currentRow, double row)
{
    // With 64 rows spanned a row is 10 units wide, so row 104 at current row 100 lands at 320 + 4
    // * 10 = 360. Rows out of view give an x outside 0 to 640.
    return static_cast<float>(SCREEN_WIDTH / 2 + (row - currentRow) * _Timeline_RowWidth(timeline));
}

double Timeline_Row(const Timeline& timeline, double currentRow, float x)
{
    // The inverse of Timeline_X: the result keeps its fraction, and is negative where the strip
    // reaches left of row 0.
    return currentRow + (x - SCREEN_WIDTH / 2) / _Timeline_RowWidth(timeline);
}

// The values drawn from the strip's foot to its top: the track's range, or one unit centred on the
// value of a track whose keys are all alike (drawn at the middle).
static void _Timeline_Span(const Timeline& timeline, float* low, float* span)
{
    // A flat track gets a span of 1 because Timeline_Y divides by it. With all keys at 3, low is
    // 2.5 and the value sits at 14 + 0.5 * 72 = 50.
    bool flat = timeline.high <= timeline.low;
    *span = flat ? 1.0f : timeline.high - timeline.low;
    *low = flat ? timeline.low - 0.5f : timeline.low;
}

float Timeline_Y(const Timeline& timeline, float value)
{
    float low = 0.0f, span = 1.0f;
    _Timeline_Span(timeline, &low, &span);
    // Nothing is clamped: while the range is held at 0 to 10, a key at 12 is drawn at y 100.4,
    // above the band.
    return TIMELINE_VALUE_BOTTOM + (value - low) / span * (TIMELINE_VALUE_TOP - TIMELINE_VALUE_BOTTOM);
}

float Timeline_Value(const Timeline& timeline, float y)
{
    float low = 0.0f, span = 1.0f;
    _Timeline_Span(timeline, &low, &span);
    // Heights outside the band extrapolate, so a pointer above the top yields a value beyond the
    // highest key.
    return low + (y - TIMELINE_VALUE_BOTTOM) / (TIMELINE_VALUE_TOP - TIMELINE_VALUE_BOTTOM) * span;
}

// x is not tested, as the strip takes the full width; a hidden strip contains no point.
bool Timeline_Contains(const Timeline& timeline, vec2 point) { return timeline.visible && point.y >= 0 && point.y <= TIMELINE_HEIGHT; }

bool Timeline_OnRuler(const Timeline& timeline, vec2 point)
{
    return Timeline_Contains(timeline, point) && point.y < TIMELINE_VALUE_BOTTOM;
}

int Timeline_KeyAt(const Timeline& timeline, const TrackText& track, double currentRow, vec2 point)
{
    int nearest = -1;
    float best = KEY_REACH;
    for (size_t i = 0; i < track.keys.size(); ++i) {
        float dx = Timeline_X(timeline, currentRow, track.keys[i].row) - point.x;
        float dy = Timeline_Y(timeline, track.keys[i].value) - point.y;
        float distance = sqrtf(dx * dx + dy * dy);
        // A key exactly at the reach still counts, and of two equally near keys the later one
        // wins.
        if (distance <= best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------------------------
// Drawing

static void _Timeline_ValueRange(Timeline* timeline, const TrackText& track)
{
    // A held range keeps the scale still while a key's value changes; without it each new value
    // would rescale the strip under the pointer. A track with no keys leaves the previous range in
    // place.
    if (timeline->rangeHeld || track.keys.empty()) return;
    timeline->low = timeline->high = track.keys[0].value;
    for (const track_key& key : track.keys) {
        timeline->low = fminf(timeline->low, key.value);
        timeline->high = fmaxf(timeline->high, key.value);
    }
}

static void _Timeline_Backdrop() { DrawBlendedRectangle(0, 0, SCREEN_WIDTH, TIMELINE_HEIGHT, 0.0f, 0.0f, 0.0f, 0.72f); }

// One column per unit: the loudest bin under it, mirrored about the strip's middle.
static void _Timeline_Waveform(const Timeline& timeline, double currentRow)
{
    if (timeline.envelope.empty()) return;
    float middle = TIMELINE_HEIGHT / 2, half = TIMELINE_HEIGHT / 2 - 4;
    vrel_glColor4fa(ColorToFloats(WAVE_COLOUR), 1.0f);
    Draw_Begin(DrawLines);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        // At 64 rows a column covers 0.4 bins, at 1024 rows 6.4. Rounding outwards below takes in
        // at least one bin, and keeping the maximum stops short peaks from vanishing when zoomed
        // out.
        double from = Timeline_Row(timeline, currentRow, static_cast<float>(x)) * timeline.binsPerRow;
        double to = Timeline_Row(timeline, currentRow, static_cast<float>(x + 1)) * timeline.binsPerRow;
        float peak = 0.0f;
        for (long bin = static_cast<long>(floor(from)); bin < static_cast<long>(ceil(to)); ++bin)
            if (bin >= 0 && bin < static_cast<long>(timeline.envelope.size())) peak = fmaxf(peak, timeline.envelope[bin]);
        // Columns before row 0 or past the music's end find no bins, so they end here too.
        if (peak <= 0.0f) continue;
        Draw_Vertex2f(x + 0.5f, middle - peak * half);
        Draw_Vertex2f(x + 0.5f, middle + peak * half);
    }
    Draw_End();
}

static void _Timeline_Grid(const Timeline& timeline, double currentRow, const SyncTiming& timing)
{
    int first = static_cast<int>(floor(Timeline_Row(timeline, currentRow, 0))), last = static_cast<int>(ceil(Timeline_Row(timeline, currentRow, SCREEN_WIDTH)));
    // The fallbacks of 4 keep the remainders below from dividing by zero.
    int rowsPerBeat = timing.rowsPerBeat > 0 ? timing.rowsPerBeat : 4;
    int bar = rowsPerBeat * (timing.beatsPerBar > 0 ? timing.beatsPerBar : 4);
    // Starts at the beat at or before the left edge. The double remainder is needed because %
    // keeps the sign of a negative row: for -30 and 4 it gives 2, so the loop starts at -32.
    for (int row = first - ((first % rowsPerBeat) + rowsPerBeat) % rowsPerBeat; row <= last; row += rowsPerBeat) {
        if (row < 0) continue;
        s16 x = static_cast<s16>(Timeline_X(timeline, currentRow, row));
        DrawLine(x, 0, x, static_cast<s16>(TIMELINE_HEIGHT), row % bar == 0 ? TIMELINE_BAR_COLOUR : TIMELINE_BEAT_COLOUR);
        // With bars of 16 rows, labels are 40 units apart at 256 rows; a wider span would crowd
        // them.
        if (row % bar == 0 && timeline.spanRows <= 256) {
            char label[16];
            snprintf(label, sizeof(label), "%d", row);
            DrawText(static_cast<s16>(x + 2), 10, label, TIMELINE_BAR_COLOUR);
        }
    }
}

static void _Timeline_Scenes(const Timeline& timeline, const TrackText& scene, double currentRow)
{
    for (size_t i = 0; i < scene.keys.size(); ++i) {
        // A key that repeats the value before it changes no scene, so it gets no line.
        if (i > 0 && scene.keys[i].value == scene.keys[i - 1].value) continue;
        s16 x = static_cast<s16>(Timeline_X(timeline, currentRow, scene.keys[i].row));
        if (x < 0 || x > SCREEN_WIDTH) continue;
        DrawLine(x, 0, x, static_cast<s16>(TIMELINE_HEIGHT), SCENE_COLOUR);
        DrawLine(static_cast<s16>(x + 1), 0, static_cast<s16>(x + 1), static_cast<s16>(TIMELINE_HEIGHT), SCENE_COLOUR);
    }
}

static void _Timeline_Curve(const Timeline& timeline, const TrackText& track, double currentRow, const std::set<int>& selectedRows)
{
    // Borrows the track's name and keys without copying them, so it must not outlive this call.
    sync_track evaluated = {track.name.c_str(), const_cast<track_key*>(track.keys.data()), static_cast<int>(track.keys.size())};
    vrel_glColor4fa(ColorToFloats(CURVE_COLOUR), 1.0f);
    Draw_Begin(DrawLineStrip);
    // One sample every 2 units: five to a row at 64 rows, but only one in 3.2 rows at 1024, where
    // brief changes can fall between samples.
    for (int x = 0; x <= SCREEN_WIDTH; x += 2)
        Draw_Vertex2f(static_cast<float>(x), Timeline_Y(timeline, static_cast<float>(sync_get_val(&evaluated, Timeline_Row(timeline, currentRow, static_cast<float>(x))))));
    Draw_End();
    for (const track_key& key : track.keys) {
        float x = Timeline_X(timeline, currentRow, key.row), y = Timeline_Y(timeline, key.value);
        // The margin keeps the squares of keys just past an edge partly in view.
        if (x < -4 || x > SCREEN_WIDTH + 4) continue;
        // The type indexes a table of four colours, so a value outside the known types falls back
        // to the first.
        int type = key.type >= KEY_STEP && key.type <= KEY_RAMP ? key.type : 0;
        DrawRectangle(static_cast<s16>(x - 3), static_cast<s16>(y - 3), static_cast<s16>(x + 3), static_cast<s16>(y + 3), TIMELINE_KEY_COLOURS[type]);
        if (selectedRows.count(key.row) > 0)
            DrawRectangleLines(static_cast<s16>(x - 5), static_cast<s16>(y - 5), static_cast<s16>(x + 5), static_cast<s16>(y + 5), SELECTED_COLOUR);
    }
}

void Timeline_Draw(Timeline* timeline, const TrackText* track, const TrackText* scene, double currentRow, const SyncTiming& timing,
                   const std::set<int>& selectedRows)
{
    // A hidden strip also leaves the value range as it was.
    if (!timeline->visible) return;
    // With no depth test, the order of the calls alone decides what covers what, from the backdrop
    // up to the current row's line.
    Draw_SetDepthTest(false);
    Draw_BindTexture(0);
    _Timeline_Backdrop();
    _Timeline_Waveform(*timeline, currentRow);
    _Timeline_Grid(*timeline, currentRow, timing);
    if (scene != nullptr) _Timeline_Scenes(*timeline, *scene, currentRow);
    if (track != nullptr) {
        // Must come before the curve, which places its values by this range.
        _Timeline_ValueRange(timeline, *track);
        _Timeline_Curve(*timeline, *track, currentRow, selectedRows);
        char label[128];
        snprintf(label, sizeof(label), "%s  %g .. %g  (%d rows, - and = zoom)", track->name.c_str(), timeline->low, timeline->high,
                 timeline->spanRows);
        DrawText(4, static_cast<s16>(TIMELINE_HEIGHT - 2), label, TEXT_COLOUR);
    }
    s16 now = static_cast<s16>(SCREEN_WIDTH / 2);
    DrawLine(now, 0, now, static_cast<s16>(TIMELINE_HEIGHT), NOW_COLOUR);
    char row[24];
    snprintf(row, sizeof(row), "%.2f", currentRow);
    DrawText(static_cast<s16>(now + 3), static_cast<s16>(TIMELINE_HEIGHT - 12), row, NOW_COLOUR);
}
