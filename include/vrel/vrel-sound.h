// vrel-sound: sound effects, WAV files played through their own OpenAL source.
//
// Samples are read through libsndfile converted to 16-bit signed PCM, so 8-bit, 24-bit and float
// files play correctly; one or two channels, any sample rate. Files with more channels are refused.
// Without an OpenAL context (no audio device) a sound still loads: its length is known, nothing plays.
#pragma once
#include "vrel/vrel-openal.h"
#include "vrel/vrel-types.h"

struct Sound {
    u32 bufferId;          // OpenAL buffer with the samples
    u32 sourceId;          // OpenAL source that plays the buffer
    s64 dataSize;          // bytes of PCM uploaded (frames x channels x 2)
    bool looping;          // false after loading
    float durationSeconds; // length of the sound
    int sampleRate;        // frames a second
};

// Loading
Sound* Sound_Load(const char* path); // null when the file is missing, unreadable or unsupported
void Sound_Init(Sound* sound);       // zero ids and size, looping off
void Sound_DeleteData(Sound* sound); // deletes the source and the buffer; the record stays
bool Sound_DecodeFile(const char* path, s16** data, size_t* frames, int* channels,
                      int* sampleRate); // the samples alone (malloc'd, interleaved 16-bit), with Sound_Load's checks; false, told on stderr

// Playback
void Sound_Play(Sound* sound, float unusedA, float unusedB); // the two values are not used on the PC
void Sound_Stop(Sound* sound);
void Sound_SetPaused(Sound* sound, bool pause);               // NOTE: false always plays, restarting a stopped sound
void Sound_SetElapsedSeconds(Sound* sound, float seconds);
void Sound_SetLooping(Sound* sound, bool looping);
bool Sound_GetLooping(Sound* sound);
float Sound_GetElapsedSeconds(Sound* sound);
SoundStatus Sound_GetStatus(Sound* sound);
