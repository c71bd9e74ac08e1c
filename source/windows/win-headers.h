// windows.h for the framework's own Windows files, never for a show's: its macros that rename words the
// framework uses (DrawState, DrawText) are undone, so every file, on every platform, means the same
// functions and types by them.
#pragma once
#include <windows.h>
#undef DrawState
#undef DrawText
