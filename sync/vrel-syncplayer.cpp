// Music-driven sync player: the current row follows the music's playback position.
#include "sync/vrel-syncplayer.h"

#include <cmath>
#include <cstdio>

#include "vrel/vrel-assert.h"

static const char* const SOURCE_PATH = "sync/vrel-syncplayer";

static SyncPlayer* instance = nullptr;

static void _SyncPlayer_UpdateRate(SyncPlayer* player)
{
    player->rowsPerSecond = player->beatsPerMinute / 60.0 * player->rowsPerBeat;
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

bool SyncPlayer_Init(Music* music, float beatsPerMinute, int rowsPerBeat)
{
    if (music == nullptr) {
        perror("No music pointer given to SyncPlayer\n");
        return false;
    }
    sync_device* device = sync_create_device("sync");
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    player->syncDevice = device;
    player->music = music;
    player->beatsPerMinute = beatsPerMinute;
    player->rowsPerBeat = rowsPerBeat;
    _SyncPlayer_UpdateRate(player);
    return true;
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
}

void SyncPlayer_Pause(bool pause)
{
    Music_SetPaused(instance->music, pause);
    if (pause) {
        instance->state = SyncPaused;
        return;
    }
    if (instance->state == SyncStopped) SyncPlayer_Play();
    instance->state = SyncPlaying;
}

void SyncPlayer_SetRow(int row)
{
    instance->currentRow = static_cast<double>(row);
    Music_SetElapsedSeconds(instance->music, static_cast<float>(instance->currentRow / instance->rowsPerSecond));
}

void SyncPlayer_UpdateRow()
{
    instance->time = Music_GetElapsedSeconds(instance->music);
    instance->currentRow = static_cast<double>(instance->time) * instance->rowsPerSecond;
}

int SyncPlayer_GetState() { return instance->state; }
double SyncPlayer_GetRow() { return instance->currentRow; }
int SyncPlayer_GetRowInt() { return static_cast<int>(floor(instance->currentRow)); }
float SyncPlayer_GetTime() { return instance->time; }

double SyncPlayer_Double(const sync_track* track) { return sync_get_val(track, instance->currentRow); }
float SyncPlayer_Float(const sync_track* track) { return static_cast<float>(SyncPlayer_Double(track)); }
int SyncPlayer_Int(const sync_track* track) { return static_cast<int>(floor(SyncPlayer_Double(track))); }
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
