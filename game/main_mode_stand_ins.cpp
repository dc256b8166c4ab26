// Stand-ins for what the interface modes call of screens and operations that arrive with their own
// parts (the save and load menu, the settings, the event chart, the bars, the confirmation window,
// the backlog screen, the exit picture, loading a save and its modes). Each says once on stderr that
// its part is not built and leaves its slot empty, so that the modes move on as with a screen that has
// nothing to show; each goes when its part lands.

#include <cstdio>
#include <string>

#include "engine/util/list.h"
#include "game/button_table.h"
#include "game/config.h"
#include "game/edition.h"
#include "game/game_data.h"
#include "game/game_state.h"
#include "game/main.h"
#include "game/main_mode.h"
#include "game/object_manager.h"
#include "game/read_marks.h"
#include "game/save_file.h"
#include "game/script_runner.h"
#include "scene/audio/sound_objects.h"
#include "scene/text/message_window.h"

namespace {

// The text of a slot: the first form with the slot's number (from 1) below the auto-saves, the second
// with the auto-save's number (from 1).
std::string SlotText(int slot, int text, int autoText) {
    char line[256];
    if (slot >= SAVE_AUTO_FIRST)
        std::snprintf(line, sizeof line, GetEdition().Text(autoText), slot - SAVE_AUTO_FIRST + 1);
    else
        std::snprintf(line, sizeof line, GetEdition().Text(text), slot + 1);
    return line;
}

}  // namespace

void CMain::ClearScene(int time) {
    // What the present scene allows: the status message, the focus and the message layer go, and
    // the screen fades out to black. The sounds and the pictures stay until clearing is built.
    ReportNotBuilt("clearing the scene");
    CloseInfoMessage();
    ClearFocus();
    CloseMessageWindow();
    CloseMessageText();
    CloseNameWindow();
    CloseNameText();
    CloseFace();
    CloseDayWindow();
    FadeOutToBlack(time, 0, 100, 100, g_system.screenWidth / 2, g_system.screenHeight / 2, 0);
}

int CMain::LoadGame(int slot, const GameState* state) {
    (void)state;
    ReportNotBuilt("loading a save");
    // A rebuild from the live block gives the script its wait back; a slot or a snapshot is refused.
    if (slot < 0) {
        g_wait = g_gameState.savedWait;
        return 1;
    }
    return 0;
}

int CMain::ConfirmLoad(int slot) {
    // Only a slot that holds a save is loaded; any other is refused while the game goes on.
    if (slot < 0 || slot >= SAVE_SLOTS || SaveSlotEmpty(g_saveHeaders[slot])) {
        ShowInfoMessage(SlotText(slot, TEXT_SLOT_EMPTY, TEXT_AUTO_SLOT_EMPTY).c_str(), 1);
        PlaySystemSound(SYSSE_FAIL);
        return 0;
    }
    loadSlot = slot;
    ClearScene(50);
    g_wait = SWAIT_IDLE;
    g_mode = GMODE_LOADING;
    return 1;
}

void CMain::UpdateLoadModes() {
    switch (g_mode) {
        case GMODE_LOADING:
            UpdateModeLoading();
            break;
        case GMODE_LOADED:
            UpdateModeLoaded();
            break;
        case GMODE_BACK_LOAD:
            UpdateModeBackLoad();
            break;
        default:
            break;
    }
}

void CMain::UpdateModeLoading() {
    if (g_transition || g_messageWindow) return;
    if (!LoadGame(loadSlot, nullptr)) {
        // Refused: the game that was running is put back and goes on.
        LoadGame(-1, nullptr);
        g_mode = GMODE_PLAY;
        returnMode = GMODE_PLAY;
        ShowInfoMessage(SlotText(loadSlot, TEXT_SLOT_EMPTY, TEXT_AUTO_SLOT_EMPTY).c_str(), 1);
        return;
    }
    g_mode = GMODE_LOADED;
    SkipCommand();
    g_inScenario = 1;
}

void CMain::UpdateModeLoaded() {
    if (g_transition) return;
    returnMode = GMODE_PLAY;
    g_mode = GMODE_PLAY;
    const Edition& edition = GetEdition();
    std::string text;
    switch (loadSlot) {
        case -4:
            text = edition.Text(TEXT_BACK_TO_CHOICE);
            break;
        case -3:
            text = edition.Text(TEXT_SKIP_STOPPED);
            break;
        case -2:
            text = edition.Text(TEXT_SKIP_UNREAD);
            break;
        case -1:
            if (!g_extraMode) text = edition.Text(TEXT_SKIP_REACHED);
            break;
        default:
            if (loadSlot >= 0) text = SlotText(loadSlot, TEXT_LOADED_SLOT, TEXT_LOADED_AUTO);
            break;
    }
    if (!text.empty()) ShowInfoMessage(text.c_str(), 0);
}

void CMain::UpdateModeBackLoad() {
    if (g_transition || g_messageWindow) return;
    loadSlot = -4;
    // Without a snapshot there is nothing to go back to, and slot 0's file is not it.
    GameState* last = g_snapshotList ? static_cast<GameState*>(g_snapshotList->GetLast()) : nullptr;
    const int loaded = last ? LoadGame(0, last) : 0;
    if (last) {
        g_snapshotList->Remove(last);
        delete last;
    }
    if (!loaded) {
        LoadGame(-1, nullptr);
        g_mode = GMODE_PLAY;
        return;
    }
    SkipCommand();
    g_mode = GMODE_LOADED;
}

void CMain::OpenSaveMenu(int load) {
    saveMenuLoad = load;
    ReportNotBuilt("save and load menu");
}

void CMain::CloseSaveMenu() {
    ReportNotBuilt("save and load menu");
}

void CMain::OpenConfigMenu() {
    ReportNotBuilt("settings menu");
}

void CMain::CloseConfigMenu() {
    ReportNotBuilt("settings menu");
}

void CMain::OpenEventSheet(int group) {
    (void)group;
    ReportNotBuilt("event chart");
}

void CMain::CloseEventSheet() {
    ReportNotBuilt("event chart");
}

void CMain::RefreshSaveInfo() {
    // Only a focused save panel with its pop-up has anything to refresh.
    if (!focus || !g_popup || !g_buttonObjects) return;
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (g_buttonObjects[id] == focus) ReportNotBuilt("save pop-up");
}

void AskConfirmation(int type) {
    int ask = 1;
    switch (type) {
        case CHECK_SAVE:
            ask = g_mode == GMODE_SAVEMENU ? g_config.askSaveInMenu : g_config.askQuickSave;
            break;
        case CHECK_LOAD:
            ask = g_mode == GMODE_SAVEMENU ? g_config.askLoadInMenu : g_config.askQuickLoad;
            break;
        case CHECK_BACK_TO_CHOICE:
            ask = g_config.askBackToChoice;
            break;
        case CHECK_SKIP_TO_CHOICE:
            ask = g_config.askSkipToChoice;
            break;
        case CHECK_TITLE:
            ask = g_config.askTitle;
            break;
        case CHECK_QUIT:
            ask = g_config.askQuit;
            break;
        default:
            break;
    }
    if (!ask) {
        g_checkAnswer = 1;
        return;
    }
    // A question that cannot be shown is never answered yes.
    ReportNotBuilt("confirmation window");
    g_checkAnswer = 0;
}

void OpenBacklogScreen() {
    ReportNotBuilt("backlog screen");
}

void ShowExitPicture() {
    ReportNotBuilt("exit picture");
}

void OpenSystemBar() {
    ReportNotBuilt("system bar");
}

void OpenTabBar() {
    ReportNotBuilt("title bar");
}

void RenderFocusedSlot() {
    if (!g_main || !g_main->focus || !g_buttonObjects) return;
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
        if (g_buttonObjects[id] == g_main->focus) ReportNotBuilt("save and load menu");
}
