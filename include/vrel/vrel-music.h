// vrel-music: the soundtrack, decoded whole into one OpenAL buffer, and the show's clock.
//
// An Ogg Vorbis file (mono or stereo) is decoded completely when loaded, uploaded once and attached
// to one source; a WAV file plays through its sound's source. Music_GetPositionFrames is the playback
// position, in whole sample frames, that the sync player turns into rows: a position set in frames
// reads back as exactly those frames until the music moves on.
//
// Without an OpenAL context the music loads all the same (its length is read from the stream) and a
// silent clock stands in for the source: it follows a monotonic clock from Music_Play and honours
// pause, resume, seeking, stopping, looping and the end of the music, so the show keeps its timeline.
//
// In the browser the same calls play the music on the page's Web Audio context, and the position is
// that context's clock: an Ogg music decodes a piece at a time between frames (Music_GetLengthSeconds
// tells the length its header announces until it is all in) and starts once it is.
#pragma once
#include "vrel/vrel-openal.h"
#include "vrel/vrel-sound.h"
#include "vrel/vrel-types.h"

// The position of a music played without an audio device.
struct SilentClock {
    bool active;          // true when the music has no OpenAL source
    double lengthSeconds; // length of the stream
    double offsetSeconds; // position when last anchored (or the pending start position)
    double anchorSeconds; // monotonic time of the anchor, while playing
    SoundStatus status;
    int sampleRate;       // frames a second of the music (kept with or without a device)
};

struct Music {
    u32 type;            // 0 Ogg Vorbis, 1 WAV
    u32 sourceId;        // the OpenAL source
    u32 bufferId;        // Ogg music: the OpenAL buffer its source plays
    Sound* sound;        // WAV music: the sound that owns the source; null for Ogg
    bool looping;        // false after loading
    SilentClock silent;  // used only when there is no audio device
    char path[4096];     // the file it was loaded from, "" when unknown (capture cuts the soundtrack from it)
};

// Loading
Music* Music_LoadOgg(const char* path); // null on a missing, non-Ogg, unsupported or oversized file
Music* Music_LoadWav(const char* path); // null when Sound_Load fails
void Music_Init(Music* music);          // clears the staging buffer, looping off
void Music_DeleteData(Music* music);    // deletes the source and the buffer (a WAV music's sound stays); the record stays
bool Music_Reload(Music* music);        // its file loaded again into the same record, going on where it was, playing or
                                        // paused as it was; false (told why): unchanged

// Decoding without playing, for tools that listen to the music (tempo, onsets, waveforms)
struct MusicSamples {
    s16* data;         // frames x channels interleaved 16-bit samples; Music_FreeSamples releases them
    size_t frames;
    int channels;      // 1 or 2
    int sampleRate;    // frames a second
};
bool Music_DecodeFile(const char* path, MusicSamples* samples); // Ogg Vorbis or WAV, through the loaders' own decoders and checks; false, told on stderr
void Music_FreeSamples(MusicSamples* samples);
Music* Music_FromSamples(const char* path, MusicSamples* samples); // a music of decoded audio (taken over); null (told) for
                                                                  // none; touches no other music, so a thread of its own may make it
void Music_Adopt(Music* music, Music* fresh); // fresh's audio in music's record (fresh freed), going on where music was,
                                              // playing or paused as it was

// Playback
bool Music_Play(Music* music, bool unused); // always true; resumes a paused music, else starts from the start
void Music_SetPaused(Music* music, bool paused); // pauses a playing music, resumes a paused one
void Music_SetLooping(Music* music, bool looping);
bool Music_GetLooping(Music* music);
void Music_Stop(Music* music);
float Music_GetElapsedSeconds(Music* music);     // playback position in seconds
void Music_SetElapsedSeconds(Music* music, float seconds); // to the nearest frame
s64 Music_GetPositionFrames(Music* music);       // playback position in sample frames: the show's clock
void Music_SetPositionFrames(Music* music, s64 frames); // past the end the music stops, as OpenAL refuses the offset
int Music_GetSampleRate(Music* music);           // frames a second
double Music_GetLengthSeconds(Music* music);     // how long the music plays
SoundStatus Music_GetStatus(Music* music);
