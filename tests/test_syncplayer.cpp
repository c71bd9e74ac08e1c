// Sync player: the row from the music's position, seeking, tempo, value conversions, play states.
#include <gtest/gtest.h>

#include "audio-fixture.h"
#include "capture.h"
#include "process.h"
#include "sync/vrel-syncplayer.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <sstream>

// The player follows a silent music here, whose clock can be set exactly.
class SyncPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = Music_LoadOgg(MakeOgg("player.ogg", 40.0, 2).c_str());
        ASSERT_NE(music, nullptr);
        ASSERT_TRUE(SyncPlayer_Init(music, 120.0f, 4));
    }
    void TearDown() override { SyncPlayer_Disconnect(); }
    Music* music = nullptr;
};

TEST_F(SyncPlayerTest, NewPlayerIsStoppedWithEmptyTrackTable)
{
    EXPECT_EQ(SyncPlayer_GetState(), SyncStopped);
    EXPECT_NE(SyncPlayer_GetDevice(), nullptr);
    EXPECT_EQ(SyncPlayer_GetTrack(0), nullptr);
    EXPECT_EQ(SyncPlayer_GetTrack(511), nullptr);
    EXPECT_EQ(SyncPlayer_GetTrack(512), nullptr);
    EXPECT_EQ(SyncPlayer_GetTrack(65535), nullptr);
    sync_track any = {"any", nullptr, 0};
    EXPECT_EQ(SyncPlayer_GetTrackIndex(&any), 65535);
    EXPECT_EQ(SyncPlayer_AddTrack("new"), nullptr);
    EXPECT_EQ(SyncPlayer_AddTempTrack("new"), nullptr);
    EXPECT_EQ(SyncPlayer_GetTrackIndex(&any), 65535);
}

TEST_F(SyncPlayerTest, RowFollowsTheMusicPosition)
{
    EXPECT_EQ(_SyncPlayer_GetSingleton()->rowsPerSecond, 8.0);
    Music_Play(music, false);
    Music_SetPaused(music, true);
    Music_SetElapsedSeconds(music, 31.0f);
    SyncPlayer_UpdateRow();
    EXPECT_EQ(SyncPlayer_GetRow(), 248.0);
    EXPECT_EQ(SyncPlayer_GetRowInt(), 248);
    EXPECT_EQ(SyncPlayer_GetTime(), 31.0f);
}

TEST_F(SyncPlayerTest, SetRowMovesTheMusicAndTheRowAtOnce)
{
    SyncPlayer_StartSync();
    SyncPlayer_Pause(true);
    SyncPlayer_SetRow(272);
    EXPECT_EQ(SyncPlayer_GetRow(), 272.0);
    EXPECT_EQ(Music_GetElapsedSeconds(music), 34.0f);
    EXPECT_EQ(SyncPlayer_GetTime(), 0.0f); // the time is the one of the last update
}

TEST_F(SyncPlayerTest, TempoChanges)
{
    SyncPlayer_SetBeatsPerMinute(90.0f);
    EXPECT_EQ(_SyncPlayer_GetSingleton()->rowsPerSecond, 6.0);
    SyncPlayer_SetRowsPerBeat(8);
    EXPECT_EQ(_SyncPlayer_GetSingleton()->rowsPerSecond, 12.0);
}

// A new timing keeps the music where it is in seconds: paused at row 100 (12.5 s at 8 rows a second),
// 128 bpm at 4 rows a beat puts the row at 12.5 * 128 / 15; a jump then goes by the new rate.
TEST_F(SyncPlayerTest, ANewTimingKeepsTheSecondsAndMovesTheRow)
{
    EXPECT_EQ(SyncPlayer_GetTiming().beatsPerBar, 4);
    SyncPlayer_StartSync();
    SyncPlayer_Pause(true);
    SyncPlayer_SetRow(100);
    SyncTiming waltz;
    waltz.beatsPerMinute = 128.0;
    waltz.beatsPerBar = 3;
    SyncPlayer_SetTiming(waltz);
    EXPECT_DOUBLE_EQ(SyncPlayer_GetRow(), 12.5 * 128.0 / 15.0);
    SyncPlayer_UpdateRow();
    EXPECT_NEAR(SyncPlayer_GetRow(), 12.5 * 128.0 / 15.0, 0.01) << "the music stayed at 12.5 s";
    EXPECT_EQ(SyncPlayer_GetTiming().beatsPerBar, 3);
    SyncPlayer_SetRow(64);
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 64.0 * 15.0 / 128.0, 0.01);
}

TEST_F(SyncPlayerTest, ValueConversions)
{
    track_key keys[2] = {{0, 0.999f, KEY_STEP}, {10, -0.5f, KEY_STEP}};
    sync_track track = {"t", keys, 2};
    SyncPlayer_SetRow(3);
    EXPECT_EQ(SyncPlayer_Int(&track), 0);
    EXPECT_TRUE(SyncPlayer_Bool(&track));
    EXPECT_EQ(SyncPlayer_Float(&track), 0.999f);
    EXPECT_EQ(SyncPlayer_Double(&track), static_cast<double>(0.999f));
    SyncPlayer_SetRow(12);
    EXPECT_EQ(SyncPlayer_Int(&track), -1);
    EXPECT_FALSE(SyncPlayer_Bool(&track));
    sync_track empty = {"e", nullptr, 0};
    EXPECT_FALSE(SyncPlayer_Bool(&empty));
    track_key huge[3] = {{0, 3e38f, KEY_STEP}, {1, -3e38f, KEY_STEP}, {2, NAN, KEY_STEP}};
    sync_track outOfRange = {"h", huge, 3};
    const int expected[3] = {INT_MAX, INT_MIN, 0};
    for (int row = 0; row < 3; ++row) {
        SyncPlayer_SetRow(row);
        EXPECT_EQ(SyncPlayer_Int(&outOfRange), expected[row]) << row;
    }
}

TEST_F(SyncPlayerTest, PlayStates)
{
    struct Step {
        void (*action)();
        int state;
        SoundStatus music;
    };
    const Step steps[] = {
        {[] { SyncPlayer_Pause(false); }, SyncPlaying, Playing}, // from stopped: plays
        {[] { SyncPlayer_Pause(true); }, SyncPaused, Paused},
        {[] { SyncPlayer_Pause(false); }, SyncPlaying, Playing},
        {[] { SyncPlayer_Pause_CB(1); }, SyncPaused, Paused},
        {[] { SyncPlayer_Play(); }, SyncPlaying, Playing},
    };
    EXPECT_EQ(SyncPlayer_IsPlaying_CB(), 0);
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(SyncPlayer_GetState(), step.state);
        EXPECT_EQ(Music_GetStatus(music), step.music);
        EXPECT_EQ(SyncPlayer_IsPlaying_CB(), step.state == SyncPlaying ? 1 : 0);
    }
}

TEST(SyncPlayerInit, NullMusicIsRefusedWithAReport)
{
    std::string err = CaptureStderr([] { EXPECT_FALSE(SyncPlayer_Init(nullptr, 120.0f, 4)); });
    EXPECT_EQ(err, "No music pointer given to SyncPlayer\n"); // the report alone, no stray error line
}

// A soundtrack shorter than the show: once it ends, the row goes on in real time from its last
// position instead of falling back to 0, with sound and without.
static void ExpectRowGoesOnPastTheMusicsEnd(const char* what)
{
    Music* music = Music_LoadOgg(MakeOgg("short.ogg", 0.5, 2).c_str());
    ASSERT_NE(music, nullptr) << what;
    ASSERT_TRUE(SyncPlayer_Init(music, 120.0f, 4));
    SyncPlayer_StartSync();
    double previous = 0.0;
    for (int i = 0; i < 60; ++i) {
        usleep(20000);
        SyncPlayer_UpdateRow();
        EXPECT_GE(SyncPlayer_GetRow(), previous) << what << " at update " << i;
        previous = SyncPlayer_GetRow();
    }
    EXPECT_EQ(Music_GetStatus(music), Stopped) << what;
    EXPECT_GT(SyncPlayer_GetRow(), 1.1 * 8) << what; // 60 updates of at least 20 ms: 1.2 s or more
    EXPECT_LT(SyncPlayer_GetRow(), 3.0 * 8) << what;
    SyncPlayer_Pause(true); // a paused show holds its row after the end too
    SyncPlayer_UpdateRow();
    double held = SyncPlayer_GetRow();
    usleep(100000);
    SyncPlayer_UpdateRow();
    EXPECT_EQ(SyncPlayer_GetRow(), held) << what;
    // Playing again, a jump back into the music starts it; a jump past its end keeps it stopped and
    // the row runs on from there.
    SyncPlayer_Pause(false);
    SyncPlayer_SetRow(2);
    EXPECT_EQ(Music_GetStatus(music), Playing) << what;
    EXPECT_NEAR(Music_GetElapsedSeconds(music), 0.25f, 0.05f) << what;
    SyncPlayer_SetRow(40);
    EXPECT_EQ(Music_GetStatus(music), Stopped) << what;
    usleep(50000);
    SyncPlayer_UpdateRow();
    EXPECT_GT(SyncPlayer_GetRow(), 40.0) << what;
    EXPECT_LT(SyncPlayer_GetRow(), 45.0) << what;
    // Paused past the end, a jump back into the music and resuming play it again from that row
    // (once the music stayed stopped and the rest of the show ran silent).
    for (int pastTheEnd : {40, 500}) {
        SyncPlayer_Pause(true);
        SyncPlayer_SetRow(pastTheEnd);
        SyncPlayer_SetRow(1);
        EXPECT_EQ(Music_GetStatus(music), Stopped) << what << ": a paused jump starts nothing";
        SyncPlayer_Pause(false);
        EXPECT_EQ(Music_GetStatus(music), Playing) << what << " after " << pastTheEnd;
        EXPECT_NEAR(Music_GetElapsedSeconds(music), 0.125f, 0.05f) << what;
        SyncPlayer_UpdateRow();
        EXPECT_NEAR(SyncPlayer_GetRow(), 1.0, 0.5) << what;
    }
    SyncPlayer_Disconnect();
}

TEST(SyncPlayerEnd, RowGoesOnAfterAShortSilentMusicEnds) { ExpectRowGoesOnPastTheMusicsEnd("no audio device"); }

class SyncPlayerAudible : public AudioFixture {};
TEST_F(SyncPlayerAudible, RowGoesOnAfterAShortMusicEnds) { ExpectRowGoesOnPastTheMusicsEnd("null audio driver"); }

// Rows are exact at any tempo: a jump to a beat row reads that very row and the beat's step key, the
// frame the jump chose gives the row or just after it (and the beat's key) as a playing music reaches
// it, and the frame before still reads the beat before. Through the silent clock and an OpenAL source.
TEST(SyncPlayerRows, EveryBeatRowOfAMinuteIsExactAtAwkwardTempos)
{
    std::string minute = MakeOgg("minute.ogg", 61.0, 1);
    for (const char* how : {"", "--audible"}) {
        std::vector<std::string> command = {ROW_TABLE, minute};
        if (how[0] != '\0') command.push_back(how);
        ProcessResult result = RunProcess(command);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        std::istringstream lines(result.out);
        std::string line;
        double tempo, read, fromFrame, before;
        int rowsPerBeat, row, count = 0;
        long long frame;
        float value, valueFromFrame, valueBefore;
        while (std::getline(lines, line)) {
            std::istringstream fields(line); // the loader's log lines read as no row
            if (!(fields >> tempo >> rowsPerBeat >> row >> frame >> read >> value >> fromFrame >> valueFromFrame >> before >> valueBefore))
                continue;
            std::string where = std::string(how) + " " + std::to_string(tempo) + " bpm, " + std::to_string(rowsPerBeat) +
                                " rows a beat, row " + std::to_string(row);
            float beat = static_cast<float>(row / rowsPerBeat);
            EXPECT_EQ(read, row) << where;
            EXPECT_EQ(value, beat) << where;
            EXPECT_GE(fromFrame, row) << where;
            EXPECT_LT(fromFrame, row + 0.01) << where;
            EXPECT_EQ(valueFromFrame, beat) << where;
            EXPECT_LT(before, row) << where;
            EXPECT_EQ(valueBefore, beat - 1) << where;
            ++count;
        }
        EXPECT_EQ(count, (99 + 127 + 127 + 139 + 173) * 2) << how; // the beats after the first within a minute, at each tempo and rows a beat
    }
}
