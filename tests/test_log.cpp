// Logging: the level table, the 255-character cut and the shared formatting buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture.h"
#include "vrel/vrel-log.h"

// Checks which messages get through at a given level and what the shared buffer holds after
// formatting. The level outlives a single test, so the fixture puts it back to 1, which the test
// of the starting level relies on in whatever order the tests run.
class LogTest : public ::testing::Test {
protected:
    void TearDown() override { Log_SetLevel(1); }
};

TEST_F(LogTest, LevelTableDecidesWhatPrints)
{
    struct Row {
        int level;
        bool info, warning, error;
    };
    // The level is not a plain threshold: 3 lets errors through, but 4 drops them again and prints
    // what 2 prints.
    const Row rows[] = {
        {-1, false, false, false}, {0, false, false, false}, {1, true, false, false},
        {2, true, true, false},    {3, true, true, true},    {4, true, true, false},
    };
    for (const Row& row : rows) {
        Log_SetLevel(row.level);
        std::string out = CaptureStdout([] {
            Log_Info("I");
            Log_Warning("W");
            Log_Error("E");
            Log_InfoF("%s", "i");
            Log_WarningF("%s", "w");
            Log_ErrorF("%s", "e");
        });
        // The plain calls come before the formatted ones, so level 2 gives "IWiw".
        std::string expected = std::string(row.info ? "I" : "") + (row.warning ? "W" : "") + (row.error ? "E" : "") +
                               (row.info ? "i" : "") + (row.warning ? "w" : "") + (row.error ? "e" : "");
        EXPECT_EQ(out, expected) << "level " << row.level;
    }
}

TEST_F(LogTest, StartsAtLevelOneAndWritesTextUnchanged)
{
    EXPECT_EQ(Log_GetLevel(), 1);
    EXPECT_EQ(CaptureStdout([] { Log_Info("no prefix, no newline"); }), "no prefix, no newline");
    EXPECT_EQ(CaptureStdout([] { _Log_Print("always"); }), "always");
    Log_SetLevel(0);
    EXPECT_EQ(CaptureStdout([] { _Log_Print("always"); }), "always");
}

TEST_F(LogTest, FormattedTextIsCutAt255Characters)
{
    std::string long300(300, 'x');
    std::string out = CaptureStdout([&] { Log_InfoF("%s", long300.c_str()); });
    EXPECT_EQ(out, std::string(255, 'x'));
    EXPECT_EQ(strlen(vrel_GetPrintfBuffer()), 255u);
}

TEST_F(LogTest, BufferHoldsOnlyTheLastFormattedText)
{
    CaptureStdout([] {
        Log_InfoF("%s", "a much longer first message");
        Log_InfoF("%d", 7);
    });
    char* buffer = vrel_GetPrintfBuffer();
    EXPECT_STREQ(buffer, "7");
    // Index 0 holds the '7'. The rest must be zero up to the end of the buffer, so a terminator
    // after the short text is not enough.
    for (int i = 1; i < VREL_PRINTF_BUFFER_SIZE; ++i) ASSERT_EQ(buffer[i], '\0') << "trace of the first text at " << i;

    // A call the level does not let through formats nothing.
    CaptureStdout([] { Log_WarningF("%s", "hidden"); });
    EXPECT_STREQ(vrel_GetPrintfBuffer(), "7");
}
