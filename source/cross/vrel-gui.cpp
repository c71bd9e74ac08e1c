// The immediate-mode menu: rows of text, buttons, toggles and flags drawn as they are called.
#include "vrel/vrel-gui.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vrel/vrel-controller.h"
#include "vrel/vrel-draw2d.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-system.h"

// Draws a menu one row at a time and answers clicks in the same call. Menu_SetActive picks the
// menu the other calls act on; Menu_Start or Menu_StartInput then sets the pen (menu->x, menu->y)
// and stores the pointer for the frame. A row widget draws at the pen and lowers menu->y, since y
// grows upwards, so the order of calls is the order on the screen. Menu_ReadDefaultInputs has to
// run before Menu_Start for a fresh pointer, while Menu_StartInput takes one from its caller.
static const u32 DEFAULT_BACKGROUND = 0x000000FF;
static const u32 DEFAULT_TEXT = 0xFFFFFFFF;
static const u32 DEFAULT_HIGHLIGHT = 0x7F7FFFFF;
static const u32 GUIDE_LINE_COLOUR = 0xFFFFFFFF;

// The row helpers below read this without a check, so the functions that call them test it for
// nullptr first.
static Menu* menu = nullptr;
// Menu_Start hands over whatever the last Menu_ReadDefaultInputs left here; without a new read, an
// old press counts again.
static vec2 cursorPosition_ = {0.0f, 0.0f};
static bool mouseDown_ = false;
static bool mousePress_ = false;

// ---------------------------------------------------------------------------------------------
// Sizes of the active menu's rows

static s16 _Menu_Truncate(float value) { return static_cast<s16>(static_cast<int>(value)); }
static float _Menu_TextHeight() { return menu->font->characterHeight * menu->textScale; }
// Cut to whole units: a character height of 16 at scale 1 and spacing 1.1 gives 17.6, so the row
// is 17 high.
static s16 _Menu_RowHeight() { return _Menu_Truncate(menu->font->characterHeight * menu->textScale * menu->rowSpacing); }
static s16 _Menu_Left() { return _Menu_Truncate(menu->x); }
static s16 _Menu_Top() { return _Menu_Truncate(menu->y); }
static s16 _Menu_Right() { return static_cast<s16>(_Menu_Left() + _Menu_Truncate(menu->width)); }

// Hover test against the row starting at the pen; every bound is inclusive.
static bool _Menu_RowHovered(s16 rowHeight)
{
    // With the pen at 100 and a row height of 17, a cursor y from 83 to 100 is inside. The test
    // reads the pen, so it has to come before the widget lowers menu->y.
    s16 cx = _Menu_Truncate(menu->cursor.x), cy = _Menu_Truncate(menu->cursor.y);
    s16 top = _Menu_Top();
    return _Menu_Left() <= cx && cx <= _Menu_Right() && top - rowHeight <= cy && cy <= top;
}

static u32 _Menu_StateColour(bool lit) { return lit ? menu->highlightColor : menu->backgroundColor; }

static Menu* _Menu_New(Font* font, float textScale, float rowSpacing)
{
    Menu* created = new Menu();
    created->font = font;
    created->textScale = textScale;
    created->rowSpacing = rowSpacing;
    created->backgroundColor = DEFAULT_BACKGROUND;
    created->textColor = DEFAULT_TEXT;
    created->highlightColor = DEFAULT_HIGHLIGHT;
    // A negative windowX marks a window that has no place yet; Menu_StartInput fills it in.
    created->windowX = -1.0f;
    created->windowY = -1.0f;
    return created;
}

// ---------------------------------------------------------------------------------------------
// Set-up and input

Menu* Menu_CreateDefault() { return _Menu_New(Font_GetDebugFont(), 1.0f, 1.1f); }
Menu* Menu_Create(Font* font, float textScale, float rowSpacing) { return _Menu_New(font, textScale, rowSpacing); }

Menu* Menu_CreateWindowed(Font* font, short width, short height, const char* title, float textScale, float rowSpacing)
{
    Menu* created = _Menu_New(font, textScale, rowSpacing);
    // This flag makes Menu_StartInput draw the frame and title bar and take the width from the
    // window, not from its argument.
    created->windowed = true;
    created->windowWidth = width;
    created->windowHeight = height;
    created->title = title;
    return created;
}

void Menu_SetActive(Menu* active) { menu = active; }

void Menu_SetColors(unsigned background, unsigned text, unsigned highlight)
{
    if (menu == nullptr) return;
    menu->backgroundColor = background;
    menu->textColor = text;
    menu->highlightColor = highlight;
}

// The pointer arrives in window pixels; the menu lives on the logical screen, which the runtime
// letterboxes into the window, so the pointer goes through the same fit.
void Menu_ReadDefaultInputs()
{
    WiiController* controller = vrel_GetController(0);
    cursorPosition_ = vrel_WindowToScreen(WiiController_GetCursorPosition(controller));
    mouseDown_ = WiiController_ButtonHeld(controller, ButtonA);
    mousePress_ = WiiController_ButtonPress(controller, ButtonA);
}

void Menu_Start(short x, short y, short width) { Menu_StartInput(x, y, width, mousePress_, mouseDown_, cursorPosition_); }

void _Menu_Borders()
{
    if (menu == nullptr) return;
    s16 x0 = _Menu_Truncate(menu->windowX), y0 = _Menu_Truncate(menu->windowY);
    s16 width = _Menu_Truncate(menu->windowWidth), height = _Menu_Truncate(menu->windowHeight);
    // y falls towards the bottom: a 100 x 50 window at (20, 200) fills (20, 200) to (120, 150),
    // and its outline runs one unit outside, from (19, 201) to (121, 149).
    DrawRectangle(x0, y0, static_cast<s16>(x0 + width), static_cast<s16>(y0 - height), menu->backgroundColor);
    DrawRectangleLines(static_cast<s16>(x0 - 1), static_cast<s16>(y0 + 1), static_cast<s16>(x0 + width + 1),
                       static_cast<s16>(y0 - height - 1), menu->highlightColor);
    // Menu_StartInput stores the new cursor after this call, so the line ends where the pointer
    // was in the frame before.
    DrawLine(0, 0, _Menu_Truncate(menu->cursor.x), _Menu_Truncate(menu->cursor.y), GUIDE_LINE_COLOUR);
}

void _Menu_TitleBar()
{
    if (menu == nullptr) return;
    float textHeight = _Menu_TextHeight();
    s16 x0 = _Menu_Truncate(menu->windowX), y0 = _Menu_Truncate(menu->windowY);
    DrawRectangle(x0, y0, static_cast<s16>(x0 + _Menu_Truncate(menu->windowWidth)), _Menu_Truncate(y0 - textHeight),
                  menu->textColor);
    Font_Print(menu->font, menu->highlightColor, x0 + 2.0f, y0, textHeight, menu->title);
    // The step leaves out rowSpacing, so the first row starts right at the bar's lower edge.
    menu->y -= textHeight;
}

void Menu_StartInput(short x, short y, short width, bool mousePress, bool mouseDown, vec2 cursor)
{
    if (menu == nullptr) return;
    if (!menu->windowed) {
        menu->x = x;
        menu->y = y;
        menu->width = width;
    } else {
        if (menu->windowX < 0.0f) {
            menu->windowX = x;
            menu->windowY = y;
            // No pointer has been seen yet: the guide line of the first frame ends at the window.
            menu->cursor = vec2{static_cast<float>(x), static_cast<float>(y)};
        }
        // The widgets moved menu->y during the last frame, so the pen goes back to the window's
        // corner on each start.
        menu->x = menu->windowX;
        menu->y = menu->windowY;
        menu->width = menu->windowWidth;
        // The borders fill the whole window, title strip included, so they are drawn before the
        // bar.
        _Menu_Borders();
        _Menu_TitleBar();
    }
    menu->cursor = cursor;
    menu->mousePress = mousePress;
    menu->mouseDown = mouseDown;
}

// ---------------------------------------------------------------------------------------------
// Widgets

void Menu_Text(const char* text)
{
    if (menu == nullptr) return;
    float textHeight = _Menu_TextHeight();
    Font_PrintAligned(menu->font, menu->textColor, _Menu_Left(), _Menu_Top(), textHeight, vrx::JustifyStart,
                      vrx::JustifyStart, text);
    menu->y -= textHeight * menu->rowSpacing;
}

void Menu_TextF(const char* format, ...)
{
    // This buffer also serves the logger, and it is cleared before formatting, so no argument may
    // point into it. Longer text is cut to the buffer size less one.
    char* buffer = vrel_GetPrintfBuffer();
    memset(buffer, 0, VREL_PRINTF_BUFFER_SIZE);
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, VREL_PRINTF_BUFFER_SIZE, format, args);
    va_end(args);
    Menu_Text(buffer);
}

void Menu_Icon(vrx::IconSymbol symbol, unsigned colour)
{
    if (menu == nullptr) return;
    float textHeight = _Menu_TextHeight();
    Font_Icon(menu->font, colour, _Menu_Left(), _Menu_Top(), textHeight, vrx::JustifyStart, vrx::JustifyStart, symbol);
    menu->y -= textHeight * menu->rowSpacing;
}

// A row rectangle with its text at the row's size; returns the row height.
static s16 _Menu_FilledRow(u32 colour, const char* text, float textX, vrx::AlignmentModes alignX)
{
    s16 rowHeight = _Menu_RowHeight();
    s16 x0 = _Menu_Left(), y0 = _Menu_Top();
    DrawRectangle(x0, y0, _Menu_Right(), static_cast<s16>(y0 - rowHeight), colour);
    // Dividing by rowSpacing turns the cut row height back into a text height: 17 / 1.1 is about
    // 15.5.
    Font_PrintAligned(menu->font, menu->textColor, textX, y0, rowHeight / menu->rowSpacing, alignX, vrx::JustifyStart, text);
    return rowHeight;
}

bool Menu_Button(const char* text)
{
    if (menu == nullptr) return false;
    bool hovered = _Menu_RowHovered(_Menu_RowHeight());
    menu->y -= _Menu_FilledRow(_Menu_StateColour(hovered), text, _Menu_Left(), vrx::JustifyStart);
    return hovered && menu->mousePress;
}

bool Menu_Toggle(const char* text, bool* value)
{
    if (menu == nullptr) return false;
    s16 rowHeight = _Menu_RowHeight();
    s16 x0 = _Menu_Left(), y0 = _Menu_Top();
    bool hovered = _Menu_RowHovered(rowHeight);
    bool clicked = hovered && menu->mousePress;
    DrawRectangleLines(x0, y0, _Menu_Right(), static_cast<s16>(y0 - rowHeight), _Menu_StateColour(hovered));
    // The box shows the value as it was when the frame began; a click shows from the next frame.
    s16 boxLeft = static_cast<s16>(x0 + 2), boxTop = static_cast<s16>(y0 - 2);
    // For a pen at (10, 100) and a row height of 17 the box runs from (12, 98) to (25, 85), and
    // the text starts at 10 + 17 + 4 = 31.
    s16 boxRight = static_cast<s16>(x0 + rowHeight - 2), boxBottom = static_cast<s16>(y0 - rowHeight + 2);
    if (*value)
        DrawRectangle(boxLeft, boxTop, boxRight, boxBottom, menu->textColor);
    else
        DrawRectangleLines(boxLeft, boxTop, boxRight, boxBottom, menu->textColor);
    Font_Print(menu->font, menu->textColor, x0 + rowHeight + 4.0f, y0, rowHeight / menu->rowSpacing, text);
    if (clicked) *value = !*value;
    // One unit more than the row keeps the next row clear of this outline's lower edge.
    menu->y -= rowHeight + 1;
    return clicked;
}

void Menu_Flag(const char* text, bool flag)
{
    if (menu == nullptr) return;
    float centre = static_cast<s16>(_Menu_Left() + static_cast<s16>(_Menu_Truncate(menu->width) / 2));
    // The flag alone picks the colour here; the cursor plays no part and nothing is returned.
    menu->y -= _Menu_FilledRow(_Menu_StateColour(flag), text, centre, vrx::Centered);
}

void Menu_Panel(int height, unsigned colour)
{
    if (menu == nullptr) return;
    s16 x0 = _Menu_Left(), y0 = _Menu_Top();
    DrawRectangle(x0, y0, _Menu_Right(), static_cast<s16>(y0 - height), colour);
    menu->y -= height;
}

void Menu_Separator() {}
