#pragma once
// The button table: one entry per interface control, indexed by button id. 147 entries are fixed; the
// font-colour, voice-switch, system-voice and event-chart groups follow, sized by the data tables.
// The program fixes each entry's head (kind, masks, setting, value); "Button.dat" gives the rest.

#include <cstdint>
#include <functional>

class CObject;
class CPack;

enum {
    BTN_SCROLLBAR = 0x1,
    BTN_CONTROLBAR = 0x2,
    BTN_SAVEBAR = 0x4,
    BTN_SYSTEMBAR = 0x8,
    BTN_AUTOBAR = 0x10,
    BTN_AUTOSLIDER = 0x20,
    BTN_TITLEBAR = 0x40,
    BTN_SOUNDBAR = 0x80,
    BTN_SAVESLOT = 0x100,
    BTN_CONFIG = 0x200,
    BTN_CONFIGSLIDER = 0x400,
    BTN_CHECKWINDOW = 0x800,
    BTN_EXTRABAR = 0x1000,
    BTN_EVENTSHEET = 0x4000,
};

enum { BUTTON_FIXED_COUNT = 147 };
// Every x and y of the table (and a slider's track length) lies within +/- this when the table is built.
enum { BUTTON_POSITION_LIMIT = 1 << 20 };

// Button ids the program refers to by number.
enum {
    BUTTON_CHECK_YES = 49,
    BUTTON_CHECK_NO = 50,
    BUTTON_CHECK_DONT_ASK = 51,
};

// One record of "Button.dat", 180 bytes.
struct ButtonRecord {
    int32_t x;
    int32_t y;
    char ani[32];
    int32_t cellNormal;
    int32_t cellOff;
    int32_t cellHover;
    char help[128];
};

// A table entry in memory. The entry's file layout holds a 32-bit pointer in `target`; in memory it is
// a typed pointer to the int32 setting the control shows and changes.
struct ButtonEntry {
    int32_t kind;       // BTN_ value
    uint32_t waitMask;  // acts only while g_wait shares a bit with this
    uint32_t modeMask;  // acts only while g_mode shares a bit with this
    int32_t* target;    // setting shown and changed, or NULL
    int32_t value;      // choice: value stored into target; slider: maximum; else 0
    int32_t x;          // relative to the owning bar or menu
    int32_t y;
    char ani[32];        // empty: the owner creates no control
    int32_t cellNormal;  // look while the setting equals value (and whenever there is no second look)
    int32_t cellOff;     // look while the setting differs; -1 none
    int32_t cellHover;   // hover overlay and hit-test cell; -1 none. For sliders: the track width
    char help[128];      // help-chip text; empty: none
};

extern ButtonEntry* g_buttonTable;  // g_system.buttonCount entries
extern CObject** g_buttonObjects;   // the live control of each id, NULL when none

// The entry of an id, or NULL outside the table.
ButtonEntry* GetButton(int id);

// Builds the table from "Button.dat" of the index (the last step of LoadGameData). Shows the button
// table failure text and returns 0 when the member is missing or a slider record has no track width.
int BuildButtonTable(CPack* pack);
void FreeButtonTable();

// The keyboard's walk among the controls ids first .. end - 1 by their places: place(id, &x, &y) gives
// where a shown control sits and is false for one that is not shown.
using ButtonPlace = std::function<bool(int id, int* x, int* y)>;
// The nearest control in the row above (or below) the focus: of the controls at the nearest y in that
// direction, the one nearest in x. -1 when there is none.
int NearestButtonRow(int focusId, int first, int end, bool down, const ButtonPlace& place);
// The nearest control to the left (or right) in the focus's own row, wrapping to the far end; -1 when
// the row holds no other.
int NearestButtonInRow(int focusId, int first, int end, bool right, const ButtonPlace& place);
