#pragma once
// CSystemBar: the bottom bar of the menus (back to the title, quit, close the menu: buttons 25..27).
// The controller opens it when a menu opens and the menu's close closes it.

#include "menu/bar.h"

class CSystemBar : public CBar {
public:
    enum { LAYER = 7, BUTTON_LAYER = 9, FIRST_BUTTON = 25, LAST_BUTTON = 27 };

    void Create(ObjectParams* params) override;
    bool AddDrawState(DrawState& out) override;
    void Release() override;
};

extern CSystemBar* g_systemBar;

// Opens the bar when it exists.
void OpenSystemBar();
