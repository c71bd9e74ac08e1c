// fuzz-targets: one function per loader that takes an input as a whole file would, for the
// fuzzers (fuzz/fuzz-main.cpp, built with clang and libFuzzer by scripts/fuzz) and for the test that
// replays the inputs they once crashed on (tests/regressions/<target>/). Each returns 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzTarget {
    const char* name;                                // also the folder of its regression inputs
    int (*run)(const uint8_t* data, size_t size);
    bool drawsWithGL = false;                        // hands pictures to the GL: its fuzzer starts one (fuzz-gl.h)
};

extern const FuzzTarget fuzzTargets[];
extern const int fuzzTargetCount;
const FuzzTarget* FuzzTarget_Find(const std::string& name); // null for an unknown name
void FuzzTarget_Quiet();                                    // console prompts read end of input, logs go nowhere
void FuzzTarget_RunInProcess();                             // scenes imported in this process, where a fuzzer's coverage sees the importer
