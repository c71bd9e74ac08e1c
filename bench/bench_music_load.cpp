// Loading a 60-second stereo 44.1 kHz Ogg file and the show's soundtrack with Music_LoadOgg, against
// oggdec decoding each to /dev/null, side by side; the peak memory of one load; and the longest frame
// of a show while its saved soundtrack decodes beside it and is switched to.
#include <AL/al.h>
#include <AL/alc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench-common.h"
#include "music-reload.h"
#include "vrel-platform.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-music.h"

static const char* const FIXTURE = "/tmp/vrel-bench-60s.ogg";
static const int RUNS = 9;

static bool MakeFixture()
{
    return Shell(std::string("test -f ") + FIXTURE + " || (sox -n -r 44100 -b 16 -c 2 /tmp/vrel-bench-60s.wav "
                 "synth 60 sine 220:880 sine 330 vol 0.5 && oggenc -Q -q 4 -o " + FIXTURE + " /tmp/vrel-bench-60s.wav)");
}

// Runs one load in a fresh process, as the show does once at start: returns the seconds the load
// took and the process's peak resident memory (KiB).
static void LoadInChild(const char* path, double* seconds, long* peakKiB)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        ALCdevice* device = alcOpenDevice(nullptr);
        ALCcontext* context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        double took = path != nullptr ? TimeRuns(1, [&] { Music_LoadOgg(path); })[0] : 0.0;
        (void)!write(pipeFds[1], &took, sizeof(took));
        _exit(0);
    }
    close(pipeFds[1]);
    (void)!read(pipeFds[0], seconds, sizeof(*seconds));
    close(pipeFds[0]);
    int status = 0;
    rusage usage;
    wait4(child, &status, 0, &usage);
    *peakKiB = usage.ru_maxrss;
}

// The longest frame of a show while a saved music decodes beside it and is switched to: frames on
// 16 ms ticks, each asking whether the decoding is done, as author mode's update does.
static double LongestFrameOfAReload(const char* path)
{
    Music* music = Music_LoadOgg(path);
    if (music == nullptr) return -1.0;
    Music_Play(music, false);
    MusicReload* reload = MusicReload_Start(path, 1.0 / 32);
    double longest = 0.0;
    for (bool switched = false; !switched;) {
        double started = Now();
        if (MusicReload_Ready(reload)) {
            std::vector<float> peaks;
            Music* fresh = MusicReload_Take(reload, &peaks);
            if (fresh != nullptr) Music_Adopt(music, fresh);
            switched = true;
        }
        double took = Now() - started;
        longest = took > longest ? took : longest;
        usleep(16000);
    }
    Music_DeleteData(music);
    delete music;
    return longest;
}

int main()
{
    if (!MakeFixture()) return 1;
    Log_SetLevel(0);
    (void)!freopen("/dev/null", "w", stdout); // the loader's own lines; results go to stderr
    const std::string soundtrack = std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg";
    for (const std::string& file : {std::string(FIXTURE), soundtrack}) {
        std::vector<double> load, oggdec;
        long baseline = 0, withLoad = 0;
        for (int i = 0; i < RUNS; ++i) { // interleaved, so both see the same machine
            double seconds = 0;
            LoadInChild(file.c_str(), &seconds, &withLoad);
            load.push_back(seconds);
            oggdec.push_back(TimeRuns(1, [&] { Shell("oggdec -Q -o /dev/null " + file); })[0]);
        }
        double unused = 0;
        LoadInChild(nullptr, &unused, &baseline);
        fprintf(stderr, "%s on %d threads\n", file.c_str(), Platform_DecodeThreads());
        fprintf(stderr, "  Music_LoadOgg (fresh process): median %.3f s\n", Median(load));
        fprintf(stderr, "  oggdec to /dev/null (whole process): median %.3f s\n", Median(oggdec));
        fprintf(stderr, "  ratio: %.3f (goal <= 0.8 on 2 cores)\n", Median(load) / Median(oggdec));
        fprintf(stderr, "  peak memory of one load: %.1f MiB above a process with OpenAL open\n", (withLoad - baseline) / 1024.0);
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    alcMakeContextCurrent(alcCreateContext(device, nullptr));
    fprintf(stderr, "longest frame while the soundtrack reloads beside the show: %.1f ms (goal <= 50)\n",
            LongestFrameOfAReload(soundtrack.c_str()) * 1000.0);
    return 0;
}
