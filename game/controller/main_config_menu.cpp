// The screens of the settings and of the text history as the controller opens and closes them, and
// what the input asks of them: the backlog's pages and scroll, the settings' labels and heights.

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/backlog.h"
#include "menu/config_menu.h"
#include "menu/event_sheet.h"
#include "menu/save_menu.h"
#include "menu/scroll_bar.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "menu/title_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"

namespace {

enum { LIST_TOP = 35, TITLE_ROW_CONFIG = 2, VOICE_FADE = 20 };

CConfigMenu* ConfigMenu() {
    return dynamic_cast<CConfigMenu*>(g_configMenu);
}

// The text colour of the character that owns a text (the speaker of the message and of the name).
uint32_t OwnerColour(int owner) {
    if (g_charColours && owner >= 0 && owner < g_system.charCount)
        return static_cast<uint32_t>(g_charColours[owner]) & 0xFFFFFF;
    return 0xFFFFFF;
}

}  // namespace

// ---- The backlog screen

void OpenBacklogScreen() {
    ObjectParams p;
    p.record = g_backlogList;
    g_backlogManager = AddObject(new CBackLogManager, &p);
}

void BacklogPage(int forward) {
    CBackLogManager* manager = dynamic_cast<CBackLogManager*>(g_backlogManager);
    if (!manager) return;
    if (forward)
        manager->PageForward();
    else
        manager->PageBack();
}

void BacklogMoveEntries(int delta) {
    if (CBackLogManager* manager = dynamic_cast<CBackLogManager*>(g_backlogManager))
        manager->MoveEntries(delta);
}

// ---- The settings

void ConfigRefreshLabel(int label) {
    if (CConfigMenu* menu = ConfigMenu()) menu->RefreshLabel(label);
}

int ConfigPageTop(int tab) {
    CConfigMenu* menu = ConfigMenu();
    return menu ? menu->PageHeight(tab) : 0;
}

int ListPageHeight(CObject* screen) {
    CConfigMenu* menu = ConfigMenu();
    if (menu && screen == menu) return menu->TotalHeight();
    if (screen && screen == g_eventSheet) return static_cast<CEventSheet*>(screen)->pageHeight;
    return 0;
}

void CMain::OpenConfigMenu() {
    configChanged = 0;
    CConfigMenu* menu = ConfigMenu();
    if (!menu) return;
    menu->CreateControls();

    const int sw = g_system.screenWidth, sh = g_system.screenHeight, bar = g_system.barSize;
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = sw - bar;
    p.word[ObjectParams::WORD_Y] = LIST_TOP;
    p.word[ObjectParams::WORD_WIDTH] = sw;
    p.word[ObjectParams::WORD_HEIGHT] = sh - bar - LIST_TOP;
    p.word[9] = g_config.configScroll;
    p.word[10] = sh - bar - CConfigMenu::STRIP;
    p.word[11] = menu->TotalHeight();
    g_scrollBar = static_cast<CScrollBar*>(AddObject(new CScrollBar, &p));
    if (g_buttonObjects) g_buttonObjects[0] = g_scrollBar;
    // The bar holds its position within the page; a remembered scroll beyond it (a damaged file, or
    // pages that have become shorter) would show the page where the bar is not.
    if (g_scrollBar && g_scrollBar->position != g_config.configScroll) {
        g_config.configScroll = g_scrollBar->position;
        menu->Refresh();
    }

    ObjectParams title;
    title.word[ObjectParams::WORD_ID] = TITLE_ROW_CONFIG;
    AddObject(new CTitleBar, &title);

    if (!g_mouseActive) {
        ScrollConfigTo(g_config.focusConfig);
        FocusButton(g_config.focusConfig);
    }
    if (CVoice* voice = dynamic_cast<CVoice*>(g_voice)) voice->FadeOut(VOICE_FADE);
}

void CMain::CloseConfigMenu() {
    if (g_configMenu) g_configMenu->Close();
    CloseScrollAndTitle();
    if (g_systemBar) g_systemBar->Close();
    if (g_tabBar) g_tabBar->Close();
    ClearFocus();
    if (configChanged) {
        // The texts on the screen and the save panels' summaries take the new colours.
        for (CObject* text : {g_messageText, g_nameText}) {
            if (CString* s = dynamic_cast<CString*>(text)) {
                s->SetColour(static_cast<int>(OwnerColour(s->owner)));
                s->Refresh();
            }
        }
        for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL && g_buttonObjects; ++id)
            if (CSaveMenu* panel = dynamic_cast<CSaveMenu*>(g_buttonObjects[id])) panel->RenderSlot(0);
    }
    // Written on every closing, changed or not.
    WriteSettings();
    scrollDrag = 0;
    sliderDrag = 0;
}
