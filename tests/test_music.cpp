// Music: Ogg and WAV loading, playback operations, damaged input, and the silent clock without a device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>

#include "audio-fixture.h"
#include "cross/vrel-ogg-stream.h"
#include "capture.h"
#include "process.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-music.h"

class MusicTest : public AudioFixture {
protected:
    static ALint BufferOf(Music* music, ALenum what) { return BufferValue(SourceBuffer(music->sourceId), what); }
    static ALfloat SourceFloat(Music* music, ALenum what)
    {
        ALfloat value = -1;
        alGetSourcef(music->sourceId, what, &value);
        return value;
    }
};

TEST_F(MusicTest, OggLoadsMonoAndStereoWithTheSourceAtOrigin)
{
    struct Row {
        const char* name;
        int channels;
    };
    for (Row row : {Row{"mono.ogg", 1}, Row{"stereo.ogg", 2}}) {
        std::string path = MakeOgg(row.name, 1.0, row.channels);
        Music* music = nullptr;
        std::string out = CaptureStdout([&] { music = Music_LoadOgg(path.c_str()); });
        ASSERT_NE(music, nullptr) << row.name;
        EXPECT_EQ(out, "Loading music from " + path + "\nPCM data buffered\nOgg file loaded ok\n");
        EXPECT_EQ(music->type, 0u);
        EXPECT_EQ(BufferOf(music, AL_CHANNELS), row.channels);
        EXPECT_EQ(BufferOf(music, AL_BITS), 16);
        EXPECT_EQ(BufferOf(music, AL_SIZE), 44100 * row.channels * 2);
        EXPECT_EQ(SourceFloat(music, AL_PITCH), 1.0f);
        EXPECT_EQ(SourceFloat(music, AL_GAIN), 1.0f);
        ALfloat position[3] = {-1, -1, -1}, velocity[3] = {-1, -1, -1};
        alGetSourcefv(music->sourceId, AL_POSITION, position);
        alGetSourcefv(music->sourceId, AL_VELOCITY, velocity);
        EXPECT_EQ(position[0] + position[1] + position[2], 0.0f);
        EXPECT_EQ(velocity[0] + velocity[1] + velocity[2], 0.0f);
        EXPECT_FALSE(Music_GetLooping(music));
        EXPECT_EQ(Music_GetStatus(music), Initial);
        Music_Play(music, false);
        EXPECT_EQ(Music_GetStatus(music), Playing);
    }
}

TEST_F(MusicTest, TenSecondsOfStereoNeedTheWholeStagingBuffer)
{
    Music* music = Music_LoadOgg(MakeOgg("ten.ogg", 10.0, 2).c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(BufferOf(music, AL_SIZE), 1764000);
}

TEST_F(MusicTest, PlaybackOperations)
{
    Music* music = Music_LoadOgg(MakeOgg("forty.ogg", 40.0, 2).c_str());
    ASSERT_NE(music, nullptr);
    Music_SetPaused(music, true); // not playing: nothing happens
    EXPECT_EQ(Music_GetStatus(music), Initial);
    Music_SetPaused(music, false); // not paused: nothing happens
    EXPECT_EQ(Music_GetStatus(music), Initial);

    EXPECT_TRUE(Music_Play(music, false));
    Music_SetElapsedSeconds(music, 30.0f);
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 30.0f, 0.1f);
    Music_SetPaused(music, true);
    EXPECT_EQ(Music_GetStatus(music), Paused);
    float pausedAt = Music_GetElapsedSeconds(music);
    usleep(100000);
    EXPECT_EQ(Music_GetElapsedSeconds(music), pausedAt);
    Music_SetPaused(music, false);
    EXPECT_EQ(Music_GetStatus(music), Playing);
    usleep(200000);
    EXPECT_GT(Music_GetElapsedSeconds(music), pausedAt + 0.1f);

    Music_SetLooping(music, true);
    EXPECT_TRUE(Music_GetLooping(music));
    EXPECT_TRUE(SourceLoops(music->sourceId));
    Music_Stop(music);
    EXPECT_EQ(Music_GetStatus(music), Stopped);
    Music_DeleteData(music);
    EXPECT_FALSE(alIsSource(music->sourceId));
}

TEST_F(MusicTest, LoopingMusicKeepsPlayingPastItsEnd)
{
    Music* music = Music_LoadOgg(MakeOgg("short.ogg", 0.3, 1).c_str());
    ASSERT_NE(music, nullptr);
    Music_SetLooping(music, true);
    Music_Play(music, false);
    usleep(500000);
    EXPECT_EQ(Music_GetStatus(music), Playing);
    EXPECT_LT(Music_GetElapsedSeconds(music), 0.31f);
}

TEST_F(MusicTest, WavMusicPlaysThroughItsSound)
{
    Music* music = Music_LoadWav(MakeTone("music.wav", "-b 16", 2.0, 2).c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->type, 1u);
    ASSERT_NE(music->sound, nullptr);
    EXPECT_EQ(music->sourceId, music->sound->sourceId);
    EXPECT_EQ(Music_GetStatus(music), Initial);
    Music_Play(music, false);
    EXPECT_EQ(Sound_GetStatus(music->sound), Playing);
    Music_SetPaused(music, true);
    EXPECT_EQ(Sound_GetStatus(music->sound), Paused);
}

TEST_F(MusicTest, DamagedAndMissingInputGiveTheirMessagesAndNull)
{
    AnswerPromptsWithEndOfInput();
    Log_SetLevel(3);
    std::string text = FixtureDir() + "/text.ogg";
    std::ofstream(text) << "not an ogg stream at all\n";
    std::string six = MakeOgg("six.ogg", 0.5, 6);
    struct Case {
        std::string path;
        std::string err, out;
    };
    const Case cases[] = {
        {text, "OGG Error: could not use ov_open_callbacks on " + text + "\n", "Music_Load failed to open ogg callbacks\n"},
        {six, "ERROR: unrecognised ogg format: 6 channels, 16 bps\n", "Music_Load failed to read ogg properties\n"},
        {"/nonexistent/music.ogg", "", "Music_Load did not find /nonexistent/music.ogg\n"},
        {FixtureDir(), "OGG Error", "Music_Load failed"}, // a directory opens but reads nothing
    };
    for (const Case& c : cases) {
        Music* music = reinterpret_cast<Music*>(1);
        std::string out, err;
        err = CaptureStderr([&] { out = CaptureStdout([&] { music = Music_LoadOgg(c.path.c_str()); }); });
        EXPECT_EQ(music, nullptr) << c.path;
        EXPECT_NE(err.find(c.err), std::string::npos) << c.path << ": " << err;
        EXPECT_NE(out.find(c.out), std::string::npos) << c.path << ": " << out;
    }
    Log_SetLevel(1);
}

TEST_F(MusicTest, TruncatedOggLoadsWhatItHoldsOrNothing)
{
    std::string whole = MakeOgg("whole.ogg", 3.0, 2);
    for (int keepPercent : {90, 50, 10, 1}) {
        std::string cut = FixtureDir() + "/cut" + std::to_string(keepPercent) + ".ogg";
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * keepPercent / 100);
        Music* music = nullptr;
        CaptureStderr([&] { CaptureStdout([&] { music = Music_LoadOgg(cut.c_str()); }); });
        if (music != nullptr) {
            EXPECT_LE(BufferOf(music, AL_SIZE), 3 * 44100 * 2 * 2) << keepPercent;
        }
    }
}

// A copy of an Ogg file with one bit flipped inside the given page (0 and 1 hold the headers).
static std::string FlipABitInPage(const std::string& path, int page, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (int i = 0; i <= page && at != std::string::npos; ++i) at = bytes.find("OggS", i == 0 ? 0 : at + 1);
    EXPECT_NE(at, std::string::npos) << path << " has no page " << page;
    if (at != std::string::npos) bytes[at + 40] ^= 2;
    std::string damaged = FixtureDir() + "/" + name;
    std::ofstream(damaged, std::ios::binary) << bytes;
    return damaged;
}

// The decoder stops at the damage: what decoded before it is kept; a stream that gives no audio at
// all is a failed load, not a music with nothing attached (whose clock would never move).
static void ExpectDamagedStreamsLoadWhatDecodes(const char* what)
{
    std::string none = FlipABitInPage(MakeOgg("one-page.ogg", 1.0, 2), 2, "no-audio.ogg");
    Music* music = reinterpret_cast<Music*>(1);
    std::string err = CaptureStderr([&] { CaptureStdout([&] { music = Music_LoadOgg(none.c_str()); }); });
    EXPECT_EQ(music, nullptr) << what;
    EXPECT_NE(err.find("ERROR: ogg stream " + none + " holds no audio that decodes\n"), std::string::npos) << err;

    std::string part = FlipABitInPage(MakeOgg("pages.ogg", 6.0, 2), 4, "hole.ogg");
    CaptureStderr([&] { CaptureStdout([&] { music = Music_LoadOgg(part.c_str()); }); });
    ASSERT_NE(music, nullptr) << what;
    float seconds = music->silent.active ? static_cast<float>(music->silent.lengthSeconds)
                                         : static_cast<float>(AudioFixture::BufferValue(AudioFixture::SourceBuffer(music->sourceId), AL_SIZE)) / (44100 * 4);
    EXPECT_GT(seconds, 0.5f) << what;
    EXPECT_LT(seconds, 5.5f) << what;
}

TEST_F(MusicTest, DamagedStreamKeepsWhatDecodes) { ExpectDamagedStreamsLoadWhatDecodes("null audio driver"); }

// Makes the checksum of the page at start good again after a change (Ogg's CRC-32: polynomial
// 0x04C11DB7, not reflected, starting from 0, over the page with its checksum field zeroed).
static void RemakePageChecksum(std::string* bytes, size_t start)
{
    std::string& page = *bytes;
    size_t segments = static_cast<unsigned char>(page[start + 26]), length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(page[start + 27 + i]);
    for (size_t i = 22; i < 26; ++i) page[start + i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(static_cast<unsigned char>(page[start + i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[start + 22 + i] = static_cast<char>(crc >> (8 * i));
}

static std::string WriteFixture(const std::string& bytes, const std::string& name)
{
    std::string path = FixtureDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A copy of an Ogg file whose identification header gives another sample rate, its page's checksum
// made good so the decoder reads the header.
static std::string WithSampleRate(const std::string& path, uint32_t rate, const std::string& name)
{
    std::string bytes = ReadFile(path);
    size_t packet = 27 + static_cast<unsigned char>(bytes[26]); // 0x01 "vorbis", version (4), channels (1), rate (4)
    for (int i = 0; i < 4; ++i) bytes[packet + 12 + i] = static_cast<char>(rate >> (8 * i));
    RemakePageChecksum(&bytes, 0);
    return WriteFixture(bytes, name);
}

// A copy of an Ogg file whose last page claims the stream ends at sample `samples` (the length a
// decoder reads from it), its checksum made good.
static std::string WithLastGranule(const std::string& path, int64_t samples, const std::string& name)
{
    std::string bytes = ReadFile(path);
    size_t last = bytes.rfind("OggS");
    for (int i = 0; i < 8; ++i) bytes[last + 6 + i] = static_cast<char>(static_cast<uint64_t>(samples) >> (8 * i));
    RemakePageChecksum(&bytes, last);
    return WriteFixture(bytes, name);
}

// A rate that does not fit OpenAL's int (once squeezed to -1 and "loaded" with an empty buffer and a
// negative length) is refused with the reason, with a device and without.
static void ExpectImpossibleSampleRatesRefused(const char* what)
{
    std::string plain = MakeOgg("rate.ogg", 0.5, 2);
    std::string sound = WithSampleRate(plain, 22050, "rate-22050.ogg"); // the checksum fix-up itself is sound
    Music* music = nullptr;
    CaptureStderr([&] { CaptureStdout([&] { music = Music_LoadOgg(sound.c_str()); }); });
    ASSERT_NE(music, nullptr) << what;
    for (uint32_t rate : {4294967295u, 2147483648u}) {
        std::string bad = WithSampleRate(plain, rate, "rate-bad.ogg");
        std::string err = CaptureStderr([&] { CaptureStdout([&] { music = Music_LoadOgg(bad.c_str()); }); });
        EXPECT_EQ(music, nullptr) << what << " " << rate;
        EXPECT_NE(err.find("gives the sample rate " + std::to_string(rate) + ", which cannot be played"), std::string::npos)
            << what << err;
    }
}

TEST_F(MusicTest, ImpossibleSampleRatesAreRefused) { ExpectImpossibleSampleRatesRefused("null audio driver"); }

// A second of music whose last page claims 1e8 samples (38 minutes, 400 MB decoded): the loader grows
// its buffer with what decodes, so a process held to 200 MB of address space loads the second it
// really holds (the claim alone once asked for the 400 MB, and the load failed).
TEST_F(MusicTest, ALengthClaimedByTheHeaderCostsOnlyWhatDecodes)
{
#ifdef VREL_SANITIZE
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
    std::string claims = WithLastGranule(MakeOgg("claims.ogg", 1.0, 2), 100000000, "claims-long.ogg");
    ProcessResult run = RunProcess({"/bin/bash", "-c", "ulimit -v 200000 && exec '" + std::string(LOAD_VERDICT) + "' music '" + claims + "'"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    size_t frames = run.out.find(" frames 2 channels 44100 Hz");
    ASSERT_NE(frames, std::string::npos) << run.out << run.err;
    long decoded = atol(run.out.c_str() + run.out.rfind(' ', frames - 1) + 1);
    EXPECT_GE(decoded, 44100) << run.out;
    EXPECT_LE(decoded, 44100 + 2048) << run.out;
}

// A damaged Ogg Vorbis stream is refused as such, not handed on to the other decoder (whose Ogg reader
// refused it too and kept memory of it); valgrind holds the decode to no lost byte.
TEST_F(MusicTest, ADamagedVorbisStreamIsRefusedWithoutTheOtherDecoder)
{
#ifdef VREL_SANITIZE
    GTEST_SKIP() << "valgrind does not run sanitizer builds";
#endif
    std::string bytes = ReadFile(MakeOgg("whole.ogg", 0.5, 1)), damaged = FixtureDir() + "/flipped.ogg";
    bytes[40] = static_cast<char>(bytes[40] ^ 0xFF); // inside the identification header
    std::ofstream(damaged, std::ios::binary) << bytes;
    ProcessResult run = RunProcess({"/usr/bin/valgrind", "-q", "--leak-check=full", "--errors-for-leak-kinds=definite",
                                    "--error-exitcode=99", LOAD_VERDICT, "music", damaged});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, damaged + " refused\n");
    EXPECT_NE(run.err.find(damaged + ": cannot read it as audio: a damaged Ogg Vorbis stream"), std::string::npos) << run.err;
}

// A long music decodes on several threads, each part from its own place in the file: the samples are
// those of one pass, to the byte, however many parts (music, not a tone: every block differs). A file
// too short for parts, or whose header claims more than its size holds, is left to one pass.
TEST(OggInParts, GivesTheSamplesOfOnePass)
{
    std::string music = std::string(VREL_SOURCE_DIR) + "/assets/tessarun_thx.ogg";
    auto decode = [&](int parts, std::vector<char>* pcm) {
        OggStream stream;
        if (!OggStream_Open(&stream, music.c_str())) return false;
        bool inParts = parts > 1 && OggStream_DecodeInParts(&stream, parts);
        while (parts == 1 && !OggStream_Decode(&stream, INT32_MAX)) {}
        pcm->assign(stream.pcm, stream.pcm + stream.decodedBytes);
        OggStream_Close(&stream);
        return parts == 1 || inParts;
    };
    std::vector<char> onePass, inParts;
    ASSERT_TRUE(decode(1, &onePass));
    ASSERT_GT(onePass.size(), 40u * 44100 * 4) << "the soundtrack is long enough for parts";
    for (int parts : {2, 3, 7}) {
        ASSERT_TRUE(decode(parts, &inParts)) << parts;
        ASSERT_EQ(inParts.size(), onePass.size()) << parts;
        EXPECT_TRUE(inParts == onePass) << parts << " parts differ from one pass";
    }
    for (const std::string& file : {MakeOgg("short-parts.ogg", 3.0, 2), WithLastGranule(MakeOgg("claims-parts.ogg", 8.0, 2), 100000000,
                                                                                          "claims-parts-long.ogg")}) {
        OggStream stream;
        ASSERT_TRUE(OggStream_Open(&stream, file.c_str()));
        EXPECT_FALSE(OggStream_DecodeInParts(&stream, 2)) << file;
        EXPECT_EQ(stream.decodedBytes, 0);
        OggStream_Close(&stream);
    }
}

// Without an OpenAL context the music keeps the show's time on a silent clock.
class SilentMusicTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(vrel_HasAudioContext()); }
    static double Now()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    static void Sleep(double seconds) { usleep(static_cast<useconds_t>(seconds * 1e6)); }
    // The clock is checked against the time that really passed, so a slow machine cannot fail it.
    static const float SLACK;
};
const float SilentMusicTest::SLACK = 0.01f;

TEST_F(SilentMusicTest, LoadsWithItsLengthAndTellsOnce)
{
    Music* first = nullptr;
    std::string out = CaptureStdout([&] { first = Music_LoadOgg(MakeOgg("silent.ogg", 2.0, 2).c_str()); });
    ASSERT_NE(first, nullptr);
    EXPECT_NE(out.find("No audio device: the show runs without sound\n"), std::string::npos) << out;
    EXPECT_TRUE(first->silent.active);
    EXPECT_NEAR(first->silent.lengthSeconds, 2.0, 0.01);
    EXPECT_EQ(Music_GetStatus(first), Initial);
    out = CaptureStdout([&] { Music_LoadOgg(MakeOgg("silent.ogg", 2.0, 2).c_str()); });
    EXPECT_EQ(out.find("No audio device"), std::string::npos);
}

TEST_F(SilentMusicTest, ClockFollowsPlayPauseSeekAndEnd)
{
    Music* music = Music_LoadOgg(MakeOgg("clock.ogg", 1.5, 2).c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Music_GetElapsedSeconds(music), 0.0f);
    double started = Now();
    Music_Play(music, false);
    Sleep(0.3);
    float playing = Music_GetElapsedSeconds(music);
    EXPECT_NEAR(playing, Now() - started, SLACK);
    Music_SetPaused(music, true);
    EXPECT_EQ(Music_GetStatus(music), Paused);
    float paused = Music_GetElapsedSeconds(music);
    EXPECT_GE(paused, playing);
    Sleep(0.2);
    EXPECT_EQ(Music_GetElapsedSeconds(music), paused);
    Music_SetElapsedSeconds(music, 1.0f); // seeking while paused moves the position
    EXPECT_EQ(Music_GetElapsedSeconds(music), 1.0f);
    double resumed = Now();
    Music_SetPaused(music, false);
    Sleep(0.2);
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 1.0 + (Now() - resumed), SLACK);
    double sought = Now();
    Music_SetElapsedSeconds(music, 0.25f); // seeking while playing
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 0.25 + (Now() - sought), SLACK);
    Music_SetElapsedSeconds(music, 99.0f); // past the end: refused, as OpenAL does
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 0.25 + (Now() - sought), SLACK);
    Sleep(1.4); // the end of the music
    EXPECT_EQ(Music_GetStatus(music), Stopped);
    EXPECT_EQ(Music_GetElapsedSeconds(music), 0.0f);
}

TEST_F(SilentMusicTest, LoopingAndStop)
{
    Music* music = Music_LoadOgg(MakeOgg("loop.ogg", 0.5, 1).c_str());
    ASSERT_NE(music, nullptr);
    double length = music->silent.lengthSeconds;
    Music_SetLooping(music, true);
    double started = Now();
    Music_Play(music, false);
    Sleep(0.7);
    EXPECT_EQ(Music_GetStatus(music), Playing);
    EXPECT_NEAR(Music_GetElapsedSeconds(music), fmod(Now() - started, length), SLACK);
    Music_Stop(music);
    EXPECT_EQ(Music_GetStatus(music), Stopped);
    EXPECT_EQ(Music_GetElapsedSeconds(music), 0.0f);
    Music_Play(music, false); // a stopped music starts from the start
    EXPECT_LT(Music_GetElapsedSeconds(music), SLACK);
}

TEST_F(SilentMusicTest, WavMusicAlsoKeepsTime)
{
    Music* music = Music_LoadWav(MakeTone("silent.wav", "-b 16", 1.0, 1).c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->silent.active);
    double started = Now();
    Music_Play(music, false);
    Sleep(0.2);
    EXPECT_NEAR(Music_GetElapsedSeconds(music), Now() - started, SLACK);
}

TEST_F(SilentMusicTest, DamagedStreamKeepsWhatDecodes) { ExpectDamagedStreamsLoadWhatDecodes("no audio device"); }
TEST_F(SilentMusicTest, ImpossibleSampleRatesAreRefused) { ExpectImpossibleSampleRatesRefused("no audio device"); }
