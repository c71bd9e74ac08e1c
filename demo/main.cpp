// vantore: the show. Opens full screen, plays the soundtrack and ends by itself at row 416 or on Escape.
// Its command line picks the run mode (vrel-run.h): --window, --author, --capture, --png, --help.
#include <GL/gl.h>

#include "demo.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-run.h"

static Demo demo;

static void init()
{
    glViewport(0, 0, vrel_GetScreenWidth(), vrel_GetScreenHeight());
    vrel_InitOrthoProjection();
    demo.Init();
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    demo.Update();
    if (demo.WantQuit()) vrel_DoProgramExit();
}

static void render() { demo.Draw(); }

int main(int argc, char** argv)
{
    return vrel_RunShow(argc, argv, "Linux", vrx::Screen4x3, init, update, render, FlagFullScreen | FlagHidePointer);
}
