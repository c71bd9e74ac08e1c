// OpenAL error report and the mapping of source states to SoundStatus.
#include "vrel/vrel-openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>

// Turns OpenAL error codes and source states into text and SoundStatus values by searching two
// small constant tables row by row. check_al_errors fetches a pending error and hands it to
// ALError_Report, which writes the place and the description to stderr. SoundStatus_FromALState
// and vrel_HasAudioContext stand apart from that path and only answer questions.
struct ALErrorRow {
    ALenum code;
    const char* description;
};

static const ALErrorRow alErrors[] = {
    {AL_INVALID_NAME, "AL_INVALID_NAME: a bad name (ID) was passed to an OpenAL function"},
    {AL_INVALID_ENUM, "AL_INVALID_ENUM: an invalid enum value was passed to an OpenAL function"},
    {AL_INVALID_VALUE, "AL_INVALID_VALUE: an invalid value was passed to an OpenAL function"},
    {AL_INVALID_OPERATION, "AL_INVALID_OPERATION: the requested operation is not valid"},
    {AL_OUT_OF_MEMORY, "AL_OUT_OF_MEMORY: the requested operation resulted in OpenAL running out of memory"},
};

struct ALStateRow {
    ALint state;
    SoundStatus status;
};

static const ALStateRow alStates[] = {
    {AL_STOPPED, Stopped}, {AL_PLAYING, Playing}, {AL_PAUSED, Paused}, {AL_INITIAL, Initial},
};

static const char* _ALError_Describe(int errorCode)
{
    for (const ALErrorRow& row : alErrors)
        if (row.code == errorCode) return row.description;
    return nullptr;
}

void check_al_errors(const char* file, int line)
{
    // alGetError also clears the error it returns, so each error is reported once, by the first
    // check after it, which may come well after the call that caused it.
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) ALError_Report(file, line, error);
}

void ALError_Report(const char* file, int line, int error)
{
    fprintf(stderr, "***ERROR*** (%s: %d)\n", file, line);
    const char* description = _ALError_Describe(error);
    if (description != nullptr)
        fprintf(stderr, "%s\n", description);
    else
        fprintf(stderr, "UNKNOWN AL ERROR: %d\n", error);
    fflush(stderr);
}

SoundStatus SoundStatus_FromALState(int alState)
{
    for (const ALStateRow& row : alStates)
        if (row.state == alState) return row.status;
    // A state without a row in the table counts as Initial.
    return Initial;
}

bool vrel_HasAudioContext() { return alcGetCurrentContext() != nullptr; }
