// The logo scene: nested star outlines over a grey background, then the logo and the title.
#include <GL/gl.h>

#include "demo.h"
#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-mesh.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-system.h"

// Draws the 2D logo frame from back to front: the cleared background, the star outlines, the logo
// picture, then the title. Sync tracks drive the size, turn, brightness and number of the
// outlines, and the height, size and colour of what lies over them. The outlines' matrix changes
// stay inside push and pop pairs, so the picture and title are placed in plain screen coordinates.
static const int STAR_POINTS = 5;

void Demo::LogoScene()
{
    // Palette entries, used in turn: outline 4 starts again at entry 2.
    static const u8 colors[4] = {2, 1, 8, 12};

    vrel_InitOrthoProjection();
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    float clear = SyncPlayer_Float(clear_i);
    glClearColor(clear, clear, clear, 1.0f);
    vrel_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    float intensity = SyncPlayer_Float(logo_pentaIntensity);
    float scale = SyncPlayer_Float(logo_pentaScale);
    float scaleStep = SyncPlayer_Float(logo_pentaScaleStep);
    float rotation = SyncPlayer_Float(logo_pentaRotation);
    float rotationStep = SyncPlayer_Float(logo_pentaRotationStep);
    float border = SyncPlayer_Float(logo_pentaBorder);
    float radius = SyncPlayer_Float(logo_pentaRadius);
    float sharpness = SyncPlayer_Float(logo_pentaSharpness);

    int centreX = vrel_GetScreenWidth() / 2;
    int centreY = vrel_GetScreenHeight() / 2;
    Draw_PushMatrix();
    // Moving the origin to the middle first makes each outline scale and turn about the screen
    // centre.
    Draw_Translate(static_cast<float>(centreX), static_cast<float>(centreY), 0.0f);
    int outlines = SyncPlayer_Int(logo_pentaAmount);
    // A count of zero or below draws no outlines.
    for (int i = 0; i < outlines; ++i) {
        Color4f colour = Palette_GetColor4f(palette, colors[i % 4]);
        Draw_PushMatrix();
        // With scale 1 and step 0.5, outlines 0, 1 and 2 get 1, 1.5 and 2.
        float s = scaleStep * static_cast<float>(i) + scale;
        Draw_Scale(s, s, 1.0f);
        Draw_Rotate(rotationStep * static_cast<float>(i) + rotation, 0.0f, 0.0f, 1.0f);
        Draw_Color3f(colour.red * intensity, colour.green * intensity, colour.blue * intensity);
        Mesh_DrawStarBorder(STAR_POINTS, border, radius, sharpness);
        Draw_PopMatrix();
    }
    Draw_PopMatrix();

    vrel_glSetTransparency(true);
    // The cast keeps the low eight bits, so a track value of 257 is passed as index 1.
    Color4f tint = Palette_GetColor4f(palette, static_cast<u8>(SyncPlayer_Int(logo_zuvaColor)));
    Image_SetTint(logoImage, tint.red, tint.green, tint.blue);
    Image_Draw2DAligned(logoImage, static_cast<s16>(centreX), static_cast<s16>(SyncPlayer_Int(logo_zuvaY)),
                        vrx::Centered, vrx::Centered, SyncPlayer_Float(logo_zuvaScale));
    vrel_glSetTransparency(false);

    u32 textColour = Palette_GetColor(palette, static_cast<u8>(SyncPlayer_Int(logo_textColor)));
    Font_PrintAligned(font, textColour, 320.0f, static_cast<float>(SyncPlayer_Int(logo_textY)),
                      static_cast<float>(SyncPlayer_Int(logo_textSize)), vrx::Centered, vrx::Centered, "VANTORE");
}
