// PC sound effects: WAV files through libsndfile, played by OpenAL.
// Leaves to the platform: mixing and output (OpenAL Soft); without a device a sound loads but stays silent.
#include "vrel/vrel-sound.h"

#include <AL/al.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"

static const char* const SOURCE_PATH = "source/pc/pc-sound";

// PCM sizes are 32-bit in OpenAL; anything larger is refused before a buffer is sized.
static bool _Sound_PcmBytes(sf_count_t frames, int channels, ALsizei* bytes)
{
    int64_t total = static_cast<int64_t>(frames) * channels * 2;
    if (frames < 0 || total > INT32_MAX) return false;
    *bytes = static_cast<ALsizei>(total);
    return true;
}

// Reads the whole file as 16-bit PCM and uploads what was really read; false when out of memory.
static bool _Sound_Upload(Sound* sound, SNDFILE* file, const SF_INFO& info, ALsizei bytes)
{
    short* samples = static_cast<short*>(malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (samples == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Out of memory!");
        return false;
    }
    // Float files hold samples in -1..1; without scaling they would round to silence.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    sf_count_t framesRead = sf_readf_short(file, samples, info.frames);
    if (framesRead < 0) framesRead = 0;
    ALsizei bytesRead = static_cast<ALsizei>(framesRead * info.channels * 2);
    ALenum format = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(sound->bufferId, format, samples, bytesRead, info.samplerate);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSourcei(sound->sourceId, AL_BUFFER, static_cast<ALint>(sound->bufferId));
    check_al_errors(SOURCE_PATH, __LINE__);
    sound->dataSize = bytesRead;
    free(samples);
    return true;
}

Sound* Sound_Load(const char* path)
{
    Log_InfoF("Loading sound from %s\n", path);
    SF_INFO info = {};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        VREL_ASSERT_FAILF(SOURCE_PATH, "Sound_Load did not find %s\n", path);
        return nullptr;
    }
    ALsizei bytes = 0;
    if (info.channels < 1 || info.channels > 2) {
        fprintf(stderr, "Sound_Load: %s has %d channels; only mono and stereo are supported\n", path, info.channels);
        sf_close(file);
        return nullptr;
    }
    if (!_Sound_PcmBytes(info.frames, info.channels, &bytes)) {
        fprintf(stderr, "Sound_Load: %s is too long; its PCM would exceed 2 GiB\n", path);
        sf_close(file);
        return nullptr;
    }

    Sound* sound = new Sound();
    Sound_Init(sound);
    sound->durationSeconds = info.samplerate > 0 ? static_cast<float>(info.frames) / info.samplerate : 0.0f;
    if (vrel_HasAudioContext()) {
        alGenBuffers(1, &sound->bufferId);
        check_al_errors(SOURCE_PATH, __LINE__);
        alGenSources(1, &sound->sourceId);
        check_al_errors(SOURCE_PATH, __LINE__);
        if (!_Sound_Upload(sound, file, info, bytes)) {
            Sound_DeleteData(sound);
            delete sound;
            sf_close(file);
            return nullptr;
        }
    }
    sf_close(file);
    Log_Info("Sound loaded\n");
    return sound;
}

void Sound_Init(Sound* sound)
{
    sound->bufferId = 0;
    sound->sourceId = 0;
    sound->dataSize = 0;
    sound->looping = false;
    sound->durationSeconds = 0.0f;
}

void Sound_DeleteData(Sound* sound)
{
    alDeleteSources(1, &sound->sourceId);
    alDeleteBuffers(1, &sound->bufferId);
}

void Sound_Play(Sound* sound, float, float) { alSourcePlay(sound->sourceId); }
void Sound_Stop(Sound* sound) { alSourceStop(sound->sourceId); }

void Sound_SetPaused(Sound* sound, bool pause)
{
    if (pause)
        alSourcePause(sound->sourceId);
    else
        alSourcePlay(sound->sourceId);
}

void Sound_SetElapsedSeconds(Sound* sound, float seconds) { alSourcef(sound->sourceId, AL_SEC_OFFSET, seconds); }

void Sound_SetLooping(Sound* sound, bool looping)
{
    sound->looping = looping;
    alSourcei(sound->sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

bool Sound_GetLooping(Sound* sound) { return sound->looping; }

float Sound_GetElapsedSeconds(Sound* sound)
{
    float seconds = 0.0f;
    alGetSourcef(sound->sourceId, AL_SEC_OFFSET, &seconds);
    return seconds;
}

SoundStatus Sound_GetStatus(Sound* sound)
{
    ALint state = AL_INITIAL;
    alGetSourcei(sound->sourceId, AL_SOURCE_STATE, &state);
    return SoundStatus_FromALState(state);
}
