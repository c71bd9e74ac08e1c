// new-show: a minimal complete show on vrel. It plays music.ogg from the folder it is started in,
// draws its scene from its compiled-in tracks, and ends by itself when the "scene" track reaches 99,
// or at once on Escape.
#include "show.h"
#include "vrel/vrel-system.h"

static Show show;

static void init()
{
    if (!show.Init()) vrel_DoProgramExit();
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    show.Update();
    if (show.Over()) vrel_DoProgramExit();
}

static void draw() { show.Draw(); }

int main()
{
    vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, FlagFullScreen);
    return 0;
}
