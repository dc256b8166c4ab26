#pragma once
// CButton: the live object of one button-table entry, a plain button or a switch of a bar, menu page,
// tab bar or confirmation window. It belongs to the object that created it (its parent): it is placed
// at the entry's offset from the parent, slides with it, fades with the parent's alpha and dies once
// the parent has faded out after the button's Close. It only shows the entry, answers hit tests and
// animates the hover glow; which button is focused and what a click does are the controller's.
//
// The hover glow is shared with the save panels and the gallery cells: HoverGlow below.

#include <cstdint>

#include "scene/core/object.h"

struct ButtonEntry;

// The hover glow: a level 0..192 that rises by 32 a frame while hovered and falls by 32 while not,
// and, once the level is full, a pulse that swings between 0 and a limit by its step. The glow colour
// is the system record's highlight colour scaled by level - pulse.
struct HoverGlow {
    enum { FULL = 192, RISE = 32, STEP = 4, PULSE_LIMIT = 192, SLIDER_PULSE_LIMIT = 128 };

    // One frame of the glow for an object whose level is `level`.
    static void Update(int* level, int* pulse, int* pulseStep, int hovered, int pulseLimit);
    // 0x00RRGGBB: each channel of highlightColour times (level - pulse) / 255, cut to 8 bits.
    static uint32_t Colour(int level, int pulse);
};

class CButton : public CObject {
public:
    // Creation words: layer (word 0), the entry's id (word 1) and the parent (word 19).
    void Create(ObjectParams* params) override;
    // Gives the cell animation back to the animation cache.
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    // The button dies on the first update that finds its parent's alpha at 0.
    void Close() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // 1 when the point is on an opaque pixel of the hit cell (the hover cell when the entry has one,
    // else the first), within the screen (the settings strip for a settings button). A button without
    // its picture is never hit.
    int HitTest(int px, int py) override;
    // The parent's current position plus the entry's offset.
    int GetX() override;
    int GetY() override;

    // The hover level (the base object's value).
    int HoverLevel() const { return value; }
    // The entry, NULL when the id lies outside the table.
    ButtonEntry* Entry() const;

    enum { LIVE = 0, CLOSING = 1 };

    // The entry's x and y: the position within the parent, which the keyboard navigation compares.
    int offsetX = 0;
    int offsetY = 0;
    CObject* parent = nullptr;  // not owned
    int cellOff = -1;           // the look while the setting differs from the entry's value; -1 none
    int cellHover = -1;         // the hover overlay and hit-test cell; -1 none
    int pulse = 0;
    int pulseStep = 0;
    int parentX = 0;  // the parent's position at creation
    int parentY = 0;
    int hovered = 0;
    uint32_t glowColour = 0;

protected:
    // Entry ids and the parent from the creation record, and the placement shared with the slider.
    void Place(int entryId, CObject* owner);
    int ParentAlpha() const;
    // The settings strip: drawing keeps to y 35 .. screen height - bar size - 35; the hit test to
    // y bar size .. screen height - bar size - 35.
    static void ClipToStrip(CSurface* target);
    static void Unclip(CSurface* target);
    static bool InStrip(int px, int py);
    static bool OnScreen(int px, int py);
};
