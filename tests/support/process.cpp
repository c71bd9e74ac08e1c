/*
 * Runs programs and shell commands for tests, hands back their output, and builds shell text that
 * drives a window. RunProcess passes input and output through files in a temporary directory that
 * it removes before returning, while ScratchDir's directory lives until the program exits. The
 * Shell functions run nothing themselves: they return pieces ending in "; " to be joined into one
 * script, where ShellFindWindow must come first because it sets $window for the others.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MakeTempDir()
{
    char path[] = "/tmp/vrel-test-XXXXXX";
    return mkdtemp(path);
}

static std::string scratchDirectory;

static void _RemoveScratchDir() { RunShell("rm -rf " + scratchDirectory); }

std::string ScratchDir()
{
    if (scratchDirectory.empty()) {
        scratchDirectory = MakeTempDir();
        // Registered after the string was built, so it runs before the string is destroyed at
        // exit.
        atexit(_RemoveScratchDir);
    }
    return scratchDirectory;
}

bool RunShell(const std::string& command) { return system(command.c_str()) == 0; }

// argv[0] must be a path, as execv does not search PATH, and a relative one is resolved from
// workingDirectory. Files instead of pipes let the child write a lot without blocking while the
// parent just waits.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText, bool closeStdin,
                         const std::vector<std::string>& extraEnvironment, const std::string& workingDirectory)
{
    std::string directory = MakeTempDir();
    std::string inPath = directory + "/in", outPath = directory + "/out", errPath = directory + "/err";
    std::ofstream(inPath) << stdinText;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (closeStdin)
            close(0);
        else
            dup2(open(inPath.c_str(), O_RDONLY), 0);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        for (const std::string& entry : extraEnvironment) putenv(strdup(entry.c_str()));
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
        std::vector<char*> arguments;
        for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        // _exit rather than exit: the child must not run the inherited exit handlers, which would
        // delete the parent's scratch directory.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProcessResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by signal 6 gives 134.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    RunShell("rm -rf " + directory);
    return result;
}

std::string ShellFindWindow(const std::string& title)
{
    return "window=$(xdotool search --sync --name '" + title + "' | head -1); "
           "xdotool windowmove $window 0 0; sleep 0.3; ";
}

// process is the name of a shell variable that holds a process id, without the $. kill -0 only
// tests that the process is still there.
std::string ShellEndAuthor(const std::string& process)
{
    // A third Escape when the first only widened a narrowed track list.
    std::string running = "kill -0 $" + process + " 2>/dev/null && ";
    return "xdotool key --window $window Escape; sleep 0.2; xdotool key --window $window Escape; sleep 0.5; " + running +
           "xdotool key --window $window Escape; wait $" + process + "; ";
}

std::string ShellWindowShot(const std::string& path) { return "import -window $window '" + path + "'; "; }

void AnswerPromptsWithEndOfInput() { (void)!freopen("/dev/null", "r", stdin); }

void AnswerPrompts(const std::string& answers)
{
    std::string directory = MakeTempDir();
    std::string path = directory + "/answers";
    std::ofstream(path) << answers;
    (void)!freopen(path.c_str(), "r", stdin);
    RunShell("rm -rf " + directory); // the open stream keeps reading the removed file
}

std::string ProbeVideo(const std::string& video)
{
    std::string probe = ScratchDir() + "/probe.txt";
    // The redirection empties the file first, so no text from an earlier call is left.
    RunShell("ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,nb_read_frames -show_entries "
             "format=duration -of default=noprint_wrappers=1 '" + video + "' > '" + probe + "'");
    return ReadFile(probe);
}
