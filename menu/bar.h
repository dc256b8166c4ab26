#pragma once
// CBar: what the interface's sliding bars share. A bar is a picture with a row of buttons (its
// children, which follow it and fade with it) that slides 5 pixels a frame between a hidden and a
// shown line and fades with the distance travelled. State 0 is hidden or hiding, 1 shown or showing.
// The bars live from start-up to shutdown, each in its global slot.

#include "scene/core/object.h"

class CBar : public CObject {
public:
    enum { HIDDEN = 0, SHOWN = 1, SLIDE_PIXELS = 5, FULL_ALPHA = 256 };
    // The edge a bar slides in from.
    enum Edge { EDGE_BOTTOM, EDGE_RIGHT, EDGE_TOP, EDGE_LEFT };

    // Gives the picture back to the surface cache.
    void Release() override;
    // The picture at (x, y), blended at the bar's alpha.
    void Draw(CSurface* target) override;
    // What CBar::Draw reads; each bar that draws through it says so in its AddDrawState.
    void AddBarState(DrawState& out);
    // The driven bars open and close by their owners' call.
    virtual void Open() { state = SHOWN; }
    void Close() override { state = HIDDEN; }
    // A driven bar only slides.
    void Update() override { Slide(); }

    // One frame of the slide towards the state's line (straight there under instantSlides), one step
    // at most and only the state's own way, and the alpha that goes with the new position, kept to
    // 0 .. 256.
    void Slide();
    // The lines: where the bar rests hidden and shown along its axis.
    int HiddenLine() const;
    int ShownLine() const;
    // The position along the axis of the slide.
    int Along() const { return edge == EDGE_BOTTOM || edge == EDGE_TOP ? y : x; }

protected:
    // Loads the picture from the system archive.
    void LoadPicture(const char* name);
    // A button child of entry `entryId` in `buttonLayer`, stored at its id in g_buttonObjects; none
    // (the object is deleted unused, NULL returned) for an entry that names no animation.
    CObject* AddButton(CObject* button, int entryId, int buttonLayer, int word9 = 0, int word10 = 0);

    // A self-opening bar fully hidden drops the controller's focus when it is on one of its buttons
    // (a live button of one of the entry kinds).
    void DropFocusWhenHidden(int kinds);

    Edge edge = EDGE_BOTTOM;
};
