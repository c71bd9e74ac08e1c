// Loading a 60-second stereo 44.1 kHz Ogg file with Music_LoadOgg, against oggdec decoding it to
// /dev/null, side by side; and the peak memory of one load.
#include <AL/al.h>
#include <AL/alc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench-common.h"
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
static void LoadInChild(bool load, double* seconds, long* peakKiB)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        ALCdevice* device = alcOpenDevice(nullptr);
        ALCcontext* context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        double took = load ? TimeRuns(1, [] { Music_LoadOgg(FIXTURE); })[0] : 0.0;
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

int main()
{
    if (!MakeFixture()) return 1;
    Log_SetLevel(0);
    (void)!freopen("/dev/null", "w", stdout); // the loader's own lines; results go to stderr
    std::vector<double> load, oggdec;
    long baseline = 0, withLoad = 0;
    for (int i = 0; i < RUNS; ++i) { // interleaved, so both see the same machine
        double seconds = 0;
        LoadInChild(true, &seconds, &withLoad);
        load.push_back(seconds);
        oggdec.push_back(TimeRuns(1, [] { Shell(std::string("oggdec -Q -o /dev/null ") + FIXTURE); })[0]);
    }
    double unused = 0;
    LoadInChild(false, &unused, &baseline);
    fprintf(stderr, "Music_LoadOgg 60 s stereo (fresh process): median %.3f s\n", Median(load));
    fprintf(stderr, "oggdec to /dev/null (whole process):       median %.3f s\n", Median(oggdec));
    fprintf(stderr, "ratio: %.3f (goal <= 1.1)\n", Median(load) / Median(oggdec));
    fprintf(stderr, "peak memory of one load: %.1f MiB above a process with OpenAL open (the PCM is %.1f MiB)\n",
            (withLoad - baseline) / 1024.0, 60.0 * 44100 * 4 / (1024.0 * 1024.0));
    return 0;
}
