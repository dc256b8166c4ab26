#pragma once
// CEventSheet: the event chart, a tall picture of the story's events (two pictures stacked) with one
// button for every event the player already knows and a pulsing bar across the row of the current
// event group. It lives from start-up to shutdown; the controller opens it on a group
// (CreateButtons), scrolls it (the settings' eventSheetScroll, then Refresh) and closes it. It slides
// in from the left while it fades in, and keeps its open page in a cache while nothing changes.

#include "scene/core/object.h"

class CEventSheet : public CObject {
public:
    enum { CLOSED = 0, SLIDING_IN = 1, OPEN = 2, SLIDING_OUT = 3 };
    enum { LAYER = 5, BUTTON_LAYER = 9, CLOSED_X = -48, SLIDE = 6, TOP = 35, MARGIN = 35 };
    enum { PULSE_LIMIT = 128, PULSE_STEP = 2 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Slides out; the chart's buttons die at once.
    void Close() override;
    // Follows eventSheetScroll.
    void Refresh() override;

    // Opens on event group g: a button for every event met, the highlight on the group's row.
    void CreateButtons(int g);
    // The y of the group's row on the chart, 0 for a group the table lacks.
    int GroupRowY() const;

    CSurface* pages[2] = {};
    CSurface* cursor = nullptr;  // the highlight bar
    CSurface* cache = nullptr;   // the open page as last drawn
    int cacheValid = 0;
    int pageHeight = 0;
    int group = 0;
    int cursorPulse = 0;
    int cursorStep = 0;

private:
    void DrawPages(CSurface* target, uint32_t mode, uint32_t param);
};
