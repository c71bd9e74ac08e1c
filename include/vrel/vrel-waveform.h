// vrel-waveform: a music's peak envelope, for drawing its waveform beside the rows.
#pragma once
#include <vector>

#include "vrel/vrel-music.h"

std::vector<float> Waveform_PeakEnvelope(const MusicSamples& samples,
                                         double secondsPerBin); // the loudest sample (0..1) of each bin, from the start
