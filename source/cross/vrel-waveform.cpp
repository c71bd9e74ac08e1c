// Peak envelopes of decoded music.
#include "vrel/vrel-waveform.h"

#include <cmath>

// Folds all channels into one envelope: each bin keeps the largest absolute sample of its frames,
// scaled to 0 to 1.
std::vector<float> Waveform_PeakEnvelope(const MusicSamples& samples, double secondsPerBin)
{
    size_t framesPerBin = static_cast<size_t>(std::fmax(1.0, secondsPerBin * samples.sampleRate));
    // Rounds up so a partial last bin counts: 1000 frames at 300 give 4.
    std::vector<float> envelope((samples.frames + framesPerBin - 1) / framesPerBin, 0.0f);
    size_t values = samples.frames * static_cast<size_t>(samples.channels);
    for (size_t i = 0; i < values; ++i) {
        float& peak = envelope[i / static_cast<size_t>(samples.channels) / framesPerBin];
        peak = std::fmax(peak, std::fabs(samples.data[i] / 32768.0f));
    }
    return envelope;
}
