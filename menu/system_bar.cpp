/*
 * Sets up the bar hidden at the screen's lower edge with its buttons, and publishes it in
 * g_systemBar, through which OpenSystemBar reaches it, until Release.
 */
#include "menu/system_bar.h"

#include <typeinfo>

#include "game/data/game_data.h"
#include "menu/button.h"

CSystemBar* g_systemBar = nullptr;

void CSystemBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_BOTTOM;
    x = g_system.systemBarX;
    y = g_system.screenHeight;
    state = HIDDEN;
    LoadPicture("SystemBar.png");
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id)
        AddButton(new CButton, id, BUTTON_LAYER);
    g_systemBar = this;
}

void CSystemBar::Release() {
    CBar::Release();
    // Another bar may have taken the slot since, so only its own pointer is cleared.
    if (g_systemBar == this) g_systemBar = nullptr;
}

bool CSystemBar::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CSystemBar)) return false;
    AddBarState(out);
    return true;
}

void OpenSystemBar() {
    if (g_systemBar) g_systemBar->Open();
}
