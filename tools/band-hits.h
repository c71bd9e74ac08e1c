// band-hits: the hits of one part of a drum kit in a full mix, heard in a band of frequencies of its
// own: the kick low (30-120 Hz), the snare's crack in the middle (1-4 kHz), the hats high (7-16 kHz),
// or any band given in Hz.
//
// The mix is filtered to the band (fourth-order Butterworth high- and low-pass), and its energy is
// followed in hops of 5.8 ms. A hit is a rise of at least 6 dB within 35 ms above the band's mean
// power over the 35 ms before that, at most one in 50 ms, timed where the level comes within 10 dB of
// the hit's peak. Each hit is judged against its own band's loudness, not the mix's: it is kept when
// its peak is no more than `level` below the band's loudest hits nearby (1.5 s either side, so that a
// fade keeps its hits), and no more than 18 dB below the band's loudest over the whole song (so that
// another part's leak into the band, in a break where the part is silent, is no hit).
#pragma once
#include <string>
#include <vector>

#include "vrel/vrel-music.h"

struct BandRange {
    double lowHz = 0.0, highHz = 0.0;
};

static const double BAND_DEFAULT_LEVEL = 0.25; // a hit may be 12 dB below the band's loudest nearby

bool Band_Parse(const std::string& text, BandRange* band); // "kick", "snare", "hat" or "LOW-HIGH" in Hz (0 < LOW < HIGH)
std::vector<double> Band_Hits(const MusicSamples& samples, BandRange band, double level); // seconds, ascending; level 0..1 of amplitude
