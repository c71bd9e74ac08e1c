// synctool-common: what synctool's two programs share. synctool itself runs the track commands and
// links no more than the C++ runtime (every show's build runs it); synctool-music, which synctool
// runs for tempo, onsets and plot --music, adds the music decoders and the analysis libraries.
#pragma once
#include <string>
#include <vector>

#include "sync/track-table.h"
#include "track-plot.h"

extern const char* const SYNCTOOL_USAGE;

enum SynctoolExit { EXIT_OK = 0, EXIT_BAD_INPUT = 1, EXIT_USAGE = 2 };

int Synctool_Usage(); // the usage on stderr; EXIT_USAGE
bool Synctool_ReadTable(const char* path, std::vector<TrackText>* table, SyncTiming* timing = nullptr); // false, told on stderr
bool Synctool_ParseNumber(const char* text, double low, double high, double* number); // the whole text, within [low, high]

// Fills the waveform lane of a plot from a music file, at the table's rows a second; false, told on stderr.
typedef bool (*PlotMusicReader)(const char* path, double rowsPerSecond, PlotMusic* music);

// synctool plot TABLE OUT.svg [--from ROW] [--to ROW] [--music MUSIC]: a --music plot needs readMusic.
int Synctool_Plot(int argc, char** argv, PlotMusicReader readMusic);
