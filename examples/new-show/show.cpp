// One scene that follows its tracks: a background that flashes on the beat and a star that turns.
#include "show.h"

#include <GL/gl.h>

#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-mesh.h"
#include "vrel/vrel-opengl.h"

static const char* const MUSIC = "music.ogg";
static const int END_SCENE = 99;

bool Show::Init()
{
    Music* music = LoadOgg(MUSIC);
    if (!SyncPlayer_InitWithTiming(music, sync_timing)) return false; // the table's tempo; null music: told on the console
    SyncPlayer_StartSync();
    return true;
}

void Show::Update() { SyncPlayer_UpdateRow(); }

void Show::Draw()
{
    float flash = SyncPlayer_Float(::flash);
    glClearColor(0.1f * flash, 0.2f * flash, 0.5f * flash, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    vrel_InitOrthoProjection();
    Draw_PushMatrix();
    Draw_Translate(320.0f, 240.0f, 0.0f);
    Draw_Rotate(SyncPlayer_Float(spin), 0.0f, 0.0f, 1.0f);
    float size = SyncPlayer_Float(::size);
    Draw_Scale(size, size, 1.0f);
    Draw_Color3f(1.0f, 0.85f, 0.3f);
    Mesh_DrawStarBorder(5, 0.15f, 1.0f, 0.5f);
    Draw_PopMatrix();
    DrawText(8, 470, "new show: Escape quits", 0xFFFFFFFF);
}

bool Show::Over() { return SyncPlayer_Int(scene) == END_SCENE; }
