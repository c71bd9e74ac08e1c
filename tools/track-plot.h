// track-plot: sync tracks drawn as an SVG picture, one lane per track over a range of rows.
//
// Each lane shows the track's curve sampled through the real evaluation (so step, linear, smooth
// and ramp stretches look as they play), its keys marked by type, over a grid of beats (4 rows) and
// bars (16 rows); scene changes (the keys of the track named "scene") are marked and labelled
// across all lanes. Markers carry data-track and data-row attributes for tools.
#pragma once
#include <string>
#include <vector>

#include "track-table.h"

bool TrackPlot_Write(const char* path, const std::vector<TrackText>& tracks, int fromRow, int toRow, std::string* error);
int TrackPlot_LastRow(const std::vector<TrackText>& tracks); // the last key row of any track
