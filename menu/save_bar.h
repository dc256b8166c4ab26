#pragma once
// CSaveBar: the column at the right edge with the list's arrow buttons (12 and 23) and its pin (24);
// the ten save panels stand beside it. In play and the auto mode it comes out while the pointer is in
// its column, while pinned or while the keyboard focus is inside it; in every menu and list it is out,
// pinned or not, for the scroll buttons.

#include "menu/bar.h"

class CSaveBar;
extern CSaveBar* g_saveBar;

class CSaveBar : public CBar {
public:
    enum { LAYER = 7, BUTTON_LAYER = 9, ARROW_UP = 12, ARROW_DOWN = 23, PIN_BUTTON = 24 };

    void Create(ObjectParams* params) override;
    bool AddDrawState(DrawState& out) override;
    void Release() override;
    void Update() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    int hovered = 0;  // the keyboard focus is inside the bar

private:
    bool PointerInColumn() const;
    void Decide();
};

// The pin button: flips the save bar's pin setting.
void ToggleSaveBarPin();
