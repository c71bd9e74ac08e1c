// new-show: a minimal complete show on vrel. It plays music.ogg from the folder it is started in,
// draws its scene from its compiled-in tracks, and ends by itself when the "scene" track reaches 99,
// or at once on Escape. Its command line picks the run mode: --window, --author (its tracks edited live
// from show.tracks), --capture show.mp4, --png DIR, --help.
#include "show.h"
#include "vrel/vrel-run.h"

static Show show;

static void init()
{
    if (!show.Init()) vrel_DoProgramExitWithStatus(1); // why is told on the console
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    show.Update();
    if (show.Over()) vrel_DoProgramExit();
}

static void draw() { show.Draw(); }

int main(int argc, char** argv)
{
    return vrel_RunShow(argc, argv, "Linux", vrx::Screen4x3, init, update, draw, FlagFullScreen | FlagHidePointer);
}
