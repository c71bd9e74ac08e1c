// OpenAL error report, status mapping, and WAV sound effects of every sample format.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio-fixture.h"
#include "capture.h"
#include "process.h"
#include "vrel/vrel-openal.h"
#include "vrel/vrel-sound.h"

// ALError_Report takes the code as an argument, so no device or context is opened here. A code
// outside the five named errors must still print its number, as 12345 does, and the place is
// printed exactly as passed in, on a line of its own.
TEST(OpenALReport, TextOfEachError)
{
    struct Row {
        int code;
        const char* text;
    };
    const Row rows[] = {
        {AL_INVALID_NAME, "AL_INVALID_NAME: a bad name (ID) was passed to an OpenAL function\n"},
        {AL_INVALID_ENUM, "AL_INVALID_ENUM: an invalid enum value was passed to an OpenAL function\n"},
        {AL_INVALID_VALUE, "AL_INVALID_VALUE: an invalid value was passed to an OpenAL function\n"},
        {AL_INVALID_OPERATION, "AL_INVALID_OPERATION: the requested operation is not valid\n"},
        {AL_OUT_OF_MEMORY, "AL_OUT_OF_MEMORY: the requested operation resulted in OpenAL running out of memory\n"},
        {12345, "UNKNOWN AL ERROR: 12345\n"},
    };
    for (const Row& row : rows) {
        std::string err = CaptureStderr([&] { ALError_Report("source/pc/pc-music", 42, row.code); });
        EXPECT_EQ(err, std::string("***ERROR*** (source/pc/pc-music: 42)\n") + row.text);
    }
}

TEST(OpenALReport, StatusMapping)
{
    struct Row {
        int state;
        SoundStatus status;
    };
    // 0 and -7 are not OpenAL source states. They pin the fallback: whatever is not stopped,
    // playing or paused counts as Initial.
    const Row rows[] = {{AL_STOPPED, Stopped}, {AL_PLAYING, Playing}, {AL_PAUSED, Paused}, {AL_INITIAL, Initial}, {0, Initial}, {-7, Initial}};
    for (const Row& row : rows) EXPECT_EQ(SoundStatus_FromALState(row.state), row.status) << row.state;
    // The numbers themselves are pinned too, so reordering the enum fails here even though the
    // mapping above would still pass.
    EXPECT_EQ(Stopped, 0);
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(Paused, 2);
    EXPECT_EQ(Initial, 3);
}

class OpenALLive : public AudioFixture {};

TEST_F(OpenALLive, ReportsAPendingErrorOnceWithFileAndLine)
{
    // Proves that no error is pending beforehand, so the one reported below can only come from the
    // bad source.
    EXPECT_EQ(CaptureStderr([] { check_al_errors("x", 1); }), "");
    alSourcePlay(987654); // no such source
    std::string err = CaptureStderr([] { check_al_errors("source/pc/pc-sound", 77); });
    EXPECT_EQ(err, "***ERROR*** (source/pc/pc-sound: 77)\nAL_INVALID_NAME: a bad name (ID) was passed to an OpenAL function\n");
    EXPECT_EQ(CaptureStderr([] { check_al_errors("x", 2); }), ""); // reading the error cleared it
}

class SoundTest : public AudioFixture {
protected:
    // This overload hides the fixture's function of the same name, so the call inside must be
    // qualified to reach the one that takes a buffer ID.
    static ALint BufferValue(Sound* sound, ALenum what) { return AudioFixture::BufferValue(sound->bufferId, what); }
};

TEST_F(SoundTest, EverySampleFormatBecomesSixteenBitPCM)
{
    struct Row {
        const char* name;
        const char* soxOptions;
        int channels;
    };
    const Row rows[] = {
        {"u8.wav", "-e unsigned -b 8", 1}, {"s16.wav", "-b 16", 1},    {"s16-stereo.wav", "-b 16", 2},
        {"s24.wav", "-b 24", 2},          {"float.wav", "-e floating-point -b 32", 1},
    };
    for (const Row& row : rows) {
        // Half a second at 44100 Hz is 22050 frames, and each frame takes 2 bytes per channel once
        // converted: 44100 bytes for mono, 88200 for stereo. Unconverted 8-bit mono would give
        // 22050 bytes and 24-bit stereo 132300, so the size checks below also show that the
        // conversion took place.
        std::string path = MakeTone(row.name, row.soxOptions, 0.5, row.channels, 1000);
        Sound* sound = nullptr;
        std::string out = CaptureStdout([&] { sound = Sound_Load(path.c_str()); });
        ASSERT_NE(sound, nullptr) << row.name;
        EXPECT_EQ(out, "Loading sound from " + path + "\nSound loaded\n");
        EXPECT_EQ(sound->dataSize, 22050 * row.channels * 2) << row.name;
        EXPECT_EQ(BufferValue(sound, AL_BITS), 16) << row.name;
        EXPECT_EQ(BufferValue(sound, AL_CHANNELS), row.channels) << row.name;
        EXPECT_EQ(BufferValue(sound, AL_FREQUENCY), 44100) << row.name;
        EXPECT_EQ(BufferValue(sound, AL_SIZE), 22050 * row.channels * 2) << row.name;
        EXPECT_EQ(Sound_GetStatus(sound), Initial);
        EXPECT_FALSE(Sound_GetLooping(sound));
        // Two steps: Sound_DeleteData does not free the struct itself, so the delete has to follow
        // it.
        Sound_DeleteData(sound);
        delete sound;
    }
}

TEST_F(SoundTest, PlaybackOperations)
{
    // Two seconds leave the tone still playing after the jump to 1.5 s below.
    Sound* sound = Sound_Load(MakeTone("play.wav", "-b 16", 2.0, 1).c_str());
    ASSERT_NE(sound, nullptr);
    Sound_Play(sound, 0.25f, 9.0f);
    EXPECT_EQ(Sound_GetStatus(sound), Playing);
    ALfloat gain = 0;
    alGetSourcef(sound->sourceId, AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f); // the two values of Sound_Play are not used
    Sound_SetPaused(sound, true);
    EXPECT_EQ(Sound_GetStatus(sound), Paused);
    Sound_SetPaused(sound, false);
    EXPECT_EQ(Sound_GetStatus(sound), Playing);
    Sound_SetElapsedSeconds(sound, 1.5f);
    // The source keeps playing between the seek and the query, hence the wide tolerance.
    EXPECT_NEAR(Sound_GetElapsedSeconds(sound), 1.5f, 0.1f);
    Sound_SetLooping(sound, true);
    EXPECT_TRUE(Sound_GetLooping(sound));
    // Asks the OpenAL source as well, since a flag kept only in the Sound would satisfy the line
    // above.
    EXPECT_TRUE(SourceLoops(sound->sourceId));
    Sound_Stop(sound);
    EXPECT_EQ(Sound_GetStatus(sound), Stopped);
}

TEST_F(SoundTest, RefusedAndMissingFiles)
{
    // Set before the first load, so that a prompt raised by a failing load meets end of input
    // instead of waiting for someone at the keyboard.
    AnswerPromptsWithEndOfInput();
    std::string threeChannels = MakeTone("three.wav", "-b 16", 0.2, 3);
    std::string err = CaptureStderr([&] { EXPECT_EQ(Sound_Load(threeChannels.c_str()), nullptr); });
    EXPECT_NE(err.find("3 channels"), std::string::npos) << err;

    // A file that is there but not audio is reported as unreadable, not as missing.
    std::string text = FixtureDir() + "/text.wav";
    std::ofstream(text) << "this is not audio\n";
    std::string out;
    // The captures are nested because the test needs both streams of a single load: the reason on
    // stderr, and stdout to show that the missing-file message is absent.
    err = CaptureStderr([&] { out = CaptureStdout([&] { EXPECT_EQ(Sound_Load(text.c_str()), nullptr); }); });
    EXPECT_EQ(out.find("did not find"), std::string::npos) << out;
    // rfind with position 0 matches only at the start, so this is a prefix test. The reason after
    // the colon is left open.
    EXPECT_EQ(err.rfind("Sound_Load: cannot read " + text + ": ", 0), 0u) << err;
    out = CaptureStdout([] { EXPECT_EQ(Sound_Load("/nonexistent/x.wav"), nullptr); });
    EXPECT_EQ(out.find("Assert failed!"), std::string::npos) << "a missing file is told, never asked about";
    EXPECT_NE(out.find("Sound_Load did not find /nonexistent/x.wav"), std::string::npos) << out;

    // A well-formed file with no samples is refused.
    std::string empty = FixtureDir() + "/empty.wav";
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                      1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    // The header contains zero bytes, so it is written with an explicit size; streaming it as a C
    // string would stop at the first zero. The temporary stream closes at the end of the
    // statement, so the file is complete before Sound_Load opens it.
    std::ofstream(empty, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof(header));
    err = CaptureStderr([&] { EXPECT_EQ(Sound_Load(empty.c_str()), nullptr); });
    EXPECT_EQ(err, "Sound_Load: " + empty + " holds no samples\n");
}

// A FLAC stream whose header lies about its length (0 means "unknown" to libsndfile, which then
// reports a frame count near 2^63; 2^28 claims 1 GiB of PCM): only the samples really there are read.
TEST_F(SoundTest, AFrameCountInTheHeaderIsNotTrusted)
{
    std::string flac = MakeTone("lying.flac", "-b 16", 0.3, 1);
    std::ifstream in(flac, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The patch below writes up to index 25, so the file must reach beyond it.
    ASSERT_GT(bytes.size(), 26u);
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    for (long long total : {0LL, 1LL << 28}) {
        std::string lying = bytes;
        // FLAC keeps the total sample count in 36 bits, highest first: the low half of byte 21,
        // then bytes 22 to 25. The upper half of byte 21 belongs to the sample format and must
        // survive. For 2^28 the low half becomes 0, byte 22 becomes 0x10 and the other three 0.
        lying[21] = static_cast<char>((lying[21] & 0xF0) | ((total >> 32) & 0x0F));
        for (int i = 0; i < 4; ++i) lying[22 + i] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
        // The content is FLAC despite the ending, so loading also shows that the extension does
        // not decide the format.
        std::string path = FixtureDir() + "/lying-" + std::to_string(total) + ".wav";
        std::ofstream(path, std::ios::binary) << lying;
        Sound* sound = Sound_Load(path.c_str());
        ASSERT_NE(sound, nullptr) << total;
        EXPECT_EQ(sound->dataSize, 13230 * 2) << total; // 0.3 s at 44100 Hz, mono, 16-bit
        EXPECT_EQ(BufferValue(sound, AL_SIZE), 13230 * 2) << total;
        // The duration must follow the samples read, 13230 / 44100 = 0.3 s; the claimed 2^28 would
        // give about 6087 s.
        EXPECT_NEAR(sound->durationSeconds, 0.3f, 1e-4f) << total;
        Sound_DeleteData(sound);
    }
}

// Plays the file in a separate process whose environment sends OpenAL's output to a wave file,
// then returns the samples recorded there. channels and rate receive the format of that recording,
// which need not match the source file's.
static std::vector<short> HearWithWaveDriver(const std::string& kind, const std::string& path, int* channels, int* rate)
{
    std::string directory = MakeTempDir();
    std::string conf = directory + "/alsoft.conf", heard = directory + "/heard.wav";
    ProcessResult result = RunProcess({AUDIO_PROBE, kind, path, "1.0"}, "", true, WaveDriverEnvironment(conf, heard));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return one.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::vector<short> samples = ReadHeard(heard, channels, rate);
    // The recording is already in memory, so its directory can go.
    RunShell("rm -rf " + directory);
    return samples;
}

TEST(SoundHeard, AToneComesOutAtItsFrequency)
{
    // A 24-bit file: only a real conversion to 16-bit PCM plays it as a clean tone.
    for (const char* options : {"-b 16", "-b 24", "-e floating-point -b 32"}) {
        std::string name = std::string("heard") + std::to_string(strlen(options)) + ".wav";
        std::string path = MakeTone(name, options, 1.0, 1, 880);
        int channels = 0, rate = 0;
        std::vector<short> samples = HearWithWaveDriver("sound", path, &channels, &rate);
        // An empty or very short recording would make the shares below meaningless, so it stops
        // the test here.
        ASSERT_GT(samples.size(), 10000u) << options;
        EXPECT_GT(ToneShare(samples, channels, 880, rate), 0.5) << options;
        // 620 Hz is not in the tone. Noise or distortion from misread samples would spread energy
        // there, which the 880 Hz check alone could miss.
        EXPECT_LT(ToneShare(samples, channels, 620, rate), 0.05) << options;
    }
}
