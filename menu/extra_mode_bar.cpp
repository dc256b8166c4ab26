/*
 * Sets the tab bar up hidden, one bar height above the screen, asks for a button for each id from
 * 45 to 48 and keeps itself in g_extraModeBar until Release; a derived type gets no draw state
 * here.
 */
#include "menu/extra_mode_bar.h"

#include <typeinfo>

#include "game/data/game_data.h"
#include "menu/button.h"

CExtraModeBar* g_extraModeBar = nullptr;

void CExtraModeBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_TOP;
    x = g_system.extraModeBarX;
    y = -g_system.barSize;
    state = HIDDEN;
    LoadPicture("ExtraModeBar.png");
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id)
        AddButton(new CButton, id, BUTTON_LAYER);
    g_extraModeBar = this;
}

void CExtraModeBar::Release() {
    CBar::Release();
    if (g_extraModeBar == this) g_extraModeBar = nullptr;
}

bool CExtraModeBar::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CExtraModeBar)) return false;
    AddBarState(out);
    return true;
}
