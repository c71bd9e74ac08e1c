// The score of "tessarun thx": 120 beats per minute, 4 rows per beat, one bar is 16 rows (2 seconds).
//
//   rows   0- 63  intro: a soft pad in A minor while the screen is white
//   rows  64-111  hats and a held bass come in as the background darkens
//   rows 112-191  the kick starts and the bass walks as the outlines brighten
//   rows 192-239  snare and lead join while the outlines spread; a fill leads to the break
//   rows 248-259  the black break: a riser alone, then an impact at row 260 as the screen flashes
//   rows 260-271  pad and toms bridge to the second scene
//   rows 272-415  the cube flight: the full groove, with an accent on every cube flash
//   row  416      the closing hit, then the tail rings out to 56 seconds
//
// Patterns read like a tracker: one character per row, 'x' a hit, 'o' a soft hit, '.' nothing.
#include <cstring>

#include "synth.h"

static const int ROWS_PER_BAR = 16;
static const double LENGTH_SECONDS = 56.0;

// The progression, one chord per bar: Am, F, C, G.
static const char* const chords[4][3] = {
    {"A3", "C4", "E4"}, {"F3", "A3", "C4"}, {"C4", "E4", "G4"}, {"G3", "B3", "D4"},
};
static const char* const bassRoots[4] = {"A1", "F1", "C2", "G1"};
static const char* const bassFifths[4] = {"E2", "C2", "G2", "D2"};

static const char* const kickPattern = "x...x...x...x...";
static const char* const kickDrive = "x...x...x...x.x.";
static const char* const snarePattern = "....x.......x...";
static const char* const hatPattern = "..o...o...o...o.";
static const char* const hatDrive = "o.x.o.x.o.x.o.xo";
static const char* const bassWalk = "x..x..x...x..x..";   // root on 'x', fifth on the third hit
static const char* const fillPattern = "x.x.xxxxx.x.xxxx";

// Lead melody for the cube flight, one note name or "." per row, 4 bars.
static const char* const leadMelody[4][16] = {
    {"E5", ".", ".", "C5", ".", ".", "A4", ".", "B4", ".", "C5", ".", "E5", ".", ".", "."},
    {"F5", ".", ".", "E5", ".", ".", "C5", ".", "A4", ".", ".", ".", "C5", ".", "D5", "."},
    {"E5", ".", ".", "G5", ".", ".", "E5", ".", "C5", ".", "D5", ".", "E5", ".", ".", "."},
    {"D5", ".", ".", "B4", ".", ".", "G4", ".", "A4", ".", "B4", ".", "D5", ".", ".", "."},
};

static int _Chord(int row) { return (row / ROWS_PER_BAR) % 4; }

// Plays a drum pattern over [firstRow, lastRow).
static void _Drums(Mix& mix, const char* pattern, int firstRow, int lastRow, float gain,
                   void (*hit)(Mix&, double, float))
{
    for (int row = firstRow; row < lastRow; ++row) {
        char step = pattern[row % ROWS_PER_BAR];
        if (step == 'x') hit(mix, row, gain);
        if (step == 'o') hit(mix, row, gain * 0.5f);
    }
}

static void _ClosedHat(Mix& mix, double row, float gain) { HiHat(mix, row, gain, false); }

static void _Pads(Mix& mix, int firstRow, int lastRow, float gain)
{
    for (int row = firstRow; row < lastRow; row += ROWS_PER_BAR) {
        int rows = row + ROWS_PER_BAR <= lastRow ? ROWS_PER_BAR : lastRow - row;
        Pad(mix, row, rows, chords[_Chord(row)], 3, gain);
    }
}

static void _BassWalk(Mix& mix, int firstRow, int lastRow, float gain)
{
    for (int row = firstRow; row < lastRow; ++row) {
        int step = row % ROWS_PER_BAR;
        if (bassWalk[step] != 'x') continue;
        const char* note = step == 6 ? bassFifths[_Chord(row)] : bassRoots[_Chord(row)];
        Bass(mix, row, 2.5, note, gain);
    }
}

static void _Melody(Mix& mix, int firstRow, int lastRow, float gain)
{
    for (int row = firstRow; row < lastRow; ++row) {
        const char* note = leadMelody[_Chord(row)][row % ROWS_PER_BAR];
        if (strcmp(note, ".") != 0) Lead(mix, row, 2.5, note, gain, 0.25f);
    }
}

static bool _IsAccent(const std::vector<int>& accentRows, int row)
{
    for (int accent : accentRows)
        if (accent == row) return true;
    return false;
}

void Score_Play(Mix& mix, const std::vector<int>& accentRows)
{
    // Intro and build-up of the logo scene.
    _Pads(mix, 0, 248, 0.5f);
    _Drums(mix, hatPattern, 64, 240, 0.4f, _ClosedHat);
    for (int row = 64; row < 112; row += ROWS_PER_BAR) Bass(mix, row, ROWS_PER_BAR, bassRoots[_Chord(row)], 0.45f);
    _Drums(mix, kickPattern, 112, 240, 0.8f, Kick);
    _BassWalk(mix, 112, 240, 0.5f);
    _Drums(mix, snarePattern, 192, 240, 0.55f, Snare);
    _Melody(mix, 208, 240, 0.22f);
    _Drums(mix, fillPattern, 240, 248, 0.5f, Snare);

    // The black break, and the flash back to white.
    Riser(mix, 248, 12, 0.5f);
    Boom(mix, 260, 0.9f);
    Crash(mix, 260, 0.6f);
    _Pads(mix, 260, 272, 0.45f);

    // The cube flight: the full groove, an accent on every cube flash.
    Boom(mix, 272, 0.7f);
    Crash(mix, 272, 0.5f);
    _Pads(mix, 272, 416, 0.3f);
    _Drums(mix, kickDrive, 272, 416, 0.8f, Kick);
    _Drums(mix, snarePattern, 272, 416, 0.55f, Snare);
    _Drums(mix, hatDrive, 272, 416, 0.45f, _ClosedHat);
    _BassWalk(mix, 272, 416, 0.55f);
    _Melody(mix, 288, 416, 0.22f);
    for (int row = 272; row < 416; ++row)
        if (_IsAccent(accentRows, row)) Stab(mix, row, chords[_Chord(row)], 3, 0.7f);

    // The closing hit and its tail.
    static const char* const finalChord[4] = {"A2", "E3", "A3", "C4"};
    Boom(mix, 416, 1.0f);
    Crash(mix, 416, 0.8f);
    Stab(mix, 416, finalChord, 4, 0.9f);
    Pad(mix, 416, 16, finalChord, 4, 0.5f);
}

double Score_LengthSeconds() { return LENGTH_SECONDS; }
