// timeline: the author mode's strip along the bottom of the window: the selected track's curve over
// the rows around the current row, its keys marked by interpolation type, beat and bar lines, the
// scene changes, the current row, and the music's waveform under it all.
//
// Geometry, in logical screen units (640 x 480, y up): the strip fills y 0 to TIMELINE_HEIGHT across
// the whole width; the current row is at x 320 and the strip spans spanRows rows (64 at first, 8 to
// 1024 with zoom), so a row is 640 / spanRows units wide. A track's values run from its lowest key
// (y TIMELINE_VALUE_BOTTOM) to its highest (y TIMELINE_VALUE_TOP); a track whose keys are all alike
// is drawn at the middle, with one unit of value spanning the strip (the pointer reads heights the same way).
#pragma once
#include <set>
#include <string>
#include <vector>

#include "sync/track-table.h"
#include "vrel/vrel-types.h"

static const float TIMELINE_HEIGHT = 100.0f;
static const float TIMELINE_VALUE_BOTTOM = 14.0f;
static const float TIMELINE_VALUE_TOP = 86.0f;

// Key colours by type: step, linear, smooth, ramp (as in synctool's plots); beat and bar lines.
static const u32 TIMELINE_KEY_COLOURS[] = {0xD9534FFF, 0x3A7BD5FF, 0x2E9E5BFF, 0xB05FC4FF};
static const u32 TIMELINE_BEAT_COLOUR = 0x404040FF, TIMELINE_BAR_COLOUR = 0x707070FF;

struct Timeline {
    bool visible = true;
    int spanRows = 64;
    std::vector<float> envelope;  // the music's peaks (0..1), binsPerRow to a row, from row 0
    double binsPerRow = 4.0;
    float low = 0.0f, high = 1.0f; // the value range drawn (held while a key is dragged)
    bool rangeHeld = false;
};

// Set-up
bool Timeline_LoadMusic(Timeline* timeline, const char* path, double rowsPerSecond); // the waveform; false (kept) when it cannot be decoded
void Timeline_Zoom(Timeline* timeline, bool in);  // halves or doubles the rows spanned

// Geometry
float Timeline_X(const Timeline& timeline, double currentRow, double row);
double Timeline_Row(const Timeline& timeline, double currentRow, float x);
float Timeline_Y(const Timeline& timeline, float value);
float Timeline_Value(const Timeline& timeline, float y);
bool Timeline_Contains(const Timeline& timeline, vec2 point);
bool Timeline_OnRuler(const Timeline& timeline, vec2 point); // the band along the strip's foot, under the values
int Timeline_KeyAt(const Timeline& timeline, const TrackText& track, double currentRow, vec2 point); // -1 when none is within reach

// Drawing (in the 2D view; leaves blending off and the drawing layer untextured)
void Timeline_Draw(Timeline* timeline, const TrackText* track, const TrackText* scene, double currentRow, const SyncTiming& timing,
                   const std::set<int>& selectedRows); // beat and bar lines from the timing; the selected keys outlined
