// Browser run modes: the show plays in the page's canvas; the page's query string may start it at a
// row, paused (?row=R&paused=1), for screenshots and authors: the page reads and checks it, and
// leaves what it took in window.vrel.start. Authoring and capture are the PC's. The page reads the
// show's state through vrel_WebState (row, music position, whether it plays).
#include <emscripten.h>

#include <cstdio>

#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-run.h"

struct WebShow {
    vrel_Callback init;
    double startRow = -1.0;
    bool paused = false;
    bool loopPaused = false; // a show without music pauses by holding its frames
    bool contextLost = false;
};

static WebShow web;

// The page's ?row= for a show that cannot start there is named and left out.
static bool _Web_RowIsPlayable(const SyncPlayer* player, double row)
{
    if (player->music == nullptr) {
        fprintf(stderr, "row=%g: this show has no music to start at a row: it starts from its beginning\n", row);
        return false;
    }
    double lastRow = Music_GetLengthSeconds(player->music) * player->rowsPerSecond;
    if (row < lastRow) return true;
    fprintf(stderr, "row=%g is past the end of the music (row %.0f): the show starts from its beginning\n", row, lastRow);
    return false;
}

static void _Web_Init()
{
    web.init();
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    if (web.startRow >= 0.0 && !_Web_RowIsPlayable(player, web.startRow)) web.startRow = -1.0;
    if (player->music == nullptr) return; // the page holds it at its first frame where asked
    if (web.paused) SyncPlayer_Pause(true);
    if (web.startRow >= 0.0) SyncPlayer_SetFractionalRow(web.startRow);
    SyncPlayer_UpdateRow();
}

int vrel_RunShow(int, char**, const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init, vrel_Callback update,
                 vrel_Callback draw, u32 flags)
{
    vrel_SetAssertPrompts(false); // a page has no console to answer on
    web.init = init;
    web.startRow = EM_ASM_DOUBLE({ return window.vrel && window.vrel.start ? window.vrel.start.row : -1; });
    web.paused = EM_ASM_INT({ return window.vrel && window.vrel.start && window.vrel.start.paused ? 1 : 0; }) != 0;
    // The page is the screen: no full screen of its own (a browser allows it only after a gesture).
    vrel_InitSystem(platformName, aspect, _Web_Init, update, draw, flags & ~static_cast<u32>(FlagFullScreen | FlagHidePointer));
    return 0;
}

// The show's state for the page: "row seconds playing" (music position in seconds, -1 without music).
extern "C" EMSCRIPTEN_KEEPALIVE const char* vrel_WebState()
{
    static char state[96];
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    double seconds = player->music != nullptr ? Music_GetElapsedSeconds(player->music) : -1.0;
    bool playing = player->music != nullptr ? player->state == SyncPlaying : !web.loopPaused;
    snprintf(state, sizeof(state), "%.3f %.4f %d", player->currentRow, seconds, playing ? 1 : 0);
    return state;
}

// The page's Space: the visitor pauses and resumes the show with its music; a show without music
// holds its frames.
extern "C" EMSCRIPTEN_KEEPALIVE void vrel_WebSetPaused(int paused)
{
    if (web.contextLost) return;
    if (_SyncPlayer_GetSingleton()->music != nullptr) return SyncPlayer_Pause(paused != 0);
    if (paused != 0 && !web.loopPaused) emscripten_pause_main_loop();
    if (paused == 0 && web.loopPaused) emscripten_resume_main_loop();
    web.loopPaused = paused != 0;
}

// The page's canvas lost its WebGL context: the show stops drawing and its music holds for good (what
// it drew with went with the context), and the visitor's Space no longer resumes it.
extern "C" EMSCRIPTEN_KEEPALIVE void vrel_WebContextLost()
{
    if (_SyncPlayer_GetSingleton()->music != nullptr) SyncPlayer_Pause(true);
    if (!web.loopPaused) emscripten_pause_main_loop();
    web.loopPaused = true;
    web.contextLost = true;
}
