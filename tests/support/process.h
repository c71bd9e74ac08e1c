// Test support: run a whole program as a child process and collect what it did.
#pragma once
#include <string>
#include <vector>

struct ProcessResult {
    int exitStatus;     // the exit code, or 128 + signal
    std::string out;    // standard output
    std::string err;    // standard error
    double seconds;     // wall time from start to exit
};

// Runs argv[0] with the arguments; standard input holds stdinText, or is closed when closeStdin is true.
// extraEnvironment entries ("NAME=value") are added to the inherited environment.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText = "", bool closeStdin = false,
                         const std::vector<std::string>& extraEnvironment = {}, const std::string& workingDirectory = "");
std::string ReadFile(const std::string& path);                         // the whole file, "" when unreadable
std::string MakeTempDir();                                             // a fresh directory under /tmp
std::string ScratchDir();                                              // one directory per test program, removed at exit
bool RunShell(const std::string& command);                             // true when the command exits 0
// Shell pieces for scripts that drive a program's window: the first sets $window to the GLUT window
// (waiting for it) and moves it to the screen's corner, the second saves what the window shows.
// What start-up on a busy machine (both cores held by other work) may add to a run's wall time: a
// bound on wall time only tells a run that ended from one that ran on or waited.
static const double SLOW_START = 20.0;

std::string ShellEndAuthor(const std::string& process); // Escape until author mode ends (it asks once), then waits for $process
std::string ShellFindWindow(const std::string& title = "Press 2 to write sync tracks"); // $window: the window whose title matches (a regex); author mode's by default
std::string ShellWindowShot(const std::string& path);
// ffprobe's word on a video: each stream's codec_name, codec_type and nb_read_frames, then the duration.
std::string ProbeVideo(const std::string& video);
void AnswerPromptsWithEndOfInput();                                     // in-process assertion prompts read end of input
void AnswerPrompts(const std::string& answers);                          // in-process prompts read these lines
