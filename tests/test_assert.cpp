// Assertions: both handlers answered with "i", an empty line and the end of input, in child processes.
#include <gtest/gtest.h>

#include "process.h"

static const std::string PROMPT = "Input i to ignore this assert. Input nothing to proceed to assert handler\n";

static int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(AssertFixed, ReportNamesTheSiteAndAsks)
{
    ProcessResult result = RunProcess({ASSERT_PROBE, "print", "1"}, "i\ni\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Assert failed! tests/programs/assert-probe:"), std::string::npos);
    EXPECT_NE(result.out.find(":first site\n" + PROMPT), std::string::npos) << result.out;
}

TEST(AssertFixed, IgnoreAnswerSilencesOnlyThatSite)
{
    // The first site fails three times but asks once; the second site still asks.
    ProcessResult result = RunProcess({ASSERT_PROBE, "print", "3"}, "i\ni\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Count(result.out, ":first site\n"), 1);
    EXPECT_EQ(Count(result.out, ":second site\n"), 1);
    EXPECT_NE(result.out.find("after attempt 3\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - 5), "done\n");
}

TEST(AssertFixed, EmptyAnswerOrEndOfInputEndsTheProcess)
{
    struct Case {
        std::string input;
        bool closed;
    };
    const Case cases[] = {{"\n", false}, {"", false}, {"", true}, {"no\n", false}};
    for (const Case& c : cases) {
        ProcessResult result = RunProcess({ASSERT_PROBE, "print", "1"}, c.input, c.closed);
        EXPECT_NE(result.exitStatus, 0) << "input '" << c.input << "' closed " << c.closed;
        EXPECT_EQ(result.out.find("after attempt"), std::string::npos);
        EXPECT_NE(result.out.find(PROMPT), std::string::npos);
    }
}

TEST(AssertFormatted, AlwaysReturnsAndAsksAgainUntilIgnored)
{
    // Empty answers return without setting the flag: the site prompts on every failure.
    ProcessResult result = RunProcess({ASSERT_PROBE, "printf", "2"}, "\n\n\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find(":formatted site 1\n"), std::string::npos);
    EXPECT_NE(result.out.find(":formatted site 2\n"), std::string::npos);
    EXPECT_NE(result.out.find("done\n"), std::string::npos);

    // "i" silences the site; the other site still asks; closed input never blocks.
    result = RunProcess({ASSERT_PROBE, "printf", "3"}, "i\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Count(result.out, ":formatted site"), 1);
    EXPECT_EQ(Count(result.out, ":other formatted site\n"), 1);

    result = RunProcess({ASSERT_PROBE, "printf", "2"}, "", true);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Count(result.out, PROMPT), 3);
}

TEST(AssertFormatted, ALongAnswerIsOneAnswer)
{
    // 300 characters on one line answer one prompt; its tail must not answer the next.
    ProcessResult result = RunProcess({ASSERT_PROBE, "printf", "3"}, std::string(300, 'x') + "\ni\n\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Count(result.out, ":formatted site"), 2) << result.out; // asked twice, then ignored
    EXPECT_EQ(Count(result.out, ":other formatted site\n"), 1);
}
