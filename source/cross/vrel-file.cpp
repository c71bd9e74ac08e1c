// Saving files through temporaries and renames.
#include "vrel/vrel-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// What the target is now: its mode (or the one a new file would get), owner and links.
struct FileTarget {
    std::string path;
    bool exists = false;
    struct stat info = {};
};

static mode_t _File_NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static bool _File_WriteAll(int descriptor, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(descriptor, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A device or a pipe (/dev/null, /dev/full, a FIFO) is no file to replace: it is written in place,
// with the same checks.
static int _File_WriteInPlace(const char* path, const void* data, size_t size)
{
    int descriptor = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) return -1;
    bool written = _File_WriteAll(descriptor, data, size);
    int failure = errno;
    if (close(descriptor) != 0 && written) return -1;
    errno = failure;
    return written ? 0 : -1;
}

// A symbolic link stays a link: the file it leads to is the one replaced.
static std::string _File_Target(const char* path)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path, nullptr);
    std::string target = resolved != nullptr ? resolved : path;
    free(resolved);
    return target;
}

// Writes the contents to a new temporary beside the target, with the target's mode, owner and group;
// its name on success, "" (errno set) on failure. keepsOwner tells whether the owner could be kept.
static std::string _File_WriteTemporary(const FileTarget& target, const void* data, size_t size, bool* keepsOwner)
{
    std::string temporary = target.path + ".XXXXXX";
    int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) return "";
    *keepsOwner = !target.exists || fchown(descriptor, target.info.st_uid, target.info.st_gid) == 0;
    mode_t mode = target.exists ? target.info.st_mode & 07777 : _File_NewFileMode();
    bool written = fchmod(descriptor, mode) == 0 && _File_WriteAll(descriptor, data, size) && fsync(descriptor) == 0;
    int failure = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written) return temporary;
    unlink(temporary.c_str());
    errno = failure;
    return "";
}

// A file with other names (hard links), or whose owner a new file could not take, is kept as that
// file: once its new contents are safely written beside it, they are copied into it. The room for
// them is taken first, so that a full disk refuses the copy before a byte of the old contents changes.
static int _File_CopyInPlace(const FileTarget& target, const void* data, size_t size)
{
    int descriptor = open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    int reserved = size > 0 ? posix_fallocate(descriptor, 0, static_cast<off_t>(size)) : 0;
    bool written = reserved == 0 && _File_WriteAll(descriptor, data, size) && ftruncate(descriptor, static_cast<off_t>(size)) == 0 &&
                   fsync(descriptor) == 0;
    int failure = reserved != 0 ? reserved : errno;
    if (close(descriptor) != 0 && written) return -1;
    errno = failure;
    return written ? 0 : -1;
}

// A file whose mode lets nobody write it was made read-only on purpose: it is not replaced.
static bool _File_ReadOnly(const FileTarget& target)
{
    return target.exists && ((target.info.st_mode & 0222) == 0 || access(target.path.c_str(), W_OK) != 0);
}

static void _File_RemoveTemporaries(const std::vector<std::string>& temporaries)
{
    int failure = errno;
    for (const std::string& temporary : temporaries)
        if (!temporary.empty()) unlink(temporary.c_str());
    errno = failure;
}

int vrel_SaveFiles(const char* const* paths, const void* const* data, const size_t* sizes, int count)
{
    std::vector<FileTarget> targets(count);
    std::vector<std::string> temporaries;
    std::vector<bool> inPlace;
    for (int i = 0; i < count; ++i) {
        FileTarget& target = targets[i];
        target.path = _File_Target(paths[i]);
        target.exists = stat(target.path.c_str(), &target.info) == 0;
        if (_File_ReadOnly(target)) {
            _File_RemoveTemporaries(temporaries);
            errno = EACCES;
            return -1;
        }
        if (target.exists && !S_ISREG(target.info.st_mode)) {
            temporaries.push_back("");
            inPlace.push_back(true);
            continue;
        }
        bool keepsOwner = true;
        std::string temporary = _File_WriteTemporary(target, data[i], sizes[i], &keepsOwner);
        if (temporary.empty()) {
            _File_RemoveTemporaries(temporaries);
            return -1;
        }
        temporaries.push_back(temporary);
        inPlace.push_back(target.exists && (target.info.st_nlink > 1 || !keepsOwner));
    }
    // What cannot be renamed over first: devices cannot be staged, and copies into a file fail before
    // its contents change, so the renames wait until they were written.
    for (int i = 0; i < count; ++i) {
        if (!inPlace[i]) continue;
        int copied = S_ISREG(targets[i].info.st_mode) ? _File_CopyInPlace(targets[i], data[i], sizes[i])
                                                      : _File_WriteInPlace(targets[i].path.c_str(), data[i], sizes[i]);
        if (copied != 0) {
            _File_RemoveTemporaries(temporaries);
            return -1;
        }
        if (!temporaries[i].empty()) unlink(temporaries[i].c_str());
        temporaries[i].clear();
    }
    for (int i = 0; i < count; ++i) {
        if (!temporaries[i].empty() && rename(temporaries[i].c_str(), targets[i].path.c_str()) != 0) {
            _File_RemoveTemporaries(std::vector<std::string>(temporaries.begin() + i, temporaries.end()));
            return -1;
        }
    }
    return 0;
}

int vrel_SaveFile(const char* path, const void* data, size_t size) { return vrel_SaveFiles(&path, &data, &size, 1); }

int vrel_MakeFolder(const char* path) { return mkdir(path, 0777); }

// Whether the file holds exactly these bytes (a missing file holds none).
static bool _File_Holds(const char* path, const void* expected, size_t size)
{
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT && size == 0;
    struct stat info;
    bool same = fstat(descriptor, &info) == 0 && static_cast<size_t>(info.st_size) == size;
    std::vector<char> read(64 * 1024);
    for (size_t at = 0; same && at < size;) {
        ssize_t got = ::read(descriptor, read.data(), read.size() < size - at ? read.size() : size - at);
        if (got < 0 && errno == EINTR) continue;
        same = got > 0 && memcmp(read.data(), static_cast<const char*>(expected) + at, static_cast<size_t>(got)) == 0;
        at += got > 0 ? static_cast<size_t>(got) : 0;
    }
    close(descriptor);
    return same;
}

[[maybe_unused]] static ino_t _File_Inode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The temporary takes the target's place in one step that hands back what was there, so no save
// from outside can fall between the check and the replacement: what comes back is checked, and an
// outside save found there is put back in place. Where the file system cannot exchange names, the
// check comes just before an ordinary rename.
static int _File_ReplaceIfHolding(const std::string& temporary, const std::string& target, const void* expected, size_t size)
{
#ifdef RENAME_EXCHANGE
    ino_t ours = _File_Inode(temporary);
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (_File_Holds(temporary.c_str(), expected, size)) return 0;
        if (_File_Inode(target) == ours) renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        return 1;
    }
#endif
    if (!_File_Holds(target.c_str(), expected, size)) return 1;
    return rename(temporary.c_str(), target.c_str());
}

int vrel_SaveFileOver(const char* path, const void* data, size_t size, const void* expected, size_t expectedSize)
{
    FileTarget target;
    target.path = _File_Target(path);
    target.exists = stat(target.path.c_str(), &target.info) == 0;
    if (_File_ReadOnly(target)) {
        errno = EACCES;
        return -1;
    }
    if (target.exists && !S_ISREG(target.info.st_mode)) {
        if (!_File_Holds(target.path.c_str(), expected, expectedSize)) return 1;
        return _File_WriteInPlace(target.path.c_str(), data, size);
    }
    bool keepsOwner = true;
    std::string temporary = _File_WriteTemporary(target, data, size, &keepsOwner);
    if (temporary.empty()) return -1;
    int replaced = 0;
    if (target.exists && (target.info.st_nlink > 1 || !keepsOwner))
        replaced = !_File_Holds(target.path.c_str(), expected, expectedSize) ? 1 : _File_CopyInPlace(target, data, size);
    else
        replaced = _File_ReplaceIfHolding(temporary, target.path, expected, expectedSize);
    _File_RemoveTemporaries({temporary});
    return replaced;
}
