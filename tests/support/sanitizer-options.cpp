// In sanitizer builds, test programs do not report leaks: the framework keeps what it loads until the
// process ends, by design. The command-line tools keep the sanitizer's default, leak checks on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
