// What every platform's music shares: the position in seconds, through its frames, and the music
// decoded without playing, for tools that listen to it (tempo, onsets, waveforms), through the
// loaders' own decoders and checks: the same on the PC and in the browser.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vrel-ogg-stream.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-packed.h"

float Music_GetElapsedSeconds(Music* music)
{
    int rate = Music_GetSampleRate(music);
    return rate > 0 ? static_cast<float>(static_cast<double>(Music_GetPositionFrames(music)) / rate) : 0.0f;
}

void Music_SetElapsedSeconds(Music* music, float seconds)
{
    Music_SetPositionFrames(music, llround(static_cast<double>(seconds) * Music_GetSampleRate(music)));
}

// An Ogg stream is decoded as Music_LoadOgg decodes it; anything else goes to the WAV decoder.
static bool _Music_DecodeOgg(const char* path, MusicSamples* samples, bool* isOgg)
{
    OggStream stream;
    if (!OggStream_OpenIfOgg(&stream, path, isOgg)) return false;
    OggStream_DecodeAll(&stream);
    samples->channels = stream.channels;
    samples->sampleRate = stream.sampleRate;
    samples->data = OggStream_TakeSamples(&stream, &samples->frames);
    OggStream_Close(&stream);
    return samples->frames > 0;
}

// A file whose first Ogg page holds Vorbis's identification header is an Ogg Vorbis stream: when
// vorbisfile refused it, it is damaged, and libsndfile's own Ogg reader would only refuse it again
// (Debian's keeps 5.8 KB of each such file). Other Ogg streams (Opus, FLAC) are libsndfile's to read.
static bool _Music_BeginsAsVorbis(const char* path)
{
    static const char VORBIS_ID[] = "\x01vorbis", OGG_PAGE[] = "OggS";
    const size_t PAGE_HEADER = 27;
    char head[64];
    FILE* file = vrel_OpenFile(path);
    size_t got = file != nullptr ? fread(head, 1, sizeof(head), file) : 0;
    if (file != nullptr) fclose(file);
    return got > PAGE_HEADER && memcmp(head, OGG_PAGE, 4) == 0 &&
           std::search(head + PAGE_HEADER, head + got, VORBIS_ID, VORBIS_ID + 7) != head + got;
}

bool Music_DecodeFile(const char* path, MusicSamples* samples)
{
    *samples = {};
    if (!vrel_CanOpenFile(path)) {
        fprintf(stderr, "%s: cannot read the file: %s\n", path, strerror(errno));
        return false;
    }
    bool isOgg = false;
    bool decoded = _Music_DecodeOgg(path, samples, &isOgg);
    if (!isOgg && _Music_BeginsAsVorbis(path))
        fprintf(stderr, "%s: cannot read it as audio: a damaged Ogg Vorbis stream\n", path);
    else if (!isOgg)
        decoded = Sound_DecodeFile(path, &samples->data, &samples->frames, &samples->channels, &samples->sampleRate);
    if (!decoded) Music_FreeSamples(samples);
    return decoded;
}

void Music_FreeSamples(MusicSamples* samples)
{
    free(samples->data);
    *samples = {};
}


// The new audio goes on where the old one was, playing or paused as it was: a saved soundtrack carries
// on under the show.
void Music_Adopt(Music* music, Music* fresh)
{
    SoundStatus status = Music_GetStatus(music);
    // A shorter music goes on at its own last frame, not past its end (where it would stop, neither
    // playing nor paused, and take no seek).
    int rate = Music_GetSampleRate(fresh);
    s64 frame = llround(static_cast<double>(Music_GetElapsedSeconds(music)) * rate);
    s64 lastFrame = llround(Music_GetLengthSeconds(fresh) * rate) - 1;
    if (lastFrame >= 0 && frame > lastFrame) frame = lastFrame;
    bool looping = music->looping;
    Music_Stop(music);
    Music_DeleteData(music);
    *music = *fresh;
    delete fresh;
    Music_SetLooping(music, looping);
    if (status == Playing || status == Paused) Music_Play(music, false);
    Music_SetPositionFrames(music, frame);
    if (status == Paused) Music_SetPaused(music, true);
}

bool Music_Reload(Music* music)
{
    MusicSamples samples;
    Music* fresh = Music_DecodeFile(music->path, &samples) ? Music_FromSamples(music->path, &samples) : nullptr;
    if (fresh == nullptr) return false;
    Music_Adopt(music, fresh);
    return true;
}
