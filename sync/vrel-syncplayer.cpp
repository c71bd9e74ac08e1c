// Music-driven sync player: the current row follows the music's playback position.
#include "sync/vrel-syncplayer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "vrel/vrel-assert.h"

static const char* const SOURCE_PATH = "sync/vrel-syncplayer";

static SyncPlayer* instance = nullptr;

static double _SyncPlayer_Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sets the show time, as of now.
static void _SyncPlayer_SetClock(SyncPlayer* player, double seconds)
{
    player->clockSeconds = seconds;
    player->updatedAt = _SyncPlayer_Now();
}

static void _SyncPlayer_UpdateRate(SyncPlayer* player)
{
    player->rowsPerSecond = player->beatsPerMinute / 60.0 * player->rowsPerBeat;
    player->jumpFrame = -1; // a jump's row belongs to the rate it was made at
}

// Frames times the tempo first, divided last: a frame on a row lands on it exactly wherever the
// tempo allows (100 bpm at 44.1 kHz: 79380 frames give row 12, not 11.999...).
static double _SyncPlayer_RowAtFrame(const SyncPlayer* player, s64 frames)
{
    int rate = Music_GetSampleRate(player->music);
    return rate > 0 ? static_cast<double>(frames) * player->beatsPerMinute * player->rowsPerBeat / (60.0 * rate) : 0.0;
}

// The first frame whose row is the row or later.
static s64 _SyncPlayer_FrameOfRow(const SyncPlayer* player, double row)
{
    if (Music_GetSampleRate(player->music) <= 0 || !(player->rowsPerSecond > 0.0) || !(row >= 0.0)) return 0;
    s64 frame = static_cast<s64>(ceil(row / player->rowsPerSecond * Music_GetSampleRate(player->music)));
    while (frame > 0 && _SyncPlayer_RowAtFrame(player, frame - 1) >= row) --frame;
    while (_SyncPlayer_RowAtFrame(player, frame) < row) ++frame;
    return frame;
}

SyncPlayer* _SyncPlayer_GetSingleton()
{
    if (instance == nullptr) {
        instance = new SyncPlayer();
        instance->state = SyncStopped;
        instance->trackTable = new sync_track*[SYNC_PLAYER_TRACK_TABLE_SIZE]();
    }
    return instance;
}

bool SyncPlayer_InitWithTiming(Music* music, const SyncTiming& timing)
{
    if (music == nullptr) {
        fputs("No music pointer given to SyncPlayer\n", stderr); // no errno is involved: perror would add a stray line
        return false;
    }
    sync_device* device = sync_create_device("sync");
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    player->syncDevice = device;
    player->music = music;
    player->beatsPerMinute = timing.beatsPerMinute;
    player->rowsPerBeat = timing.rowsPerBeat;
    player->beatsPerBar = timing.beatsPerBar;
    _SyncPlayer_UpdateRate(player);
    return true;
}

bool SyncPlayer_Init(Music* music, float beatsPerMinute, int rowsPerBeat)
{
    SyncTiming timing;
    timing.beatsPerMinute = beatsPerMinute;
    timing.rowsPerBeat = rowsPerBeat;
    return SyncPlayer_InitWithTiming(music, timing);
}

void SyncPlayer_Disconnect()
{
    if (instance->syncDevice != nullptr) sync_destroy_device(instance->syncDevice);
    delete[] instance->trackTable;
    delete instance;
    instance = nullptr;
}

sync_device* SyncPlayer_GetDevice() { return instance->syncDevice; }

void SyncPlayer_SetBeatsPerMinute(float beatsPerMinute)
{
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    player->beatsPerMinute = beatsPerMinute;
    _SyncPlayer_UpdateRate(player);
}

void SyncPlayer_SetRowsPerBeat(int rowsPerBeat)
{
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    player->rowsPerBeat = rowsPerBeat;
    _SyncPlayer_UpdateRate(player);
}

void SyncPlayer_SetTiming(const SyncTiming& timing)
{
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    double seconds = player->rowsPerSecond > 0.0 ? player->currentRow / player->rowsPerSecond : 0.0;
    player->beatsPerMinute = timing.beatsPerMinute;
    player->rowsPerBeat = timing.rowsPerBeat;
    player->beatsPerBar = timing.beatsPerBar;
    _SyncPlayer_UpdateRate(player);
    player->currentRow = seconds * player->rowsPerSecond;
}

SyncTiming SyncPlayer_GetTiming()
{
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    SyncTiming timing;
    timing.beatsPerMinute = player->beatsPerMinute;
    timing.rowsPerBeat = player->rowsPerBeat;
    timing.beatsPerBar = player->beatsPerBar;
    return timing;
}

void SyncPlayer_StartSync()
{
    if (instance == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "No SyncPlayer instance");
        return;
    }
    SyncPlayer_Play();
}

void SyncPlayer_Play()
{
    if (instance->music == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "No music loaded");
        return;
    }
    Music_Play(instance->music, false);
    instance->state = SyncPlaying;
    _SyncPlayer_SetClock(instance, Music_GetElapsedSeconds(instance->music));
    instance->jumpFrame = -1;
}

// A music that has stopped (it ended, or a jump went past its end) is started again at the show's row
// on resume, as a jump while playing does: otherwise the rest of the show would run silent.
void SyncPlayer_Pause(bool pause)
{
    Music_SetPaused(instance->music, pause);
    if (pause) {
        instance->state = SyncPaused;
        return;
    }
    if (instance->state == SyncStopped) {
        SyncPlayer_Play();
        return;
    }
    bool musicStopped = Music_GetStatus(instance->music) == Stopped;
    instance->state = SyncPlaying;
    if (musicStopped) SyncPlayer_SetFractionalRow(instance->currentRow);
}

void SyncPlayer_SetRow(int row) { SyncPlayer_SetFractionalRow(static_cast<double>(row)); }

// A music that ended by itself stays stopped: a jump back into it while the show plays starts it
// again. A row past its end cannot be played (the music refuses the time): the music stops, and
// the clock runs on from the row as it does after the music's end.
void SyncPlayer_SetFractionalRow(double row)
{
    SyncPlayer* player = instance;
    double seconds = row / player->rowsPerSecond;
    if (player->state == SyncPlaying && Music_GetStatus(player->music) == Stopped) Music_Play(player->music, false);
    player->currentRow = row;
    s64 frame = _SyncPlayer_FrameOfRow(player, row);
    Music_SetPositionFrames(player->music, frame);
    bool reached = llabs(Music_GetPositionFrames(player->music) - frame) <= Music_GetSampleRate(player->music) / 2;
    if (player->state != SyncStopped && !reached) Music_Stop(player->music);
    player->jumpFrame = reached ? frame : -1;
    player->jumpRow = row;
    _SyncPlayer_SetClock(player, seconds);
}

void SyncPlayer_HoldRow(bool hold) { _SyncPlayer_GetSingleton()->rowHeld = hold; }

// The row of the music's frame, or the row jumped to while the music is still at the jump's frame.
static double _SyncPlayer_MusicRow(SyncPlayer* player)
{
    s64 frame = Music_GetPositionFrames(player->music);
    if (frame == player->jumpFrame) return player->jumpRow;
    player->jumpFrame = -1;
    return _SyncPlayer_RowAtFrame(player, frame);
}

void SyncPlayer_UpdateRow()
{
    if (instance->rowHeld) return;
    double now = _SyncPlayer_Now();
    // A stopped source reads 0 s: once the music has ended by itself, real time carries the show on
    // from the music's last position (and holds it while paused).
    bool musicEnded = instance->state != SyncStopped && Music_GetStatus(instance->music) == Stopped;
    if (!musicEnded) {
        instance->currentRow = _SyncPlayer_MusicRow(instance);
        instance->clockSeconds = instance->currentRow / instance->rowsPerSecond;
    } else {
        if (instance->state == SyncPlaying) instance->clockSeconds += now - instance->updatedAt;
        instance->currentRow = instance->clockSeconds * instance->rowsPerSecond;
    }
    instance->updatedAt = now;
    instance->time = static_cast<float>(instance->clockSeconds);
}

int SyncPlayer_GetState() { return instance->state; }
double SyncPlayer_GetRow() { return instance->currentRow; }
int SyncPlayer_GetRowInt() { return static_cast<int>(floor(instance->currentRow)); }
float SyncPlayer_GetTime() { return instance->time; }

double SyncPlayer_Double(const sync_track* track) { return sync_get_val(track, instance->currentRow); }
float SyncPlayer_Float(const sync_track* track) { return static_cast<float>(SyncPlayer_Double(track)); }
// Rounds down; values beyond the int range (a damaged track can hold any float) give its ends, NaN 0.
int SyncPlayer_Int(const sync_track* track)
{
    double value = floor(SyncPlayer_Double(track));
    if (value != value) return 0;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}
bool SyncPlayer_Bool(const sync_track* track) { return SyncPlayer_Double(track) > 0.0; }

sync_track* SyncPlayer_GetTrack(u16 index)
{
    if (index >= SYNC_PLAYER_TRACK_TABLE_SIZE) return nullptr;
    return instance->trackTable[index];
}

u16 SyncPlayer_GetTrackIndex(const sync_track* track)
{
    for (u16 i = 0; i < instance->trackCount; ++i)
        if (instance->trackTable[i] == track) return i;
    return static_cast<u16>(static_cast<int>(pow(2.0, 16) - 1.0));
}

void SyncPlayer_Pause_CB(int flag) { SyncPlayer_Pause(flag != 0); }
void SyncPlayer_SetRow_CB(int row) { SyncPlayer_SetRow(row); }
int SyncPlayer_IsPlaying_CB() { return instance->state == SyncPlaying ? 1 : 0; }

sync_track* SyncPlayer_AddTrack(const char*) { return nullptr; }
sync_track* SyncPlayer_AddTempTrack(const char*) { return nullptr; }
void SyncPlayer_SaveTrack(const sync_track*) {}
void SyncPlayer_SetToBeSaved(const sync_track*) {}
void SyncPlayer_StartSaveToHeader() {}
void SyncPlayer_EndSaveToHeader() {}
void SyncPlayer_SaveAllTracks() {}
