#pragma once
// CTabBar: the tabs of the settings (buttons 31..34) or of the save and load menu (35..39), on the left
// above the bottom bars. It slides in from the left edge; its buttons exist only while it is open.

#include "menu/bar.h"

class CTabBar : public CBar {
public:
    enum { LAYER = 5, BUTTON_LAYER = 13, BOTTOM_MARGIN = 35 };
    enum { SETTINGS_TABS = 0, SAVE_TABS = 1 };
    enum { FIRST_SETTINGS_TAB = 31, LAST_SETTINGS_TAB = 34, FIRST_SAVE_TAB = 35, LAST_SAVE_TAB = 39 };

    void Create(ObjectParams* params) override;
    // Gives the tab animation back to the animation cache.
    void Release() override;
    // The tab animation of the group (the bar's id) at the bar's alpha.
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    // Opens with the tabs of the menu that is opening (the previous group in any other mode) and
    // creates their buttons.
    void Open() override;
    // Hides, and the tab buttons die at once.
    void Close() override;

    int firstButton = FIRST_SETTINGS_TAB;
    int lastButton = LAST_SETTINGS_TAB;
};

extern CTabBar* g_tabBar;

// Opens the bar when it exists.
void OpenTabBar();
