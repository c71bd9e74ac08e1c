// PC music: Ogg Vorbis decoded whole by libvorbisfile into one OpenAL buffer, or a WAV sound as music.
// Leaves to the platform: mixing and output (OpenAL Soft). Without a device a silent clock keeps time.
#include "vrel/vrel-music.h"

#include <AL/al.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"

static const char* const SOURCE_PATH = "source/pc/pc-music";
static const int DECODE_CHUNK_BYTES = 4096;
static const size_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

// The one decoding state; each Ogg load uses and overwrites it (one music at a time).
struct StreamingAudioData {
    ALuint buffers[2];
    std::string filename;
    FILE* file;
    u8 channels;
    s32 sampleRate;
    u8 bitsPerSample;
    ALuint sourceId;
    ALenum format;
    OggVorbis_File oggFile;
    int currentSection;
};

static StreamingAudioData audioData = {};
static char* pcmBuffer = nullptr;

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

// The browser's OpenAL tells a wrong offset once a playing source is moved (it counts again from 0
// from the move) or resumed, so in the browser the music's position is kept by the same clock a
// silent music runs on, anchored at every play, pause, move and stop, while the source plays the
// sound. Elsewhere the source tells its own position.
#ifdef __EMSCRIPTEN__
static const bool CLOCK_BESIDE_SOURCE = true;
#else
static const bool CLOCK_BESIDE_SOURCE = false;
#endif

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

static bool LoadAudioDataFilePtr(const char* path)
{
    audioData.filename = path;
    audioData.file = fopen(path, "rb");
    if (audioData.file != nullptr) return true;
    _Log_PrintF("Music_Load did not find %s\n", path); // a missing file is the input's fault: told, never asked about
    return false;
}

static bool OpenOggNoCallbacks()
{
    if (ov_open_callbacks(audioData.file, &audioData.oggFile, nullptr, 0, OV_CALLBACKS_NOCLOSE) >= 0) return true;
    fprintf(stderr, "OGG Error: could not use ov_open_callbacks\n");
    Log_Error("Music_Load failed to open ogg callbacks\n");
    return false;
}

static bool ReadOggProperties()
{
    vorbis_info* info = ov_info(&audioData.oggFile, -1);
    // The header's rate is a long; OpenAL takes a positive int, and the clock divides by it.
    if (info->rate < 1 || info->rate > INT32_MAX) {
        fprintf(stderr, "ERROR: ogg stream %s gives the sample rate %ld, which cannot be played\n",
                audioData.filename.c_str(), info->rate);
        Log_Error("Music_Load failed to read ogg properties\n");
        return false;
    }
    audioData.channels = static_cast<u8>(info->channels);
    audioData.sampleRate = static_cast<s32>(info->rate);
    audioData.bitsPerSample = 16;
    if (info->channels == 1) {
        audioData.format = AL_FORMAT_MONO16;
    } else if (info->channels == 2) {
        audioData.format = AL_FORMAT_STEREO16;
    } else {
        fprintf(stderr, "ERROR: unrecognised ogg format: %d channels, %d bps\n", info->channels, audioData.bitsPerSample);
        Log_Error("Music_Load failed to read ogg properties\n");
        return false;
    }
    return true;
}

// PCM bytes of the whole stream, refused when it does not fit OpenAL's 32-bit sizes.
static bool _Music_PcmBytes(int* bytes)
{
    ogg_int64_t frames = ov_pcm_total(&audioData.oggFile, -1);
    int64_t frameBytes = audioData.channels * 2;
    if (frames < 0 || frames > INT32_MAX / frameBytes) {
        fprintf(stderr, "ERROR: ogg stream %s is too long or has no known length\n", audioData.filename.c_str());
        Log_Error("Music_Load failed to size the PCM buffer\n");
        return false;
    }
    *bytes = static_cast<int>(frames * frameBytes);
    return true;
}

static const char* _Music_LoopSeekError(int result)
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

// Decodes the stream into data until it ends or size bytes are filled (*ended tells which), and
// returns the bytes decoded. A decoder error ends decoding with its message; what was decoded before
// it is kept, so a damaged stream plays up to its damage (the caller refuses a stream that gave nothing).
static int ReadOggToPCMBuffer(char* data, int size, bool* ended)
{
    int total = 0;
    *ended = true;
    while (total < size) {
        int chunk = size - total < DECODE_CHUNK_BYTES ? size - total : DECODE_CHUNK_BYTES;
        long result = ov_read(&audioData.oggFile, data + total, chunk, 0, 2, 1, &audioData.currentSection);
        if (result > 0) {
            total += static_cast<int>(result);
            continue;
        }
        switch (result) {
        case OV_HOLE: fprintf(stderr, "ERROR: OV_HOLE found in update of buffer \n"); return total;
        case OV_EBADLINK: fprintf(stderr, "ERROR: OV_EBADLINK found in update of buffer \n"); return total;
        case OV_EINVAL: fprintf(stderr, "ERROR: OV_EINVAL found in update of buffer \n"); return total;
        case 0: {
            int seek = ov_raw_seek(&audioData.oggFile, 0);
            if (seek != 0) fprintf(stderr, "%s\n", _Music_LoopSeekError(seek));
            return total;
        }
        default: return total; // another decoder error
        }
    }
    *ended = false;
    return total;
}

static bool VerifyALSource()
{
    ALboolean valid = alIsSource(audioData.sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    if (valid) {
        printf("Ogg file loaded ok\n");
        return true;
    }
    fprintf(stderr, "Audiodata did not get valid AL source ID%u\n", audioData.sourceId);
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

// The staging buffer is written once, front to back, and released right after the upload. Backing it
// with huge pages where the system allows saves thousands of page faults: on a virtual machine these
// cost about as much as decoding itself.
static char* _Music_AllocateStaging(int bytes)
{
    size_t size = (static_cast<size_t>(bytes) + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (size == 0) size = HUGE_PAGE_BYTES;
    void* block = aligned_alloc(HUGE_PAGE_BYTES, size);
    if (block != nullptr) madvise(block, size, MADV_HUGEPAGE);
    return static_cast<char*>(block);
}

// The first guess at the PCM bytes of a file of fileBytes: generous for real music (a few frames a
// byte even at low bit rates), small beside a header that claims hours in a few kilobytes.
static int64_t _Music_FirstGuessBytes(int64_t fileBytes)
{
    const int64_t FRAMES_PER_FILE_BYTE = 24, AT_LEAST_FRAMES = 1 << 16;
    return (fileBytes * FRAMES_PER_FILE_BYTE + AT_LEAST_FRAMES) * audioData.channels * 2;
}

// Moves what pcmBuffer holds into a new staging buffer of capacity bytes.
static bool _Music_GrowStaging(int held, int capacity)
{
    char* grown = _Music_AllocateStaging(capacity);
    if (grown == nullptr) return false;
    if (held > 0) memcpy(grown, pcmBuffer, static_cast<size_t>(held));
    free(pcmBuffer);
    pcmBuffer = grown;
    return true;
}

// Decodes the whole stream into pcmBuffer; returns the bytes decoded, 0 when nothing was. The header's
// length only caps the buffer: it starts at a guess from the file's real size and grows while audio
// decodes, so a file that lies about its length costs what it holds, not what it claims.
static int _Music_Decode()
{
    int claimed = 0;
    if (!_Music_PcmBytes(&claimed)) return 0;
    struct stat file = {};
    int64_t fileBytes = fstat(fileno(audioData.file), &file) == 0 ? file.st_size : 0;
    int64_t guess = _Music_FirstGuessBytes(fileBytes);
    int capacity = guess < claimed ? static_cast<int>(guess) : claimed;
    int decoded = 0;
    for (bool ended = false; !ended;) {
        if (!_Music_GrowStaging(decoded, capacity)) {
            Log_Error("Music_Load ran out of memory\n");
            return 0;
        }
        decoded += ReadOggToPCMBuffer(pcmBuffer + decoded, capacity - decoded, &ended);
        if (capacity == claimed) break; // the stream's whole announced length is in
        capacity = capacity > claimed / 2 ? claimed : capacity * 2;
    }
    if (decoded <= 0) fprintf(stderr, "ERROR: ogg stream %s holds no audio that decodes\n", audioData.filename.c_str());
    return decoded > 0 ? decoded : 0;
}

// Uploads the decoded stream to a new source; the answer is whether the source is valid.
static bool _Music_UploadToSource(Music* music, int decoded)
{
    alGenBuffers(1, &audioData.buffers[0]);
    check_al_errors(SOURCE_PATH, __LINE__);
    alGenSources(1, &audioData.sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    music->sourceId = audioData.sourceId;
    Log_Info("PCM data buffered\n");
    alBufferData(audioData.buffers[0], audioData.format, pcmBuffer, decoded, audioData.sampleRate);
    ALenum refused = alGetError();
    if (refused != AL_NO_ERROR) {
        ALError_Report(SOURCE_PATH, __LINE__, refused);
        fprintf(stderr, "ERROR: OpenAL refused the audio of %s (%d Hz)\n", audioData.filename.c_str(), audioData.sampleRate);
        alDeleteSources(1, &audioData.sourceId);
        alDeleteBuffers(1, &audioData.buffers[0]);
        return false;
    }
    alSourcei(audioData.sourceId, AL_BUFFER, static_cast<ALint>(audioData.buffers[0]));
    check_al_errors(SOURCE_PATH, __LINE__);
    bool valid = VerifyALSource();
    SetALSourceToOrigo(music); // on a failed source its error reports say what went wrong
    return valid;
}

// The stream is decoded whole with sound or without: a stream that yields no audio is refused
// either way, and without sound the silent clock runs for exactly the audio that decoded.
static bool _Music_LoadOpenStream(Music* music, bool audible)
{
    if (!ReadOggProperties()) return false;
    int decoded = _Music_Decode();
    bool loaded = decoded > 0;
    double seconds = static_cast<double>(decoded) / (audioData.channels * 2) / audioData.sampleRate;
    if (loaded && audible) {
        loaded = _Music_UploadToSource(music, decoded);
        _SilentClock_Reset(&music->silent, seconds, audioData.sampleRate);
    } else if (loaded) {
        _SilentClock_Start(&music->silent, seconds, audioData.sampleRate);
    }
    free(pcmBuffer);
    pcmBuffer = nullptr;
    if (!loaded) Log_Error("Music_Load failed to decode the stream\n");
    return loaded;
}

static bool LoadFileNonStreaming(const char* path, Music* music)
{
    bool audible = vrel_HasAudioContext();
    if (audible) alGetError(); // discard errors left by earlier calls
    if (!LoadAudioDataFilePtr(path)) return false;
    bool loaded = false;
    if (OpenOggNoCallbacks()) {
        loaded = _Music_LoadOpenStream(music, audible);
        ov_clear(&audioData.oggFile);
    }
    fclose(audioData.file);
    audioData.file = nullptr;
    return loaded;
}

// ---------------------------------------------------------------------------------------------
// Public functions

Music* Music_LoadOgg(const char* path)
{
    Log_InfoF("Loading music from %s\n", path);
    Music* music = new Music();
    Music_Init(music);
    if (!LoadFileNonStreaming(path, music)) {
        delete music;
        return nullptr;
    }
    music->type = 0;
    snprintf(music->path, sizeof(music->path), "%s", path);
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

// The new audio is loaded beside the old one, which goes only once the new one is in: a file that
// does not load leaves the music as it was. (A WAV music's old sound is left to the sound module.)
bool Music_Reload(Music* music)
{
    std::string path = music->path;
    ALuint oldBuffer = audioData.buffers[0];
    Music* fresh = music->type == 1 ? Music_LoadWav(path.c_str()) : Music_LoadOgg(path.c_str());
    if (fresh == nullptr) {
        audioData.buffers[0] = oldBuffer; // a failed upload deleted its own buffer
        return false;
    }
    bool looping = music->looping;
    Music_Stop(music);
    if (music->type == 0 && !music->silent.active) {
        alDeleteSources(1, &music->sourceId);
        alDeleteBuffers(1, &oldBuffer);
        check_al_errors(SOURCE_PATH, __LINE__);
    }
    *music = *fresh;
    delete fresh;
    Music_SetLooping(music, looping);
    return true;
}

// An Ogg stream is decoded as Music_LoadOgg decodes it; anything else goes to the WAV decoder.
static bool _Music_DecodeOgg(const char* path, MusicSamples* samples, bool* isOgg)
{
    audioData.filename = path;
    audioData.file = fopen(path, "rb");
    *isOgg = audioData.file != nullptr &&
             ov_test_callbacks(audioData.file, &audioData.oggFile, nullptr, 0, OV_CALLBACKS_NOCLOSE) == 0;
    bool decoded = false;
    if (*isOgg) {
        if (ov_test_open(&audioData.oggFile) == 0 && ReadOggProperties()) {
            int bytes = _Music_Decode();
            decoded = bytes > 0;
            samples->data = reinterpret_cast<s16*>(pcmBuffer);
            samples->frames = static_cast<size_t>(bytes) / (audioData.channels * 2u);
            samples->channels = audioData.channels;
            samples->sampleRate = audioData.sampleRate;
            pcmBuffer = nullptr;
        }
        ov_clear(&audioData.oggFile);
    }
    if (audioData.file != nullptr) fclose(audioData.file);
    audioData.file = nullptr;
    return decoded;
}

bool Music_DecodeFile(const char* path, MusicSamples* samples)
{
    *samples = {};
    if (access(path, R_OK) != 0) {
        fprintf(stderr, "%s: cannot read the file: %s\n", path, strerror(errno));
        return false;
    }
    bool isOgg = false;
    bool decoded = _Music_DecodeOgg(path, samples, &isOgg);
    if (!isOgg) decoded = Sound_DecodeFile(path, &samples->data, &samples->frames, &samples->channels, &samples->sampleRate);
    if (!decoded) Music_FreeSamples(samples);
    return decoded;
}

void Music_FreeSamples(MusicSamples* samples)
{
    free(samples->data);
    *samples = {};
}

void Music_Init(Music* music)
{
    pcmBuffer = nullptr;
    music->looping = false;
}

void Music_DeleteData(Music* music)
{
    free(pcmBuffer);
    pcmBuffer = nullptr;
    if (music->silent.active) return;
    alDeleteSources(1, &music->sourceId);
    check_al_errors(SOURCE_PATH, __LINE__);
    alDeleteBuffers(2, audioData.buffers);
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
    if (CLOCK_BESIDE_SOURCE) _SilentClock_Play(&music->silent, music->looping);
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
        // The browser's source forgets a move made while it played: it resumes from the clock's position.
        if (CLOCK_BESIDE_SOURCE) alSourcef(music->sourceId, AL_SEC_OFFSET, static_cast<float>(_SilentClock_Position(&music->silent, music->looping)));
        alSourcePlay(music->sourceId);
        check_al_errors(SOURCE_PATH, __LINE__);
    }
    if (CLOCK_BESIDE_SOURCE) _SilentClock_SetPaused(&music->silent, music->looping, paused);
}

void Music_SetLooping(Music* music, bool looping)
{
    // Keep the clock's position continuous across the change of rule.
    if (music->silent.active || CLOCK_BESIDE_SOURCE) _SilentClock_Position(&music->silent, music->looping);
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
    if (CLOCK_BESIDE_SOURCE) _SilentClock_Stop(&music->silent);
}

// A clock's position in whole frames; the millionth of a frame absorbs the rounding of a position
// set as frames / rate, so that it reads back as those very frames.
static s64 _SilentClock_Frames(SilentClock* clock, bool looping)
{
    return static_cast<s64>(floor(_SilentClock_Position(clock, looping) * clock->sampleRate + 1e-6));
}

s64 Music_GetPositionFrames(Music* music)
{
    if (music->silent.active || CLOCK_BESIDE_SOURCE) return _SilentClock_Frames(&music->silent, music->looping);
    ALint frames = 0;
    alGetSourcei(music->sourceId, AL_SAMPLE_OFFSET, &frames);
    return frames;
}

int Music_GetSampleRate(Music* music) { return music->silent.sampleRate; }

float Music_GetElapsedSeconds(Music* music)
{
    int rate = Music_GetSampleRate(music);
    return rate > 0 ? static_cast<float>(static_cast<double>(Music_GetPositionFrames(music)) / rate) : 0.0f;
}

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
    if (CLOCK_BESIDE_SOURCE) {
        alSourcef(music->sourceId, AL_SEC_OFFSET, static_cast<float>(seconds)); // the clock holds the exact frame
        _SilentClock_Seek(&music->silent, music->looping, seconds);
    } else {
        alSourcei(music->sourceId, AL_SAMPLE_OFFSET, static_cast<ALint>(frames));
    }
    check_al_errors(SOURCE_PATH, __LINE__);
}

void Music_SetElapsedSeconds(Music* music, float seconds)
{
    Music_SetPositionFrames(music, llround(static_cast<double>(seconds) * Music_GetSampleRate(music)));
}

SoundStatus Music_GetStatus(Music* music)
{
    if (music->silent.active || CLOCK_BESIDE_SOURCE) {
        _SilentClock_Position(&music->silent, music->looping);
        return music->silent.status;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(music->sourceId, AL_SOURCE_STATE, &state);
    return SoundStatus_FromALState(state);
}
