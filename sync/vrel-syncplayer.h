// sync/vrel-syncplayer: the music-driven sync player.
//
// The player turns the music's playback position, in whole sample frames, into the current
// fractional row:
//     rowsPerSecond = beatsPerMinute / 60 * rowsPerBeat      (120 bpm, 4 rows per beat: 8 rows/s)
//     currentRow    = frames * beatsPerMinute * rowsPerBeat / (60 * frames a second)   (on each SyncPlayer_UpdateRow)
// and evaluates tracks at that row. The same frame gives the same row wherever the show runs. A jump
// to a row R moves the music to the first frame whose row is R or later, and the row reads exactly R
// until the music moves on from that frame, at any tempo: a key at R is in effect there, never before. The position is read once per update, so every value drawn in a
// frame belongs to the same row. When the music stops by itself before the show is over (a soundtrack
// shorter than the show, or one with no audio), the row goes on in real time from the music's last
// position, so the show still plays out and ends on its own. SyncPlayer_Int rounds down (0.999 gives 0, -0.5 gives -1);
// SyncPlayer_Bool is true only for values above 0.
//
// Usage: SyncPlayer_InitWithTiming(music, sync_timing) (the timing of the show's table, from the
// source synctool build generates; SyncPlayer_Init(music, 120, 4) where there is no table);
// SyncPlayer_StartSync(); then SyncPlayer_UpdateRow() every
// update and SyncPlayer_Float(track) and kin while drawing. Everything but Init, StartSync and the
// two tempo setters needs the player to exist (Init first; nothing after Disconnect).
#pragma once
#include "sync/device.h"
#include "sync/track.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-types.h"

enum SyncPlayerState { SyncPlaying = 0, SyncPaused = 1, SyncStopped = 2 };

static const int SYNC_PLAYER_TRACK_TABLE_SIZE = 512;

struct SyncPlayer {
    sync_device* syncDevice;  // device with the base name "sync"
    Music* music;             // drives the rows; not owned
    double beatsPerMinute;
    s32 rowsPerBeat;
    s32 beatsPerBar;
    double currentRow;        // fractional row of the latest update
    double rowsPerSecond;
    s32 state;                // SyncPlayerState
    float time;               // music position at the latest update, seconds
    double clockSeconds;      // show time at the latest update, seconds (goes on past the music's end)
    double updatedAt;         // monotonic time of the latest update, seconds
    sync_track** trackTable;  // SYNC_PLAYER_TRACK_TABLE_SIZE entries, owned
    u16 trackCount;
    bool rowHeld;             // UpdateRow leaves the row where it was set (a capture sets it frame by frame)
    s64 jumpFrame;            // the music's frame after the latest jump, -1 once it has moved on
    double jumpRow;           // the row jumped to: the row while the music stays at jumpFrame
};

// Set-up and teardown
SyncPlayer* _SyncPlayer_GetSingleton();                                 // created on first use, stopped
bool SyncPlayer_Init(Music* music, float beatsPerMinute, int rowsPerBeat); // false when music is null; 4 beats a bar
bool SyncPlayer_InitWithTiming(Music* music, const SyncTiming& timing);  // the same with the table's timing
void SyncPlayer_Disconnect();                                           // releases the device, table and record
sync_device* SyncPlayer_GetDevice();
void SyncPlayer_SetBeatsPerMinute(float beatsPerMinute);               // recomputes rowsPerSecond
void SyncPlayer_SetRowsPerBeat(int rowsPerBeat);                        // recomputes rowsPerSecond
void SyncPlayer_SetTiming(const SyncTiming& timing); // a new timing; the music stays where it is in seconds, the row follows
SyncTiming SyncPlayer_GetTiming();

// Play control
void SyncPlayer_StartSync();      // starts the music and the row clock
void SyncPlayer_Play();
void SyncPlayer_Pause(bool pause);
void SyncPlayer_SetRow(int row);  // jumps to a row and moves the music to its time (restarting one that ended)
void SyncPlayer_SetFractionalRow(double row); // the same for a row between two rows (frame-exact capture)
void SyncPlayer_UpdateRow();      // the row follows the music's position (unless held)
void SyncPlayer_HoldRow(bool hold); // true: only SetRow and SetFractionalRow move the row, not the music

// Queries
int SyncPlayer_GetState();
double SyncPlayer_GetRow();
int SyncPlayer_GetRowInt();       // floor of the row
float SyncPlayer_GetTime();       // music position at the latest update

// Track values at the current row
float SyncPlayer_Float(const sync_track* track);
double SyncPlayer_Double(const sync_track* track);
int SyncPlayer_Int(const sync_track* track);   // rounds down
bool SyncPlayer_Bool(const sync_track* track); // value > 0

// Track table (nothing in this system fills it)
sync_track* SyncPlayer_GetTrack(u16 index);               // null at 512 and above or when unused
u16 SyncPlayer_GetTrackIndex(const sync_track* track);    // 65535 when not in the table

// Callback adapters for an editor connection
void SyncPlayer_Pause_CB(int flag);
void SyncPlayer_SetRow_CB(int row);
int SyncPlayer_IsPlaying_CB();

// Editing operations; the compiled-in tracks need none of them, so they do nothing
sync_track* SyncPlayer_AddTrack(const char* name);
sync_track* SyncPlayer_AddTempTrack(const char* name);
void SyncPlayer_SaveTrack(const sync_track* track);
void SyncPlayer_SetToBeSaved(const sync_track* track);
void SyncPlayer_StartSaveToHeader();
void SyncPlayer_EndSaveToHeader();
void SyncPlayer_SaveAllTracks();
