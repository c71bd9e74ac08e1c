// The tempo of a music: the detector's reading checked against the beat grids the onsets fit.
#include "tempo-search.h"

#include <algorithm>
#include <cmath>

#include "music-analysis.h"

static const double SLOWEST = 55.0, FASTEST = 215.0;   // beats a minute searched
static const double SCAN_STEP = 0.1, LOCAL_STEP = 0.02; // beats a minute
static const double LOCAL_REACH = 0.03;                 // the local search: 3 % each side of a centre
static const double TOLERANCE = 0.03;                   // seconds a hit may sit from its beat
static const double SAME_TEMPO = 0.01;                  // candidates this near (relative) are one
static const double LEAST_FIT = 0.2;                    // below this no grid is a beat
static const double CLEAR_LEAD = 0.9;                   // the runner-up within this share of the best: no clear winner
static const double ALMOST_AS_WELL = 0.75;              // a grid twice or half as fast that fits this share of the best is its rival
static const double USUAL_TEMPO = 120.0;                // beats a minute music is most often written at
static const double PULSE_MATCH = 0.04;                 // the detector agrees within 4 % of a ratio of the tempo
static const double WHOLE_TEMPO_REACH = 0.03;           // a measured tempo this near a whole one is that one
static const int PHASE_BINS = 64;
static const double HEARD_RANGE = 24.0;                 // dB: a hit this far below the loudest weighs nothing

namespace {

struct Hits {
    std::vector<double> times;
    std::vector<double> loudness; // how loud each hit is heard: 1 for the loudest, 0 at HEARD_RANGE below it
    double total = 0.0;           // the loudness of them all
};

struct Grid {
    double period = 0.0, phase = 0.0, fit = 0.0;
};

} // namespace

static double _Tolerance(double period) { return std::min(TOLERANCE, period / 6.0); }

// Where on the beat the loudest hits sit: the fullest bin of the hits' phases (their loudness
// counted, neighbours smoothed in), then the mean phase of the hits near it.
static double _Phase(const Hits& hits, double period)
{
    double bins[PHASE_BINS] = {};
    for (size_t i = 0; i < hits.times.size(); ++i)
        bins[static_cast<int>(std::fmod(hits.times[i], period) / period * PHASE_BINS) % PHASE_BINS] += hits.loudness[i];
    int best = 0;
    double bestSum = -1.0;
    for (int b = 0; b < PHASE_BINS; ++b) {
        double sum = bins[(b + PHASE_BINS - 1) % PHASE_BINS] + 2 * bins[b] + bins[(b + 1) % PHASE_BINS];
        if (sum > bestSum) bestSum = sum, best = b;
    }
    double centre = (best + 0.5) / PHASE_BINS * period, shift = 0.0, weight = 0.0;
    for (size_t i = 0; i < hits.times.size(); ++i) {
        double offset = std::remainder(hits.times[i] - centre, period);
        if (std::fabs(offset) > _Tolerance(period)) continue;
        shift += offset * hits.loudness[i];
        weight += hits.loudness[i];
    }
    return centre + (weight > 0.0 ? shift / weight : 0.0);
}

// The grid's fit: the share of the hits' loudness on it, times how loud its beats are: the mean of
// each beat's loudest hit, from the first hit's beat to the last's, over the even beats and over the
// odd ones, whichever is less. A grid twice too fast has every other beat on the soft subdivisions
// (the hats between the beats), one too slow misses the hits between its beats.
static Grid _Fit(const Hits& hits, double beatsPerMinute)
{
    Grid grid;
    grid.period = 60.0 / beatsPerMinute;
    grid.phase = _Phase(hits, grid.period);
    double tolerance = _Tolerance(grid.period), onGrid = 0.0;
    long first = std::lround((hits.times.front() - grid.phase) / grid.period);
    long last = std::lround((hits.times.back() - grid.phase) / grid.period);
    std::vector<double> beats(static_cast<size_t>(last - first + 1), 0.0);
    for (size_t i = 0; i < hits.times.size(); ++i) {
        long beat = std::lround((hits.times[i] - grid.phase) / grid.period);
        if (std::fabs(hits.times[i] - grid.phase - beat * grid.period) > tolerance) continue;
        onGrid += hits.loudness[i];
        double& loudest = beats[static_cast<size_t>(beat - first)];
        loudest = std::max(loudest, hits.loudness[i]);
    }
    double sums[2] = {0.0, 0.0}, counts[2] = {0.0, 0.0};
    for (long beat = first; beat <= last; ++beat) {
        sums[beat & 1] += beats[static_cast<size_t>(beat - first)];
        counts[beat & 1] += 1.0;
    }
    double strength = 1.0;
    for (int parity = 0; parity < 2; ++parity)
        if (counts[parity] > 0.0) strength = std::min(strength, sums[parity] / counts[parity]);
    grid.fit = onGrid / hits.total * strength;
    return grid;
}

// The period through the hits on the grid: least squares of their times against their beats'
// numbers, the louder half of the hits only (a soft hat may sit a little off).
static double _MeasuredTempo(const Hits& hits, const Grid& grid)
{
    double n = 0, sk = 0, st = 0, skk = 0, skt = 0;
    for (size_t i = 0; i < hits.times.size(); ++i) {
        double beat = std::round((hits.times[i] - grid.phase) / grid.period);
        if (hits.loudness[i] < 0.5 || std::fabs(hits.times[i] - grid.phase - beat * grid.period) > _Tolerance(grid.period)) continue;
        n += 1, sk += beat, st += hits.times[i], skk += beat * beat, skt += beat * hits.times[i];
    }
    double spread = n * skk - sk * sk;
    if (n < 4 || spread <= 0.0) return 60.0 / grid.period;
    double beatsPerMinute = 60.0 / ((n * skt - sk * st) / spread);
    double whole = std::round(beatsPerMinute);
    return std::fabs(beatsPerMinute - whole) <= WHOLE_TEMPO_REACH ? whole : std::round(beatsPerMinute * 100.0) / 100.0;
}

// The best tempo within reach of a centre, measured.
static TempoCandidate _Around(const Hits& hits, double centre)
{
    Grid best;
    double bestTempo = centre;
    for (double tempo = centre * (1 - LOCAL_REACH); tempo <= centre * (1 + LOCAL_REACH); tempo += LOCAL_STEP) {
        Grid grid = _Fit(hits, tempo);
        if (grid.fit > best.fit) best = grid, bestTempo = tempo;
    }
    if (best.fit <= 0.0) return {bestTempo, 0.0};
    double measured = _MeasuredTempo(hits, best);
    if (std::fabs(measured - bestTempo) > LOCAL_REACH * bestTempo) return {bestTempo, best.fit};
    return {measured, std::max(best.fit, _Fit(hits, measured).fit)};
}

// The peaks of a scan of every tempo: the centres the detector may have missed.
static std::vector<double> _ScanPeaks(const Hits& hits, int count)
{
    std::vector<std::pair<double, double>> fits; // tempo, fit
    for (double tempo = SLOWEST; tempo <= FASTEST; tempo += SCAN_STEP) fits.push_back({tempo, _Fit(hits, tempo).fit});
    std::vector<std::pair<double, double>> peaks;
    for (size_t i = 1; i + 1 < fits.size(); ++i)
        if (fits[i].second >= fits[i - 1].second && fits[i].second > fits[i + 1].second) peaks.push_back(fits[i]);
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<double> centres;
    for (size_t i = 0; i < peaks.size() && static_cast<int>(i) < count; ++i) centres.push_back(peaks[i].first);
    return centres;
}

static Hits _Hits(const MusicSamples& samples)
{
    Hits hits;
    hits.times = Analysis_Onsets(samples, 0.3);
    std::vector<float> peaks = Analysis_OnsetLoudness(samples, hits.times);
    float loudest = 0.0f;
    for (float peak : peaks) loudest = std::max(loudest, peak);
    for (float peak : peaks)
        hits.loudness.push_back(peak > 0.0f ? std::max(0.0, 1.0 + 20.0 * std::log10(peak / loudest) / HEARD_RANGE) : 0.0);
    for (double loudness : hits.loudness) hits.total += loudness;
    return hits;
}

// The detector's reading, its halves, doubles and 3/2 ratios are searched; it hears the same pulse
// as the hits when it reads one of those or the bar (three or four beats).
static const double PULSE_RATIOS[] = {1.0, 0.5, 2.0, 1.5, 2.0 / 3.0};
static const double BAR_RATIOS[] = {3.0, 4.0};

static bool _SamePulse(double tempo, double detected)
{
    auto near = [&](double reading) { return std::fabs(reading - tempo) <= PULSE_MATCH * tempo; };
    for (double ratio : PULSE_RATIOS)
        if (near(detected * ratio)) return true;
    for (double ratio : BAR_RATIOS)
        if (near(detected * ratio)) return true;
    return false;
}

static std::vector<TempoCandidate> _Candidates(const Hits& hits, double detected)
{
    std::vector<double> centres = _ScanPeaks(hits, 4);
    for (double ratio : PULSE_RATIOS)
        if (detected > 0.0) centres.push_back(detected * ratio);
    std::vector<TempoCandidate> candidates;
    for (double centre : centres) {
        if (centre < SLOWEST || centre > FASTEST) continue;
        TempoCandidate found = _Around(hits, centre);
        bool known = false;
        for (TempoCandidate& candidate : candidates) {
            if (std::fabs(candidate.beatsPerMinute - found.beatsPerMinute) > SAME_TEMPO * found.beatsPerMinute) continue;
            if (found.fit > candidate.fit) candidate = found;
            known = true;
        }
        if (!known) candidates.push_back(found);
    }
    std::sort(candidates.begin(), candidates.end(), [](const TempoCandidate& a, const TempoCandidate& b) { return a.fit > b.fit; });
    return candidates;
}

// How usual a tempo is: a log-normal prior around 120 beats a minute, one octave wide, as beat trackers
// use to choose between a pulse and its double.
static double _Usualness(double beatsPerMinute)
{
    double octaves = std::log2(beatsPerMinute / USUAL_TEMPO);
    return std::exp(-0.5 * octaves * octaves);
}

static bool _OctaveApart(double a, double b)
{
    for (double ratio : {2.0, 0.5, 4.0, 0.25})
        if (std::fabs(a * ratio - b) <= SAME_TEMPO * b) return true;
    return false;
}

// The same hits fit a pulse and its double almost equally (hats on the eighths make the double fit
// too): among the best grid and its octaves that fit almost as well, the most usual tempo is the
// music's, and it goes first. A rival that is no octave of the best stays a rival.
static void _PreferTheUsualOctave(std::vector<TempoCandidate>* candidates)
{
    const TempoCandidate best = candidates->front();
    size_t chosen = 0;
    for (size_t i = 1; i < candidates->size(); ++i) {
        const TempoCandidate& rival = (*candidates)[i];
        bool octave = rival.fit >= ALMOST_AS_WELL * best.fit && _OctaveApart(rival.beatsPerMinute, best.beatsPerMinute);
        if (octave && _Usualness(rival.beatsPerMinute) > _Usualness((*candidates)[chosen].beatsPerMinute)) chosen = i;
    }
    std::rotate(candidates->begin(), candidates->begin() + static_cast<long>(chosen), candidates->begin() + static_cast<long>(chosen) + 1);
}

// Why the first candidate is not for certain, or "": another tempo fits almost as well and is no
// octave of it, or is an octave that the prior cannot tell from it (84 and 168 lie either side of the
// prior's midpoint, 85 beats a minute).
static const char* _RivalDoubt(const std::vector<TempoCandidate>& candidates)
{
    const double CLEAR_PREFERENCE = 1.1;
    double bestFit = 0.0;
    for (const TempoCandidate& candidate : candidates) bestFit = std::max(bestFit, candidate.fit);
    const double chosen = candidates[0].beatsPerMinute;
    for (size_t i = 1; i < candidates.size(); ++i) {
        if (candidates[i].fit < CLEAR_LEAD * bestFit) continue;
        if (!_OctaveApart(candidates[i].beatsPerMinute, chosen)) return "two tempos fit almost as well";
        if (_Usualness(chosen) < CLEAR_PREFERENCE * _Usualness(candidates[i].beatsPerMinute))
            return "a tempo and its double fit almost as well";
    }
    return "";
}

TempoVerdict Tempo_Find(const MusicSamples& samples)
{
    TempoVerdict verdict;
    verdict.detected = Analysis_Tempo(samples);
    Hits hits = _Hits(samples);
    if (hits.times.size() < 8 || hits.total <= 0.0) {
        verdict.doubt = "too few hits to lay a beat over";
        return verdict;
    }
    verdict.candidates = _Candidates(hits, verdict.detected);
    if (verdict.candidates.empty()) {
        verdict.doubt = "no tempo between 55 and 215 beats a minute fits the hits";
        return verdict;
    }
    _PreferTheUsualOctave(&verdict.candidates);
    const TempoCandidate& best = verdict.candidates[0];
    verdict.beatsPerMinute = best.beatsPerMinute;
    char doubt[160] = "";
    const char* rival = _RivalDoubt(verdict.candidates);
    if (best.fit < LEAST_FIT)
        snprintf(doubt, sizeof(doubt), "no beat grid fits the hits well (the best fits %.2f)", best.fit);
    else if (rival[0] != '\0')
        snprintf(doubt, sizeof(doubt), "%s", rival);
    else if (verdict.detected > 0.0 && !_SamePulse(best.beatsPerMinute, verdict.detected))
        snprintf(doubt, sizeof(doubt), "the beat detector hears %.2f beats a minute, which the hits do not follow", verdict.detected);
    verdict.doubt = doubt;
    verdict.trusted = verdict.doubt.empty();
    return verdict;
}
