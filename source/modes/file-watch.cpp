// Watching files for saves: a watch on each file's folder, events matched by name.
#include "file-watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>

static void _FileWatch_Name(FileWatch* watch, const std::string& name, const std::string& path)
{
    size_t slash = name.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    int folderWatch = inotify_add_watch(watch->descriptor, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (folderWatch >= 0) watch->files[{folderWatch, name.substr(slash == std::string::npos ? 0 : slash + 1)}] = path;
}

// The path's own name, and the file it leads to through symbolic links (a save there changes what
// the path reads; a link pointed elsewhere is a save of the path's own name, and moves this watch).
static void _FileWatch_Follow(FileWatch* watch, const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr && path != resolved) _FileWatch_Name(watch, resolved, path);
    free(resolved);
}

void FileWatch_Add(FileWatch* watch, const std::string& path)
{
    if (watch->descriptor < 0) watch->descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->descriptor < 0) return;
    _FileWatch_Name(watch, path, path);
    _FileWatch_Follow(watch, path);
}

std::vector<std::string> FileWatch_Saved(FileWatch* watch)
{
    std::set<std::string> saved; // a save may bring several events: each file once
    if (watch->descriptor < 0) return {};
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(watch->descriptor, buffer, sizeof(buffer))) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            auto found = event->len > 0 ? watch->files.find({event->wd, event->name}) : watch->files.end();
            if (found != watch->files.end()) saved.insert(found->second);
            at += sizeof(inotify_event) + event->len;
        }
    }
    for (const std::string& path : saved) _FileWatch_Follow(watch, path);
    return std::vector<std::string>(saved.begin(), saved.end());
}

// ---------------------------------------------------------------------------------------------
// Waiting for a saved file to stand still

static double _FileSettle_Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether the file looks as it did at the last look; either way, the settle now holds its looks.
static bool _FileSettle_Unchanged(FileSettle* settle, const std::string& path)
{
    struct stat info;
    long long size = -1, modified = -1;
    if (stat(path.c_str(), &info) == 0) {
        size = static_cast<long long>(info.st_size);
        modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    }
    bool unchanged = size == settle->size && modified == settle->modifiedNanoseconds;
    settle->size = size, settle->modifiedNanoseconds = modified;
    return unchanged;
}

void FileSettle_Saved(FileSettle* settle, const std::string& path)
{
    settle->waiting = true;
    _FileSettle_Unchanged(settle, path);
    settle->since = _FileSettle_Now();
}

bool FileSettle_Ready(FileSettle* settle, const std::string& path)
{
    if (!settle->waiting) return false;
    double now = _FileSettle_Now();
    if (!_FileSettle_Unchanged(settle, path)) settle->since = now;
    if (now - settle->since < FILE_SETTLE_SECONDS || settle->size < 0) return false;
    settle->waiting = false;
    return true;
}
