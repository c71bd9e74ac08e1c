// synth: the composer's instruments and the stereo mix they play into.
//
// Time is in rows of the show's tempo: 120 beats per minute, 4 rows per beat, 8 rows per second.
// Every instrument has a smooth attack and release, so no note starts or ends with a click.
#pragma once
#include <vector>

static const int SAMPLE_RATE = 44100;
static const double ROWS_PER_SECOND = 8.0;

struct Mix {
    std::vector<float> left;
    std::vector<float> right;
};

double RowToSeconds(double row);
double NoteFrequency(const char* note); // "A1", "C#3", "Eb4"; 0 for a rest

// Drums
void Kick(Mix& mix, double row, float gain);
void Snare(Mix& mix, double row, float gain);
void HiHat(Mix& mix, double row, float gain, bool open);
void Crash(Mix& mix, double row, float gain);
void Boom(Mix& mix, double row, float gain);         // a deep impact for big hits

// Pitched voices (durations in rows; pan -1 left to +1 right)
void Bass(Mix& mix, double row, double rows, const char* note, float gain);
void Pad(Mix& mix, double row, double rows, const char* const* notes, int count, float gain);
void Lead(Mix& mix, double row, double rows, const char* note, float gain, float pan);
void Stab(Mix& mix, double row, const char* const* notes, int count, float gain); // the bright accent chord
void Riser(Mix& mix, double row, double rows, float gain);                        // noise swelling up to a hit

// The arrangement: plays the whole show into the mix. accentRows are rows that need an accent.
void Score_Play(Mix& mix, const std::vector<int>& accentRows);
double Score_LengthSeconds();
