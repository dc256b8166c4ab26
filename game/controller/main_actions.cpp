// What each button of the button table does when the player clicks it or presses decide on it (and
// F5, F6, F7 for the save, load and settings buttons): start an interface mode, ask a question, change
// a setting or scroll a list. Every action ends with a sound, the refusal's when it was refused; a
// refusal also says why in a status message.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/dsound.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/auto_mode_bar.h"
#include "menu/control_bar.h"
#include "menu/save_bar.h"
#include "menu/scroll_bar.h"
#include "menu/slider.h"
#include "platform/codepage.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/system_sounds.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "scene/visual/mouse_cursor.h"

namespace {

// These ids are also offsets: a branch subtracts the FIRST value and indexes a table or page with
// the rest. Save tabs 35 to 39 pick one of five pages and gallery tabs 45 to 48 one of four rows,
// so a range and its table must change together.
enum { SCROLL_UP = 12, SCROLL_DOWN = 23, FIRST_CONFIG_TAB = 31, LAST_CONFIG_TAB = 34 };
enum { FIRST_SAVE_TAB = 35, LAST_SAVE_TAB = 39, FIRST_GALLERY_TAB = 45, LAST_GALLERY_TAB = 48 };
enum { FULL_SCREEN_FIRST = 52, FULL_SCREEN_LAST = 53, CURSOR_FIRST = 54, CURSOR_LAST = 56 };
enum { GRADIENT_FIRST = 109, GRADIENT_LAST = 112, FONT_PREVIOUS = 104, FONT_NEXT = 105 };
enum { FIRST_ASSIGN = 123, LAST_ASSIGN = 128 };
enum { FONT_COLOUR_LABELS = 7 };

// True with either form of choice on the screen. Auto mode and both skips are refused then, and a
// save from the panels in play leaves returnMode alone.
bool ChoiceOpen() {
    return g_selectMenu || g_selectButtons;
}

// Both ends of a pair belong to the range, so a single id is written as {30, 30}.
bool InRanges(int id, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& range : ranges)
        if (id >= range.first && id <= range.second) return true;
    return false;
}

// The three id tests must not overlap, since the first that matches in ExecuteCommand wins.
// Together with the font ids 104 and 105 and the key ids 123 to 128 they cover 52 to 146 without a
// gap.
bool IsSlider(int id) {
    return InRanges(id, {{30, 30}, {93, 94}, {113, 113}, {115, 119}});
}

bool IsChoiceButton(int id) {
    return InRanges(id, {{52, 66}, {69, 92}, {95, 100}, {106, 112}, {129, 146}});
}

bool IsCheckBox(int id) {
    return InRanges(id, {{67, 68}, {101, 103}, {114, 114}, {120, 122}});
}

// A group of ids that follows the fixed entries: base .. base + count - 1.
bool InGroup(int id, int base, int count) {
    // A count of 0 makes the group empty. With base 200 and count 12 the ids 200 to 211 belong to
    // it and 212 does not.
    return count > 0 && id >= base && id < base + count;
}

// The edition's text serves as the format, so it must hold exactly one conversion, for an int. A
// result longer than 255 bytes is cut.
std::string Formatted(int text, int number) {
    char line[256];
    std::snprintf(line, sizeof line, GetEdition().Text(text), number);
    return line;
}

// Nothing is redrawn while no settings menu exists, because ConfigRefreshLabel looks the menu up
// first.
void RefreshAllLabels() {
    for (int label = 0; label < g_system.configStringCount; ++label)
        ConfigRefreshLabel(label);
}

// The face after the current one in a walk of the list (backwards for the previous face); the
// default face when the current one is not listed or the list is empty.
std::string NextFace(CList* names, bool backwards) {
    // The names are copied so that the order can be reversed without touching the list itself.
    std::vector<std::string> faces;
    if (names)
        for (void* p = names->GetFirst(); p; p = names->GetNext())
            faces.emplace_back(static_cast<const char*>(p));
    // Reversing turns "next" into "previous", and the modulo below wraps at the end. With A, B, C
    // and current A, forwards gives B; backwards the order is C, B, A, A stands last, and the wrap
    // gives C.
    if (backwards) std::reverse(faces.begin(), faces.end());
    // The length is bounded by the field, so a name that fills it without a final zero is still
    // read within it.
    const std::string current(g_config.fontFace, strnlen(g_config.fontFace, sizeof g_config.fontFace));
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i] == current) return faces[(i + 1) % faces.size()];
    return std::string(g_system.defaultFont, strnlen(g_system.defaultFont, sizeof g_system.defaultFont));
}

}  // namespace

namespace {

// A save panel: loadSlot := its slot; in the menu it saves or loads as the menu was opened, beside
// the save bar in play it always saves.
void PanelAction(CMain& main, int id, const std::function<void(const std::string&)>& refuse) {
    const Edition& edition = GetEdition();
    // The first panel shows the slot savePage, the next ones the slots after it. With savePage 24
    // the third panel is slot 26.
    const int slot = g_config.savePage + id - BUTTON_FIRST_PANEL;
    main.loadSlot = slot;
    // The range is tested before the header is read; a slot outside the array counts as empty and
    // its header is never touched.
    const bool empty = slot < 0 || slot >= SAVE_SLOTS || SaveSlotEmpty(g_saveHeaders[slot]);
    if (g_mode == GMODE_SAVEMENU && !main.saveMenuLoad) {
        // Slots from SAVE_AUTO_FIRST on cannot be saved to by hand, though they can be loaded.
        if (slot >= SAVE_AUTO_FIRST) {
            refuse(edition.Text(TEXT_AUTOSAVE_ONLY));
            return;
        }
        AskConfirmation(CHECK_SAVE);
        g_mode = GMODE_SAVEMENU_CONFIRM;
    } else if (g_mode == GMODE_SAVEMENU) {
        if (empty) {
            // Slots count from 0 but the message counts from 1: slot 0 is named 1, and among the
            // automatic ones slot 99 is named 1.
            refuse(slot < SAVE_AUTO_FIRST ? Formatted(TEXT_SLOT_EMPTY, slot + 1)
                                          : Formatted(TEXT_AUTO_SLOT_EMPTY, slot - 98));
            return;
        }
        AskConfirmation(CHECK_LOAD);
        g_mode = GMODE_SAVEMENU_CONFIRM;
    } else {
        // The panels beside the save bar in play always save.
        if (g_messageText) static_cast<CString*>(g_messageText)->FinishAll();
        if (slot >= SAVE_AUTO_FIRST) {
            refuse(edition.Text(TEXT_AUTOSAVE_ONLY));
            return;
        }
        // Cleared before the question, so that this confirmation stands for a save even if the
        // menu was last used to load.
        main.saveMenuLoad = 0;
        AskConfirmation(CHECK_SAVE);
        // While a choice is open returnMode keeps its earlier value; otherwise it remembers the
        // mode that the question interrupts.
        if (!ChoiceOpen()) main.returnMode = g_mode;
        g_mode = GMODE_SLOT_CONFIRM;
    }
}

}  // namespace

// Fixed ids have their own cases; the default branch tests ranges in order, then the groups whose
// bases come from the system data. A break leads to the one sound call at the end, so a case that
// must stay silent has to return.
void CMain::ExecuteCommand(int id) {
    int sound = SYSSE_SELECT;
    // Holds sound by reference, so a refusal also changes what is played at the end, even when it
    // is made inside PanelAction. It must not be kept beyond this call.
    const std::function<void(const std::string&)> refuse = [&](const std::string& text) {
        ShowInfoMessage(text.c_str(), 1);
        sound = SYSSE_FAIL;
    };
    const Edition& edition = GetEdition();
    // There may be no entry for the id, so the branches below test the pointer before they use it.
    ButtonEntry* entry = GetButton(id);
    switch (id) {
        // Id 0 is the scroll bar, which OpenConfigMenu puts at index 0 of the button objects. A
        // click beside the thumb moves a page, a click on it begins a drag.
        case 0:
            if (!g_scrollBar) break;
            switch (g_scrollBar->HitTestThumb(g_mouseX, g_mouseY)) {
                case CScrollBar::ABOVE_THUMB:
                    PageUp();
                    break;
                case CScrollBar::BELOW_THUMB:
                    PageDown();
                    break;
                default:
                    // The drag of the thumb is silent.
                    dragPosition = g_scrollBar->position;
                    // The bar's position and the pointer's height are kept together as the
                    // starting point of the drag.
                    dragPointerY = g_mouseY;
                    scrollDrag = 1;
                    return;
            }
            break;
        case CControlBar::FIRST_BUTTON:
            CControlBar::TogglePin();
            break;
        case BUTTON_HIDE_WINDOW:
            g_ignoreInput = 1;
            HideMessageLayer();
            g_mode = GMODE_WINDOW_HIDDEN;
            ClearFocus();
            break;
        case BUTTON_REPLAY_VOICE: {
            CString* text = static_cast<CString*>(g_messageText);
            // A missing message and a message whose voice cannot be replayed get the same refusal.
            if (!text || !text->ReplayVoice()) refuse(edition.Text(TEXT_NO_VOICE));
            break;
        }
        case BUTTON_BACK_TO_CHOICE:
            if (!g_snapshotList || g_snapshotList->GetCount() == 0) {
                refuse(edition.Text(TEXT_NO_EARLIER_CHOICE));
                break;
            }
            AskConfirmation(CHECK_BACK_TO_CHOICE);
            g_mode = GMODE_BACK_CONFIRM;
            break;
        case BUTTON_BACKLOG:
            if (!g_backlogList || g_backlogList->GetCount() == 0) {
                refuse(edition.Text(TEXT_NO_BACKLOG));
                break;
            }
            HideMessageLayer();
            CloseInfoMessage();
            OpenBacklogScreen();
            ClearFocus();
            // The backlog gives back the mode it was opened from, as when the keys open it.
            returnMode = g_mode;
            g_mode = GMODE_BACKLOG;
            break;
        case BUTTON_AUTO:
            if (ChoiceOpen()) {
                refuse(edition.Text(TEXT_NOT_AT_CHOICE));
                break;
            }
            autoCounter = 0;
            g_ignoreInput = 1;
            g_mode = GMODE_AUTO;
            ClearFocus();
            break;
        case BUTTON_SKIP:
            // An open choice refuses first. Unread text refuses only while skipReadOnly is on.
            if (ChoiceOpen()) {
                refuse(edition.Text(TEXT_NOT_AT_CHOICE));
            } else if (g_config.skipReadOnly && !IsTextRead()) {
                refuse(edition.Text(TEXT_UNREAD_NO_SKIP));
            } else {
                g_ignoreInput = 1;
                g_mode = GMODE_SKIP;
                ClearFocus();
            }
            break;
        case BUTTON_SKIP_TO_CHOICE:
            // Unlike the plain skip, this one needs read text whatever skipReadOnly says, and it
            // asks before it starts.
            if (ChoiceOpen()) {
                refuse(edition.Text(TEXT_NOT_AT_CHOICE));
            } else if (!IsTextRead()) {
                refuse(edition.Text(TEXT_UNREAD_NO_SKIP));
            } else {
                AskConfirmation(CHECK_SKIP_TO_CHOICE);
                g_mode = GMODE_SKIPCHOICE_CONFIRM;
            }
            break;
        case BUTTON_SAVE_MENU:
        case BUTTON_LOAD_MENU:
            // One flag blocks saving and loading alike; replayScene only selects the wording, with
            // 0 already counting as a replay.
            if (g_extraScene) {
                refuse(edition.Text(g_replayScene >= 0 ? TEXT_NOT_IN_REPLAY : TEXT_NOT_IN_EVENT));
                break;
            }
            ClearFocus();
            OpenSaveMenu(id == BUTTON_LOAD_MENU ? 1 : 0);
            HideMessageLayer();
            PlaySystemVoice(id == BUTTON_LOAD_MENU ? 8 : 7);
            g_mode = GMODE_SAVEMENU_OPENING;
            break;
        case BUTTON_CONFIG:
            // Must come before OpenConfigMenu, which focuses the remembered button when the mouse
            // is not in use; clearing afterwards would lose that focus.
            ClearFocus();
            OpenConfigMenu();
            HideMessageLayer();
            PlaySystemVoice(11);
            g_mode = GMODE_CONFIG_OPENING;
            break;
        case SCROLL_UP:
        case SCROLL_DOWN:
            // Does not use refuse, because in the backlog the end of the scroll gives only the
            // failure sound, without a message.
            if (!(id == SCROLL_UP ? ScrollUp() : ScrollDown())) {
                sound = SYSSE_FAIL;
                if (g_mode != GMODE_BACKLOG) ShowInfoMessage(edition.Text(TEXT_NO_SCROLL), 1);
            }
            break;
        case CSaveBar::PIN_BUTTON:
            ToggleSaveBarPin();
            break;
        case BUTTON_TITLE:
            AskConfirmation(CHECK_TITLE);
            PlaySystemVoice(13);
            g_mode = GMODE_TITLE_CONFIRM;
            break;
        case BUTTON_QUIT:
            AskConfirmation(CHECK_QUIT);
            PlaySystemVoice(14);
            g_mode = GMODE_QUIT_CONFIRM;
            break;
        case BUTTON_CLOSE_MENU:
            // In a mode other than these three the button does nothing but sound.
            if (g_mode == GMODE_SAVEMENU) {
                CloseSaveMenu();
                ShowMessageLayer();
                g_mode = GMODE_SAVEMENU_CLOSING;
            } else if (g_mode == GMODE_CONFIG || g_mode == GMODE_EVENTSHEET) {
                LeaveListScreen(*this, false);
            }
            break;
        case CAutoModeBar::PIN_BUTTON:
            CAutoModeBar::TogglePin();
            break;
        case BUTTON_LEAVE_AUTO:
            // Both modes are set, so a later return to returnMode also ends in normal play and not
            // in auto mode.
            g_mode = GMODE_PLAY;
            returnMode = GMODE_PLAY;
            g_ignoreInput = 1;
            ClearFocus();
            break;
        case 40:
            MusicModePrevious();
            break;
        case 41:
            // A playing track starts again from the beginning. Its number is copied before
            // StopBgmA, so the restart does not depend on what the stop leaves in the state. With
            // no track the button acts as "next".
            if (g_gameState.bgmA >= 0) {
                const int track = g_gameState.bgmA;
                StopBgmA();
                PlayBgmA(track, 100, 0);
            } else {
                MusicModeNext();
            }
            break;
        case 42:
            MusicModeNext();
            break;
        case 43:
            StopBgmA();
            break;
        case 44:
            if (g_extraMode) g_extraMode->Close();
            break;
        case FONT_PREVIOUS:
        case FONT_NEXT: {
            const std::string face = NextFace(FontNames(), id == FONT_PREVIOUS);
            // The whole field is zeroed first, so a short name leaves no bytes of a longer one
            // behind it.
            std::memset(g_config.fontFace, 0, sizeof g_config.fontFace);
            platform::CopyText(g_config.fontFace, sizeof g_config.fontFace, face.c_str());
            RefreshAllLabels();
            if (g_popup) g_popup->Refresh();
            // CloseConfigMenu reads this flag and then redraws the message, the name and the save
            // panels.
            configChanged = 1;
            break;
        }
        default:
            if (id >= BUTTON_FIRST_PANEL && id <= BUTTON_LAST_PANEL) {
                PanelAction(*this, id, refuse);
            } else if (IsSlider(id)) {
                StartSliderDrag();
            } else if (id >= FIRST_CONFIG_TAB && id <= LAST_CONFIG_TAB) {
                const int page = g_scrollBar ? g_scrollBar->page : 0;
                // The furthest scroll is the total height less one page, but not below 0. With a
                // height of 1500 and a page of 600 it is 900, so a tab that begins at 1200 scrolls
                // to 900 only.
                const int end = std::max(0, ListPageHeight(g_configMenu) - page);
                g_config.configScroll = std::max(0, std::min(ConfigPageTop(id - FIRST_CONFIG_TAB), end));
                if (g_scrollBar) g_scrollBar->SetScrollPos(g_config.configScroll);
                if (g_configMenu) g_configMenu->Refresh();
            } else if (id >= FIRST_SAVE_TAB && id <= LAST_SAVE_TAB) {
                // The second tab begins at 24, not 25.
                static const int kPages[] = {0, 24, 49, 74, 99};
                // The old page is needed for the signed distance given to RefreshSaveSlots: from
                // 24 to 74 it is 50, back again -50.
                const int old = g_config.savePage;
                g_config.savePage = kPages[id - FIRST_SAVE_TAB];
                if (g_scrollBar) g_scrollBar->SetScrollPos(g_config.savePage);
                RefreshSaveSlots(g_config.savePage - old);
            } else if (id >= FIRST_GALLERY_TAB && id <= LAST_GALLERY_TAB) {
                // Each row pairs the mode of a gallery with the system voice played on entering
                // it, in the order of the tabs.
                static const int kGalleries[][2] = {{GMODE_CG_GALLERY, 4},
                                                    {GMODE_MUSIC_GALLERY, 5},
                                                    {GMODE_REPLAY_GALLERY, 6},
                                                    {GMODE_EVENT_GALLERY, 10}};
                const int* gallery = kGalleries[id - FIRST_GALLERY_TAB];
                if (g_mode != gallery[0]) {
                    ExtraSwitchGallery(gallery[0]);
                    PlaySystemVoice(gallery[1]);
                }
            } else if (IsChoiceButton(id)) {
                // Choosing the value already set must stop here: ToggleFullScreen switches
                // whichever state is current, so a second click on the active button would
                // otherwise leave the mode it names.
                if (!entry || !entry->target || *entry->target == entry->value) break;
                if (id >= FULL_SCREEN_FIRST && id <= FULL_SCREEN_LAST) ToggleFullScreen();
                // Cursor buttons 54, 55 and 56 select cursor 0, 1 and 2.
                if (id >= CURSOR_FIRST && id <= CURSOR_LAST && cursor) cursor->SetId(id - CURSOR_FIRST);
                *entry->target = entry->value;
                // Runs after the new value is stored, so that the labels are redrawn with the new
                // setting.
                if (id >= GRADIENT_FIRST && id <= GRADIENT_LAST) {
                    RefreshAllLabels();
                    configChanged = 1;
                }
                if (g_configMenu) g_configMenu->Refresh();
            } else if (IsCheckBox(id)) {
                if (entry && entry->target) *entry->target = *entry->target == 0 ? 1 : 0;
                // Called for any of the check boxes; if another one was clicked, the sound focus
                // is merely set again to its present value.
                if (g_dsound) g_dsound->SetGlobalFocus(g_config.soundInBackground);
            } else if (id >= FIRST_ASSIGN && id <= LAST_ASSIGN) {
                ObjectParams p;
                // The six texts must follow each other in the order of the buttons: id 123 takes
                // the first, id 128 the sixth.
                p.text = edition.Text(TEXT_ASSIGN_KEY_A + (id - FIRST_ASSIGN));
                g_messageBox = AddObject(new CMessageBox, &p);
                keyAssign = 1;
                g_ignoreInput = 1;
            } else if (InGroup(id, g_system.fontColorButtonBase, 4 * g_system.fontColorCount)) {
                // Each colour owns four ids: sliders for red, green and blue, then a reset button.
                // Base + 6 is the blue slider of colour 1, base + 7 its reset.
                const int colour = (id - g_system.fontColorButtonBase) / 4;
                if ((id - g_system.fontColorButtonBase) % 4 == 3) {
                    ResetFontColour(colour);
                    // Labels of the font colours begin at 7, so colour 2 redraws label 9.
                    ConfigRefreshLabel(colour + FONT_COLOUR_LABELS);
                    const FontColorRecord& record = g_fontColors[colour];
                    // Read after the reset, so the three sliders, at the ids just before the
                    // button, move to the restored values. A button that is not live is skipped.
                    const int values[3] = {record.r, record.g, record.b};
                    for (int k = 0; k < 3; ++k)
                        if (CSlider* slider = dynamic_cast<CSlider*>(LiveButton(id - 3 + k)))
                            slider->SetValue(values[k]);
                } else {
                    StartSliderDrag();
                }
                configChanged = 1;
            } else if (InGroup(id, g_system.voiceSwitchButtonBase, g_system.voiceSwitchCount)) {
                if (entry && entry->target) *entry->target = *entry->target == 0 ? 1 : 0;
            } else if (InGroup(id, g_system.systemVoiceButtonBase, g_system.systemVoiceCount)) {
                // Without an entry the voice is -1, which is not refused for a missing flag.
                const int voice = entry ? entry->value : -1;
                const SystemVoiceRecord* record =
                    TableRecord(g_systemVoiceTable, TABLE_SYSTEMVOICE, id - g_system.systemVoiceButtonBase);
                const int flag = record ? record->flag : -1;
                // The tests run from left to right, so the flags are indexed only with a number
                // inside the array. A missing record gives flag -1 and counts as locked.
                const bool unlocked = flag >= 0 && flag < FLAG_COUNT && g_flags && g_flags[flag];
                if (voice >= 0 && !unlocked) {
                    refuse(edition.Text(TEXT_NEEDS_CLEAR));
                    break;
                }
                // Stored before the voice call, so that the call already finds the new choice in
                // place. A refused voice has left the switch above and changes nothing.
                if (entry && entry->target) *entry->target = voice;
                PlaySystemVoice(0);
            }
            // The confirmation window's buttons, the event chart and any other id: only the sound.
            break;
    }
    // Reached by all paths except the start of a thumb drag.
    PlaySystemSound(sound);
}
