// Tempo, onsets, beats and the waveform of a decoded music.
#include "music-analysis.h"

#include <aubio/aubio.h>
#include <soundtouch/BPMDetect.h>

#include <cmath>

#include "vrel/vrel-waveform.h"

static const int ONSET_WINDOW_AT_44100 = 1024; // samples per analysis window at 44.1 kHz: 23 ms
static const int ONSET_HOPS_A_WINDOW = 4;       // windows overlap: a hop of 5.8 ms at 44.1 kHz
static const double MINIMUM_ONSET_GAP = 0.05; // seconds: one hit is reported once
static const double BEAT_TOLERANCE = 0.03;    // seconds an onset may sit from a beat and count for it
static const size_t TEMPO_CHUNK_FRAMES = 4096;

static float _Sample(const MusicSamples& samples, size_t frame, int channel)
{
    return samples.data[frame * static_cast<size_t>(samples.channels) + static_cast<size_t>(channel)] / 32768.0f;
}

double Analysis_LengthSeconds(const MusicSamples& samples)
{
    return samples.sampleRate > 0 ? static_cast<double>(samples.frames) / samples.sampleRate : 0.0;
}

double Analysis_Tempo(const MusicSamples& samples)
{
    // SoundTouch's detector ends the program on a rate below 8000 Hz ("Too small samplerate").
    if (samples.sampleRate < ANALYSIS_LOWEST_RATE || samples.sampleRate > ANALYSIS_HIGHEST_RATE || samples.channels < 1) return 0.0;
    soundtouch::BPMDetect detector(samples.channels, samples.sampleRate);
    std::vector<float> chunk(TEMPO_CHUNK_FRAMES * static_cast<size_t>(samples.channels));
    for (size_t first = 0; first < samples.frames; first += TEMPO_CHUNK_FRAMES) {
        size_t frames = samples.frames - first < TEMPO_CHUNK_FRAMES ? samples.frames - first : TEMPO_CHUNK_FRAMES;
        for (size_t i = 0; i < frames * static_cast<size_t>(samples.channels); ++i)
            chunk[i] = samples.data[first * static_cast<size_t>(samples.channels) + i] / 32768.0f;
        detector.inputSamples(chunk.data(), static_cast<int>(frames));
    }
    return detector.getBpm();
}

// The window that spans the same time at every rate (a power of two, for the FFT): fixed in samples,
// a window is four times longer at 11 kHz than at 44 kHz, and the tempo drifts with the rate.
static size_t _OnsetWindow(int sampleRate)
{
    double wanted = ONSET_WINDOW_AT_44100 * static_cast<double>(sampleRate) / 44100.0;
    size_t window = 64;
    while (window < wanted && std::fabs(2.0 * window - wanted) < std::fabs(window - wanted)) window *= 2;
    return window;
}

std::vector<double> Analysis_Onsets(const MusicSamples& samples, double threshold)
{
    std::vector<double> onsets;
    if (samples.sampleRate <= 0 || samples.sampleRate > ANALYSIS_HIGHEST_RATE || samples.channels < 1) return onsets;
    const size_t window = _OnsetWindow(samples.sampleRate), hopFrames = window / ONSET_HOPS_A_WINDOW;
    aubio_onset_t* detector = new_aubio_onset("default", static_cast<uint_t>(window), static_cast<uint_t>(hopFrames),
                                              static_cast<uint_t>(samples.sampleRate));
    if (detector == nullptr) return onsets;
    aubio_onset_set_threshold(detector, static_cast<smpl_t>(threshold));
    aubio_onset_set_minioi_s(detector, static_cast<smpl_t>(MINIMUM_ONSET_GAP));
    fvec_t* hop = new_fvec(static_cast<uint_t>(hopFrames));
    fvec_t* found = new_fvec(1);
    for (size_t first = 0; first < samples.frames; first += hopFrames) {
        for (size_t i = 0; i < hopFrames; ++i) { // the channels mixed to one; the last hop padded with silence
            float mixed = 0.0f;
            for (int channel = 0; first + i < samples.frames && channel < samples.channels; ++channel)
                mixed += _Sample(samples, first + i, channel);
            hop->data[i] = mixed / samples.channels;
        }
        aubio_onset_do(detector, hop, found);
        if (found->data[0] != 0.0f) onsets.push_back(aubio_onset_get_last_s(detector));
    }
    del_fvec(found);
    del_fvec(hop);
    del_aubio_onset(detector);
    return onsets;
}

// How well a grid of the period, starting at phase, fits the onsets: each onset near a beat counts
// with its loudness, the nearer the more. Loudness matters: soft off-beat hats must not pull the
// grid off the kicks.
static double _Beats_Fit(double period, double phase, const std::vector<double>& onsets, const std::vector<float>& loudness)
{
    double fit = 0.0;
    for (size_t i = 0; i < onsets.size(); ++i) {
        double offset = std::fmod(onsets[i] - phase, period);
        if (offset < 0.0) offset += period;
        double distance = std::fmin(offset, period - offset);
        if (distance < BEAT_TOLERANCE) fit += loudness[i] * (1.0 - distance / BEAT_TOLERANCE);
    }
    return fit;
}

// The loudest sample in the 50 ms after each onset.
std::vector<float> Analysis_OnsetLoudness(const MusicSamples& samples, const std::vector<double>& onsets)
{
    const double binSeconds = 0.01;
    std::vector<float> envelope = Waveform_PeakEnvelope(samples, binSeconds), loudness;
    for (double onset : onsets) {
        float peak = 0.0f;
        for (size_t bin = static_cast<size_t>(onset / binSeconds); bin < envelope.size() && bin * binSeconds < onset + 0.05; ++bin)
            peak = std::fmax(peak, envelope[bin]);
        loudness.push_back(peak);
    }
    return loudness;
}

std::vector<double> Analysis_Beats(double beatsPerMinute, const std::vector<double>& onsets, const MusicSamples& samples)
{
    std::vector<double> beats;
    if (beatsPerMinute <= 0.0 || onsets.empty()) return beats;
    std::vector<float> loudness = Analysis_OnsetLoudness(samples, onsets);
    double period = 60.0 / beatsPerMinute, bestPhase = 0.0, bestFit = -1.0;
    // Phases a millisecond apart, but never more than a minute's worth of them: a tempo far below any
    // music's (a table's tempo 0.001) costs no more than 1 bpm.
    const double step = std::fmax(0.001, period / 60000.0);
    for (double phase = 0.0; phase < period; phase += step) {
        double fit = _Beats_Fit(period, phase, onsets, loudness);
        if (fit > bestFit) {
            bestFit = fit;
            bestPhase = phase;
        }
    }
    // A phase just below a whole period is a beat just before 0: the music's first beat, not its second.
    double first = bestPhase > period - BEAT_TOLERANCE ? bestPhase - period : bestPhase;
    // Trailing silence has no beat: the grid stops with the music's last sound.
    double end = Analysis_LastSound(samples);
    for (double beat = first; beat < end; beat += period) beats.push_back(beat < 0.0 ? 0.0 : beat);
    return beats;
}

std::vector<double> Analysis_Loudest(const std::vector<double>& onsets, const MusicSamples& samples, double level)
{
    std::vector<float> loudness = Analysis_OnsetLoudness(samples, onsets);
    float loudest = 0.0f;
    for (float peak : loudness) loudest = std::fmax(loudest, peak);
    std::vector<double> kept;
    for (size_t i = 0; i < onsets.size(); ++i)
        if (loudness[i] >= level * loudest) kept.push_back(onsets[i]);
    return kept;
}

double Analysis_LastSound(const MusicSamples& samples)
{
    const double binSeconds = 0.01;
    const float silence = 1.0f / 256; // about -48 dB of full scale
    std::vector<float> envelope = Waveform_PeakEnvelope(samples, binSeconds);
    for (size_t bin = envelope.size(); bin > 0; --bin)
        if (envelope[bin - 1] > silence) return bin * binSeconds;
    return 0.0;
}
