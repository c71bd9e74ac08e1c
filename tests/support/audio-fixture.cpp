#include "audio-fixture.h"

#include <sys/stat.h>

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
