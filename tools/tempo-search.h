// tempo-search: the tempo of a music, found by two listeners that must agree. SoundTouch's detector
// hears the beat in the sound's envelope; the onsets (aubio) say where the hits are. Around the
// detector's reading, its halves, doubles and 3/2 ratios, and the best tempos of a scan from 55 to
// 215 beats a minute, each tempo's beat grid is laid over the hits: how well it fits is the share of
// the hits' loudness on the grid times the mean loudness of its beats (a grid twice too fast has
// beats without hits, one twice too slow misses half the hits). The best grid's tempo is then
// measured from the onsets' phase over the whole song (a line through the beats' hits) to 0.01 bpm.
//
// The answer is trusted only when one tempo fits clearly best and the detector heard the same pulse
// (or none): otherwise the candidates and their fits are the answer, for the author to choose.
#pragma once
#include <string>
#include <vector>

#include "vrel/vrel-music.h"

struct TempoCandidate {
    double beatsPerMinute;
    double fit; // 0 (no hit on the grid) to 1 (every hit on it, every beat as loud as the loudest hit)
};

struct TempoVerdict {
    double beatsPerMinute = 0.0;            // the best candidate's, 0 when there is none
    bool trusted = false;                   // false: doubt says why, and the candidates are the answer
    std::string doubt;
    double detected = 0.0;                  // SoundTouch's own reading, 0 when it heard no beat
    std::vector<TempoCandidate> candidates; // best first, none within 1 % of another
};

TempoVerdict Tempo_Find(const MusicSamples& samples);
