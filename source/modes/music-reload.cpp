// Loading a music on a thread of its own.
#include "music-reload.h"

#include <atomic>
#include <thread>

#include "vrel/vrel-waveform.h"

// Decodes a music file on its own thread while the caller polls, then hands over the result. Start
// allocates the shared state, and Take must be called once to join the thread and free it.
struct MusicReload {
    std::thread loader;
    std::atomic<bool> ready{false};
    Music* music = nullptr;
    std::vector<float> peaks;
};

MusicReload* MusicReload_Start(const std::string& path, double secondsPerPeak)
{
    MusicReload* reload = new MusicReload();
    reload->loader = std::thread([reload, path, secondsPerPeak] {
        MusicSamples samples;
        if (Music_DecodeFile(path.c_str(), &samples)) {
            reload->peaks = Waveform_PeakEnvelope(samples, secondsPerPeak);
            reload->music = Music_FromSamples(path.c_str(), &samples);
        }
        // Set last, so whoever reads true also sees the finished music and peaks; a failed decode
        // sets it too.
        reload->ready = true;
    });
    return reload;
}

bool MusicReload_Ready(const MusicReload* reload) { return reload->ready; }

Music* MusicReload_Take(MusicReload* reload, std::vector<float>* peaks)
{
    reload->loader.join();
    Music* music = reload->music;
    peaks->swap(reload->peaks);
    delete reload;
    return music;
}
