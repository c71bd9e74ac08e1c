// vrel-gui: an immediate-mode menu for debug overlays.
//
// Each frame: read the input (Menu_ReadDefaultInputs, or pass your own to Menu_StartInput), make a
// menu active, start it at a position, then call widgets top to bottom. Each widget draws at once in
// the 2D view (y up) and moves the menu's pen down one row; buttons and toggles test the pointer
// against their row and report a click (the frame the pointer button went down) in the same call.
// Nothing is remembered between frames: a toggle's state is the caller's bool.
//
// Sizes with the debug font and the defaults (textScale 1.0, rowSpacing 1.1): text 8 units high, text
// rows 8.8 apart, buttons and flags 8, toggles 9. Row corners are truncated to integers. A windowed
// menu draws a body, a border, a title bar and a guide line from (0, 0) to the pointer, and stays where
// its first start put it. Without an active menu every call does nothing and returns false.
// Expects the drawing layer untextured; text leaves it so (texture 0).
#pragma once
#include "vrel/vrel-font.h"
#include "vrel/vrel-types.h"

struct Menu {
    float x;               // left edge of the rows
    float y;               // top edge of the next row; every widget lowers it
    float width;           // width of the rows
    float textScale;       // text height = font characterHeight x textScale
    float rowSpacing;      // factor from text height to the advance of a text row
    bool mousePress;       // the pointer button went down this frame (from the latest start)
    bool mouseDown;        // the pointer button is held (stored; no widget reads it)
    vec2 cursor;           // pointer in the 2D view (x right, y up)
    u32 backgroundColor;   // window body, idle buttons and toggles, unset flags
    u32 textColor;         // all widget text, the title bar, the toggle's box
    u32 highlightColor;    // window border, title text, hovered buttons and toggles, set flags
    bool windowed;         // drawn as a window with a title bar
    const char* title;     // window title; not owned
    float windowX;         // window top-left corner; -1, -1 until the first start
    float windowY;
    float windowHeight;
    float windowWidth;
    Font* font;            // the font of all text; not owned
};

// Set-up (menus are never freed)
Menu* Menu_CreateDefault();                                      // debug font, scale 1.0, spacing 1.1
Menu* Menu_Create(Font* font, float textScale, float rowSpacing);
Menu* Menu_CreateWindowed(Font* font, short width, short height, const char* title, float textScale,
                          float rowSpacing);                     // title is not copied
void Menu_SetActive(Menu* menu);                                 // null allowed: then every call does nothing
void Menu_SetColors(unsigned background, unsigned text, unsigned highlight); // of the active menu

// Input and the start of a frame
void Menu_ReadDefaultInputs();  // controller 0: pointer through the letterboxed window, button A as the pointer button
void Menu_Start(short x, short y, short width); // with the inputs read by Menu_ReadDefaultInputs
void Menu_StartInput(short x, short y, short width, bool mousePress, bool mouseDown, vec2 cursor); // y is the top edge

// Widgets, top to bottom
void Menu_Text(const char* text);
void Menu_TextF(const char* format, ...) __attribute__((format(printf, 1, 2))); // cut at 255 characters; formats even without a menu
void Menu_Icon(vrx::IconSymbol symbol, unsigned colour);
bool Menu_Button(const char* text);                // true the frame it is clicked
bool Menu_Toggle(const char* text, bool* value);   // flips *value and returns true the frame it is clicked
void Menu_Flag(const char* text, bool flag);       // a row lit in the highlight colour while flag is true
void Menu_Panel(int height, unsigned colour);      // a filled block of the given height
void Menu_Separator();                             // nothing (a place for a future rule)
void _Menu_Borders();                              // a window's body, border and guide line
void _Menu_TitleBar();                             // a window's title bar; moves the pen under it
