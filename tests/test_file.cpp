// Saving a file: the old contents are never lost, and the file stays the file it was: its other
// names, its owner and group, its mode, a symbolic link to it, its being read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "process.h"
#include "vrel/vrel-file.h"

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override { folder = MakeTempDir(); }
    void TearDown() override { RunShell("chmod -R u+w '" + folder + "'; rm -rf '" + folder + "'"); }
    std::string Make(const std::string& name, const std::string& text)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static int Save(const std::string& path, const std::string& text) { return vrel_SaveFile(path.c_str(), text.data(), text.size()); }
    static struct stat Info(const std::string& path)
    {
        struct stat info = {};
        stat(path.c_str(), &info);
        return info;
    }
    std::string folder;
};

TEST_F(SaveFile, ANewFileAndAReplacedOneHoldExactlyTheText)
{
    std::string path = folder + "/new.txt";
    ASSERT_EQ(Save(path, "first\n"), 0);
    EXPECT_EQ(ReadFile(path), "first\n");
    ASSERT_EQ(Save(path, "second, longer\n"), 0);
    EXPECT_EQ(ReadFile(path), "second, longer\n");
    ASSERT_EQ(Save(path, ""), 0);
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_TRUE(RunShell("test $(ls -A '" + folder + "' | wc -l) -eq 1")) << "no temporary is left behind";
}

// Every name of a hard-linked file sees the new text, shorter or longer; the file keeps its inode.
TEST_F(SaveFile, AHardLinkedFileStaysOneFile)
{
    std::string path = Make("table.txt", "the old text, rather long\n"), other = folder + "/other-name.txt";
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    ino_t inode = Info(path).st_ino;
    for (const std::string& text : {std::string("short\n"), std::string(70000, 'x') + "\n"}) {
        ASSERT_EQ(Save(path, text), 0) << strerror(errno);
        EXPECT_EQ(ReadFile(other), text);
        EXPECT_EQ(ReadFile(path), text);
        EXPECT_EQ(Info(path).st_ino, inode);
    }
    EXPECT_TRUE(RunShell("test $(ls -A '" + folder + "' | wc -l) -eq 2")) << "no temporary is left behind";
}

TEST_F(SaveFile, ModeOwnerAndGroupAreKept)
{
    std::string path = Make("table.txt", "old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); // nobody, nogroup
    }
    struct stat before = Info(path);
    ASSERT_EQ(Save(path, "new\n"), 0);
    struct stat after = Info(path);
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// chmod a-w says "leave it": the save is refused (even for root, who could write it) and the text stays.
TEST_F(SaveFile, AReadOnlyFileIsNotSavedOver)
{
    std::string path = Make("table.txt", "keep me\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    errno = 0;
    EXPECT_EQ(Save(path, "lost\n"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadFile(path), "keep me\n");
    EXPECT_TRUE(RunShell("test $(ls -A '" + folder + "' | wc -l) -eq 1"));
}

TEST_F(SaveFile, ASymbolicLinkStaysALinkToTheSavedFile)
{
    std::string target = Make("real.txt", "old\n"), link = folder + "/link.txt";
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    ASSERT_EQ(Save(link, "new\n"), 0);
    struct stat info = {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(target), "new\n");
}
