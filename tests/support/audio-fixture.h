// Test support: an OpenAL Soft device and context (the null driver unless ALSOFT_DRIVERS says otherwise),
// and audio fixtures made at test time with sox and oggenc.
#pragma once
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

class AudioFixture : public ::testing::Test {
public:
    static ALint BufferValue(ALuint buffer, ALenum what); // alGetBufferi, -1 when unanswered
    static ALuint SourceBuffer(ALuint source);              // the buffer attached to a source
    static bool SourceLoops(ALuint source);                 // the source's AL_LOOPING

protected:
    void SetUp() override;     // opens the default device and makes a context current
    void TearDown() override;  // releases them
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Fixture files, made once per test program in one temporary directory.
std::string FixtureDir();
std::string MakeTone(const std::string& name, const std::string& soxOptions, double seconds, int channels,
                     int frequency = 440); // sox synth; the extension of name picks the format
std::string MakeOgg(const std::string& name, double seconds, int channels, int frequency = 440);

// What OpenAL Soft's wave driver heard: an environment that writes the output to heard (its
// configuration file at conf), the file read back as 16-bit samples, and the share of one frequency
// in such samples (Goertzel, 0 to 1, against the signal's power).
std::vector<std::string> WaveDriverEnvironment(const std::string& conf, const std::string& heard);
std::vector<short> ReadHeard(const std::string& heard, int* channels, int* rate); // empty when there is none
double ToneShare(const std::vector<short>& samples, int channels, double frequency, int rate);
