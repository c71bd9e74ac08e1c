/*
 * Points a file descriptor at a temporary file while an action runs, then puts it back and returns
 * what was written.
 */
#include "capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static std::string _Capture(FILE* stream, int fd, const std::function<void()>& action)
{
    // Text buffered earlier must leave before the switch, or it would be captured too.
    fflush(stream);
    char path[] = "/tmp/vrel-capture-XXXXXX";
    int file = mkstemp(path);
    int saved = dup(fd);
    dup2(file, fd);
    action();
    fflush(stream);
    dup2(saved, fd);
    close(saved);
    std::string text;
    // Writing moved the offset that both descriptors share.
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(file, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    close(file);
    unlink(path);
    return text;
}

std::string CaptureStdout(const std::function<void()>& action) { return _Capture(stdout, 1, action); }
std::string CaptureStderr(const std::function<void()>& action) { return _Capture(stderr, 2, action); }
