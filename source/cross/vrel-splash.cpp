// The splash screen: the name in slanted stroke letters with a colour sweep, version, platform and the
// hold-to-start message.
#include "vrel/vrel-splash.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>

#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-font.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-palette.h"
#include "vrel/vrel-system.h"
#include "vrel/vrel-util.h"

static const char* const VERSION_TEXT = "0.100.3-bramblefox";
static const int NAME_COLUMNS = 19;

// The letters of "vrel", in lineHeight units along the slant (the area is about 24.7 units long; the
// lower-case letters stand on 24 with their x-height from 8, the l rises from 0). Glyphs are drawn
// from the stroke sets below; sets of one glyph overlay each other, so a column can hold two strokes.
// The version text runs through a channel at 16 to 18 across the e, where it draws the e's crossbar,
// and ends where the l's stem begins.
// v: two arms meeting at the bottom of the middle column.
static const unsigned char setV[] = {8, 6, 11, 6, 14, 6, 18, 6, 14, 6, 11, 6, 8, 6};
// r: the stem with a slab foot, and a shoulder that bends down to the right; the last column is blank
// so that the r stays apart from the e.
static const unsigned char setRStem[] = {0, 0, 8, 16, 0, 0, 0, 0};
static const unsigned char setRShoulder[] = {0, 0, 0, 0, 8, 3, 9, 3};
static const unsigned char setRFoot[] = {22, 2, 0, 0, 22, 2, 0, 0, 0, 0};
// e: the upper half of its ring (left side, top bar, right side) above the channel, where the text
// draws the crossbar, and the lower half (left side, bottom bar) below it, open on the right.
static const unsigned char setEUpper[] = {10, 6, 8, 2, 8, 2, 9, 7};
static const unsigned char setELower[] = {18, 5, 22, 2, 22, 2, 21, 2, 0, 0};
// l: a blank column and a full-height stem.
static const unsigned char setL[] = {0, 0, 0, 24};

static float areaBottom = 0.0f, areaTop = 0.0f;
static float lineWidth = 0.0f, lineHeight = 0.0f;
static float animationProgress = 0.0f;
static const std::string holdMessage = "Hold A to start";
static SplashLayout latestLayout = {};

// ---------------------------------------------------------------------------------------------
// Letters

float DrawLetter(float x, const unsigned char* columns, unsigned char count, u32 colour, float skew, bool animated,
                 float progress)
{
    if (count == 0) return 0.0f;
    if (!animated) progress = count;
    // The unit direction of a column's slant, from its top (x + skew, areaTop) to its bottom (x, areaBottom).
    float dx = -skew, dy = areaBottom - areaTop;
    float length = sqrtf(dx * dx + dy * dy);
    dx /= length;
    dy /= length;
    float cursor = x;
    for (unsigned char i = 0; i < count; ++i) {
        if (progress > 0.0f) {
            float t = vrx::clampF(progress, 0.0f, 1.0f);
            float start = columns[i * 2] * lineHeight, span = columns[i * 2 + 1] * lineHeight;
            float p1x = cursor + skew + start * dx, p1y = areaTop + start * dy;
            float p2x = p1x + span * dx, p2y = p1y + span * dy;
            float width = t * lineWidth;
            DrawQuad(static_cast<s16>(static_cast<int>(p1x)), static_cast<s16>(static_cast<int>(p1y)),
                     static_cast<s16>(static_cast<int>(p2x)), static_cast<s16>(static_cast<int>(p2y)),
                     static_cast<s16>(static_cast<int>(p2x + width)), static_cast<s16>(static_cast<int>(p2y)),
                     static_cast<s16>(static_cast<int>(p1x + width)), static_cast<s16>(static_cast<int>(p1y)), colour);
            progress -= 1.0f;
        }
        cursor += lineWidth - 1.0f;
    }
    return cursor - x;
}

float DrawLetters(float x, float skew, u32 colour, bool animated, float progress)
{
    float q = progress;
    float x1 = x + DrawLetter(x, setV, 7, colour, skew, animated, q);
    q -= 7.0f;
    DrawLetter(x1, setRStem, 4, colour, skew, animated, q);
    DrawLetter(x1, setRShoulder, 4, colour, skew, animated, q);
    float x2 = x1 + DrawLetter(x1, setRFoot, 5, colour, skew, animated, q) - 1.0f;
    q -= 5.0f;
    DrawLetter(x2, setEUpper, 4, colour, skew, animated, q);
    float x3 = x2 + DrawLetter(x2, setELower, 5, colour, skew, animated, q) - 1.0f;
    q -= 5.0f;
    DrawLetter(x3, setL, 2, colour, skew, animated, q);
    return lineWidth + x2;
}

// ---------------------------------------------------------------------------------------------
// The frame

static void _Splash_Layout(float width, float height, SplashLayout* layout)
{
    float areaHeight = height / 6.0f * 4.0f;
    areaBottom = (height - areaHeight) * 0.5f;
    areaTop = areaHeight + areaBottom;
    lineWidth = 0.25f * width * 3.0f / 19.0f;
    lineHeight = areaHeight / 3.0f * 0.125f;
    layout->areaBottom = areaBottom;
    layout->areaTop = areaTop;
    layout->lineWidth = lineWidth;
    layout->lineHeight = lineHeight;
    layout->skew = 3.0f * lineWidth;
    layout->x0 = (width - (NAME_COLUMNS * lineWidth + layout->skew)) * 0.5f;
    layout->textY = areaHeight / 3.0f + areaBottom;
}

// The sweep's place in its cycle, in (0, 2]: a remainder rather than repeated subtraction, so a
// progress of any size wraps at once, to the same picture.
static float _Splash_CyclePosition(float progress)
{
    if (progress <= 2.0f) return progress;
    float p = fmodf(progress, 2.0f);
    return p == 0.0f ? 2.0f : p;
}

static void _Splash_HoldMessage(Font* font, u32 colour, float holdSeconds)
{
    int width = 8 * static_cast<int>(holdMessage.size());
    int x = (vrel_GetScreenWidth() >> 1) - (width >> 1);
    int y = static_cast<int>(areaBottom - 8.0f);
    Font_Print(font, colour, static_cast<float>(x), static_cast<float>(y), 8.0f, holdMessage.c_str());
    DrawRectangle(static_cast<s16>(x), static_cast<s16>(y - 16), static_cast<s16>(x + static_cast<int>(width * holdSeconds)),
                  static_cast<s16>(y - 20), colour);
}

float vrx::DrawSplashScreen(float deltaSeconds, bool showHoldMessage, float holdSeconds)
{
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    vrel_InitOrthoProjection();
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();

    Palette* palette = Palette_GetDefault();
    Font* font = Font_GetDebugFont();
    u32 colourA = Palette_GetColor(palette, 3);
    u32 colourB = Palette_GetColor(palette, 6);

    SplashLayout layout;
    _Splash_Layout(vrel_GetScreenWidth(), vrel_GetScreenHeight(), &layout);
    layout.textX = DrawLetters(layout.x0, layout.skew, colourB, false, 0.0f);

    animationProgress += deltaSeconds * 0.5f;
    float p = _Splash_CyclePosition(animationProgress);
    DrawLetters(layout.x0, layout.skew, colourA, true, p <= 1.0f ? p * NAME_COLUMNS : NAME_COLUMNS);
    if (p > 1.0f) DrawLetters(layout.x0, layout.skew, colourB, true, (p - 1.0f) * NAME_COLUMNS);

    Font_Print(font, colourB, layout.textX, layout.textY, 8.0f, VERSION_TEXT);
    Font_Print(font, colourB, layout.textX, layout.textY - 8.0f, 8.0f, vrel_GetPlatformName());
    if (showHoldMessage) _Splash_HoldMessage(font, colourA, holdSeconds);
    latestLayout = layout;
    return animationProgress * 0.5f;
}

SplashLayout Splash_GetLayout() { return latestLayout; }
