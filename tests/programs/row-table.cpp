// The rows a jump and the music's frames give, at awkward tempos: for each tempo and rows a beat,
// every beat row of the first minute is jumped to (paused), and a step track with a key on every
// beat (its value the beat's number) is read there, from the frame before and from the jump's frame
// itself as a playing music reaches it. One line per row:
//     TEMPO ROWS_A_BEAT ROW  FRAME  ROW_READ VALUE  ROW_FROM_FRAME VALUE  ROW_BEFORE VALUE_BEFORE
// Built for the PC and for the browser (run by node), so that a test can hold the two side by side.
// Usage: row-table MUSIC.ogg [--audible]  (--audible: through an OpenAL device, else the silent clock)
#include <AL/alc.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-music.h"

static void _Row(Music* music, const SyncTiming& timing, const sync_track* beats, int row)
{
    SyncPlayer_SetRow(row);
    SyncPlayer_UpdateRow();
    s64 frame = Music_GetPositionFrames(music);
    double read = SyncPlayer_GetRow();
    float value = SyncPlayer_Float(beats);
    Music_SetPositionFrames(music, frame - 1);
    SyncPlayer_UpdateRow();
    double before = SyncPlayer_GetRow();
    float valueBefore = SyncPlayer_Float(beats);
    Music_SetPositionFrames(music, frame);
    SyncPlayer_UpdateRow();
    printf("%.9g %d %d  %lld  %.17g %g  %.17g %g  %.17g %g\n", timing.beatsPerMinute, timing.rowsPerBeat, row,
           static_cast<long long>(frame), read, value, SyncPlayer_GetRow(), SyncPlayer_Float(beats), before, valueBefore);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: row-table MUSIC.ogg [--audible]\n");
        return 2;
    }
    vrel_SetAssertPrompts(false);
    if (argc > 2 && strcmp(argv[2], "--audible") == 0) {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (device == nullptr || !alcMakeContextCurrent(alcCreateContext(device, nullptr))) {
            fprintf(stderr, "row-table: no OpenAL device\n");
            return 1;
        }
    }
    Music* music = Music_LoadOgg(argv[1]);
    if (music == nullptr) return 1;
    for (double tempo : {100.0, 127.5, 128.0, 140.0, 174.0}) {
        for (int rowsPerBeat : {3, 4}) {
            SyncTiming timing;
            timing.beatsPerMinute = tempo;
            timing.rowsPerBeat = rowsPerBeat;
            int rows = static_cast<int>(tempo * rowsPerBeat); // a minute
            std::vector<track_key> keys;
            for (int row = 0; row < rows; row += rowsPerBeat) keys.push_back({row, static_cast<float>(row / rowsPerBeat), KEY_STEP});
            sync_track beats = {"beats", keys.data(), static_cast<int>(keys.size())};
            SyncPlayer_InitWithTiming(music, timing);
            SyncPlayer_StartSync();
            SyncPlayer_Pause(true);
            for (int row = rowsPerBeat; row < rows; row += rowsPerBeat) _Row(music, timing, &beats, row);
            SyncPlayer_Disconnect();
        }
    }
    return 0;
}
