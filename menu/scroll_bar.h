#pragma once
// CScrollBar: the vertical scroll bar of the list on screen (save panels, settings, event chart,
// backlog, galleries), the live object of button 0 and g_scrollBar while the list is open. It slides
// in from the right edge, shows a thumb for the visible part of the list and, beside the save bar's
// arrows, pulses their highlights while there is more to scroll. The list's owner reads `position`;
// the controller scrolls it (SetScrollPos, DragThumb) and hit-tests the thumb.
//
// The base object's image is the composed track, value the slide (0 .. 6), step a delay in frames
// and total the number of items of the list.

#include "scene/core/object.h"

class CScrollBar : public CObject {
public:
    enum { SLIDING_IN = 0, SHOWN = 1, SLIDING_OUT = 2 };
    enum { SLIDE_FULL = 6 };
    // HitTestThumb's answers.
    enum { ABOVE_THUMB = 0, BELOW_THUMB = 1, ON_THUMB = 2 };

    ~CScrollBar() override;

    // Creation words: the rectangle left, top, right, bottom (words 3 .. 6), the position (word 9),
    // the page (word 10) and the total (word 11).
    void Create(ObjectParams* params) override;
    // Both composed pictures go back to the picture cache.
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Slides out, then goes.
    void Close() override;
    // 1 inside the bar, where it stands during its slide.
    int HitTest(int px, int py) override;

    // position := p clamped to 0 .. total - page.
    void SetScrollPos(int p);
    // The drag of the thumb: the pointer moved by pointerDelta pixels since the drag began at
    // startPosition; the list moves by the same share of its items as the pointer of the track.
    void DragThumb(int pointerDelta, int startPosition);
    // Where y lies against the thumb (x is not examined).
    int HitTestThumb(int px, int py);

    CSurface* thumbImage = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
    int thumbLeft = 0, thumbTop = 0, thumbRight = 0, thumbBottom = 0;
    int barWidth = 0;
    int trackHeight = 0;
    int arrowPulse = 0;
    int arrowStep = 0;
    int position = 0;  // the first visible item, 0 .. total - page
    int page = 0;      // the items visible at once, at most total

private:
    // A surface of bar size x height with cap `first`, middle `first` + 1 tiled and cap `first` + 2.
    CSurface* Compose(int first, int height);
    void PlaceThumb();
    void DrawArrow(CSurface* target, int animation, int buttonId);
};

// The scroll bar of the open list, NULL while none is open; its opener sets it and its closer clears it.
extern CScrollBar* g_scrollBar;

// A list screen closes its scroll bar and its title strip (g_titleBar): both slots are cleared, and
// button 0 (the bar's button) with them.
void CloseScrollAndTitle();
