// The interface modes: the machine that carries each mode on at the end of every update (waiting for
// what the mode waits for, then doing its work and setting the next mode), the button actions that
// start or end one, and the script's story and auto/skip switches. The input that leads to them is in
// main_input.cpp.

#include "game/controller/main_mode.h"
#include "engine/input/input.h"
#include "engine/sound/wave.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/exit_picture.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "platform/window.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "scene/visual/mouse_cursor.h"
#include "scene/visual/movie.h"

CObject* g_backlogManager = nullptr;
CObject* g_configMenu = nullptr;
CObject* g_eventSheet = nullptr;

namespace {

enum { PANEL_IN_PLACE = 3, PANEL_GONE = 0, SCREEN_OPEN = 2 };

bool ClickedAway() {
    return (g_mouseRight & MOUSE_PRESSED) || (g_trigger & INPUT_CANCEL);
}

bool ChoiceOpen() {
    return g_selectMenu || g_selectButtons;
}

bool TransitionOrWindow() {
    return g_transition || g_messageWindow;
}

// The ten save panels all have this slide state (a panel not on the screen counts as any).
bool PanelsAre(int state) {
    for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id) {
        CObject* panel = g_buttonObjects && GetButton(id) ? g_buttonObjects[id] : nullptr;
        if (panel && panel->state != state) return false;
    }
    return true;
}

bool ScreenOpen(CObject* screen) {
    return screen && screen->state == SCREEN_OPEN;
}

// The id of the focused button, -1 when none has the focus.
int FocusedId(CObject* focus) {
    if (!focus || !g_buttonObjects) return -1;
    for (int id = 0; id < g_system.buttonCount; ++id)
        if (g_buttonObjects[id] == focus) return id;
    return -1;
}

bool FocusIsPanel(CObject* focus) {
    const ButtonEntry* entry = GetButton(FocusedId(focus));
    return entry && entry->kind == BTN_SAVESLOT;
}

}  // namespace

// The settings menu or the event chart, whichever g_mode shows, closes and the story comes back: the
// script goes on when it opened the screen, the message window returns otherwise.
void LeaveListScreen(CMain& main, bool cancelSound) {
    const bool config = g_mode == GMODE_CONFIG;
    if (config)
        main.CloseConfigMenu();
    else
        main.CloseEventSheet();
    main.ShowMessageLayer();
    if (cancelSound) PlaySystemSound(SYSSE_CANCEL);
    if (g_wait == (config ? SWAIT_CONFIG : SWAIT_EVENTSHEET)) {
        g_mode = GMODE_PLAY;
        g_wait = SWAIT_RUN;
    } else {
        g_mode = GMODE_WINDOW_RETURN;
    }
}

bool BacklogCanOpen() {
    const ButtonEntry* backlog = GetButton(BUTTON_BACKLOG);
    return backlog && (backlog->waitMask & static_cast<uint32_t>(g_wait)) && g_backlogList &&
           g_backlogList->GetCount() > 0;
}

int ButtonAllowed(int id) {
    const ButtonEntry* entry = GetButton(id);
    return entry && (entry->modeMask & static_cast<uint32_t>(g_mode)) &&
                   (entry->waitMask & static_cast<uint32_t>(g_wait))
               ? 1
               : 0;
}

// ---- The script's switches

void CMain::CmdEnterScenario() {
    g_inScenario = 1;
}

void CMain::CmdLeaveScenario() {
    g_inScenario = 0;
}

void CMain::CmdMovie(const char* file, int volume, int start) {
    if (g_headless || g_config.moviesOff) return;
    ObjectParams p;
    p.text = file;
    p.word[MOVIE_WORD_VOLUME] = volume;
    p.word[MOVIE_WORD_START] = start;
    AddObject(new CMovie, &p);
    g_wait = SWAIT_MOVIE;
}

void CMain::CmdShowCursor() {
    if (cursor) cursor->Show();
}

void CMain::CmdHideCursor() {
    if (cursor) cursor->Hide();
}

void CMain::CmdCancelAutoSkip() {
    if (g_mode == GMODE_AUTO || g_mode == GMODE_SKIP) {
        returnMode = GMODE_PLAY;
        g_mode = GMODE_PLAY;
    }
}

// ---- The mode machine

namespace {

// Yes to a save: the file first; the success text, the last saved slot and the sound only for a save
// that was written (a failed one has said why).
void SaveConfirmed(CMain& main) {
    if (main.ConfirmSave(main.loadSlot)) {
        PlaySystemSound(SYSSE_SAVE);
        RenderFocusedSlot();
        main.RefreshSaveInfo();
    } else {
        PlaySystemSound(SYSSE_FAIL);
    }
}

// The start of the sequences that rebuild the scene (back to a choice, on to the next one, the title):
// the screen fades out while the script stands still. The wait it stood at is kept in the live block,
// so that a rebuild without anything to load gives it back.
void FadeOutForRebuild(CMain& main) {
    main.ClearScene(50);
    g_gameState.savedWait = g_wait;
    g_wait = SWAIT_IDLE;
}

// The reading mode to go back to after a question asked from play; a pending choice is always
// answered in play.
int ReadingMode(const CMain& main) {
    return ChoiceOpen() ? GMODE_PLAY : main.returnMode;
}

// The open screen under a question of the system bar; it closes when the answer is yes.
int OpenScreenMode() {
    if (ScreenOpen(g_configMenu)) return GMODE_CONFIG;
    if (ScreenOpen(g_eventSheet)) return GMODE_EVENTSHEET;
    return GMODE_SAVEMENU;
}

void CloseOpenScreen(CMain& main) {
    switch (OpenScreenMode()) {
        case GMODE_CONFIG:
            main.CloseConfigMenu();
            break;
        case GMODE_EVENTSHEET:
            main.CloseEventSheet();
            break;
        default:
            main.CloseSaveMenu();
            break;
    }
}

}  // namespace

void CMain::UpdateMode() {
    const bool input = !g_ignoreInput;
    switch (g_mode) {
        case GMODE_WINDOW_HIDDEN: {
            const bool hiding = g_messageWindow && g_messageWindow->state == CObject::EASE_HIDING;
            const bool pressed = (g_mouseLeft & MOUSE_PRESSED) || (g_mouseRight & MOUSE_PRESSED) ||
                                 (g_mouseMiddle & MOUSE_PRESSED) ||
                                 (g_trigger & (INPUT_DECIDE | INPUT_CANCEL | INPUT_THIRD)) ||
                                 (actionBits & ACTION_HIDE);
            if (input && !hiding && pressed) {
                ShowMessageLayer();
                PlaySystemSound(SYSSE_SELECT);
                g_mode = GMODE_WINDOW_RETURN;
            }
            break;
        }
        case GMODE_WINDOW_RETURN:
            if (g_messageWindow && g_messageWindow->state == CObject::EASE_APPEARING) break;
            for (CObject* object : {g_messageText, g_nameText, g_face})
                if (object) object->Show();
            for (CObject* line : g_messageLines)
                if (line) line->Show();
            g_mode = ReadingMode(*this);
            break;
        case GMODE_SLOT_CONFIRM:
            if (g_checkWindow) break;
            if (g_checkAnswer && saveMenuLoad) {
                // Refused (a slot that does not read whole): the game goes on where it was.
                if (!ConfirmLoad(loadSlot)) g_mode = ReadingMode(*this);
                break;
            }
            if (g_checkAnswer) SaveConfirmed(*this);
            g_mode = ReadingMode(*this);
            break;
        case GMODE_SAVEMENU_OPENING:
            if (!PanelsAre(PANEL_IN_PLACE)) break;
            OpenSystemBar();
            OpenTabBar();
            g_mode = GMODE_SAVEMENU;
            break;
        case GMODE_SAVEMENU:
            if (input && ClickedAway()) {
                CloseSaveMenu();
                ShowMessageLayer();
                PlaySystemSound(SYSSE_CANCEL);
                g_mode = GMODE_SAVEMENU_CLOSING;
            }
            break;
        case GMODE_SAVEMENU_CLOSING:
            if (!PanelsAre(PANEL_GONE)) break;
            if (g_wait == SWAIT_SAVEMENU) {
                // The script opened the menu: it goes on at once, straight into play; the texts it
                // left are not shown again.
                g_wait = SWAIT_RUN;
                g_mode = GMODE_PLAY;
            } else {
                g_mode = GMODE_WINDOW_RETURN;
            }
            break;
        case GMODE_SAVEMENU_CONFIRM:
            if (g_checkWindow) break;
            if (g_checkAnswer && saveMenuLoad) {
                // A load that is refused (a slot that does not read whole) leaves the menu open.
                if (ConfirmLoad(loadSlot))
                    CloseSaveMenu();
                else
                    g_mode = GMODE_SAVEMENU;
                break;
            }
            if (g_checkAnswer) SaveConfirmed(*this);
            g_mode = GMODE_SAVEMENU;
            break;
        case GMODE_LOADING:
        case GMODE_LOADED:
        case GMODE_BACK_LOAD:
            UpdateLoadModes();
            break;
        case GMODE_TO_TITLE:
            if (TransitionOrWindow()) break;
            ResetGameState();
            ClearBacklog();
            ClearSnapshots();
            LoadScript(g_system.titleScript, g_system.titleEntry);
            g_wait = SWAIT_RUN;
            g_mode = GMODE_PLAY;
            break;
        case GMODE_EXITING:
            if (!TransitionOrWindow()) g_mode = GMODE_QUITTING;
            break;
        case GMODE_CONFIG_OPENING:
            if (g_configMenu && g_configMenu->state != SCREEN_OPEN) break;
            OpenSystemBar();
            OpenTabBar();
            g_mode = GMODE_CONFIG;
            break;
        case GMODE_EVENTSHEET_OPENING:
            if (g_eventSheet && g_eventSheet->state != SCREEN_OPEN) break;
            OpenSystemBar();
            g_mode = GMODE_EVENTSHEET;
            break;
        case GMODE_CONFIG:
        case GMODE_EVENTSHEET: {
            if (!input || !ClickedAway()) break;
            LeaveListScreen(*this, true);
            break;
        }
        case GMODE_AUTO:
            if (!input || FocusIsPanel(focus)) break;
            if (ClickedAway() || (actionBits & ACTION_AUTO)) {
                ClearFocus();
                returnMode = GMODE_PLAY;
                g_mode = GMODE_PLAY;
            }
            break;
        case GMODE_SKIP: {
            if (!input) break;
            const bool pressed = (g_mouseLeft & MOUSE_PRESSED) || (g_mouseRight & MOUSE_PRESSED) ||
                                 (g_trigger & (INPUT_DECIDE | INPUT_CANCEL));
            if (pressed || g_wait == SWAIT_CHOICE_MENU || g_wait == SWAIT_CHOICE_BUTTONS ||
                (g_config.skipReadOnly && !IsTextRead())) {
                returnMode = GMODE_PLAY;
                g_mode = GMODE_PLAY;
            }
            break;
        }
        case GMODE_BACK_CONFIRM:
        case GMODE_SKIPCHOICE_CONFIRM:
            if (g_checkWindow) break;
            if (!g_checkAnswer) {
                g_mode = GMODE_PLAY;
                break;
            }
            FadeOutForRebuild(*this);
            g_mode = g_mode == GMODE_BACK_CONFIRM ? GMODE_BACK_LOAD : GMODE_SKIPCHOICE_RUN;
            break;
        case GMODE_SKIPCHOICE_RUN:
            if (TransitionOrWindow()) break;
            loadSlot = -1;
            SkipToUnread();
            g_gameState.savedWait = g_wait;
            LoadGame(-1, nullptr);
            if (g_extraMode)
                g_mode = g_replayScene < 0 ? GMODE_EVENT_GALLERY : GMODE_REPLAY_GALLERY;
            else
                g_mode = GMODE_LOADED;
            break;
        case GMODE_TITLE_CONFIRM:
        case GMODE_QUIT_CONFIRM: {
            if (g_checkWindow) break;
            if (!g_checkAnswer) {
                g_mode = OpenScreenMode();
                break;
            }
            const bool quit = g_mode == GMODE_QUIT_CONFIRM;
            CloseOpenScreen(*this);
            ClearScene(quit ? 200 : 50);
            if (quit) {
                PlaySystemVoice(15);
            } else {
                g_inScenario = 0;
            }
            g_wait = SWAIT_IDLE;
            if (quit) ShowExitPicture();
            g_mode = quit ? GMODE_EXITING : GMODE_TO_TITLE;
            break;
        }
        case GMODE_BACKLOG:
            if (g_messageWindow && g_messageWindow->state == CObject::EASE_HIDING) break;
            if (!input || !ClickedAway()) break;
            if (g_backlogManager) g_backlogManager->Close();
            g_backlogManager = nullptr;
            ShowMessageLayer();
            PlaySystemSound(SYSSE_CANCEL);
            ClearFocus();
            scrollDrag = 0;
            sliderDrag = 0;
            g_mode = GMODE_WINDOW_RETURN;
            break;
        case GMODE_QUITTING:
            if (!g_systemVoiceWave || !g_systemVoiceWave->IsPlaying()) platform::PostQuit(0);
            break;
        default:
            // Play, the galleries and the picture viewer: their objects drive them.
            break;
    }
}
