// Saving files through temporaries and renames.
#include "vrel/vrel-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The mode the target has, or the one a new file would get.
static mode_t _File_ModeFor(const char* path)
{
    struct stat info;
    if (stat(path, &info) == 0) return info.st_mode & 07777;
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
static bool _File_IsSpecial(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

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

// Writes the contents to a new temporary beside path; its name on success, "" (errno set) on failure.
static std::string _File_WriteTemporary(const char* path, const void* data, size_t size)
{
    std::string temporary = std::string(path) + ".XXXXXX";
    int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) return "";
    bool written = fchmod(descriptor, _File_ModeFor(path)) == 0 && _File_WriteAll(descriptor, data, size) &&
                   fsync(descriptor) == 0;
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

static void _File_RemoveTemporaries(const std::vector<std::string>& temporaries)
{
    int failure = errno;
    for (const std::string& temporary : temporaries)
        if (!temporary.empty()) unlink(temporary.c_str());
    errno = failure;
}

int vrel_SaveFiles(const char* const* paths, const void* const* data, const size_t* sizes, int count)
{
    std::vector<std::string> targets, temporaries;
    for (int i = 0; i < count; ++i) {
        targets.push_back(_File_Target(paths[i]));
        if (_File_IsSpecial(targets[i].c_str())) {
            temporaries.push_back("");
            continue;
        }
        std::string temporary = _File_WriteTemporary(targets[i].c_str(), data[i], sizes[i]);
        if (temporary.empty()) {
            _File_RemoveTemporaries(temporaries);
            return -1;
        }
        temporaries.push_back(temporary);
    }
    // Devices first: they cannot be staged, so the renames wait until they were written.
    for (int i = 0; i < count; ++i) {
        if (temporaries[i].empty() && _File_WriteInPlace(targets[i].c_str(), data[i], sizes[i]) != 0) {
            _File_RemoveTemporaries(temporaries);
            return -1;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!temporaries[i].empty() && rename(temporaries[i].c_str(), targets[i].c_str()) != 0) {
            _File_RemoveTemporaries(std::vector<std::string>(temporaries.begin() + i, temporaries.end()));
            return -1;
        }
    }
    return 0;
}

int vrel_SaveFile(const char* path, const void* data, size_t size) { return vrel_SaveFiles(&path, &data, &size, 1); }
