// vrel-splash: the framework's opening screen.
//
// The short name "vrel" in large slanted block letters made of stroke columns, a colour sweep that
// runs through the 19 columns and back every 4 seconds, the version and the platform name in small
// print, and with the hold-to-start gate the message "Hold A to start" over a bar that grows while A
// is held. The runtime draws it when a program passes FlagSplashScreen and hands over to the program
// once the returned value exceeds 1.0 (about 4 s), or with FlagHoldA once A was held for a second.
//
// A stroke set is n columns of (start, length) pairs, in lineHeight units along the slanted column
// measured from the top of the letter area; each column is one filled parallelogram lineWidth wide.
// Leaves the model-view current with the identity, the 2D view of vrel_InitOrthoProjection set up.
#pragma once
#include "vrel/vrel-types.h"

// The layout of the latest splash frame, in logical screen units (y up).
struct SplashLayout {
    float areaBottom; // bottom of the letter area
    float areaTop;    // top of the letter area
    float lineWidth;  // horizontal step of one stroke column
    float lineHeight; // length unit along a stroke
    float skew;       // horizontal offset of a column's top from its bottom
    float x0;         // left edge of the name, centred on the screen
    float textX;      // the version text's anchor (top-left)
    float textY;
};

namespace vrx {
float DrawSplashScreen(float deltaSeconds, bool showHoldMessage, float holdSeconds); // one frame; returns accumulated seconds x 0.25
}

float DrawLetters(float x, float skew, u32 colour, bool animated, float progress); // the whole name; lineWidth + glyph 3's x
float DrawLetter(float x, const unsigned char* columns, unsigned char count, u32 colour, float skew, bool animated,
                 float progress); // one stroke set of count (start, length) pairs; returns count x (lineWidth - 1)
SplashLayout Splash_GetLayout();  // as computed by the latest DrawSplashScreen
