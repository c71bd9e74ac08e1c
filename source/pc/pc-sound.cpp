// PC sound effects: WAV files through libsndfile, played by OpenAL.
// Leaves to the platform: mixing and output (OpenAL Soft); without a device a sound loads but stays silent.
#include "vrel/vrel-sound.h"

#include <AL/al.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vrel-platform.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-packed.h"

static const char* const SOURCE_PATH = "source/pc/pc-sound";

// OpenAL sizes a buffer in 32 bits: the largest sound it can take.
static const size_t MAX_PCM_BYTES = INT32_MAX;
static const sf_count_t READ_CHUNK_FRAMES = 16384;

// A file's samples as 16-bit PCM, exactly as many as the decoder delivered.
struct SoundSamples {
    short* data;
    size_t frames;
};

// The frame count in the header is not trusted (a damaged FLAC or WAV header can claim none or
// billions): samples are read in bounded chunks until the decoder stops, and the block grows with
// what really arrives, up to the largest sound OpenAL can take. False when memory runs out or the
// sound is too large.
static bool _Sound_ReadAll(SNDFILE* file, int channels, SoundSamples* samples, const char* path)
{
    const size_t frameBytes = static_cast<size_t>(channels) * sizeof(short);
    const size_t maxFrames = MAX_PCM_BYTES / frameBytes;
    size_t capacity = 0;
    samples->data = nullptr;
    samples->frames = 0;
    // Float files hold samples in -1..1; without scaling they would round to silence.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    while (true) {
        if (samples->frames + READ_CHUNK_FRAMES > capacity) {
            size_t grown = capacity == 0 ? READ_CHUNK_FRAMES : capacity * 2;
            if (grown > maxFrames + READ_CHUNK_FRAMES) grown = maxFrames + READ_CHUNK_FRAMES;
            short* block = static_cast<short*>(realloc(samples->data, grown * frameBytes));
            if (block == nullptr) {
                VREL_ASSERT_FAIL(SOURCE_PATH, "Out of memory!");
                return false;
            }
            samples->data = block;
            capacity = grown;
        }
        sf_count_t read = sf_readf_short(file, samples->data + samples->frames * channels, READ_CHUNK_FRAMES);
        if (read <= 0) return true;
        samples->frames += static_cast<size_t>(read);
        if (samples->frames > maxFrames) {
            fprintf(stderr, "Sound_Load: %s is too long; its PCM would exceed 2 GiB\n", path);
            return false;
        }
    }
}

static void _Sound_Upload(Sound* sound, const SoundSamples& samples, int channels, int sampleRate)
{
    alGenBuffers(1, &sound->bufferId);
    check_al_errors(SOURCE_PATH, __LINE__);
    alGenSources(1, &sound->sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(sound->bufferId, format, samples.data, static_cast<ALsizei>(sound->dataSize), sampleRate);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSourcei(sound->sourceId, AL_BUFFER, static_cast<ALint>(sound->bufferId));
    check_al_errors(SOURCE_PATH, __LINE__);
}

// The file packed into the program under that name, or else on disk.
static SNDFILE* _Sound_OpenAnywhere(const char* path, SF_INFO* info)
{
    int packed = vrel_OpenPackedDescriptor(path);
    return packed >= 0 ? sf_open_fd(packed, SFM_READ, info, SF_TRUE) : sf_open(path, SFM_READ, info);
}

// Opens the file; a missing file raises the assertion, a present one libsndfile cannot read says why.
static SNDFILE* _Sound_Open(const char* path, SF_INFO* info)
{
    SNDFILE* file = _Sound_OpenAnywhere(path, info);
    if (file != nullptr) return file;
    if (!vrel_CanOpenFile(path))
        Platform_TellMissingFile("Sound_Load", path);
    else
        fprintf(stderr, "Sound_Load: cannot read %s: %s\n", path, sf_strerror(nullptr));
    return nullptr;
}

// Reads the samples and checks what arrived; false (with the reason told) when the sound is unusable.
static bool _Sound_Decode(SNDFILE* file, const SF_INFO& info, const char* path, SoundSamples* samples)
{
    samples->data = nullptr;
    samples->frames = 0;
    if (info.channels < 1 || info.channels > 2) {
        fprintf(stderr, "Sound_Load: %s has %d channels; only mono and stereo are supported\n", path, info.channels);
        return false;
    }
    if (info.samplerate <= 0) {
        fprintf(stderr, "Sound_Load: %s has no valid sample rate\n", path);
        return false;
    }
    bool read = _Sound_ReadAll(file, info.channels, samples, path);
    if (read && samples->frames == 0) fprintf(stderr, "Sound_Load: %s holds no samples\n", path);
    if (read && samples->frames > 0) return true;
    free(samples->data);
    samples->data = nullptr;
    return false;
}

static Sound* _Sound_FromFile(SNDFILE* file, const SF_INFO& info, const char* path)
{
    SoundSamples samples;
    if (!_Sound_Decode(file, info, path, &samples)) return nullptr;
    Sound* sound = new Sound();
    Sound_Init(sound);
    sound->dataSize = static_cast<s64>(samples.frames) * info.channels * 2;
    sound->durationSeconds = static_cast<float>(static_cast<double>(samples.frames) / info.samplerate);
    sound->sampleRate = info.samplerate;
    if (vrel_HasAudioContext()) _Sound_Upload(sound, samples, info.channels, info.samplerate);
    free(samples.data);
    return sound;
}

bool Sound_DecodeFile(const char* path, s16** data, size_t* frames, int* channels, int* sampleRate)
{
    SF_INFO info = {};
    SNDFILE* file = _Sound_OpenAnywhere(path, &info);
    if (file == nullptr) {
        fprintf(stderr, "%s: cannot read it as audio: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    SoundSamples samples;
    bool decoded = _Sound_Decode(file, info, path, &samples);
    sf_close(file);
    *data = samples.data;
    *frames = samples.frames;
    *channels = info.channels;
    *sampleRate = info.samplerate;
    return decoded;
}

Sound* Sound_Load(const char* path)
{
    Log_InfoF("Loading sound from %s\n", path);
    SF_INFO info = {};
    SNDFILE* file = _Sound_Open(path, &info);
    if (file == nullptr) return nullptr;
    Sound* sound = _Sound_FromFile(file, info, path);
    sf_close(file);
    if (sound != nullptr) Log_Info("Sound loaded\n");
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
