// The show's soundtrack and logo, as the build makes them: format, level, and hits on the choreography.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "capture.h"
#include "sync/track.h"
#include "sync_tracks.h"
#include "vrel/vrel-png.h"

static const double ROWS_PER_SECOND = 8.0;
static const int HOP = 220; // 5 ms at 44.1 kHz

struct Soundtrack {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    std::vector<float> mono; // -1..1
    int peak = 0;            // largest absolute 16-bit sample
    double mean = 0;         // DC offset
};

static const Soundtrack& Decoded()
{
    static Soundtrack track;
    if (track.rate != 0) return track;
    OggVorbis_File file;
    if (ov_fopen(VREL_SOURCE_DIR "/assets/tessarun_thx.ogg", &file) != 0) return track;
    vorbis_info* info = ov_info(&file, -1);
    track.channels = info->channels;
    track.rate = info->rate;
    track.seconds = ov_time_total(&file, -1);
    char buffer[4096];
    int section = 0;
    double sum = 0;
    long count = 0;
    for (long n; (n = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0;) {
        const short* samples = reinterpret_cast<const short*>(buffer);
        for (long i = 0; i + 1 < n / 2; i += 2) {
            track.mono.push_back((samples[i] + samples[i + 1]) / 65536.0f);
            for (int c = 0; c < 2; ++c) track.peak = std::max(track.peak, std::abs(static_cast<int>(samples[i + c])));
            sum += samples[i] + samples[i + 1];
            count += 2;
        }
    }
    track.mean = count ? sum / count / 32768.0 : 0;
    ov_clear(&file);
    return track;
}

// Energy onsets: 5 ms hops of a brightened signal whose level jumps well above the 10-25 ms before.
static std::vector<double> Onsets(const std::vector<float>& mono)
{
    std::vector<double> energy;
    float previous = 0;
    for (size_t start = 0; start + HOP <= mono.size(); start += HOP) {
        double sum = 0;
        for (size_t i = start; i < start + HOP; ++i) {
            float bright = mono[i] - 0.9f * previous;
            previous = mono[i];
            sum += bright * bright;
        }
        energy.push_back(sum / HOP);
    }
    // Hops more than 20 dB below the loudest one are background, not hits.
    double floor = *std::max_element(energy.begin(), energy.end()) * 1e-2;
    std::vector<double> onsets;
    for (size_t k = 5; k < energy.size(); ++k) {
        double before = std::max({energy[k - 2], energy[k - 3], energy[k - 4], energy[k - 5], floor});
        if (energy[k] > 2.5 * before) onsets.push_back(static_cast<double>(k * HOP) / 44100.0);
    }
    return onsets;
}

static bool OnsetNear(const std::vector<double>& onsets, double seconds, double tolerance)
{
    for (double onset : onsets)
        if (std::fabs(onset - seconds) <= tolerance) return true;
    return false;
}

TEST(Soundtrack, FormatLengthAndLevel)
{
    const Soundtrack& track = Decoded();
    ASSERT_GT(track.rate, 0) << "the build did not make assets/tessarun_thx.ogg";
    EXPECT_EQ(track.channels, 2);
    EXPECT_EQ(track.rate, 44100);
    EXPECT_GE(track.seconds, 53.0);
    EXPECT_LE(track.seconds, 60.0);
    EXPECT_LT(track.peak, 32767); // below full scale: no clipping
    EXPECT_GT(track.peak, 8000);  // and not nearly silent
    EXPECT_LT(std::fabs(track.mean), 0.001); // no DC offset
}

TEST(Soundtrack, HitsWhereTheCubesFlashAndTheSectionsChange)
{
    const Soundtrack& track = Decoded();
    std::vector<double> onsets = Onsets(track.mono);
    const double tolerance = 0.020;
    int flashes = 0;
    for (int i = 1; i < mist_cube_light->num_keys; ++i) {
        const track_key& key = mist_cube_light->keys[i];
        if (key.value == mist_cube_light->keys[i - 1].value) continue;
        EXPECT_TRUE(OnsetNear(onsets, key.row / ROWS_PER_SECOND, tolerance)) << "no hit at row " << key.row;
        ++flashes;
    }
    EXPECT_EQ(flashes, 21);
    EXPECT_TRUE(OnsetNear(onsets, 272 / ROWS_PER_SECOND, tolerance)) << "the cube scene starts at row 272";
    EXPECT_TRUE(OnsetNear(onsets, 416 / ROWS_PER_SECOND, tolerance)) << "the closing hit at row 416";
    // The quiet start has no hits: the detector does not find onsets everywhere.
    for (int row = 4; row < 56; row += 4) EXPECT_FALSE(OnsetNear(onsets, row / ROWS_PER_SECOND, tolerance)) << row;
}

TEST(Logo, TransparentRGBAThatFitsTheScreenAtTenTimesItsSize)
{
    PNGFile* logo = nullptr;
    CaptureStdout([&] { logo = PNG_ReadFile(VREL_SOURCE_DIR "/assets/zuva_logo.png"); });
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->colorType, 6);
    EXPECT_EQ(PNG_GetRGBA(logo, 0, 0) & 0xFF, 0u);                             // transparent background
    EXPECT_EQ(PNG_GetRGBA(logo, 1, logo->height - 2) & 0xFFFFFFFF, 0xFFFFFFFFu); // opaque white ink
    EXPECT_LE(logo->width * 10, 640);
    EXPECT_LE(279 + logo->height * 10 / 2, 480); // centred at y = 279
    EXPECT_GE(logo->width * 10, 300);            // and large enough to read
}
