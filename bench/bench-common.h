// Small helpers the benchmark programs share: a monotonic clock, thread CPU time, medians, shell commands.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The calling thread's CPU time in seconds: what the main thread spent, whatever the GPU or others did.
inline double ThreadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs action the given number of times and returns each run's seconds.
inline std::vector<double> TimeRuns(int runs, const std::function<void()>& action)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        double start = Now();
        action();
        seconds.push_back(Now() - start);
    }
    return seconds;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

inline double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

inline bool Shell(const std::string& command) { return system(command.c_str()) == 0; }
