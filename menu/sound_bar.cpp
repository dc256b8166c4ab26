/*
 * Sets up the bar hidden at the screen's lower edge with its buttons, and publishes it in
 * g_soundBar until Release.
 */
#include "menu/sound_bar.h"

#include <typeinfo>

#include "game/data/game_data.h"
#include "menu/button.h"

CSoundBar* g_soundBar = nullptr;

void CSoundBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_BOTTOM;
    x = g_system.soundBarX;
    y = g_system.screenHeight;
    state = HIDDEN;
    LoadPicture("SoundBar.png");
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id)
        AddButton(new CButton, id, BUTTON_LAYER);
    g_soundBar = this;
}

void CSoundBar::Release() {
    CBar::Release();
    if (g_soundBar == this) g_soundBar = nullptr;
}

bool CSoundBar::AddDrawState(DrawState& out) {
    // A derived type may draw differently, so it gets false instead of this state.
    if (typeid(*this) != typeid(CSoundBar)) return false;
    AddBarState(out);
    return true;
}
