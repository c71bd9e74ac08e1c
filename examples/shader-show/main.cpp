// shader-show: a show drawn by a fragment shader, through a post-processing chain, both driven by
// the tracks of show.tracks and keyed to music.ogg (from the folder it is started in). The scene's
// uniforms take the tracks "scene:NAME", the chain's "post:NAME", with no code: edit scene.frag or the
// table under --author and see it at once. Ends when the "scene" track reaches 99, or on Escape.
#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-post.h"
#include "vrel/vrel-run.h"

static const int END_SCENE = 99;
static Shader* sceneShader;
static PostChain* post;

static void init()
{
    if (!SyncPlayer_InitWithTiming(LoadOgg("music.ogg"), sync_timing)) vrel_DoProgramExitWithStatus(1);
    sceneShader = Shader_Load("scene", nullptr, "scene.frag");
    post = Post_Create(false);
    Post_AddReadyPass(post, "bloom", "post");
    Post_AddReadyPass(post, "grade", "post");
    Post_AddReadyPass(post, "scanlines", "post");
    SyncPlayer_StartSync();
}

static void update()
{
    if (WiiController_ButtonPress(vrel_GetController(0), ButtonHome)) vrel_DoProgramExit();
    SyncPlayer_UpdateRow();
    if (SyncPlayer_Int(scene) == END_SCENE) vrel_DoProgramExit();
}

static void draw()
{
    Post_Begin(post);
    vrel_InitOrthoProjection();
    Draw_UseShader(sceneShader);
    Draw_FullScreenQuad(); // the whole screen, coloured by scene.frag
    Draw_UseShader(nullptr);
    Post_End(post);
    DrawText(8, 470, "shader show: Escape quits", 0xFFFFFFFF);
}

int main(int argc, char** argv)
{
    return vrel_RunShow(argc, argv, "Linux", vrx::Screen4x3, init, update, draw, FlagFullScreen | FlagHidePointer);
}
