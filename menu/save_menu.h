#pragma once
// CSaveMenu: the ten save panels, one per line of a page of the 109 slots, the live objects of the
// button entries 13 to 22. In play they stand collapsed beside the save bar (background and slot
// number only) and slide with it; when the save or load menu opens they slide in one after another
// and show the slot's story date, summary and time of saving; on closing they slide back. The panel
// of the slot saved last carries the new badge (CNewIcon). Which panel is chosen and what it does are
// the controller's; a panel only lays out, renders and animates.

#include <cstdint>

#include "scene/core/object.h"

class CNewIcon;
struct SaveHeader;

class CSaveMenu : public CObject {
public:
    enum { LAYER = 7, FIRST_ID = 13, PANELS = 10 };
    enum { COLLAPSED = 0, WAITING = 1, SLIDING_IN = 2, OPEN = 3, SLIDING_OUT = 4 };
    enum { SLIDE_STEPS = 12, SLIDE_TOTAL = 78, FOLLOW_PIXELS = 5, GLOW_LIMIT = 192 };

    // Creation word 1: the panel's index 0..9.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Only while collapsed (the panel's background and number, no texts nor cache).
    bool AddDrawState(DrawState& out) override;
    // Slides back beside the save bar.
    void Close() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Nothing at or right of the screen's edge; else the panel picture's rectangle.
    int HitTest(int px, int py) override;

    // The menu opens: the panel waits `index` frames, then slides in.
    void StartAppear();
    void BeginSlideIn();
    // The panel's texts for its current slot; with copyOffset d the rendering of panel index + d is
    // taken over instead when that panel exists (a scroll by d lines).
    void RenderSlot(int copyOffset);

    // The slot the panel shows now: the page's first slot + index.
    int Slot() const;

    CNewIcon* newIcon = nullptr;
    CSurface* cache = nullptr;  // the open panel as last composed on the screen
    int slideTotal = SLIDE_TOTAL;
    int pulse = 0, pulseStep = 0;
    int glowLevel = 0;
    int hovered = 0;
    int index = 0;
    int cacheValid = 0;
    uint32_t glowColour = 0;
    int panelWidth = 0, panelHeight = 0;

private:
    void UpdateBadge();
    void DrawPanel(CSurface* target, int mark);
    void DrawNumber(CSurface* target);
};

// The texts a panel shows for a slot, with where they go on the panel picture: laid out by the rules
// of the save menu, drawn by RenderSlot (and measured by the tests). A text of x < 0 is not shown.
struct PanelText {
    const char* text;
    int x, y;
    uint32_t colour;
    int style;
};
// Fills up to three texts for header (null or empty: the empty-slot notice) on a panel of height
// panelHeight; `scratch` holds the formatted date and time. Returns the count.
int LayOutPanelTexts(const SaveHeader* header, int panelHeight, char (&scratch)[2][64], PanelText (&out)[3]);

// CNewIcon: the small animated badge of the slot saved last. It zooms in from twice its size while
// fading in, bobs by three pixels, and zooms out while fading on Close.
class CNewIcon : public CObject {
public:
    // The eased fade of 8 updates (total 36) in and out; shown, it bobs.
    enum { LAYER = 14, STEPS = 8, BOB_FRAMES = 6, BOB_TURN = 18 };
    enum { APPEARING = EASE_APPEARING, BOBBING = EASE_SHOWN, CLOSING = EASE_CLOSING };

    // Creation words 3 and 4 the position, 9 the animation row.
    void Create(ObjectParams* params) override;
    void Update() override;
    void Draw(CSurface* target) override;
    void Close() override;

    int bob = 1;  // the direction of the next move: +1 down, -1 up
};
