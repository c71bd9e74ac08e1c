/*
 * Opens an OpenAL device and context around a test, makes tone files with sox and oggenc, and
 * measures what a program played. WaveDriverEnvironment sends a child's sound to a file, ReadHeard
 * turns that file into samples, and ToneShare says how much of them is one frequency. Generated
 * files stay in the scratch directory and are reused by name, so a name must stand for one set of
 * tone settings.
 */
#include "audio-fixture.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "process.h"

void AudioFixture::SetUp()
{
    device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr) << "no OpenAL device (is ALSOFT_DRIVERS=null set?)";
    context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    alcMakeContextCurrent(context);
    alGetError();
}

void AudioFixture::TearDown()
{
    // The context must stop being current before it is destroyed, and the device is closed last.
    // The null checks matter because gtest calls TearDown even when an ASSERT ended SetUp early.
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

std::string FixtureDir() { return ScratchDir(); }

ALint AudioFixture::BufferValue(ALuint buffer, ALenum what)
{
    ALint value = -1;
    alGetBufferi(buffer, what, &value);
    return value;
}

ALuint AudioFixture::SourceBuffer(ALuint source)
{
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    return static_cast<ALuint>(buffer);
}

bool AudioFixture::SourceLoops(ALuint source)
{
    ALint looping = AL_FALSE;
    alGetSourcei(source, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

static bool _Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string MakeTone(const std::string& name, const std::string& soxOptions, double seconds, int channels, int frequency)
{
    std::string path = FixtureDir() + "/" + name;
    if (!_Exists(path)) {
        std::string command = "sox -n -r 44100 " + soxOptions + " -c " + std::to_string(channels) + " " + path +
                              " synth " + std::to_string(seconds) + " sine " + std::to_string(frequency) +
                              " vol 0.5 2>/dev/null";
        EXPECT_TRUE(RunShell(command)) << command;
    }
    return path;
}

std::string MakeOgg(const std::string& name, double seconds, int channels, int frequency)
{
    std::string path = FixtureDir() + "/" + name;
    if (!_Exists(path)) {
        std::string wav = MakeTone(name + ".wav", "-b 16", seconds, channels, frequency);
        std::string command = "oggenc -Q -q 4 -o " + path + " " + wav;
        EXPECT_TRUE(RunShell(command)) << command;
    }
    return path;
}

std::vector<std::string> WaveDriverEnvironment(const std::string& conf, const std::string& heard)
{
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child reads it.
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << heard << "\n";
    return {"ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave"};
}

std::vector<short> ReadHeard(const std::string& heard, int* channels, int* rate)
{
    // Zeroed, so a file that can't be opened gives 0 channels, which ToneShare turns into a share
    // of 0.
    SF_INFO info = {};
    SNDFILE* file = sf_open(heard.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (file != nullptr) {
        samples.resize(static_cast<size_t>(info.frames) * info.channels);
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE); // the wave driver writes floats
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
    }
    *channels = info.channels;
    *rate = info.samplerate;
    return samples;
}

// Goertzel filter over the first channel. For a sine of amplitude 0.5 over 44100 frames at the
// sought frequency, power is 5512.5 and tone is 11025 squared, which equals 5512.5 * 22050, so the
// share is 1.
double ToneShare(const std::vector<short>& samples, int channels, double frequency, int rate)
{
    double coefficient = 2.0 * cos(2.0 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0, power = 0;
    size_t frames = channels > 0 ? samples.size() / channels : 0;
    for (size_t i = 0; i < frames; ++i) {
        double x = samples[i * channels] / 32768.0;
        double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        power += x * x;
    }
    double tone = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return power > 0 ? tone / (power * frames / 2.0) : 0.0;
}
