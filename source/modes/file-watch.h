// file-watch: which of a set of files were saved since the last look, through inotify on their
// folders (a save by rename replaces the file, and with it any watch on the file itself). A path
// through a symbolic link is watched where the link leads as well.
//
// A save is seen when the writer closes the file, but some writers close it more than once (a
// music regenerated in place is written in two halves): FileSettle holds a saved file until it has
// kept its size and modification time for FILE_SETTLE_SECONDS, so that it is read whole.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FileWatch {
    int descriptor = -1;                                  // inotify; -1 until the first file is added or without inotify
    std::map<std::pair<int, std::string>, std::string> files; // (folder watch, name in it) -> the path as added
};

static const double FILE_SETTLE_SECONDS = 0.3;

struct FileSettle {
    bool waiting = false;
    long long size = -1, modifiedNanoseconds = -1; // as last looked at
    double since = 0.0;                             // when it was last seen to change (a steady clock's seconds)
};

void FileWatch_Add(FileWatch* watch, const std::string& path);  // a path as the program opened it
std::vector<std::string> FileWatch_Saved(FileWatch* watch);     // paths written or renamed over since the last call (never blocks)
void FileSettle_Saved(FileSettle* settle, const std::string& path);    // a save of it was seen: wait for it to stand still
bool FileSettle_Ready(FileSettle* settle, const std::string& path);    // true once, when the file has stood still long enough since
