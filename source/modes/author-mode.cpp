// Author mode: the show in a window with its tracks read from their table at run time, reloaded the
// moment the table is saved, with a transport to pause, step, jump and loop, an overlay of every
// track's value, and "2" to write the edited tracks out as track files and generated source.
#include <cmath>
#include <cstdio>
#include <string>

#include "author-session.h"
#include "run-modes.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-system.h"

static const int ROWS_PER_BEAT = 4;
static const int ROWS_PER_BAR = 16;

struct AuthorMode {
    RunOptions options;
    ShowCallbacks show;
    AuthorSession session;
    bool quitting = false;     // Escape: the exit handler lets the exit through
    bool inShowUpdate = false; // an exit asked for here is the show ending itself
    bool toldEnd = false;
};

static AuthorMode author;

// ---------------------------------------------------------------------------------------------
// What happens, told on standard output for whoever watches the terminal (and for tests)

static void _Tell(const char* what)
{
    printf("%s: row %.2f%s\n", what, SyncPlayer_GetRow(), AuthorSession_Paused() ? " (paused)" : "");
    fflush(stdout);
}

// Table tracks the show lacks, and show tracks the table lacks: both are worth a word after each load.
static void _TellMismatches()
{
    std::string unknown;
    if (AuthorSession_UnknownTracks(author.session, &unknown) > 0)
        fprintf(stderr, "author: the show has no tracks named %s; they are not drawn\n", unknown.c_str());
    std::string names;
    for (const std::string& name : author.session.builtIn) names += " " + name;
    if (!names.empty()) printf("not in the table, playing the keys the show was built with:%s\n", names.c_str());
    fflush(stdout);
}

static void _TellReload(bool parsed)
{
    if (!parsed) {
        fprintf(stderr, "author: %s (the previous tracks stay)\n", author.session.error.c_str());
        return;
    }
    std::string changed;
    for (const std::string& name : author.session.changed) changed += " " + name;
    printf("reloaded %s:%s\n", author.session.tablePath.c_str(), changed.empty() ? " no track changed" : changed.c_str());
    _TellMismatches();
}

// ---------------------------------------------------------------------------------------------
// Keys

static void _WriteOut()
{
    std::string error;
    if (AuthorSession_WriteOut(author.session, author.options.out, &error))
        printf("wrote %zu track files and sync_tracks.h/.cpp to %s\n", author.session.table.size(), author.options.out.c_str());
    else
        fprintf(stderr, "author: %s\n", error.c_str());
    fflush(stdout);
}

static void _Author_OnKey(int key)
{
    AuthorSession& session = author.session;
    author.toldEnd = false; // any move may take the show off its end
    switch (key) {
    case ' ': AuthorSession_TogglePause(); return _Tell(AuthorSession_Paused() ? "paused" : "playing");
    case KeyLeft: AuthorSession_Step(-ROWS_PER_BEAT); return _Tell("beat back");
    case KeyRight: AuthorSession_Step(ROWS_PER_BEAT); return _Tell("beat on");
    case KeyDown: AuthorSession_Step(-ROWS_PER_BAR); return _Tell("bar back");
    case KeyUp: AuthorSession_Step(ROWS_PER_BAR); return _Tell("bar on");
    case KeyPageUp: AuthorSession_JumpToSceneKey(false); return _Tell("previous scene key");
    case KeyPageDown: AuthorSession_JumpToSceneKey(true); return _Tell("next scene key");
    case KeyHome: AuthorSession_Jump(0); return _Tell("start");
    case '[': session.loopFrom = static_cast<int>(SyncPlayer_GetRow()); return _Tell("loop start");
    case ']': session.loopTo = static_cast<int>(SyncPlayer_GetRow()); return _Tell("loop end");
    case 'l':
    case 'L': session.looping = !session.looping; return _Tell(session.looping ? "loop on" : "loop off");
    case '\t': session.overlay = !session.overlay; return;
    case '2': return _WriteOut();
    default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// The show's end: where the show would exit, the author is left at its end to look and go back

static void _Author_OnExit()
{
    if (!author.quitting && author.inShowUpdate) throw ShowEnded();
}

static void _Author_HoldAtTheEnd()
{
    if (!AuthorSession_Paused()) SyncPlayer_Pause(true);
    if (!author.toldEnd) _Tell("the show ended itself; paused at its end (Home or a jump goes on)");
    author.toldEnd = true;
}

// ---------------------------------------------------------------------------------------------
// The show's callbacks, wrapped

static void _Author_Init()
{
    author.show.init();
    if (!AuthorSession_Open(&author.session, author.options.table)) _TellReload(false);
    _TellMismatches();
    AuthorSession& session = author.session;
    session.looping = author.options.loop;
    session.loopFrom = author.options.loopFrom;
    session.loopTo = author.options.loopTo;
    if (author.options.paused) SyncPlayer_Pause(true);
    AuthorSession_Jump(author.options.row);
    SyncPlayer_UpdateRow();
    vrel_SetKeyCallback(_Author_OnKey);
    _vrel_SetExitHandler(_Author_OnExit);
    _Tell("started");
}

static void _Author_Update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) {
        author.quitting = true;
        vrel_DoProgramExit();
    }
    if (AuthorSession_TableChanged(&author.session)) _TellReload(AuthorSession_Reload(&author.session));
    author.inShowUpdate = true;
    try {
        author.show.update();
    } catch (const ShowEnded&) {
        _Author_HoldAtTheEnd();
    }
    author.inShowUpdate = false;
    AuthorSession_KeepInLoop(author.session);
}

static void _Author_Draw()
{
    author.show.draw();
    AuthorSession_DrawOverlay(author.session);
}

// ---------------------------------------------------------------------------------------------

int AuthorMode_Run(const RunOptions& options, const ShowCallbacks& show)
{
    int trackCount = 0;
    RunModes_CompiledTracks(&trackCount);
    if (trackCount == 0) {
        fprintf(stderr, "author: this show registered no compiled-in tracks to author; build it with vrel_add_tracks "
                        "(CMake) and its table\n");
        return 1;
    }
    author.options = options;
    author.show = show;
    if (author.options.table.empty()) author.options.table = RunModes_TablePath();
    vrel_SetAssertPrompts(false);
    // A window, straight into the show: the author looks at it beside an editor.
    u32 flags = show.flags & ~static_cast<u32>(FlagFullScreen | FlagSplashScreen | FlagHoldA);
    vrel_InitSystem(show.platformName, show.aspect, _Author_Init, _Author_Update, _Author_Draw, flags);
    return 0;
}
