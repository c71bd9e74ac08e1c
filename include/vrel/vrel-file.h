// vrel-file: saving a file so that what was there is never lost.
//
// The new contents go to a temporary file beside the target (same folder, so the rename cannot cross
// file systems); every write, the flush to disk and the close are checked, and only then is the
// temporary renamed over the target. A save that fails at any step removes the temporary, leaves
// the old file exactly as it was, and reports -1 with errno telling why. A new file gets the mode
// 0666 less the umask; a file saved over keeps its own mode, owner and group. A file nobody may write
// (chmod a-w) is not saved over (EACCES). A file with other names (hard links), or whose owner the
// temporary cannot take, stays that file: once the temporary is written, its contents are copied in,
// with the room for them reserved first so that a full disk refuses before anything changes. A
// symbolic link stays a link to the file it names; a device or pipe is written in place.
#pragma once
#include <cstddef>

int vrel_SaveFile(const char* path, const void* data, size_t size); // 0, or -1 with errno set (the old file untouched)
// The same, only over the contents the caller last saw: when the file no longer holds expected (a
// save from elsewhere came in meanwhile), nothing changes and 1 is returned. The check is the last
// step: where the file system can exchange two names atomically, the new file takes the old one's
// place and what comes back is checked (and put back when it is not what was expected).
int vrel_SaveFileOver(const char* path, const void* data, size_t size, const void* expected, size_t expectedSize);
int vrel_MakeFolder(const char* path); // 0, or -1 with errno set (EEXIST where something of that name is there)
int vrel_SaveFiles(const char* const* paths, const void* const* data, const size_t* sizes,
                   int count); // files that belong together: none is replaced unless every one was written

