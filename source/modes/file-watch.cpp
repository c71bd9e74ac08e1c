// Watching files for saves: a watch on each file's folder, events matched by name.
#include "file-watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <set>

void FileWatch_Add(FileWatch* watch, const std::string& path)
{
    if (watch->descriptor < 0) watch->descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->descriptor < 0) return;
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int folderWatch = inotify_add_watch(watch->descriptor, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (folderWatch >= 0) watch->files[{folderWatch, path.substr(slash == std::string::npos ? 0 : slash + 1)}] = path;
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
    return std::vector<std::string>(saved.begin(), saved.end());
}
