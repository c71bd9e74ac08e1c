// Plays a sound or music file through the framework for a while, so a test can hear what came out.
// Usage: audio-probe sound|ogg PATH SECONDS
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "vrel/vrel-music.h"
#include "vrel/vrel-sound.h"

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (context == nullptr || !alcMakeContextCurrent(context)) return 3;
    if (strcmp(argv[1], "sound") == 0) {
        Sound* sound = Sound_Load(argv[2]);
        if (sound == nullptr) return 4;
        Sound_Play(sound, 0, 0);
    } else {
        Music* music = Music_LoadOgg(argv[2]);
        if (music == nullptr) return 4;
        Music_Play(music, false);
    }
    double seconds = atof(argv[3]);
    timespec pause = {static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
    nanosleep(&pause, nullptr);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return 0;
}
