// The save and load menu as the controller opens and closes it: the ten panels made at start-up, the
// menu's scroll bar, title strip and first focus, and the panels' re-rendering when the list scrolls.

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "menu/save_menu.h"
#include "menu/scroll_bar.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "menu/title_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"

namespace {

enum { SCROLL_TOP = 35, PAGE_SLOTS = 10, TITLE_SAVE = 0, TITLE_LOAD = 1, PIN_BUTTON = 24, VOICE_FADE = 20 };

// The id is checked against the panels' range and the table's size before the table is read. The
// dynamic cast gives null for an empty entry or one of another type, so the loops below can run
// over the full range and skip what is missing.
CSaveMenu* Panel(int id) {
    if (!g_buttonObjects || id < BUTTON_FIRST_PANEL || id > BUTTON_LAST_PANEL || id >= g_system.buttonCount)
        return nullptr;
    return dynamic_cast<CSaveMenu*>(g_buttonObjects[id]);
}

}  // namespace

void CreateSavePanels() {
    for (int i = 0; i < CSaveMenu::PANELS; ++i) {
        const int id = BUTTON_FIRST_PANEL + i;
        // A table without the panels' entries has nowhere to keep them.
        if (!g_buttonObjects || id >= g_system.buttonCount) return;
        ObjectParams p;
        // The panel is told its position from 0, while the button table holds it at
        // BUTTON_FIRST_PANEL plus that position.
        p.word[ObjectParams::WORD_ID] = i;
        g_buttonObjects[id] = AddObject(new CSaveMenu, &p);
    }
}

void CMain::OpenSaveMenu(int load) {
    saveMenuLoad = load;
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (CSaveMenu* panel = Panel(id)) panel->StartAppear();

    ObjectParams bar;
    // Words 3 to 6 are the bar's left, top, right and bottom, flush with the right edge of the
    // screen. A screen of 800 by 600 with a barSize of 20 gives 780, 35, 800 and 545.
    bar.word[3] = g_system.screenWidth - g_system.barSize;
    bar.word[4] = SCROLL_TOP;
    bar.word[5] = g_system.screenWidth;
    bar.word[6] = g_system.screenHeight - g_system.barSize - SCROLL_TOP;
    bar.word[9] = g_config.savePage;
    bar.word[10] = PAGE_SLOTS;
    bar.word[11] = SAVE_SLOTS;
    g_scrollBar = static_cast<CScrollBar*>(AddObject(new CScrollBar, &bar));
    // Entry 0 of the button table points to the same object as g_scrollBar; a table that is
    // missing or empty is passed over.
    if (g_buttonObjects && g_system.buttonCount > 0) g_buttonObjects[0] = g_scrollBar;

    ObjectParams title;
    title.word[ObjectParams::WORD_ID] = load ? TITLE_LOAD : TITLE_SAVE;
    g_titleBar = static_cast<CTitleBar*>(AddObject(new CTitleBar, &title));

    if (!g_mouseActive) {
        // The pin button is not taken as the first focus: if it was the last one stored, the first
        // panel takes its place.
        if (g_config.focusSave == PIN_BUTTON) g_config.focusSave = BUTTON_FIRST_PANEL;
        FocusButton(g_config.focusSave);
    }
    if (g_voice) static_cast<CVoice*>(g_voice)->FadeOut(VOICE_FADE);
}

void CMain::CloseSaveMenu() {
    // The panels are closed but stay in the button table, so the next OpenSaveMenu finds them
    // there and only has to call StartAppear.
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (CSaveMenu* panel = Panel(id)) panel->Close();
    CloseScrollAndTitle();
    if (g_systemBar) g_systemBar->Close();
    if (g_tabBar) g_tabBar->Close();
    ClearFocus();
    scrollDrag = 0;
    sliderDrag = 0;
}

void CMain::RefreshSaveSlots(int delta) {
    // Each panel takes over its neighbour's picture before that neighbour changes.
    if (delta < 0) {
        // With -1 the last panel goes first and takes the picture of the one above it, then that
        // one does the same. A delta of 0 renders nothing here.
        for (int id = BUTTON_LAST_PANEL; id >= BUTTON_FIRST_PANEL; --id)
            if (CSaveMenu* panel = Panel(id)) panel->RenderSlot(delta);
    } else if (delta > 0) {
        for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
            if (CSaveMenu* panel = Panel(id)) panel->RenderSlot(delta);
    }
}

void RenderFocusedSlot() {
    if (!g_main || !g_main->focus) return;
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (CSaveMenu* panel = Panel(id); panel && panel == g_main->focus) panel->RenderSlot(0);
}

// The list scrolls, so a panel's id does not tell its slot; Slot() is asked instead, and panels on
// ordinary slots are left alone.
void RenderAutoSavePanels() {
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (CSaveMenu* panel = Panel(id); panel && panel->Slot() >= SAVE_AUTO_FIRST) panel->RenderSlot(0);
}
