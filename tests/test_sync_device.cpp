// Sync device: getting, loading and saving tracks, path encoding limits, refused names, damaged files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>

#include "capture.h"
#include "process.h"
#include "sync/device.h"

// Exercises the sync device on real files inside a fresh temporary directory, which becomes the
// working directory because device bases are relative. The usual path is to create a device, get
// tracks by name, which loads a file or leaves the track empty, save them, and compare the bytes
// on disk. Some tests swap the I/O callbacks to watch which paths are opened; others plant damaged
// files or make writes fail. Messages are checked by capturing stderr. A device keeps what it has
// loaded, so a fresh one is created whenever a file must be read again.
class SyncDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = MakeTempDir();
        // The old directory is recorded before the change, as an absolute path, so TearDown can
        // return to it even from a test that has moved deeper.
        ASSERT_EQ(getcwd(previous, sizeof(previous)) != nullptr, true);
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }
    void TearDown() override
    {
        // Leaves the temporary directory before deleting it; otherwise the process would be left
        // in a working directory that no longer exists.
        ASSERT_EQ(chdir(previous), 0);
        RunShell("rm -rf " + directory);
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the next line can read it complete.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string directory;
    char previous[4096];
};

TEST_F(SyncDeviceTest, CreationRules)
{
    EXPECT_EQ(sync_create_device(nullptr), nullptr);
    EXPECT_EQ(sync_create_device("/abs"), nullptr);
    sync_device* device = sync_create_device("sync");
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->base, "sync");
    EXPECT_EQ(device->num_tracks, 0u);
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, SameNameGivesSamePointerAndReadsOnce)
{
    // Static, because the callbacks are lambdas without captures and could not reach a local
    // variable.
    static int opens = 0;
    sync_io_cb counting = {
        [](const char* path, const char* mode) -> void* {
            ++opens;
            return fopen(path, mode);
        },
        [](void* d, size_t s, size_t c, void* h) { return fread(d, s, c, static_cast<FILE*>(h)); },
        [](void* h) { return fclose(static_cast<FILE*>(h)); }};
    sync_device* device = sync_create_device("sync");
    // The callbacks have to be in place before the first sync_get_track, since that call opens the
    // file.
    sync_set_io_cb(device, &counting);
    sync_track* first = sync_get_track(device, "scene");
    sync_track* second = sync_get_track(device, "scene");
    EXPECT_EQ(first, second);
    // The file is missing, yet the second request does not look for it again: the empty track is
    // already held under that name.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(first->num_keys, 0); // no file: an empty track
    EXPECT_EQ(device->num_tracks, 1u);
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, SaveWritesTheExactFormatAndReadsBack)
{
    sync_device* device = sync_create_device("sync");
    sync_track* track = sync_get_track(device, "logo:pentaBorder");
    // Allocated with malloc and not freed here, because the track and its keys belong to the
    // device destroyed below.
    track->keys = static_cast<track_key*>(malloc(sizeof(track_key) * 2));
    track->keys[0] = {0, 0.0f, KEY_LINEAR};
    track->keys[1] = {32, 10.0f, KEY_STEP};
    track->num_keys = 2;
    sync_get_track(device, "scene"); // empty
    ASSERT_EQ(sync_save_tracks(device), 0);
    // A 4-byte key count, then 9 bytes per key: row, float value and one type byte, numbers with
    // the low byte first, so 4 + 2 * 9 = 22. The second key reads as row 0x20 = 32, value
    // 0x41200000 = 10.0 and type 0.
    const unsigned char expected[22] = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x20, 0, 0, 0, 0, 0, 0x20, 0x41, 0};
    EXPECT_EQ(Bytes("sync_logo-3ApentaBorder.track"), std::string(reinterpret_cast<const char*>(expected), 22));
    // An empty track is still written, as a bare count of zero; the explicit length keeps the zero
    // bytes in the string.
    EXPECT_EQ(Bytes("sync_scene.track"), std::string("\0\0\0\0", 4));
    sync_destroy_device(device);

    // A new device forces the keys to come from the file, not from the track in memory.
    device = sync_create_device("sync");
    track = sync_get_track(device, "logo:pentaBorder");
    ASSERT_EQ(track->num_keys, 2);
    EXPECT_EQ(track->keys[1].row, 32);
    EXPECT_EQ(track->keys[1].value, 10.0f);
    EXPECT_EQ(track->keys[0].type, KEY_LINEAR);
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, EveryKeyTypeRoundTrips)
{
    sync_track track = {"types", nullptr, 0};
    // Rows ascend strictly, as the reader demands. The very small and very large values would not
    // survive a text format with few digits, while stored float bits compare exactly.
    track_key keys[4] = {{0, 1.5f, KEY_STEP}, {1, -2.0f, KEY_LINEAR}, {2, 3e-8f, KEY_SMOOTH}, {3, 1e30f, KEY_RAMP}};
    track.keys = keys;
    track.num_keys = 4;
    ASSERT_EQ(sync_write_track_file(&track, "types.track"), 0);
    sync_track back = {"types", nullptr, 0};
    ASSERT_EQ(sync_read_track_file("types.track", &back), 0);
    ASSERT_EQ(back.num_keys, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.keys[i].row, keys[i].row);
        EXPECT_EQ(back.keys[i].value, keys[i].value);
        EXPECT_EQ(back.keys[i].type, keys[i].type);
    }
    // This track belongs to no device, so the caller releases the array the reader allocated.
    free(back.keys);
}

TEST_F(SyncDeviceTest, SlashesLeadIntoSubdirectories)
{
    sync_device* device = sync_create_device("sync");
    sync_get_track(device, "a/b:c");
    // The base and underscore join the first part of the name, giving the folder sync_a, which
    // does not exist yet: saving has to create it.
    ASSERT_EQ(sync_save_tracks(device), 0);
    struct stat info;
    EXPECT_EQ(stat("sync_a/b-3Ac.track", &info), 0);
    sync_destroy_device(device);

    // With a plain file where the folder should be, the folder cannot be created and the save has
    // to report it.
    RunShell("rm -rf sync_a && touch sync_a");
    device = sync_create_device("sync");
    sync_get_track(device, "a/b:c");
    EXPECT_EQ(sync_save_tracks(device), -1); // sync_a is a plain file
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, NamesThatClimbOutOfTheDirectoryAreRefused)
{
    // Plants a well-formed track with one key, row 0 and value 1.0, one level above the working
    // directory. A name that reached it would load one key, so a count of 0 proves the file was
    // not read.
    RunShell("mkdir -p inner && printf '\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\200\\077\\000' > outside.track");
    ASSERT_EQ(chdir("inner"), 0);
    // The climb is counted after the base is joined on: "sync_x" goes one level in and two ".." go
    // back, ending one level above the start. The third name starts with "sync_.", an ordinary
    // folder name, so it also counts as one level in.
    for (const char* name : {"x/../../outside", "a/b/../../../outside", "./../../outside"}) {
        sync_device* device = sync_create_device("sync");
        std::string err = CaptureStderr([&] { EXPECT_EQ(sync_get_track(device, name)->num_keys, 0) << name; });
        EXPECT_EQ(sync_save_tracks(device), -1) << name;
        sync_destroy_device(device);
    }
    // Names that merely contain dots, or climb back only as far as they went in, stay allowed.
    sync_device* device = sync_create_device("sync");
    sync_get_track(device, "a..b");
    sync_get_track(device, "x/.hidden");
    sync_get_track(device, "a/../b");
    EXPECT_EQ(sync_save_tracks(device), 0);
    struct stat info;
    EXPECT_EQ(stat("b.track", &info), 0); // sync_a/../b.track
    sync_destroy_device(device);

    // One refused name does not keep the tracks after it from being saved.
    device = sync_create_device("sync");
    std::string err = CaptureStderr([&] {
        for (const char* name : {"first", "x/../../outside", "last"}) sync_get_track(device, name);
        EXPECT_EQ(sync_save_tracks(device), -1);
    });
    EXPECT_NE(err.find("could not save track x/../../outside"), std::string::npos) << err;
    EXPECT_EQ(stat("sync_first.track", &info), 0);
    EXPECT_EQ(stat("sync_last.track", &info), 0);
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, TrackPathsAndTheirLengthLimits)
{
    // Static for the same reason as the counter above: callbacks without captures can reach it.
    static std::vector<std::string> opened;
    sync_io_cb recording = {[](const char* path, const char*) -> void* {
                                opened.push_back(path);
                                // A null handle stands for a missing file, so the path is recorded
                                // and the track stays empty without any file on disk.
                                return nullptr;
                            },
                            [](void*, size_t, size_t, void*) -> size_t { return 0; }, [](void*) { return 0; }};
    sync_device* device = sync_create_device("sync");
    sync_set_io_cb(device, &recording);
    std::string escaped(1365, ':');
    for (std::string name : {std::string("scene"), std::string("logo:pentaBorder"), std::string("a b\\\xC3"), escaped,
                             escaped + ":::"})
        sync_get_track(device, name.c_str());
    // The last two names lead to the same path but are still opened separately, so tracks are told
    // apart by their full name, not by the path.
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0], "sync_scene.track");
    EXPECT_EQ(opened[1], "sync_logo-3ApentaBorder.track");
    // Space, backslash and the byte C3 each become a dash and two hex digits. A byte above 127 has
    // to be taken as unsigned, or sign extension would lengthen its escape.
    EXPECT_EQ(opened[2], "sync_a-20b-5C-C3.track");
    // 1365 escaped bytes encode to exactly 4095 characters; the path keeps the first 4090 of them
    // after "sync_" and has no room left for ".track".
    std::string encoding;
    for (int i = 0; i < 1365; ++i) encoding += "-3A";
    // Five characters of "sync_" and 4090 of the encoding make 4095, which with the terminating
    // zero is 4096 bytes.
    EXPECT_EQ(opened[3], "sync_" + encoding.substr(0, 4090));
    EXPECT_EQ(opened[4], opened[3]); // a longer name is cut to the same encoding, never inside an escape
    sync_destroy_device(device);
}

TEST_F(SyncDeviceTest, DamagedFilesLeaveTheTrackEmptyWithOneMessage)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    // Builds one 9-byte key with value 0. The row is copied in the machine's own byte order, which
    // matches the file format on a little-endian machine.
    auto key = [](int row, unsigned char type) {
        std::string bytes(9, '\0');
        memcpy(&bytes[0], &row, 4);
        bytes[8] = static_cast<char>(type);
        return bytes;
    };
    auto count = [](int n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    // The huge count is 2147483647 keys, over 19 billion bytes, so it has to be held against the
    // file's real size and not simply allocated. Two equal rows are refused like descending ones,
    // because rows must ascend strictly. Lengths are passed explicitly where a literal contains
    // zero bytes.
    const Case cases[] = {
        {"short count", std::string("\x02\x00", 2), "shorter than its 4-byte key count"},
        {"short keys", count(2) + key(0, 0), "shorter than its key count needs"},
        {"half a key", count(1) + key(0, 0).substr(0, 6), "shorter than its key count needs"},
        {"negative count", count(-3), "negative key count"},
        {"huge count, no keys", count(0x7FFFFFFF), "shorter than its key count needs"},
        {"trailing bytes", count(1) + key(0, 0) + std::string(1, '\0'), "longer than its key count says"},
        {"a key too many", count(1) + key(0, 0) + key(1, 0), "longer than its key count says"},
        {"rows out of order", count(2) + key(5, 0) + key(5, 0), "rows not strictly ascending"},
        {"rows descending", count(2) + key(5, 0) + key(2, 0), "rows not strictly ascending"},
        {"type 4", count(1) + key(0, 4), "key type outside 0 to 3"},
        {"type -1", count(1) + key(0, 0xFF), "key type outside 0 to 3"},
    };
    for (const Case& c : cases) {
        Write("sync_t.track", c.bytes);
        sync_device* device = sync_create_device("sync");
        sync_track* track = nullptr;
        std::string err = CaptureStderr([&] { track = sync_get_track(device, "t"); });
        // Even a damaged file yields a usable track object, so callers get an empty track instead
        // of a null pointer.
        ASSERT_NE(track, nullptr) << c.what;
        EXPECT_EQ(track->num_keys, 0) << c.what;
        EXPECT_EQ(track->keys, nullptr) << c.what;
        EXPECT_NE(err.find("sync_t.track"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << c.what << ": " << err;
        // One newline means exactly one message, with no second complaint from a later check.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what;
        // An empty track evaluates to 0, so playback needs no special case for it.
        EXPECT_EQ(sync_get_val(track, 3.0), 0.0);
        // Saving never writes over the damaged file: what it holds may still be recovered.
        err = CaptureStderr([&] { EXPECT_EQ(sync_save_tracks(device), -1) << c.what; });
        EXPECT_NE(err.find("not saving track t"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(Bytes("sync_t.track"), c.bytes) << c.what;
        sync_destroy_device(device);
    }
}

TEST_F(SyncDeviceTest, AnyKeyCountTheFileReallyHoldsIsRead)
{
    // 1048577 keys, one more than 2 to the 20th, so a fixed cap at that round number would fail
    // here.
    const int count = (1 << 20) + 1;
    std::string bytes(4 + 9 * static_cast<size_t>(count), '\0');
    memcpy(&bytes[0], &count, 4);
    // Key i starts at byte 4 + 9 * i, with the value 4 bytes further on and the type 8 bytes
    // further on. Halves up to 524288 fit a float exactly, so the checks below need no tolerance.
    for (int i = 0; i < count; ++i) {
        float value = static_cast<float>(i) * 0.5f;
        memcpy(&bytes[4 + 9 * static_cast<size_t>(i)], &i, 4);
        memcpy(&bytes[8 + 9 * static_cast<size_t>(i)], &value, 4);
        bytes[12 + 9 * static_cast<size_t>(i)] = KEY_LINEAR;
    }
    Write("sync_big.track", bytes);
    sync_device* device = sync_create_device("sync");
    sync_track* track = sync_get_track(device, "big");
    ASSERT_EQ(track->num_keys, count);
    EXPECT_EQ(sync_get_val(track, count - 1.0), (count - 1) * 0.5);
    ASSERT_EQ(sync_save_tracks(device), 0);
    EXPECT_EQ(Bytes("sync_big.track"), bytes); // saved back unchanged
    sync_destroy_device(device);
}

// A save that fails reports -1 and leaves the file that was there exactly as it was: on a full
// device, and when the new file would pass the process's file size limit (4 KiB here).
TEST_F(SyncDeviceTest, AFailedSaveKeepsTheOldFile)
{
    // A thousand keys take 9004 bytes, well past the 4096-byte limit set below.
    std::vector<track_key> keys(1000);
    for (int i = 0; i < 1000; ++i) keys[i] = {i, static_cast<float>(i), KEY_LINEAR};
    sync_track track = {"big", keys.data(), 1000};
    ASSERT_EQ(sync_write_track_file(&track, "good.track"), 0);
    std::string good = Bytes("good.track");
    ASSERT_EQ(good.size(), 4u + 9 * 1000);

    // On Linux this device accepts the open but fails writes for lack of space. With buffered
    // output the error may surface only at the flush or close, so those results count too.
    EXPECT_EQ(sync_write_track_file(&track, "/dev/full"), -1);

    pid_t child = fork();
    if (child == 0) { // the limit and its signal are set in a child, which reports by its status
        // By default this signal ends the process when a write passes the limit; ignored, the
        // write returns an error that the save can report.
        signal(SIGXFSZ, SIG_IGN);
        // Lowering the hard limit as well cannot be undone without privileges, which is why it
        // happens in a child and not in the test process.
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Makes the new contents differ from the first key on, so even a partial overwrite would
        // show in the byte comparison. The parent's copy of the keys is untouched.
        keys[0].value = -1.0f;
        // Leaves without running the test framework's own ending in the child. Status 0 means the
        // save failed, as wanted here.
        _exit(sync_write_track_file(&track, "good.track") == -1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checking for a normal exit first tells a reported result from a child killed by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save under the limit did not fail";
    EXPECT_EQ(Bytes("good.track"), good);
    // good.track has to be the only entry left in the directory.
    EXPECT_TRUE(RunShell("test $(ls | wc -l) -eq 1")) << "a temporary file was left behind";

    // The same through the device: the track saved over a good file under the limit.
    sync_device* device = sync_create_device("sync");
    // The copy has to exist before the track is requested, so that the device loads valid keys and
    // then tries to save over them.
    RunShell("cp good.track sync_big.track");
    sync_get_track(device, "big");
    child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits inside the captured call, so it never returns to run the rest of the
        // test.
        std::string err = CaptureStderr([&] { _exit(sync_save_tracks(device) == -1 ? 0 : 1); });
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Bytes("sync_big.track"), good);
    sync_destroy_device(device);
}

// Saving into a folder judges a name's climb on the name alone: the folder's own depth does not
// let a name leave it, whether the folder is relative or absolute.
TEST_F(SyncDeviceTest, NamesThatClimbOutOfTheOutputFolderAreRefused)
{
    // Three levels deep on purpose: a check that counted the folder's own depth would let the
    // three ".." below pass.
    RunShell("mkdir -p out/deep/er");
    sync_track inside = {"a/../b", nullptr, 0};
    // The name goes into sync_a and straight back out, so the file lands in the folder itself,
    // without the base in its name.
    EXPECT_EQ(sync_save_track_in("out/deep/er", "sync", &inside), 0);
    EXPECT_TRUE(RunShell("test -f out/deep/er/b.track"));
    for (std::string folder : {std::string("out/deep/er"), directory + "/out/deep/er"}) {
        // "sync_x" goes one level in and three ".." come back, two above the folder. The target
        // would be out/escaped.track, still inside the test directory, where the search at the end
        // would find it.
        sync_track escaping = {"x/../../../escaped", nullptr, 0};
        std::string err = CaptureStderr([&] { EXPECT_EQ(sync_save_track_in(folder.c_str(), "sync", &escaping), -1) << folder; });
        EXPECT_NE(err.find("refusing track x/../../../escaped"), std::string::npos) << err;
    }
    // The search covers the whole test directory, and its wildcard also catches leftovers whose
    // names merely begin with "escaped".
    EXPECT_TRUE(RunShell("test -z \"$(find . -name 'escaped*')\""));
}
