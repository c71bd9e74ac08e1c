// framework-tour: a first look at vrel. The splash with its hold-to-start gate (hold the left mouse
// button), then a windowed debug menu whose buttons, toggles and flags drive sprites drawn in 2D and
// in 3D, with the debug font and a palette. Escape quits.
//
// Usage: framework-tour [SPRITES.png]   (the build makes the sprite sheet and passes its path by default)
#include <GL/gl.h>

#include <cmath>

#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-gui.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-palette.h"
#include "vrel/vrel-sprite.h"
#include "vrel/vrel-system.h"

static const int FRAME_COUNT = 4;
static const int RING_SPRITES = 8;

struct Tour {
    const char* spritePath = TOUR_SPRITES_PATH;
    Sprite* sprite = nullptr;
    Menu* menu = nullptr;
    Palette* palette = nullptr;
    bool spin = true;
    bool animate = true;
    bool showRing = true;
    u8 colourIndex = 1;
    float angle = 0.0f;
    float seconds = 0.0f;
    int clicks = 0;
};

static Tour tour;

static void init()
{
    tour.sprite = LoadSprite(tour.spritePath, 16, 16);
    tour.menu = Menu_CreateWindowed(Font_GetDebugFont(), 200, 150, "vrel framework tour", 1.0f, 1.1f);
    tour.palette = Palette_GetDefault();
}

static void update()
{
    WiiController* controller = vrel_GetController(0);
    if (WiiController_ButtonPress(controller, ButtonHome)) vrel_DoProgramExit();
    // Presses are cleared after each update, so the menu's input is read here and used by draw.
    Menu_ReadDefaultInputs();
    tour.seconds += vrel_GetDeltaTime();
    if (tour.spin) tour.angle += 90.0f * vrel_GetDeltaTime();
}

static u32 _Tour_Colour(int offset) { return Palette_GetColor(tour.palette, static_cast<u8>(tour.colourIndex + offset)); }

static char _Tour_Frame(int offset)
{
    int step = tour.animate ? static_cast<int>(tour.seconds * 6.0f) : 0;
    return static_cast<char>((step + offset) % FRAME_COUNT);
}

// A ring of sprites turning in perspective, each facing the viewer in its own z = 0 plane.
static void _Tour_DrawRing()
{
    vrel_InitPerspectiveProjection(60.0f, 1.0f, 100.0f);
    vrel_InitCamera({0.0f, 2.0f, 9.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    vrel_glSetTransparency(true);
    for (int i = 0; i < RING_SPRITES; ++i) {
        float turn = tour.angle + 360.0f * i / RING_SPRITES;
        Draw_PushMatrix();
        Draw_Rotate(turn, 0.0f, 1.0f, 0.0f);
        Draw_Translate(3.5f, 0.0f, 0.0f);
        Draw_Rotate(-turn, 0.0f, 1.0f, 0.0f);
        Sprite_Draw3D(tour.sprite, _Tour_Frame(i), vrx::Centered, vrx::Centered, 1.5f, _Tour_Colour(i));
        Draw_PopMatrix();
    }
    vrel_glSetTransparency(false);
}

static void _Tour_DrawStrip()
{
    vrel_glSetTransparency(true);
    for (int i = 0; i < 8; ++i)
        Sprite_Draw2D(tour.sprite, _Tour_Frame(i), 40 + i * 72, 60, vrx::Centered, vrx::Centered, 48.0f, _Tour_Colour(i));
    vrel_glSetTransparency(false);
}

static void _Tour_DrawMenu()
{
    Menu_SetActive(tour.menu);
    Menu_Start(20, 460, 200);
    Menu_Text("Sprites, menu, font, palette");
    if (Menu_Button("Next colour")) {
        ++tour.colourIndex;
        ++tour.clicks;
    }
    Menu_Toggle("Spin the ring", &tour.spin);
    Menu_Toggle("Animate frames", &tour.animate);
    Menu_Toggle("Show the ring", &tour.showRing);
    Menu_Flag("A held", WiiController_ButtonHeld(vrel_GetController(0), ButtonA));
    Menu_TextF("colour %d, clicks %d", tour.colourIndex % tour.palette->size, tour.clicks);
    for (int i = 0; i < tour.palette->size; ++i) Menu_Panel(3, Palette_GetColor(tour.palette, static_cast<u8>(i)));
    Menu_Icon(vrx::IconHeart, _Tour_Colour(0));
}

static void draw()
{
    glClearColor(0.08f, 0.08f, 0.12f, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (tour.showRing) _Tour_DrawRing();
    vrel_InitOrthoProjection(); // its 0.375 shift puts lines on whole pixels
    _Tour_DrawStrip();
    DrawText(380, 470, "vrel: Escape quits", 0xFFFFFFFF);
    _Tour_DrawMenu();
}

int main(int argc, char** argv)
{
    if (argc > 1) tour.spritePath = argv[1];
    vrel_InitSystem("Linux", vrx::Screen4x3, init, update, draw, FlagSplashScreen | FlagHoldA);
    return 0;
}
