#include "vrel-ogg-stream.h"

#ifdef __linux__
#include <sys/mman.h> // madvise
#endif
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "vrel-platform.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-packed.h"

static const int DECODE_CHUNK_BYTES = 4096;
static const size_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

static bool _OggStream_OpenFile(OggStream* stream, const char* path)
{
    stream->path = path;
    stream->file = vrel_OpenFile(path);
    return stream->file != nullptr;
}

static bool _OggStream_ReadProperties(OggStream* stream)
{
    vorbis_info* info = ov_info(&stream->vorbis, -1);
    // The header's rate is a long; OpenAL takes a positive int, and the clock divides by it.
    if (info->rate < 1 || info->rate > INT32_MAX) {
        fprintf(stderr, "ERROR: ogg stream %s gives the sample rate %ld, which cannot be played\n", stream->path.c_str(),
                info->rate);
        Log_Error("Music_Load failed to read ogg properties\n");
        return false;
    }
    if (info->channels != 1 && info->channels != 2) {
        fprintf(stderr, "ERROR: unrecognised ogg format: %d channels, %d bps\n", info->channels, 16);
        Log_Error("Music_Load failed to read ogg properties\n");
        return false;
    }
    stream->channels = info->channels;
    stream->sampleRate = static_cast<int>(info->rate);
    return true;
}

bool OggStream_Open(OggStream* stream, const char* path)
{
    if (!_OggStream_OpenFile(stream, path)) {
        Platform_TellMissingFile("Music_Load", path);
        return false;
    }
    if (ov_open_callbacks(stream->file, &stream->vorbis, nullptr, 0, OV_CALLBACKS_NOCLOSE) < 0) {
        fprintf(stderr, "OGG Error: could not use ov_open_callbacks on %s\n", path);
        Log_Error("Music_Load failed to open ogg callbacks\n");
        OggStream_Close(stream);
        return false;
    }
    stream->vorbisOpen = true;
    if (_OggStream_ReadProperties(stream)) return true;
    OggStream_Close(stream);
    return false;
}

bool OggStream_OpenIfOgg(OggStream* stream, const char* path, bool* isOgg)
{
    *isOgg = _OggStream_OpenFile(stream, path) &&
             ov_test_callbacks(stream->file, &stream->vorbis, nullptr, 0, OV_CALLBACKS_NOCLOSE) == 0;
    stream->vorbisOpen = *isOgg;
    if (*isOgg && ov_test_open(&stream->vorbis) == 0 && _OggStream_ReadProperties(stream)) return true;
    OggStream_Close(stream);
    return false;
}

// PCM bytes of the whole stream, refused when it does not fit OpenAL's 32-bit sizes.
static bool _OggStream_ClaimedBytes(OggStream* stream)
{
    ogg_int64_t frames = ov_pcm_total(&stream->vorbis, -1);
    int64_t frameBytes = stream->channels * 2;
    if (frames < 0 || frames > INT32_MAX / frameBytes) {
        fprintf(stderr, "ERROR: ogg stream %s is too long or has no known length\n", stream->path.c_str());
        Log_Error("Music_Load failed to size the PCM buffer\n");
        return false;
    }
    stream->claimedBytes = static_cast<int>(frames * frameBytes);
    return true;
}

static const char* _OggStream_LoopSeekError(int result)
{
    switch (result) {
    case OV_ENOSEEK: return "ERROR: OV_ENOSEEK found when trying to loop";
    case OV_EBADLINK: return "ERROR: OV_EBADLINK found when trying to loop";
    case OV_EINVAL: return "ERROR: OV_EINVAL found when trying to loop";
    case OV_EFAULT: return "ERROR: OV_EFAULT found when trying to loop";
    case OV_EREAD: return "ERROR: OV_EREAD found when trying to loop";
    case OV_EOF: return "ERROR: OV_EOF found when trying to loop";
    default: return "ERROR: Unknown error in ov_raw_seek";
    }
}

// Decodes into data until the stream ends or size bytes are filled (*ended tells which), and returns
// the bytes decoded. A decoder error ends decoding with its message.
static int _OggStream_Read(OggStream* stream, char* data, int size, bool* ended)
{
    int total = 0;
    *ended = true;
    while (total < size) {
        int chunk = size - total < DECODE_CHUNK_BYTES ? size - total : DECODE_CHUNK_BYTES;
        long result = ov_read(&stream->vorbis, data + total, chunk, 0, 2, 1, &stream->section);
        if (result > 0) {
            total += static_cast<int>(result);
            continue;
        }
        switch (result) {
        case OV_HOLE: fprintf(stderr, "ERROR: OV_HOLE found in update of buffer \n"); return total;
        case OV_EBADLINK: fprintf(stderr, "ERROR: OV_EBADLINK found in update of buffer \n"); return total;
        case OV_EINVAL: fprintf(stderr, "ERROR: OV_EINVAL found in update of buffer \n"); return total;
        case 0: {
            int seek = ov_raw_seek(&stream->vorbis, 0);
            if (seek != 0) fprintf(stderr, "%s\n", _OggStream_LoopSeekError(seek));
            return total;
        }
        default: return total; // another decoder error
        }
    }
    *ended = false;
    return total;
}

// The PCM is written once, front to back. Backing it with huge pages where the system allows saves
// thousands of page faults: on a virtual machine these cost about as much as decoding itself.
static char* _OggStream_Allocate(int bytes)
{
    size_t size = (static_cast<size_t>(bytes) + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (size == 0) size = HUGE_PAGE_BYTES;
#ifdef _WIN32
    void* block = malloc(size); // Windows' aligned blocks need a free of their own
#else
    void* block = aligned_alloc(HUGE_PAGE_BYTES, size);
#endif
#ifdef MADV_HUGEPAGE
    if (block != nullptr) madvise(block, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(block);
}

// The first guess at the PCM bytes of a file of fileBytes: generous for real music (a few frames a
// byte even at low bit rates), small beside a header that claims hours in a few kilobytes.
static int64_t _OggStream_FirstGuessBytes(const OggStream* stream, int64_t fileBytes)
{
    const int64_t FRAMES_PER_FILE_BYTE = 24, AT_LEAST_FRAMES = 1 << 16;
    return (fileBytes * FRAMES_PER_FILE_BYTE + AT_LEAST_FRAMES) * stream->channels * 2;
}

static bool _OggStream_Grow(OggStream* stream, int capacity)
{
    char* grown = _OggStream_Allocate(capacity);
    if (grown == nullptr) {
        Log_Error("Music_Load ran out of memory\n");
        return false;
    }
    if (stream->decodedBytes > 0) memcpy(grown, stream->pcm, static_cast<size_t>(stream->decodedBytes));
    free(stream->pcm);
    stream->pcm = grown;
    stream->capacityBytes = capacity;
    return true;
}

// The header's length only caps the PCM: it starts at a guess from the file's real size and grows while
// audio decodes, so a file that lies about its length costs what it holds, not what it claims.
static int _OggStream_NextCapacity(const OggStream* stream)
{
    int claimed = stream->claimedBytes;
    if (stream->pcm == nullptr) {
        int64_t fileBytes = std::max(0L, vrel_FileBytes(stream->file));
        int64_t guess = _OggStream_FirstGuessBytes(stream, fileBytes);
        return guess < claimed ? static_cast<int>(guess) : claimed;
    }
    return stream->capacityBytes > claimed / 2 ? claimed : stream->capacityBytes * 2;
}

// Ends decoding; a stream that came to its end without a sample of audio is named.
static bool _OggStream_Finish(OggStream* stream, bool cameToItsEnd = true)
{
    stream->finished = true;
    if (!cameToItsEnd) stream->decodedBytes = 0;
    else if (stream->decodedBytes <= 0) fprintf(stderr, "ERROR: ogg stream %s holds no audio that decodes\n", stream->path.c_str());
    return true;
}

bool OggStream_Decode(OggStream* stream, int maxBytes)
{
    if (stream->finished) return true;
    if (stream->claimedBytes < 0 && !_OggStream_ClaimedBytes(stream)) return _OggStream_Finish(stream, false);
    if (stream->pcm == nullptr || stream->decodedBytes == stream->capacityBytes) {
        if (stream->pcm != nullptr && stream->capacityBytes == stream->claimedBytes) return _OggStream_Finish(stream);
        if (!_OggStream_Grow(stream, _OggStream_NextCapacity(stream))) return _OggStream_Finish(stream, false);
    }
    int room = stream->capacityBytes - stream->decodedBytes;
    bool ended = false;
    stream->decodedBytes += _OggStream_Read(stream, stream->pcm + stream->decodedBytes, room < maxBytes ? room : maxBytes, &ended);
    bool full = stream->decodedBytes == stream->capacityBytes && stream->capacityBytes == stream->claimedBytes;
    return ended || full ? _OggStream_Finish(stream) : false;
}

void OggStream_DecodeAll(OggStream* stream)
{
    int threads = Platform_DecodeThreads();
    if (threads > 1 && OggStream_DecodeInParts(stream, threads)) return;
    while (!OggStream_Decode(stream, INT32_MAX)) {}
}

// One part of the stream, [first, first + frames), decoded from its own opening of the file into its
// place in the buffer; true when every frame of it decoded.
static bool _OggStream_DecodePart(const std::string& path, ogg_int64_t first, ogg_int64_t frames, int frameBytes, char* into)
{
    OggStream part;
    if (!_OggStream_OpenFile(&part, path.c_str()) || ov_open_callbacks(part.file, &part.vorbis, nullptr, 0, OV_CALLBACKS_NOCLOSE) < 0) {
        OggStream_Close(&part);
        return false;
    }
    part.vorbisOpen = true;
    bool placed = first == 0 || ov_pcm_seek(&part.vorbis, first) == 0;
    int64_t want = frames * frameBytes, got = 0;
    while (placed && got < want) {
        int chunk = static_cast<int>(want - got < DECODE_CHUNK_BYTES ? want - got : DECODE_CHUNK_BYTES);
        long read = ov_read(&part.vorbis, into + got, chunk, 0, 2, 1, &part.section);
        if (read <= 0) break;
        got += read;
    }
    OggStream_Close(&part);
    return got == want;
}

bool OggStream_DecodeInParts(OggStream* stream, int parts)
{
    const ogg_int64_t MIN_PART_FRAMES = 1 << 18; // a few seconds: fewer are not worth a thread
    if (stream->pcm != nullptr || stream->finished || !ov_seekable(&stream->vorbis) || ov_streams(&stream->vorbis) != 1) return false;
    if (stream->claimedBytes < 0 && !_OggStream_ClaimedBytes(stream)) return false;
    int64_t fileBytes = std::max(0L, vrel_FileBytes(stream->file));
    int frameBytes = stream->channels * 2;
    ogg_int64_t frames = stream->claimedBytes / frameBytes;
    // The header's length is believed only where the file's size makes it likely, as for one pass.
    if (stream->claimedBytes > _OggStream_FirstGuessBytes(stream, fileBytes) || frames < MIN_PART_FRAMES * 2) return false;
    parts = static_cast<int>(std::min<ogg_int64_t>(parts, frames / MIN_PART_FRAMES));
    char* pcm = _OggStream_Allocate(stream->claimedBytes);
    if (pcm == nullptr) return false;
    std::vector<std::thread> decoders;
    std::vector<char> decoded(static_cast<size_t>(parts), 0);
    for (int i = 0; i < parts; ++i) {
        ogg_int64_t first = frames * i / parts, last = frames * (i + 1) / parts;
        decoders.emplace_back([&, i, first, last] {
            decoded[i] = _OggStream_DecodePart(stream->path, first, last - first, frameBytes, pcm + first * frameBytes);
        });
    }
    for (std::thread& decoder : decoders) decoder.join();
    if (std::count(decoded.begin(), decoded.end(), 1) != parts) {
        free(pcm);
        return false;
    }
    stream->pcm = pcm;
    stream->capacityBytes = stream->decodedBytes = stream->claimedBytes;
    stream->finished = true;
    return true;
}

size_t OggStream_DecodedFrames(const OggStream* stream)
{
    return stream->channels > 0 ? static_cast<size_t>(stream->decodedBytes) / (stream->channels * 2u) : 0;
}

double OggStream_Progress(const OggStream* stream)
{
    if (stream->finished) return 1.0;
    return stream->claimedBytes > 0 ? static_cast<double>(stream->decodedBytes) / stream->claimedBytes : 0.0;
}

s16* OggStream_TakeSamples(OggStream* stream, size_t* frames)
{
    *frames = OggStream_DecodedFrames(stream);
    s16* samples = reinterpret_cast<s16*>(stream->pcm);
    stream->pcm = nullptr;
    stream->capacityBytes = stream->decodedBytes = 0;
    return samples;
}

void OggStream_Close(OggStream* stream)
{
    if (stream->vorbisOpen) ov_clear(&stream->vorbis);
    if (stream->file != nullptr) fclose(stream->file);
    free(stream->pcm);
    *stream = OggStream();
}
