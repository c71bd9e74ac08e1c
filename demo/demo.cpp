// The demo driver: loads the show, keeps the row clock on the music, draws the scene of the row.
#include "demo.h"

#include <cstdlib>

#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-system.h"
#include "vrel/vrel-util.h"

static const char* const LOGO_PATH = "assets/zuva_logo.png";
static const unsigned LAYOUT_SEED = 100;
static const int SCENE_LOGO = 0;
static const int SCENE_CUBES = 1;
static const int SCENE_END = 99;

u32 islandColors[16] = {
    0xFFFFFFFF, 0x6DF7C1FF, 0x11ADC1FF, 0x606C81FF, 0x393457FF, 0x1E8875FF, 0x5BB361FF, 0xA1E55AFF,
    0xF7E476FF, 0xF99252FF, 0xCB4D68FF, 0x6A3771FF, 0xC92464FF, 0xF48CB6FF, 0xF7B69EFF, 0x9B9C82FF,
};

// The layout is the same on every run: a fixed seed and a fixed order of calls, x before y.
static vec3* _Demo_RandomLayout(int count, float spreadX, float spreadY, float zStep)
{
    vec3* positions = new vec3[count];
    for (int i = 0; i < count; ++i) {
        positions[i].x = vrx::GetRandomFloat(-spreadX, spreadX);
        positions[i].y = vrx::GetRandomFloat(-spreadY, spreadY);
        positions[i].z = 200.0f - zStep * static_cast<float>(i);
    }
    return positions;
}

void Demo::Init()
{
    music = LoadOgg(DEMO_SOUNDTRACK_PATH);
    font = Font_GetDebugFont();
    logoImage = LoadImage(LOGO_PATH, vrx::Nearest);
    palette = Palette_Create(islandColors, 16);
    if (!SyncPlayer_InitWithTiming(music, sync_timing)) vrel_DoProgramExitWithStatus(1); // no soundtrack: told above
    SyncPlayer_StartSync();
    srand(LAYOUT_SEED);
    cubePositions = _Demo_RandomLayout(DEMO_CUBE_COUNT, 100.0f, 100.0f, 10.0f);
    textPositions = _Demo_RandomLayout(DEMO_TEXT_COUNT, 8.0f, 12.0f, 100.0f);
    currentScene = 0;
}

void Demo::Update() { SyncPlayer_UpdateRow(); }

void Demo::Draw()
{
    currentScene = SyncPlayer_Int(scene);
    if (currentScene == SCENE_LOGO)
        LogoScene();
    else if (currentScene == SCENE_CUBES)
        CubeScene();
    vrel_InitOrthoProjection();
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
}

// Asked after each update: the show ends in the update that reaches its end row, before drawing it.
bool Demo::WantQuit() { return music != nullptr && SyncPlayer_Int(scene) == SCENE_END; }
