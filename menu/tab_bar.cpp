/*
 * Keeps one bar for two groups of tabs: Open picks the group from the game mode and creates its
 * buttons, Close kills them, and Draw uses the group's id as the animation row. The button range
 * chosen by Open stays in firstButton and lastButton, where Close reads it back.
 */
#include "menu/tab_bar.h"

#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "scene/core/scene.h"

CTabBar* g_tabBar = nullptr;

void CTabBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_LEFT;
    x = -g_system.barSize;
    y = g_system.screenHeight - g_system.barSize - BOTTOM_MARGIN;
    state = HIDDEN;
    id = SETTINGS_TABS;
    firstButton = FIRST_SETTINGS_TAB;
    lastButton = LAST_SETTINGS_TAB;
    if (g_animeManager) anime = g_animeManager->Get(g_systemPack, "TabBar.ani", SK_TEXTURE);
    g_tabBar = this;
}

void CTabBar::Release() {
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
    if (g_tabBar == this) g_tabBar = nullptr;
}

void CTabBar::Draw(CSurface* target) {
    if (target && anime) anime->DrawAlpha(target, x, y, id, 0, DM_BLEND, static_cast<uint32_t>(alpha));
}

bool CTabBar::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CTabBar)) return false;
    out.Add(anime);
    if (!anime) return true;
    out.Add(x);
    out.Add(y);
    out.Add(id);
    out.Add(alpha);
    return true;
}

void CTabBar::Open() {
    if (g_mode == GMODE_SAVEMENU_OPENING) {
        id = SAVE_TABS;
        firstButton = FIRST_SAVE_TAB;
        lastButton = LAST_SAVE_TAB;
    } else if (g_mode == GMODE_CONFIG_OPENING) {
        id = SETTINGS_TABS;
        firstButton = FIRST_SETTINGS_TAB;
        lastButton = LAST_SETTINGS_TAB;
    }
    state = SHOWN;
    // The range is the only record here of which buttons were made, so an open group should be
    // closed before Open switches to the other.
    for (int button = firstButton; button <= lastButton; ++button)
        AddButton(new CButton, button, BUTTON_LAYER);
}

void CTabBar::Close() {
    state = HIDDEN;
    if (!g_buttonObjects) return;
    for (int button = firstButton; button <= lastButton; ++button) {
        // Entries outside the table or already empty are skipped; the slot is cleared along with
        // Kill so that it keeps no pointer to a dying button.
        if (button < 0 || button >= g_system.buttonCount || !g_buttonObjects[button]) continue;
        g_buttonObjects[button]->Kill();
        g_buttonObjects[button] = nullptr;
    }
}

void OpenTabBar() {
    if (g_tabBar) g_tabBar->Open();
}
