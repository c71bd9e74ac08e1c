// Capture to video on Windows: ffmpeg.exe, found beside the program or on PATH, started with its
// standard input on a pipe the frames are written to.
#include "win-headers.h"

#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "modes/capture-output.h"
#include "vrel-platform.h"

// Locates a program and runs ffmpeg as a child process fed through a pipe. FindProgram yields the
// full path, or "" when there is none; VideoOutput_Open starts the process and leaves its handle
// and a writable stream in the VideoOutput. VideoOutput_Close releases both and judges the result
// by the exit status, so a capture counts as finished only after it returns true.
static bool _Video_IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FindProgram(const std::string& name)
{
    std::string file = name + ".exe";
    std::string self = Platform_ProgramPath();
    size_t slash = self.find_last_of("\\/");
    if (slash != std::string::npos && _Video_IsFile(self.substr(0, slash + 1) + file)) return self.substr(0, slash + 1) + file;
    const char* path = getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    // Empty entries are skipped: in "C:\a;;D:\b" the entries start at 0, 5 and 6, the one at 5 has
    // end equal to start, and start then becomes 11, past the size of 10.
    for (size_t start = 0; start <= directories.size();) {
        size_t end = directories.find(';', start);
        if (end == std::string::npos) end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "\\" + file;
        if (end > start && _Video_IsFile(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

// One argument as the C runtime of the started program splits its command line: in quotes, with the
// backslashes before a quote doubled and the quote escaped.
static std::string _Video_Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Held backslashes are written once the next character is known: before a quote, one
        // becomes three (two for itself, one to escape the quote); before other characters they
        // stay as they were.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

bool VideoOutput_Open(VideoOutput* video, const std::string& ffmpeg, const CaptureRange& range, const std::string& path,
                      std::string* error)
{
    SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 1 << 20)) {
        *error = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    SetHandleInformation(writing, HANDLE_FLAG_INHERIT, 0); // ffmpeg must not hold its own input open
    std::string command;
    for (const std::string& argument : VideoOutput_Arguments(ffmpeg, range, path)) command += _Video_Quoted(argument) + " ";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reading;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // Handle inheritance must be on here, or the child could not use the pipe end given as its
    // standard input.
    bool started = CreateProcessA(ffmpeg.c_str(), &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, &process);
    DWORD failure = GetLastError();
    // The child has its own copy. Were this one kept, writes after ffmpeg had exited would block
    // on a full pipe instead of failing.
    CloseHandle(reading);
    if (!started) {
        CloseHandle(writing);
        *error = "cannot start " + ffmpeg + " (error " + std::to_string(failure) + ")";
        return false;
    }
    CloseHandle(process.hThread);
    video->process = process.hProcess;
    // The descriptor takes over the handle and the stream the descriptor, so one fclose closes all
    // three. Binary mode keeps frame bytes equal to 10 from gaining a 13.
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writing), _O_WRONLY | _O_BINARY);
    video->pipe = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
    return video->pipe != nullptr;
}

bool VideoOutput_Close(VideoOutput* video, std::string* error)
{
    // Closing comes before the wait: ffmpeg sees the end of its input only then, and the wait has
    // no time limit.
    if (video->pipe != nullptr) fclose(video->pipe);
    video->pipe = nullptr;
    DWORD status = 1;
    HANDLE process = static_cast<HANDLE>(video->process);
    // A null process skips the wait and is reported as lost, as is a failed wait or status query.
    bool ended = process != nullptr && WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
    if (process != nullptr) CloseHandle(process);
    video->process = nullptr;
    if (!ended) {
        *error = "lost track of ffmpeg";
        return false;
    }
    if (status == 0) return true;
    *error = "ffmpeg stopped with status " + std::to_string(status) + " before the video was finished (its messages are above)";
    return false;
}
