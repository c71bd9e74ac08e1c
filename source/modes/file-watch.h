// file-watch: which of a set of files were saved since the last look, through inotify on their
// folders (a save by rename replaces the file, and with it any watch on the file itself). A path
// through a symbolic link is watched where the link leads as well.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FileWatch {
    int descriptor = -1;                                  // inotify; -1 until the first file is added or without inotify
    std::map<std::pair<int, std::string>, std::string> files; // (folder watch, name in it) -> the path as added
};

void FileWatch_Add(FileWatch* watch, const std::string& path);  // a path as the program opened it
std::vector<std::string> FileWatch_Saved(FileWatch* watch);     // paths written or renamed over since the last call (never blocks)
