// Test support: capture what code writes to standard output or standard error.
#pragma once
#include <functional>
#include <string>

std::string CaptureStdout(const std::function<void()>& action); // the text written to fd 1 during action
std::string CaptureStderr(const std::function<void()>& action); // the text written to fd 2 during action
