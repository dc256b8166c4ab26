#pragma once
// CControlBar: the bar of normal play at the bottom of the screen (buttons 1..11). It decides for
// itself every frame whether it is up: while the pointer is in the bottom band right of its x, while
// it is pinned or while the keyboard focus is on one of its buttons; never outside play, while the
// story is not running or while skipping. The auto-mode bar is the same bar for the auto mode.

#include "menu/bar.h"

class CControlBar;
extern CControlBar* g_controlBar;

class CControlBar : public CBar {
public:
    enum { LAYER = 7, BUTTON_LAYER = 9, FIRST_BUTTON = 1, LAST_BUTTON = 11 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    bool AddDrawState(DrawState& out) override;
    // The keyboard focus moved onto or off one of the bar's buttons.
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // Pinned bars stay up in play: the pin button flips the setting.
    static void TogglePin();

    int hovered = 0;  // the keyboard focus is inside the bar

protected:
    // What sets this bar apart from the auto-mode bar.
    virtual int& Pin() const;
    virtual int StartX() const;
    virtual const char* Picture() const { return "ControlBar.png"; }
    virtual void CreateButtons();
    // The mode in which a hidden bar may come up, and those in which a shown bar may stay.
    virtual bool MayOpen() const;
    virtual bool MayStay() const;
    virtual bool MayHover() const;
    // The kinds of the buttons whose focus dies with the bar.
    virtual int FocusKinds() const;
    // The bar's global slot takes it and lets it go.
    virtual void Claim() { g_controlBar = this; }
    virtual void Unclaim() {
        if (g_controlBar == this) g_controlBar = nullptr;
    }

    // The pointer is in the band below the bar's line, right of its x.
    bool PointerInBand() const;
    void Decide();
};
