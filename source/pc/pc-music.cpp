// PC music: Ogg Vorbis decoded whole by libvorbisfile into one OpenAL buffer, or a WAV sound as music.
// Leaves to the platform: mixing and output (OpenAL Soft). Without a device a silent clock keeps time.
#include "vrel/vrel-music.h"

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "cross/vrel-ogg-stream.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"

static const char* const SOURCE_PATH = "source/pc/pc-music";

// ---------------------------------------------------------------------------------------------
// Silent clock: the position of a music played without an audio device.

static double _SilentClock_Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

static void _SilentClock_Reset(SilentClock* clock, double lengthSeconds, int sampleRate)
{
    clock->lengthSeconds = lengthSeconds;
    clock->sampleRate = sampleRate;
    clock->offsetSeconds = 0.0;
    clock->anchorSeconds = 0.0;
    clock->status = Initial;
}

static void _SilentClock_Start(SilentClock* clock, double lengthSeconds, int sampleRate)
{
    static bool told = false;
    if (!told) {
        Log_Info("No audio device: the show runs without sound\n");
        told = true;
    }
    clock->active = true;
    _SilentClock_Reset(clock, lengthSeconds, sampleRate);
}

// Brings a playing clock up to date: wraps when looping, stops at the end otherwise.
static double _SilentClock_Position(SilentClock* clock, bool looping)
{
    if (clock->status != Playing) return clock->status == Paused ? clock->offsetSeconds : 0.0;
    double position = clock->offsetSeconds + (_SilentClock_Now() - clock->anchorSeconds);
    if (position < clock->lengthSeconds) return position;
    if (looping && clock->lengthSeconds > 0.0) return fmod(position, clock->lengthSeconds);
    clock->status = Stopped;
    clock->offsetSeconds = 0.0;
    return 0.0;
}

static void _SilentClock_Anchor(SilentClock* clock, double position)
{
    clock->offsetSeconds = position;
    clock->anchorSeconds = _SilentClock_Now();
}

static void _SilentClock_Play(SilentClock* clock, bool looping)
{
    _SilentClock_Position(clock, looping);
    // Like an OpenAL source: a paused one resumes, a playing one restarts, a new or stopped one
    // starts from the position set while it was not playing.
    double start = clock->status == Playing ? 0.0 : clock->offsetSeconds;
    clock->status = Playing;
    _SilentClock_Anchor(clock, start);
}

static void _SilentClock_SetPaused(SilentClock* clock, bool looping, bool paused)
{
    double position = _SilentClock_Position(clock, looping);
    if (paused && clock->status == Playing) {
        clock->offsetSeconds = position;
        clock->status = Paused;
    } else if (!paused && clock->status == Paused) {
        clock->status = Playing;
        _SilentClock_Anchor(clock, clock->offsetSeconds);
    }
}

static void _SilentClock_Seek(SilentClock* clock, bool looping, double seconds)
{
    if (seconds < 0.0 || seconds >= clock->lengthSeconds) return; // OpenAL refuses such offsets too
    _SilentClock_Position(clock, looping);
    if (clock->status == Playing)
        _SilentClock_Anchor(clock, seconds);
    else
        clock->offsetSeconds = seconds;
}

static void _SilentClock_Stop(SilentClock* clock)
{
    clock->status = Stopped;
    clock->offsetSeconds = 0.0;
}

// ---------------------------------------------------------------------------------------------
// Ogg loader steps

static bool VerifyALSource(ALuint sourceId)
{
    ALboolean valid = alIsSource(sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    if (valid) {
        printf("Ogg file loaded ok\n");
        return true;
    }
    fprintf(stderr, "Audiodata did not get valid AL source ID%u\n", sourceId);
    return false;
}

static void SetALSourceToOrigo(Music* music)
{
    alSourcef(music->sourceId, AL_PITCH, 1.0f);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSourcef(music->sourceId, AL_GAIN, 1.0f);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSource3f(music->sourceId, AL_POSITION, 0.0f, 0.0f, 0.0f);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSource3f(music->sourceId, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    check_al_errors(SOURCE_PATH, __LINE__);
    alSourcei(music->sourceId, AL_LOOPING, music->looping ? AL_TRUE : AL_FALSE);
    check_al_errors(SOURCE_PATH, __LINE__);
}

// Uploads decoded audio to a new buffer and source; the answer is whether the source is valid.
static bool _Music_UploadToSource(Music* music, const void* pcm, int bytes, int channels, int sampleRate, const char* path)
{
    alGetError(); // discard errors left by earlier calls
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    check_al_errors(SOURCE_PATH, __LINE__);
    alGenSources(1, &source);
    check_al_errors(SOURCE_PATH, __LINE__);
    music->sourceId = source;
    Log_Info("PCM data buffered\n");
    ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(buffer, format, pcm, bytes, sampleRate);
    ALenum refused = alGetError();
    if (refused != AL_NO_ERROR) {
        ALError_Report(SOURCE_PATH, __LINE__, refused);
        fprintf(stderr, "ERROR: OpenAL refused the audio of %s (%d Hz)\n", path, sampleRate);
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        return false;
    }
    music->bufferId = buffer;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    check_al_errors(SOURCE_PATH, __LINE__);
    bool valid = VerifyALSource(source);
    SetALSourceToOrigo(music); // on a failed source its error reports say what went wrong
    return valid;
}

// ---------------------------------------------------------------------------------------------
// Public functions

// The stream is decoded whole with sound or without: a stream that yields no audio is refused
// either way, and without sound the silent clock runs for exactly the audio that decoded.
Music* Music_LoadOgg(const char* path)
{
    Log_InfoF("Loading music from %s\n", path);
    OggStream stream;
    if (!OggStream_Open(&stream, path)) return nullptr;
    OggStream_DecodeAll(&stream);
    MusicSamples samples = {};
    samples.channels = stream.channels;
    samples.sampleRate = stream.sampleRate;
    samples.data = OggStream_TakeSamples(&stream, &samples.frames);
    OggStream_Close(&stream);
    Music* music = samples.frames > 0 ? Music_FromSamples(path, &samples) : nullptr;
    if (music == nullptr) {
        Music_FreeSamples(&samples);
        Log_Error("Music_Load failed to decode the stream\n");
    }
    return music;
}

Music* Music_LoadWav(const char* path)
{
    Log_InfoF("Loading music from %s\n", path);
    Music* music = new Music();
    music->sound = Sound_Load(path);
    if (music->sound == nullptr) {
        delete music;
        return nullptr;
    }
    music->type = 1;
    snprintf(music->path, sizeof(music->path), "%s", path);
    music->sourceId = music->sound->sourceId;
    if (!vrel_HasAudioContext()) _SilentClock_Start(&music->silent, music->sound->durationSeconds, music->sound->sampleRate);
    else _SilentClock_Reset(&music->silent, music->sound->durationSeconds, music->sound->sampleRate);
    return music;
}

// A new record with its own buffer and source (or a silent clock without a device): it touches no
// other music, so it may be made on a thread of its own while the show plays.
Music* Music_FromSamples(const char* path, MusicSamples* samples)
{
    size_t bytes = samples->frames * static_cast<size_t>(samples->channels) * 2;
    if (bytes == 0 || bytes > INT32_MAX || (samples->channels != 1 && samples->channels != 2) || samples->sampleRate <= 0) {
        fprintf(stderr, "ERROR: %s: no audio that can be played\n", path);
        Music_FreeSamples(samples);
        return nullptr;
    }
    Music* music = new Music();
    Music_Init(music);
    snprintf(music->path, sizeof(music->path), "%s", path);
    double seconds = static_cast<double>(samples->frames) / samples->sampleRate;
    bool loaded = true;
    if (vrel_HasAudioContext()) {
        loaded = _Music_UploadToSource(music, samples->data, static_cast<int>(bytes), samples->channels, samples->sampleRate, path);
        _SilentClock_Reset(&music->silent, seconds, samples->sampleRate);
    } else {
        _SilentClock_Start(&music->silent, seconds, samples->sampleRate);
    }
    Music_FreeSamples(samples);
    if (loaded) return music;
    delete music;
    return nullptr;
}

void Music_Init(Music* music) { music->looping = false; }

// A WAV music's source is its sound's, which the sound module keeps.
void Music_DeleteData(Music* music)
{
    if (music->silent.active) return;
    if (music->type == 1) return Music_Stop(music);
    alDeleteSources(1, &music->sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    alDeleteBuffers(1, &music->bufferId);
    check_al_errors(SOURCE_PATH, __LINE__);
}

bool Music_Play(Music* music, bool)
{
    if (music->silent.active) {
        _SilentClock_Play(&music->silent, music->looping);
        return true;
    }
    alSourcePlay(music->sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    return true;
}

void Music_SetPaused(Music* music, bool paused)
{
    if (music->silent.active) {
        _SilentClock_SetPaused(&music->silent, music->looping, paused);
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(music->sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING && paused) {
        alSourcePause(music->sourceId);
        check_al_errors(SOURCE_PATH, __LINE__);
    } else if (state == AL_PAUSED && !paused) {
        alSourcePlay(music->sourceId);
        check_al_errors(SOURCE_PATH, __LINE__);
    }
}

void Music_SetLooping(Music* music, bool looping)
{
    // Keep the clock's position continuous across the change of rule.
    if (music->silent.active) _SilentClock_Position(&music->silent, music->looping);
    music->looping = looping;
    if (music->silent.active) return;
    alSourcei(music->sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    check_al_errors(SOURCE_PATH, __LINE__);
}

bool Music_GetLooping(Music* music) { return music->looping; }

void Music_Stop(Music* music)
{
    if (music->silent.active) {
        _SilentClock_Stop(&music->silent);
        return;
    }
    alSourceStop(music->sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
}

// A clock's position in whole frames; the millionth of a frame absorbs the rounding of a position
// set as frames / rate, so that it reads back as those very frames.
static s64 _SilentClock_Frames(SilentClock* clock, bool looping)
{
    return static_cast<s64>(floor(_SilentClock_Position(clock, looping) * clock->sampleRate + 1e-6));
}

s64 Music_GetPositionFrames(Music* music)
{
    if (music->silent.active) return _SilentClock_Frames(&music->silent, music->looping);
    ALint frames = 0;
    alGetSourcei(music->sourceId, AL_SAMPLE_OFFSET, &frames);
    return frames;
}

int Music_GetSampleRate(Music* music) { return music->silent.sampleRate; }

// What the source holds, in seconds: the whole music, in one buffer.
static double _Music_SourceSeconds(u32 sourceId)
{
    ALint buffer = 0, size = 0, channels = 0, bits = 0, frequency = 0;
    alGetSourcei(sourceId, AL_BUFFER, &buffer);
    if (buffer == 0) return 0.0;
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
    alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    if (channels <= 0 || bits < 8 || frequency <= 0) return 0.0;
    return static_cast<double>(size) / (channels * (bits / 8)) / frequency;
}

double Music_GetLengthSeconds(Music* music)
{
    return music->silent.active ? music->silent.lengthSeconds : _Music_SourceSeconds(music->sourceId);
}

void Music_SetPositionFrames(Music* music, s64 frames)
{
    int rate = Music_GetSampleRate(music);
    if (rate <= 0) return;
    double seconds = static_cast<double>(frames) / rate;
    if (music->silent.active) return _SilentClock_Seek(&music->silent, music->looping, seconds);
    // Past its end the music has nothing to play (OpenAL refuses the offset): it stops there.
    if (frames < 0 || seconds >= _Music_SourceSeconds(music->sourceId)) return Music_Stop(music);
    alSourcei(music->sourceId, AL_SAMPLE_OFFSET, static_cast<ALint>(frames));
    check_al_errors(SOURCE_PATH, __LINE__);
}

SoundStatus Music_GetStatus(Music* music)
{
    if (music->silent.active) {
        _SilentClock_Position(&music->silent, music->looping);
        return music->silent.status;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(music->sourceId, AL_SOURCE_STATE, &state);
    return SoundStatus_FromALState(state);
}
