// vantore-author: the show in a window with its tracks read from their table at run time, reloaded
// the moment the table is saved, with a transport to pause, step, jump and loop, an overlay of every
// track's value, and "2" to write the edited tracks out as track files and generated source.
// Run it from the repository root, like the show.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "author-session.h"
#include "demo.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-system.h"

// The command line fills the file's options, and the runtime then drives init, update and draw,
// with onKey called for keys. These callbacks take no session argument, so they share the static
// options, session and demo. The session holds the table, loop and overlay state, while the
// position and pause belong to the sync player, which the AuthorSession calls move. A reload
// happens in update, ahead of the demo's own update. Results go to standard output and refusals to
// standard error.
static const char* const USAGE =
    "usage: vantore-author [--row R] [--paused] [--loop FROM:TO] [--out DIR] [TABLE]\n"
    "  TABLE          the track table to watch (default demo/choreography.tracks)\n"
    "  --row R        start at row R\n"
    "  --paused       start paused\n"
    "  --loop FROM:TO loop the rows FROM to TO\n"
    "  --out DIR      where \"2\" writes track files and sync_tracks.h/.cpp (default build/author-out)\n"
    "keys: Space pause, Left/Right a beat, Up/Down a bar, PageUp/PageDown the previous/next scene,\n"
    "      Home row 0, [ and ] loop start and end, L loop on/off, Tab overlay, 2 write out, Escape quit\n";

// The arrow keys step by these fixed counts: a bar is four beats of 4 rows, so 16.
static const int ROWS_PER_BEAT = 4;
static const int ROWS_PER_BAR = 16;

// These values stand for whatever the command line leaves out. The loop rows reach the session
// even when loop is false, so L without --loop starts from the range 0 to 0 until [ and ] set it.
struct AuthorOptions {
    std::string table = "demo/choreography.tracks";
    std::string out = "build/author-out";
    double row = 0.0;
    bool paused = false;
    bool loop = false;
    int loopFrom = 0, loopTo = 0;
};

static AuthorOptions options;
static AuthorSession session;
static Demo demo;

// ---------------------------------------------------------------------------------------------
// Options

static bool _ParseNumber(const char* text, double* number)
{
    // strtod leaves end at the first character it cannot use: "12.5" ends on the terminator and
    // passes, "12x" stops at x and is refused. An empty text leaves end at its start. isfinite
    // turns away "inf" and "nan", and the upper bound keeps the later casts to int in range.
    char* end = nullptr;
    *number = strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*number) && *number >= 0.0 && *number < 1e7;
}

static bool _ParseLoop(const char* text, int* from, int* to)
{
    double first, last;
    // "16:64" splits at index 2 into 16 and 64. In "1:2:3" the second half is "2:3", which
    // _ParseNumber refuses. The outputs are written after both halves pass, so a refusal leaves
    // them as they were.
    std::string loop = text;
    size_t colon = loop.find(':');
    if (colon == std::string::npos || !_ParseNumber(loop.substr(0, colon).c_str(), &first) ||
        !_ParseNumber(loop.substr(colon + 1).c_str(), &last) || last <= first)
        return false;
    *from = static_cast<int>(first);
    *to = static_cast<int>(last);
    return true;
}

// What each option with a value accepts, for the message that refuses a value.
static const char* _Allowed(const std::string& option)
{
    if (option == "--row") return "a row from 0 to 9999999";
    if (option == "--loop") return "FROM:TO, two rows from 0 to 9999999 with FROM below TO";
    if (option == "--out") return "a folder name";
    // Null tells _ParseOptions that the word takes no value here: it is an unknown option or a
    // surplus table name.
    return nullptr;
}

static bool _ParseOptions(int argc, char** argv)
{
    bool tableGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--paused") {
            options.paused = true;
            continue;
        }
        // The first word without a dash is the table. A second one falls through to _Allowed, gets
        // null and is reported as a second table.
        if (option[0] != '-' && !tableGiven) {
            options.table = option;
            tableGiven = true;
            continue;
        }
        const char* allowed = _Allowed(option);
        if (allowed == nullptr) {
            fprintf(stderr, "vantore-author: %s '%s'\n", option[0] == '-' ? "unknown option" : "a second table", argv[i]);
            return false;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "vantore-author: %s needs a value: %s\n", argv[i], allowed);
            return false;
        }
        const char* value = argv[++i];
        bool parsed = true;
        // _Allowed has let through three names by now, so the last branch can only be --out. Any
        // text is accepted there, which is why parsed starts true.
        if (option == "--row")
            parsed = _ParseNumber(value, &options.row);
        else if (option == "--loop")
            parsed = options.loop = _ParseLoop(value, &options.loopFrom, &options.loopTo);
        else
            options.out = value;
        if (!parsed) {
            fprintf(stderr, "vantore-author: bad value '%s' for %s: give %s\n", value, option.c_str(), allowed);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// What happens, told on standard output for whoever watches the terminal (and for tests)

static void _Tell(const char* what)
{
    // The row is read here, so callers act first and tell afterwards. The flush matters when
    // output goes to a pipe, where lines would otherwise wait in the buffer.
    printf("%s: row %.2f%s\n", what, SyncPlayer_GetRow(), AuthorSession_Paused() ? " (paused)" : "");
    fflush(stdout);
}

// Table tracks the show lacks, and show tracks the table lacks: both are worth a word after each load.
static void _TellMismatches()
{
    std::string unknown;
    if (AuthorSession_UnknownTracks(session, &unknown) > 0)
        fprintf(stderr, "vantore-author: the show has no tracks named %s; they are not drawn\n", unknown.c_str());
    std::string names;
    for (const std::string& name : session.builtIn) names += " " + name;
    if (!names.empty()) printf("not in the table, playing the keys the show was built with:%s\n", names.c_str());
    fflush(stdout);
}

static void _TellReload(bool parsed)
{
    // init also comes here with false when the first open fails. The early return leaves out the
    // mismatch report, which init makes itself.
    if (!parsed) {
        fprintf(stderr, "vantore-author: %s (the previous tracks stay)\n", session.error.c_str());
        return;
    }
    std::string changed;
    for (const std::string& name : session.changed) changed += " " + name;
    printf("reloaded %s:%s\n", session.tablePath.c_str(), changed.empty() ? " no track changed" : changed.c_str());
    _TellMismatches();
}

// ---------------------------------------------------------------------------------------------
// Keys

static void _WriteOut()
{
    std::string error;
    if (AuthorSession_WriteOut(session, options.out, &error))
        printf("wrote %zu track files and sync_tracks.h/.cpp to %s\n", session.table.size(), options.out.c_str());
    else
        fprintf(stderr, "vantore-author: %s\n", error.c_str());
    fflush(stdout);
}

static void onKey(int key)
{
    switch (key) {
    // The toggle comes first, so the word told is the new state. The L key below works the same
    // way.
    case ' ': AuthorSession_TogglePause(); return _Tell(AuthorSession_Paused() ? "paused" : "playing");
    case KeyLeft: AuthorSession_Step(-ROWS_PER_BEAT); return _Tell("beat back");
    case KeyRight: AuthorSession_Step(ROWS_PER_BEAT); return _Tell("beat on");
    case KeyDown: AuthorSession_Step(-ROWS_PER_BAR); return _Tell("bar back");
    case KeyUp: AuthorSession_Step(ROWS_PER_BAR); return _Tell("bar on");
    case KeyPageUp: AuthorSession_JumpToSceneKey(false); return _Tell("previous scene key");
    case KeyPageDown: AuthorSession_JumpToSceneKey(true); return _Tell("next scene key");
    case KeyHome: AuthorSession_Jump(0); return _Tell("start");
    // The cast drops the fraction: pressed at row 37.8, the loop starts at 37.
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
// The three callbacks

static void init()
{
    demo.Init();
    // A table that cannot be opened does not end the program: the error is told, and update goes
    // on checking the table for changes.
    if (!AuthorSession_Open(&session, options.table)) _TellReload(false);
    _TellMismatches();
    // The loop settings go in after the open, so nothing the open stores in the session can
    // replace them.
    session.looping = options.loop;
    session.loopFrom = options.loopFrom;
    session.loopTo = options.loopTo;
    if (options.paused) SyncPlayer_Pause(true);
    AuthorSession_Jump(options.row);
    // The row is updated after the jump and before the start line below reports it.
    SyncPlayer_UpdateRow();
    vrel_SetKeyCallback(onKey);
    _Tell("started");
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    // Reload runs only when the table has changed, and its result picks between the error and the
    // list of changed tracks.
    if (AuthorSession_TableChanged(&session)) _TellReload(AuthorSession_Reload(&session));
    demo.Update();
    AuthorSession_KeepInLoop(session);
}

static void draw()
{
    demo.Draw();
    // Drawn after the show, so that the overlay lies on top of it.
    AuthorSession_DrawOverlay(session);
}

int main(int argc, char** argv)
{
    // Help is looked for before anything is parsed, so "--row x --help" prints the usage and
    // returns 0 instead of refusing x.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(USAGE, stdout);
            return 0;
        }
    }
    if (!_ParseOptions(argc, argv)) {
        fputs(USAGE, stderr);
        return 2;
    }
    vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, 0);
    return 0;
}
