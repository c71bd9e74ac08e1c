// vrel-openal: the OpenAL error report and the source status shared by music and sound effects.
#pragma once

enum SoundStatus : int {
    Stopped = 0, // AL_STOPPED
    Playing = 1, // AL_PLAYING
    Paused = 2,  // AL_PAUSED
    Initial = 3, // AL_INITIAL, and any other state
};

void check_al_errors(const char* file, int line); // writes a pending OpenAL error with file and line to stderr
void ALError_Report(const char* file, int line, int errorCode); // the report check_al_errors writes for a code
SoundStatus SoundStatus_FromALState(int alState);  // OpenAL source state -> SoundStatus
bool vrel_HasAudioContext();                       // true when an OpenAL context is current
