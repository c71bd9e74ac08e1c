// A drum part's hits from a band of the mix: filter, energy envelope, rises, and each rise judged
// against its band's own loudness.
#include "band-hits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music-analysis.h"

static const double HOP_SECONDS = 0.0058;  // the energy's step
static const double RISE_DB = 6.0;         // a hit raises the band's energy this much...
static const double RISE_SECONDS = 0.035;  // ...within this long, above its mean over as long before that
static const double PEAK_SECONDS = 0.05;   // a hit's peak is the loudest within this long after its rise
static const double GAP_SECONDS = 0.05;    // hits at least this far apart
static const double NEARBY_SECONDS = 1.5;  // the loudness a hit is judged against: this far either side
static const double SONG_RANGE_DB = 18.0;  // and never more than this below the band's loudest in the song

struct NamedBand {
    const char* name;
    BandRange band;
};

static const NamedBand NAMED_BANDS[] = {
    {"kick", {30.0, 120.0}},
    {"snare", {1000.0, 4000.0}},
    {"hat", {7000.0, 16000.0}},
};

bool Band_Parse(const std::string& text, BandRange* band)
{
    for (const NamedBand& named : NAMED_BANDS)
        if (text == named.name) {
            *band = named.band;
            return true;
        }
    char* end = nullptr;
    double low = strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '-') return false;
    const char* highText = end + 1;
    double high = strtod(highText, &end);
    if (end == highText || *end != '\0' || !(low > 0.0 && high > low && high < 1e6)) return false;
    *band = {low, high};
    return true;
}

// ---------------------------------------------------------------------------------------------
// The band: Butterworth sections (RBJ's biquads, Q = 1/sqrt 2), each applied twice

struct Biquad {
    double b0, b1, b2, a1, a2;
};

static Biquad _Band_Section(double hz, int rate, bool highPass)
{
    const double w = 2.0 * M_PI * hz / rate, alpha = std::sin(w) / (2.0 * M_SQRT1_2), cosine = std::cos(w);
    const double a0 = 1.0 + alpha;
    double b0 = highPass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
    double b1 = highPass ? -(1.0 + cosine) : 1.0 - cosine;
    return {b0 / a0, b1 / a0, b0 / a0, -2.0 * cosine / a0, (1.0 - alpha) / a0};
}

static void _Band_Apply(std::vector<float>* signal, const Biquad& f)
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& sample : *signal) {
        double x = sample, y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        sample = static_cast<float>(y);
    }
}

// The channels mixed to one, within the band (a band edge past the Nyquist frequency is no edge).
static std::vector<float> _Band_Filtered(const MusicSamples& samples, BandRange band)
{
    std::vector<float> mono(samples.frames);
    for (size_t frame = 0; frame < samples.frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < samples.channels; ++channel) sum += samples.data[frame * samples.channels + channel];
        mono[frame] = sum / (32768.0f * samples.channels);
    }
    const double nyquist = samples.sampleRate / 2.0;
    for (int pass = 0; pass < 2; ++pass) {
        if (band.lowHz > 0.0 && band.lowHz < nyquist * 0.95) _Band_Apply(&mono, _Band_Section(band.lowHz, samples.sampleRate, true));
        if (band.highHz < nyquist * 0.95) _Band_Apply(&mono, _Band_Section(band.highHz, samples.sampleRate, false));
    }
    return mono;
}

// ---------------------------------------------------------------------------------------------
// Hits

struct BandHit {
    double seconds;
    double peakDecibels;
};

// The band's energy in decibels, a value a hop.
static std::vector<double> _Band_Levels(const std::vector<float>& signal, size_t hop)
{
    std::vector<double> levels;
    for (size_t first = 0; first + hop <= signal.size(); first += hop) {
        double energy = 0.0;
        for (size_t i = first; i < first + hop; ++i) energy += static_cast<double>(signal[i]) * signal[i];
        levels.push_back(10.0 * std::log10(energy / hop + 1e-12));
    }
    return levels;
}

// Every rise of RISE_DB, with the peak that follows it, timed where the level first comes within
// ONSET_BELOW_PEAK_DB of that peak (a faint sound just before a hit does not move it early). Before
// the music, there is silence.
static std::vector<BandHit> _Band_Rises(const std::vector<double>& levels, double hopSeconds)
{
    const double ONSET_BELOW_PEAK_DB = 10.0, SILENCE_DB = -120.0;
    const size_t back = std::max<size_t>(1, static_cast<size_t>(RISE_SECONDS / hopSeconds));
    const size_t ahead = std::max<size_t>(1, static_cast<size_t>(PEAK_SECONDS / hopSeconds));
    const size_t gap = static_cast<size_t>(GAP_SECONDS / hopSeconds);
    const size_t lead = 2 * back; // the levels shifted by this much silence, so every look back lands
    const size_t end = levels.size() + lead;
    auto level = [&](size_t i) { return i < lead ? SILENCE_DB : levels[i - lead]; };
    std::vector<BandHit> hits;
    for (size_t i = lead; i < end; ++i) {
        // Above the mean power of the time before the rise could have begun (back to 2 x back hops
        // ago), not above its quietest moment: a sound that dips and comes back (two tones beating)
        // is no hit.
        double before = 0.0;
        for (size_t j = i - lead; j < i - back; ++j) before += std::pow(10.0, level(j) / 10.0);
        if (level(i) - 10.0 * std::log10(before / back) < RISE_DB) continue;
        double peak = level(i);
        for (size_t j = i; j < std::min(end, i + ahead); ++j) peak = std::max(peak, level(j));
        size_t onset = i;
        while (level(onset) < peak - ONSET_BELOW_PEAK_DB) ++onset;
        double seconds = static_cast<double>(onset - lead) * hopSeconds;
        if (!hits.empty() && seconds - hits.back().seconds < GAP_SECONDS) {
            hits.back().peakDecibels = std::max(hits.back().peakDecibels, peak); // the same hit, still rising
        } else {
            hits.push_back({seconds, peak});
        }
        i = std::max(i, onset + gap);
    }
    return hits;
}

static double _Band_Loudest(const std::vector<BandHit>& hits)
{
    std::vector<double> peaks;
    for (const BandHit& hit : hits) peaks.push_back(hit.peakDecibels);
    if (peaks.empty()) return 0.0;
    size_t at = peaks.size() * 95 / 100; // the loudest but for the odd outlier
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>(at), peaks.end());
    return peaks[at];
}

std::vector<double> Band_Hits(const MusicSamples& samples, BandRange band, double level)
{
    std::vector<double> kept;
    if (samples.sampleRate <= 0 || samples.sampleRate > ANALYSIS_HIGHEST_RATE || samples.channels < 1 || samples.frames == 0) return kept;
    const size_t hop = std::max<size_t>(1, static_cast<size_t>(HOP_SECONDS * samples.sampleRate));
    const double hopSeconds = static_cast<double>(hop) / samples.sampleRate;
    std::vector<BandHit> hits = _Band_Rises(_Band_Levels(_Band_Filtered(samples, band), hop), hopSeconds);
    const double songLoudest = _Band_Loudest(hits), belowNearby = level > 0.0 ? -20.0 * std::log10(level) : 1e9;
    size_t from = 0, to = 0; // the hits within NEARBY_SECONDS of the one judged
    for (const BandHit& hit : hits) {
        while (hits[from].seconds < hit.seconds - NEARBY_SECONDS) ++from;
        while (to < hits.size() && hits[to].seconds <= hit.seconds + NEARBY_SECONDS) ++to;
        double nearby = hit.peakDecibels;
        for (size_t i = from; i < to; ++i) nearby = std::max(nearby, hits[i].peakDecibels);
        if (hit.peakDecibels >= nearby - belowNearby && hit.peakDecibels >= songLoudest - SONG_RANGE_DB) kept.push_back(hit.seconds);
    }
    return kept;
}
