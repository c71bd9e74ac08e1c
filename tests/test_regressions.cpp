// Inputs the fuzzers once crashed or hung a loader on (tests/regressions/<target>/, saved by
// scripts/fuzz), replayed through the same loaders; and every loader on empty and tiny inputs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "capture.h"
#include "fuzz-targets.h"
#include "process.h"

// Replays saved inputs, and a handful of tiny ones, through the loaders of the fuzz targets. Each
// folder under the root is named after the target that takes its files. A loader's result is not
// looked at: an input passes when the loader returns without crashing or hanging. The last check
// makes sure that no temporary files stay behind.
static std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return names;
    while (dirent* entry = readdir(directory))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(directory);
    return names;
}

static void Feed(const FuzzTarget& target, const std::string& input)
{
    // Both streams are captured because loaders may print about bad input.
    CaptureStderr([&] {
        CaptureStdout([&] { target.run(reinterpret_cast<const uint8_t*>(input.data()), input.size()); });
    });
}

TEST(FuzzRegressions, EverySavedInputRunsThroughItsLoader)
{
    AnswerPromptsWithEndOfInput();
    std::string root = std::string(VREL_SOURCE_DIR) + "/tests/regressions";
    int replayed = 0;
    for (const std::string& folder : Entries(root)) {
        const FuzzTarget* target = FuzzTarget_Find(folder);
        ASSERT_NE(target, nullptr) << "tests/regressions/" << folder << " names no fuzz target";
        for (const std::string& name : Entries(root + "/" + folder)) {
            std::ifstream in(root + "/" + folder + "/" + name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            SCOPED_TRACE(folder + "/" + name);
            Feed(*target, bytes.str());
            ++replayed;
        }
    }
    // The count goes into the report and is not checked, so an empty folder passes.
    RecordProperty("replayed", replayed);
}

TEST(FuzzRegressions, EveryLoaderTakesEmptyAndTinyInputs)
{
    AnswerPromptsWithEndOfInput();
    // A new target fails here until the number is raised.
    ASSERT_EQ(fuzzTargetCount, 14);
    for (int i = 0; i < fuzzTargetCount; ++i) {
        SCOPED_TRACE(fuzzTargets[i].name);
        // The lengths are explicit because a plain literal would end at its first zero byte:
        // "OggS\0\0" would shrink from 6 bytes to 4.
        for (const std::string& input : {std::string(), std::string(1, '\0'), std::string("\xff\xff\xff\x7f", 4),
                                         std::string("OggS\0\0", 6), std::string("\x89PNG\r\n\x1a\n", 8)})
            Feed(fuzzTargets[i], input);
    }
    // The inputs that went through files are gone with their runs.
    std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vrel-fuzz-" + std::to_string(getpid());
    // Entries returns an empty list for a missing folder too, so the next check means something
    // only once the folder is known to exist.
    ASSERT_TRUE(RunShell("test -d " + folder)) << "the inputs went through files in " << folder;
    EXPECT_EQ(Entries(folder), std::vector<std::string>()) << folder << " holds what the runs left behind";
}
