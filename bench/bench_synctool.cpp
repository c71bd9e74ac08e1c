// synctool's start-up, as every show's build pays it: --help and build on the show's table, each a
// whole process started and waited for, beside a C++ hello-world started the same way.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

static void _RunToEnd(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) != child ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        abort(); // a benchmark of a failing command measures nothing
    posix_spawn_file_actions_destroy(&actions);
}

static void _Run(benchmark::State& state, std::vector<std::string> arguments)
{
    for (auto _ : state) _RunToEnd(arguments);
}

static const std::string OUT = "/tmp/bench_synctool_tracks";
BENCHMARK_CAPTURE(_Run, HelloWorld, {HELLO})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(_Run, SynctoolHelp, {SYNCTOOL, "--help"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(_Run, SynctoolBuildShowTable,
                  {SYNCTOOL, "build", VREL_SOURCE_DIR "/demo/choreography.tracks", OUT + ".h", OUT + ".cpp"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
