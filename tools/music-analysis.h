// music-analysis: what a music's audio says about its rows. The listening is the libraries': the
// tempo is SoundTouch's BPMDetect (an autocorrelation of the beat envelope), the hits are aubio's
// onset detector; this module feeds them the decoded samples and turns their answers into seconds.
//
// The beat grid is the tempo's period laid from the phase that puts the most onsets on it (within
// 30 ms, each counted by its loudness), so "every beat" follows the hits the music really has.
#pragma once
#include <vector>

#include "vrel/vrel-music.h"

// The sample rates listened at: SoundTouch's detector takes none lower than 8000 Hz (the tempo reading
// is 0 outside them, and no onset is heard above them). The onsets' window and hop follow the rate:
// about 23 ms and 6 ms at any rate.
static const int ANALYSIS_LOWEST_RATE = 8000;
static const int ANALYSIS_HIGHEST_RATE = 384000; // the highest rate music is made at; SoundTouch's windows overflow far above it

double Analysis_Tempo(const MusicSamples& samples);   // SoundTouch's reading in beats per minute; 0 when it hears no steady beat
                                                      // (tempo-search checks it against the hits)
std::vector<double> Analysis_Onsets(const MusicSamples& samples,
                                    double threshold); // onset times in seconds, ascending; threshold as aubio's (0.3 is its default)
std::vector<double> Analysis_Beats(double beatsPerMinute, const std::vector<double>& onsets,
                                   const MusicSamples& samples); // every beat from the start to the music's last sound, in seconds
double Analysis_LengthSeconds(const MusicSamples& samples);
std::vector<float> Analysis_OnsetLoudness(const MusicSamples& samples, const std::vector<double>& onsets); // each onset's peak, 0..1 of full scale
std::vector<double> Analysis_Loudest(const std::vector<double>& onsets, const MusicSamples& samples,
                                     double level); // the onsets whose peak is at least level (0..1) of the loudest onset's
double Analysis_LastSound(const MusicSamples& samples); // seconds: where the music's last sound ends (0 for silence)
