// vrel-ogg-stream: an Ogg Vorbis file decoded by libvorbisfile into interleaved 16-bit PCM, whole or
// a piece at a time (the browser decodes a long music between frames, so that its page never freezes).
// The PC and the browser share it, so both give the same samples and the same verdicts on a damaged file.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <string>

#include "vrel/vrel-types.h"

struct OggStream {
    std::string path;
    FILE* file = nullptr;
    OggVorbis_File vorbis = {};
    bool vorbisOpen = false;
    int channels = 0;       // 1 or 2
    int sampleRate = 0;     // frames a second
    int claimedBytes = -1;  // the PCM the header announces (-1 until decoding starts)
    int capacityBytes = 0;
    int decodedBytes = 0;
    char* pcm = nullptr;
    bool finished = false;  // decoded to its end, its damage, its announced length, or out of memory
    int section = 0;
};

// Opens path for decoding, telling on stderr and in the log why it cannot be (missing, not Ogg
// Vorbis, not mono or stereo, an unplayable rate); false then, with the stream closed.
bool OggStream_Open(OggStream* stream, const char* path);
// The same for a file that may be something else: *isOgg tells whether it is Ogg at all, and a file
// that is not is refused without a word.
bool OggStream_OpenIfOgg(OggStream* stream, const char* path, bool* isOgg);

// Decodes up to maxBytes more; true once the stream is finished. What decoded before a decoder error
// is kept: a damaged stream plays up to its damage.
bool OggStream_Decode(OggStream* stream, int maxBytes);
void OggStream_DecodeAll(OggStream* stream); // on as many threads as the platform offers, where the stream allows
// The whole of a long single-link stream decoded on parts threads at once, each part from its own
// place in the file, giving the same samples as one pass; false (nothing decoded) for a stream that
// does not allow it or a part that does not decode to its end: one pass then decodes it as it can.
bool OggStream_DecodeInParts(OggStream* stream, int parts);
size_t OggStream_DecodedFrames(const OggStream* stream);
double OggStream_Progress(const OggStream* stream); // 0 to 1: how much of the announced length has decoded

// What decoded, now the caller's to free(); the stream keeps nothing of it.
s16* OggStream_TakeSamples(OggStream* stream, size_t* frames);
void OggStream_Close(OggStream* stream);
