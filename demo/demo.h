// The demo: one record with the show's assets and layout, its driver and its two scenes.
//
// The show's clock is the music: Update turns its playback position into the current row, and Draw
// draws the scene the "scene" track selects there (0 the logo scene, 1 the mist cube scene; any
// other value draws nothing). WantQuit is true once a drawn frame read the value 99 (row 416).
#pragma once
#include "vrel/vrel-font.h"
#include "vrel/vrel-image.h"
#include "vrel/vrel-music.h"
#include "vrel/vrel-palette.h"
#include "vrel/vrel-types.h"

static const char* const DEMO_SOUNDTRACK_PATH = "assets/tessarun_thx.ogg"; // relative to the working directory
static const int DEMO_CUBE_COUNT = 39;
static const int DEMO_TEXT_COUNT = 4;

class Demo {
public:
    Music* music;          // the soundtrack; the sync player plays and follows it
    Font* font;            // the built-in debug font; not owned
    Image* logoImage;      // the logo picture (the checkerboard when missing)
    Palette* palette;      // made from islandColors
    vec3* cubePositions;   // DEMO_CUBE_COUNT positions, the fixed random layout
    vec3* textPositions;   // DEMO_TEXT_COUNT positions
    s32 currentScene;      // scene value the latest Draw read; 0 after Init

    void Init();       // loads the assets, starts the music and the row clock, builds the layout; may exit
    void Update();     // the row follows the music
    void Draw();       // draws the current row's scene; ends in the 2D view with an identity model-view
    bool WantQuit();   // true when the latest drawn frame read the scene value 99
    void LogoScene();  // scene 0: star outlines, logo and title in 2D
    void CubeScene();  // scene 1: the flight through the cube field
};

extern u32 islandColors[16]; // the demo palette's entries; must live for the whole run
