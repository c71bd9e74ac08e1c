// track-plot: sync tracks drawn as an SVG picture, one lane per track over a range of rows.
//
// Each lane shows the track's curve sampled through the real evaluation (so step, linear, smooth
// and ramp stretches look as they play), its keys marked by type, over a grid of the table's beats
// and bars (its timing lines; 4 rows a beat and 4 beats a bar without them); scene changes (the keys of the track named "scene") are marked and labelled
// across all lanes. Markers carry data-track and data-row attributes for tools. With a music, a
// waveform lane (the music's peak envelope) comes first, aligned to the rows, its onsets marked.
#pragma once
#include <string>
#include <vector>

#include "sync/track-table.h"

static const double TRACK_PLOT_PIXELS_PER_ROW = 3.0;

// A music drawn above the lanes: its peak envelope and the rows of its onsets.
struct PlotMusic {
    std::vector<float> envelope; // peaks 0..1, binsPerRow to a row, from row 0
    double binsPerRow = TRACK_PLOT_PIXELS_PER_ROW;
    std::vector<double> onsetRows;
};

bool TrackPlot_Write(const char* path, const std::vector<TrackText>& tracks, const SyncTiming& timing, int fromRow, int toRow,
                     const PlotMusic* music, std::string* error); // music may be null
int TrackPlot_LastRow(const std::vector<TrackText>& tracks); // the last key row of any track
