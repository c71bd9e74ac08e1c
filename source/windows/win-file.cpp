// Saving files through temporaries and renames, on Windows: the temporary is made beside the target,
// written, flushed to disk and closed, each step checked, then moved over the target in one step
// (MoveFileEx replaces it and does not return before the move is on disk). A read-only file is not
// saved over (EACCES).
#include "vrel/vrel-file.h"

#include "win-headers.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Replaces files so that a failed write leaves the target's old content in place. Both save routes
// write a complete temporary first and rename it over the target afterwards; vrel_SaveFileOver
// also compares the target with the bytes its caller expects in between. The steps that write or
// rename set errno from the Windows error, and the entry points answer -1. A temporary stays
// theirs to delete until it is renamed.
static void _File_SetErrno(DWORD error)
{
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: errno = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        default: errno = EIO; break;
    }
}

// The separator stays: "a/b.txt" gives "a/", while "b.txt" gives ".". Staying in the target's
// folder keeps the later rename on one volume, as MoveFileExA is not told it may copy.
static std::string _File_Folder(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

static bool _File_ReadOnly(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// WriteFile counts in 32 bits, so data goes out in pieces of at most 1 GiB: 2.5 GiB takes at least
// three calls. A call that writes nothing counts as failure, or the loop might not end.
static bool _File_Write(HANDLE file, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0) return false;
        at += written;
        size -= written;
    }
    return true;
}

// The temporary's name, or "" with errno set.
static std::string _File_WriteTemporary(const char* path, const void* data, size_t size)
{
    char name[MAX_PATH];
    if (GetTempFileNameA(_File_Folder(path).c_str(), "vrl", 0, name) == 0) {
        _File_SetErrno(GetLastError());
        return "";
    }
    // GetTempFileNameA, given 0 as its number, has already created the empty file, hence opening
    // an existing one.
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = file != INVALID_HANDLE_VALUE && _File_Write(file, data, size) && FlushFileBuffers(file);
    // Taken before CloseHandle, which could overwrite the code of the step that failed.
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (written) return name;
    DeleteFileA(name);
    _File_SetErrno(error);
    return "";
}

static bool _File_Replace(const std::string& temporary, const char* path)
{
    if (MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    _File_SetErrno(GetLastError());
    return false;
}

static void _File_RemoveTemporaries(const std::vector<std::string>& temporaries)
{
    // The deletions must not disturb the errno the caller is about to report.
    int failure = errno;
    for (const std::string& temporary : temporaries) DeleteFileA(temporary.c_str());
    errno = failure;
}

int vrel_SaveFiles(const char* const* paths, const void* const* data, const size_t* sizes, int count)
{
    std::vector<std::string> temporaries;
    for (int i = 0; i < count; ++i) {
        std::string temporary = _File_ReadOnly(paths[i]) ? (errno = EACCES, "") : _File_WriteTemporary(paths[i], data[i], sizes[i]);
        if (temporary.empty()) {
            _File_RemoveTemporaries(temporaries);
            return -1;
        }
        temporaries.push_back(temporary);
    }
    // Renaming starts only once all temporaries are written, so a failed write or a read-only
    // target found above changes no target.
    for (int i = 0; i < count; ++i) {
        if (!_File_Replace(temporaries[i], paths[i])) {
            // Temporaries before i have already become their targets: with three files and a
            // failure at i = 1, numbers 1 and 2 are deleted.
            _File_RemoveTemporaries(std::vector<std::string>(temporaries.begin() + i, temporaries.end()));
            return -1;
        }
    }
    return 0;
}

int vrel_SaveFile(const char* path, const void* data, size_t size) { return vrel_SaveFiles(&path, &data, &size, 1); }

int vrel_MakeFolder(const char* path)
{
    if (CreateDirectoryA(path, nullptr)) return 0;
    DWORD error = GetLastError();
    // The shared mapping has no case for this code and would give EIO.
    if (error == ERROR_ALREADY_EXISTS) errno = EEXIST; else _File_SetErrno(error);
    return -1;
}

// Whether the file holds exactly these bytes (a missing file holds none).
static bool _File_Holds(const char* path, const void* expected, size_t size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && size == 0;
    LARGE_INTEGER length;
    bool same = GetFileSizeEx(file, &length) && static_cast<unsigned long long>(length.QuadPart) == size;
    std::vector<char> chunk(64 * 1024);
    // Reached with equal lengths only; 150000 bytes are compared as 65536, 65536 and 18928. A read
    // of nothing ends it as a mismatch.
    for (size_t at = 0; same && at < size;) {
        DWORD got = 0;
        DWORD wanted = static_cast<DWORD>(chunk.size() < size - at ? chunk.size() : size - at);
        same = ReadFile(file, chunk.data(), wanted, &got, nullptr) && got > 0 &&
               memcmp(chunk.data(), static_cast<const char*>(expected) + at, got) == 0;
        at += got;
    }
    CloseHandle(file);
    return same;
}

int vrel_SaveFileOver(const char* path, const void* data, size_t size, const void* expected, size_t expectedSize)
{
    if (_File_ReadOnly(path)) {
        errno = EACCES;
        return -1;
    }
    std::string temporary = _File_WriteTemporary(path, data, size);
    if (temporary.empty()) return -1;
    // 1 means the target does not hold the expected bytes and was left alone; -1 means the rename
    // failed, with errno set.
    int replaced = !_File_Holds(path, expected, expectedSize) ? 1 : _File_Replace(temporary, path) ? 0 : -1;
    if (replaced != 0) _File_RemoveTemporaries({temporary});
    return replaced;
}
