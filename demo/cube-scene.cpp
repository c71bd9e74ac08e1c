// The mist cube scene: a perspective flight through a rolling field of flat-coloured cubes.
#include <GL/gl.h>

#include "demo.h"
#include "drawBox.h"
#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-opengl.h"

static const float FIELD_OF_VIEW = 75.0f;
static const float NEAR_PLANE = 0.1f;
static const float FAR_PLANE = 100.0f;
static const float CUBE_EDGE = 10.0f;
static const u8 CUBE_COLOUR_FROM = 4;
static const u8 CUBE_COLOUR_TO = 2;
static const u8 TEXT_COLOUR = 8;

static const char* const texts[DEMO_TEXT_COUNT] = {
    "Made by\nbramblefox",
    "using C++\nand dornik-vrx",
    "audio made\nwith Korvasynth",
    "for Tessarun\n2025",
};

void Demo::CubeScene()
{
    vrel_InitPerspectiveProjection(FIELD_OF_VIEW, NEAR_PLANE, FAR_PLANE);
    vrel_InitCamera({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    float clear = SyncPlayer_Float(clear_i);
    Color4f base = Palette_GetColor4f(palette, CUBE_COLOUR_FROM);
    glClearColor(base.red * clear, base.green * clear, base.blue * clear, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glShadeModel(GL_FLAT);

    // Every value the frame needs is read once: the row does not change while a frame is drawn.
    Color4f colourB = Palette_GetColor4f(palette, CUBE_COLOUR_TO);
    float t = SyncPlayer_Float(mist_cube_colorLerp);
    Color4f blended = {(1 - t) * base.red + t * colourB.red, (1 - t) * base.green + t * colourB.green,
                       (1 - t) * base.blue + t * colourB.blue, 1.0f};
    float distance = SyncPlayer_Float(mist_camera_distance);
    int light = SyncPlayer_Int(mist_cube_light);
    float cubeScale = SyncPlayer_Float(mist_cube_scale);
    glPushMatrix();
    glRotatef(SyncPlayer_Float(mist_camera_roll), 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < DEMO_CUBE_COUNT; ++i) {
        vec3 p = cubePositions[i];
        glPushMatrix();
        glScalef(cubeScale, cubeScale, cubeScale);
        float z = p.z + distance;
        glTranslatef(p.x, p.y, z);
        // The random coordinates double as the cube's orientation.
        glRotatef(p.x, 1.0f, 0.0f, 0.0f);
        glRotatef(p.y, 0.0f, 1.0f, 0.0f);
        glRotatef(z, 0.0f, 0.0f, 1.0f);
        if (i == light)
            glColor3f(1.0f, 1.0f, 1.0f);
        else
            glColor3f(blended.red, blended.green, blended.blue);
        SolidCube(CUBE_EDGE);
        glPopMatrix();
    }
    glPopMatrix();

    u32 textColour = Palette_GetColor(palette, TEXT_COLOUR);
    float textScale = SyncPlayer_Float(mist_text_scale);
    for (int j = 0; j < DEMO_TEXT_COUNT; ++j) {
        vec3 p = textPositions[j];
        glPushMatrix();
        glScalef(textScale, textScale, textScale);
        glTranslatef(p.x, p.y, p.z + distance);
        Font_PrintOrigo(font, textColour, 1.0f, vrx::Centered, vrx::Centered, texts[j]);
        glPopMatrix();
    }
    glDisable(GL_DEPTH_TEST);
}
