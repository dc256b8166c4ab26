// The input of one update turned into one interface action: the drags of the scroll bar and of a
// slider, the key and controller-button assignment, the wheel, the direction keys moving the keyboard
// focus, the click or decide on the focused button, the right and middle clicks, the play shortcuts,
// the page keys, and at last the focus under the pointer. Each step that acts ends the update's input.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/anime/anime.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/sound/wave.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/auto_mode_bar.h"
#include "menu/button.h"
#include "menu/control_bar.h"
#include "menu/save_bar.h"
#include "menu/scroll_bar.h"
#include "menu/slider.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/system_sounds.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"

namespace {

// sliderDrag holds one of these while a slider is dragged and 0 otherwise. The value decides what
// keeps the drag alive in DragSlider: the held left button for the pointer, the held decide input
// for the keys.
enum { DRAG_BY_POINTER = 1, DRAG_BY_KEYS = 2 };
// The stages of keyAssign, run through in this order, with 0 for no assignment. Armed waits until
// everything is released, waiting takes the first key or button that goes down, and finishing
// waits for release again before normal input returns.
enum { ASSIGN_ARMED = 1, ASSIGN_WAITING = 2, ASSIGN_FINISHING = 3 };
// Ids 123 to 125 assign keyMap entries 4 to 6, and ids 126 to 128 assign padMap entries 0 to 2.
// AssignKey derives both the map index and the label number from the id, so the two ranges must
// stay contiguous.
enum { FIRST_KEY_ASSIGN = 123, FIRST_PAD_ASSIGN = 126, LAST_ASSIGN = 128, PAD_ASSIGN_BUTTONS = 12 };
// The settings page's controls begin here; the page and the event chart navigate by their offsets.
enum { FIRST_CONFIG_BUTTON = 52, LAST_CONFIG_ROW_BUTTON = 144 };
// Ids the dispatch names.
enum { AUTO_SPEED_IN_CONFIG = 94, BGM_VOLUME = 115, SE_VOLUME = 116, SYSTEM_SOUND_VOLUME = 118 };
// The bars' chips keep their distance from the screen's bottom edge, the save chip its distance from
// the right edge, where the save bar's column stands: on an 800 x 600 screen the bottom bars' chips are
// at y 552, the tab bar's at 578 and the save chip at x 604, whatever the bars' size in the game's
// data, so that an 800 x 600 game keeps them there.
enum { BAR_CHIP_RISE = 48, TAB_BAR_CHIP_RISE = 22, SAVE_CHIP_INSET = 196 };
// The last page of the save list starts at this slot.
const int LAST_SAVE_PAGE = SAVE_SLOT_COUNT - SAVE_PAGE_SLOTS;

// Modes are bits, so the galleries can be tested together through InMode with one mask.
const uint32_t kGalleryModes =
    GMODE_CG_GALLERY | GMODE_MUSIC_GALLERY | GMODE_REPLAY_GALLERY | GMODE_EVENT_GALLERY;

bool Pressed(uint8_t button) {
    return (button & MOUSE_PRESSED) != 0;
}

bool Held(uint8_t button) {
    return (button & MOUSE_HELD) != 0;
}

bool ChoiceOpen() {
    return g_selectMenu || g_selectButtons;
}

// True when the current mode shares a bit with the mask, which lets a caller ask for several modes
// at once, as in GMODE_PLAY | GMODE_AUTO.
bool InMode(uint32_t modes) {
    return (static_cast<uint32_t>(g_mode) & modes) != 0;
}

// An id without a table entry gives 0, so callers can pass the result of FocusId without first
// testing for a focus.
int KindOf(int id) {
    const ButtonEntry* entry = GetButton(id);
    return entry ? entry->kind : 0;
}

CSlider* AsSlider(CObject* object) {
    return dynamic_cast<CSlider*>(object);
}

// The width and height of the sprite an object shows (its animation's row at its tick), else of its
// picture; 0 x 0 without either.
void ShownSize(CObject* object, int row, int* w, int* h) {
    *w = *h = 0;
    // The animation takes precedence: when it has no sprite for this row and tick the size stays 0
    // x 0, and the picture is not consulted.
    if (object->anime) {
        if (CSprite* sprite = object->anime->GetSprite(row, object->animeTick)) {
            *w = sprite->GetWidth();
            *h = sprite->GetHeight();
        }
    } else if (object->image) {
        *w = object->image->GetWidth();
        *h = object->image->GetHeight();
    }
}

// An object that is not a CButton has no offset of its own and counts as 0.
int ButtonOffsetX(CObject* object) {
    CButton* button = dynamic_cast<CButton*>(object);
    return button ? button->offsetX : 0;
}

int ButtonOffsetY(CObject* object) {
    CButton* button = dynamic_cast<CButton*>(object);
    return button ? button->offsetY : 0;
}

// The ids of the event-chart group.
int EventSheetFirst() {
    return g_system.eventSheetButtonBase;
}

// One past the last id. A negative count is taken as 0, so the range is then empty and loops over
// it do not run.
int EventSheetEnd() {
    return g_system.eventSheetButtonBase + std::max(g_system.eventSheetCount, 0);
}

// Where the live control of an id sits on its owner, for the keyboard's walk among controls; false
// when the id has none.
bool LivePlace(int id, int* x, int* y) {
    // On failure x and y are left untouched, so the caller must test the result before reading
    // them.
    CObject* object = LiveButton(id);
    if (!object) return false;
    *x = ButtonOffsetX(object);
    *y = ButtonOffsetY(object);
    return true;
}

int NearestRow(int focusId, int first, int end, bool down) {
    return NearestButtonRow(focusId, first, end, down, LivePlace);
}

int NearestInRow(int focusId, int first, int end, bool right) {
    return NearestButtonInRow(focusId, first, end, right, LivePlace);
}

// The focus that came from a file or another screen may name any entry: only a live one is taken.
bool FocusableId(int id) {
    return LiveButton(id) != nullptr;
}

// The next id one way round the ring first .. last from id that has a control (an entry without an
// animation has none and is passed over); id itself when no other has.
int NextInRing(int id, int first, int last, bool forward) {
    // The modulo works on the distance from first, not on the id. In the ring 25 .. 27, forward
    // from 27 gives (2 + 1) % 3 = 0, which is 25; backward from 25 gives (0 + 3 - 1) % 3 = 2,
    // which is 27. Adding count - step instead of subtracting step keeps the operand from going
    // negative.
    const int count = last - first + 1;
    // Stopping at count - 1 steps visits each other id once and leaves out the starting one.
    for (int step = 1; step < count; ++step) {
        const int along = (id - first + (forward ? step : count - step)) % count;
        if (LiveButton(first + along)) return first + along;
    }
    return id;
}

// The button a bar remembers when it has a control, else the first of the bar's ids that has one.
int RememberedInBar(int remembered, int first, int last) {
    if (LiveButton(remembered)) return remembered;
    for (int id = first; id <= last; ++id)
        if (LiveButton(id)) return id;
    // With no control in the whole bar the remembered id goes back as it came; FocusButton ignores
    // an id without a control, so the focus then stays as it is.
    return remembered;
}

// Ids 25 to 27 are the same ring that NavigateHorizontal walks for this bar; the two ranges must
// agree.
int SystemBarFocus() {
    return RememberedInBar(g_config.focusSystemBar, 25, 27);
}

CSelectMenuManager* ChoiceMenu() {
    return dynamic_cast<CSelectMenuManager*>(g_selectMenu);
}

CSelectButtonManager* ChoiceButtons() {
    return dynamic_cast<CSelectButtonManager*>(g_selectButtons);
}

// A key counts for the assignment when it is down and has a name; a controller button when a
// controller exists and it is down.
int LowestCountedKey() {
    // The scan starts at 0, so of several keys held together the lowest code wins. A key without a
    // name can neither be assigned nor hold up the stages that wait for release. The result is -1
    // when nothing counts.
    const Edition& edition = GetEdition();
    for (int k = 0; k < 256; ++k) {
        const char* name = edition.KeyName(k);
        if (g_keyDown[k] && name && name[0]) return k;
    }
    return -1;
}

int LowestCountedPadButton() {
    // The state is asked for only after a joystick is known to exist; without one the result is
    // -1, the same as for no button down, and the assignment works by keyboard alone.
    const platform::JoystickState* joystick =
        g_input && g_input->GetJoystick() ? g_input->GetJoystickState() : nullptr;
    if (!joystick) return -1;
    for (int b = 0; b < PAD_ASSIGN_BUTTONS; ++b)
        if (joystick->buttons[b]) return b;
    return -1;
}

// The refusal of a load from a slot that holds no save.
void ShowSlotEmpty(CMain& main, int slot) {
    // The edition's text is itself the format string, so both texts must take exactly one int.
    // Manual slots are shown counted from 1, so slot 0 appears as 1; automatic slots are shown as
    // their index less 98.
    const bool manual = slot < SAVE_AUTO_FIRST;
    char line[256];
    std::snprintf(line, sizeof line, GetEdition().Text(manual ? TEXT_SLOT_EMPTY : TEXT_AUTO_SLOT_EMPTY),
                  manual ? slot + 1 : slot - 98);
    main.ShowInfoMessage(line, 1);
}

void CloseMessageBox() {
    // The pointer is cleared after closing, so a second call finds nothing to close. AssignKey
    // calls this on each of its ways out of the waiting stage.
    if (g_messageBox) g_messageBox->Close();
    g_messageBox = nullptr;
}

}  // namespace

CObject* LiveButton(int id) {
    // GetButton stands before the array access, so an id without a table entry gives null instead
    // of being used as an index. The navigation leans on this: ids from the config or from id - 1
    // and id + 1 can be passed unchecked.
    return g_buttonObjects && GetButton(id) ? g_buttonObjects[id] : nullptr;
}

int ButtonIdOf(CObject* object) {
    // A linear search back from object to id. The null test matters because entries without a
    // control are null too, and a null object would otherwise match the first of them.
    if (!object || !g_buttonObjects) return -1;
    for (int id = 0; id < g_system.buttonCount; ++id)
        if (g_buttonObjects[id] == object) return id;
    return -1;
}

int CMain::FocusId() {
    // The focus is stored as an object, not as an id, so the id is looked up anew at each call and
    // is -1 without a focus.
    return ButtonIdOf(focus);
}

// ---- The dispatch

void CMain::HandleInput() {
    // A drag in progress takes the whole update. If the steps below ran too, the pointer passing
    // over other buttons would steal the focus from the thing being dragged.
    if (scrollDrag) {
        DragScrollBar();
        return;
    }
    if (sliderDrag == DRAG_BY_POINTER || sliderDrag == DRAG_BY_KEYS) {
        DragSlider();
        return;
    }
    // The assignment comes before the direction keys and the shortcuts, so that a key pressed to
    // be assigned does not also perform its present function.
    if (keyAssign >= ASSIGN_ARMED && keyAssign <= ASSIGN_FINISHING) {
        AssignKey();
        return;
    }

    // The wheel scrolls the open list, and processing goes on.
    if (g_wheel > 0)
        ScrollUp();
    else if (g_wheel < 0)
        ScrollDown();

    // The directions are tested in a fixed order and the first one ends the update, so two pressed
    // together give one step. The arguments are 0 for up, 1 for down, 2 for left and 3 for right.
    if (g_trigger & INPUT_UP) {
        NavigateVertical(0);
        return;
    }
    if (g_trigger & INPUT_DOWN) {
        NavigateVertical(1);
        return;
    }
    if (g_trigger & INPUT_LEFT) {
        NavigateHorizontal(2);
        return;
    }
    if (g_trigger & INPUT_RIGHT) {
        NavigateHorizontal(3);
        return;
    }

    // A press acts where it is made: a pointer that reached a button in the same update as the press
    // (a tap, a remote desktop, a move and a click sent together) gives it the focus first, and a
    // press away from every button leaves no focus to act on.
    if (g_mouseActive && (Pressed(g_mouseLeft) || Pressed(g_mouseRight) || Pressed(g_mouseMiddle)))
        FocusUnderPointer();

    // The id is taken once, after the press has settled the focus, because the handlers below may
    // change or clear the focus.
    const int focused = FocusId();
    bool clicked = false;
    // Of several buttons pressed in the same update one acts, left before right before middle. A
    // left press on a button that is not allowed does not count as a click, and the later tests
    // still get their turn.
    if ((Pressed(g_mouseLeft) || (g_trigger & INPUT_DECIDE)) && focus && ButtonAllowed(focused)) {
        ExecuteCommand(focused);
        clicked = true;
    } else if ((Pressed(g_mouseRight) || (g_trigger & INPUT_CANCEL)) && focus) {
        OnRightClick(focused);
        clicked = true;
    } else if ((Pressed(g_mouseMiddle) || (g_trigger & INPUT_THIRD)) && focus) {
        OnMiddleClick(focused);
        clicked = true;
    }
    if (clicked) {
        // The action may have dropped the focus, and the chip that described the button must then
        // go as well.
        if (!focus) CloseHelpChip();
        return;
    }

    // The play shortcuts.
    if ((actionBits & ACTION_HIDE) && !focus && g_inScenario && ButtonAllowed(BUTTON_HIDE_WINDOW)) {
        g_ignoreInput = 1;
        HideMessageLayer();
        g_mode = GMODE_WINDOW_HIDDEN;
        return;
    }
    // Auto mode has one condition more than hiding the window: it does not start while a choice
    // waits for an answer. The counter starts again from 0 so that no time from an earlier run
    // carries over.
    if ((actionBits & ACTION_AUTO) && !focus && g_inScenario && ButtonAllowed(BUTTON_AUTO) && !ChoiceOpen()) {
        autoCounter = 0;
        g_ignoreInput = 1;
        g_mode = GMODE_AUTO;
        return;
    }
    // These keys run the same command as a click on the button. Unlike the two shortcuts above
    // they also work while some button has the focus.
    const struct {
        int key, id;
    } menus[] = {{DIK_F5, BUTTON_SAVE_MENU}, {DIK_F6, BUTTON_LOAD_MENU}, {DIK_F7, BUTTON_CONFIG}};
    for (const auto& menu : menus) {
        if (g_keyPressed[menu.key] && g_inScenario && ButtonAllowed(menu.id)) {
            ExecuteCommand(menu.id);
            if (!focus) CloseHelpChip();
            return;
        }
    }

    // The page keys (Page Up first); the update's input ends here only when one was pressed.
    const struct {
        // A page key is described three ways: direction is the argument for NavigateHorizontal,
        // older the one for BacklogPage, and page the method for the remaining modes.
        int key, direction, older;
        void (CMain::*page)();
    } pages[] = {{DIK_PRIOR, 2, 1, &CMain::PageUp}, {DIK_NEXT, 3, 0, &CMain::PageDown}};
    for (const auto& page : pages) {
        if (!g_keyPressed[page.key]) continue;
        // In the save menu a page key behaves like left or right: with the focus on a panel it
        // moves the list by SAVE_PAGE_SLOTS, and without a focus it first takes up the remembered
        // panel.
        if (g_mode == GMODE_SAVEMENU) {
            NavigateHorizontal(page.direction);
        } else if (g_mode == GMODE_BACKLOG) {
            BacklogPage(page.older);
        } else {
            CloseHelpChip();
            (this->*page.page)();
        }
        return;
    }

    // The focus under the pointer.
    if (g_mouseActive) FocusUnderPointer();
}

void CMain::FocusUnderPointer() {
    // Where controls overlap, the lowest id wins. One that is not allowed is passed over, so an
    // allowed one at the same point can still take the focus.
    for (int id = 0; id < g_system.buttonCount; ++id) {
        CObject* object = LiveButton(id);
        if (!object || !object->HitTest(g_mouseX, g_mouseY) || !ButtonAllowed(id)) continue;
        // This runs on each update with an active pointer. Focusing the same object again would
        // replay the cursor sound and reopen its chip every time.
        if (object != focus) FocusButton(id);
        return;
    }
    // While a confirmation window is open the focus stays where it was when the pointer leaves the
    // buttons.
    if (!g_checkWindow) ClearFocus();
}

// ---- The drags and the key assignment

void CMain::DragScrollBar() {
    CScrollBar* bar = g_scrollBar;
    // The bar can disappear while it is being dragged; the drag then ends, so that HandleInput is
    // not held in this branch.
    if (!bar) {
        scrollDrag = 0;
        return;
    }
    // The position before the move is kept for the backlog, which needs the distance travelled.
    // The thumb gets the pointer's whole distance from dragPointerY, not the step since the last
    // update, so rounding does not add up during a long drag.
    const int before = bar->position;
    if (Held(g_mouseLeft))
        bar->DragThumb(g_mouseY - dragPointerY, dragPosition);
    else
        scrollDrag = 0;
    ApplyScrollPosition(before);
}

void CMain::ApplyScrollPosition(int before) {
    CScrollBar* bar = g_scrollBar;
    if (!bar) return;
    // The save list, the settings and the event chart compare the bar with their own stored
    // position and refresh on a difference. The backlog keeps none in g_config, which is why it
    // alone uses the before argument.
    const int position = bar->position;
    if (g_mode == GMODE_SAVEMENU || (g_wait & SWAIT_SAVEMENU)) {
        if (position != g_config.savePage) {
            const int old = g_config.savePage;
            g_config.savePage = position;
            // The refresh gets the signed number of slots moved: from page 10 to page 13 it is 3,
            // and back again it is -3.
            RefreshSaveSlots(position - old);
        }
    } else if (g_mode == GMODE_CONFIG) {
        if (position != g_config.configScroll) {
            g_config.configScroll = position;
            if (g_configMenu) g_configMenu->Refresh();
        }
    } else if (g_mode == GMODE_EVENTSHEET) {
        if (position != g_config.eventSheetScroll) {
            g_config.eventSheetScroll = position;
            if (g_eventSheet) g_eventSheet->Refresh();
        }
    } else if (g_mode == GMODE_BACKLOG) {
        // The argument is old minus new, the same sign as in ScrollUp and ScrollDown: a bar going
        // from 100 to 180 moves the entries by -80.
        BacklogMoveEntries(before - position);
    } else if (InMode(kGalleryModes)) {
        ExtraRefreshItems();
    }
}

void CMain::DragSlider() {
    // The slider being dragged is whatever has the focus. If the focus is lost or moves to
    // something else, the drag ends without changing a value.
    CSlider* slider = AsSlider(focus);
    if (!slider) {
        sliderDrag = 0;
        return;
    }
    const int before = slider->value;
    if (sliderDrag == DRAG_BY_POINTER) {
        // On release the pointer is no longer read, so the value from the last update with the
        // button held remains.
        if (!Held(g_mouseLeft)) {
            sliderDrag = 0;
            return;
        }
        slider->SetFromPointerX(g_mouseX);
    } else {
        // With the decide input held, left and right change the value by 1. They do not move the
        // focus meanwhile, because HandleInput comes here before it looks at the direction keys.
        if (!(g_hold & INPUT_DECIDE)) {
            sliderDrag = 0;
            return;
        }
        if (g_trigger & INPUT_LEFT)
            slider->SetValue(slider->value - 1);
        else if (g_trigger & INPUT_RIGHT)
            slider->SetValue(slider->value + 1);
    }
    ApplySliderValue(before);
}

void CMain::StartSliderDrag() {
    // The input that pressed the slider selects the kind of drag. A drag by keys changes nothing
    // yet; its first change comes with a direction key in DragSlider.
    sliderDrag = (g_trigger & INPUT_DECIDE) ? DRAG_BY_KEYS : DRAG_BY_POINTER;
    if (sliderDrag != DRAG_BY_POINTER) return;
    // The press itself sets the value: a tap's release may come in the same update, and the drag
    // would then end before it ever read the pointer.
    CSlider* slider = AsSlider(focus);
    if (!slider) return;
    const int before = slider->value;
    slider->SetFromPointerX(g_mouseX);
    ApplySliderValue(before);
}

void CMain::ApplySliderValue(int before) {
    CSlider* slider = AsSlider(focus);
    // An unchanged value stops here, so holding a slider still does not set volumes or redraw
    // labels on every update.
    if (!slider || slider->value == before) return;
    const int id = FocusId();
    const ButtonEntry* entry = GetButton(id);
    // The target is written before the branches below, because these read settings such as
    // g_config.autoSpeed and g_config.systemSoundVolume and not the slider.
    if (entry && entry->target) *entry->target = slider->value;
    if (id == AUTO_SPEED_IN_CONFIG) {
        // The auto mode bar has a slider of its own for the same setting; it is brought into line
        // here when that control exists.
        if (CSlider* bar = AsSlider(LiveButton(CAutoModeBar::SPEED_SLIDER)))
            bar->SetValue(g_config.autoSpeed);
    } else if (id == BGM_VOLUME) {
        for (CObject* bgm : {g_bgmA, g_bgmB})
            if (CBGM* track = dynamic_cast<CBGM*>(bgm)) track->ApplyVolume();
    } else if (id == SE_VOLUME) {
        for (CSE* channel : g_seChannels)
            if (channel) channel->ApplyVolume();
    } else if (id == SYSTEM_SOUND_VOLUME) {
        // The setting's scale of 64 is stretched to 256. Multiplying first keeps the small steps:
        // 1 gives 4 and 32 gives 128, while dividing first would turn everything below 64 into 0.
        for (CWave* sound : g_systemSounds)
            if (sound) sound->SetVolume(g_config.systemSoundVolume * 256 / 64);
    } else if (id >= g_system.fontColorButtonBase &&
               id < g_system.fontColorButtonBase + 4 * std::max(g_system.fontColorCount, 0)) {
        // Four sliders belong to one colour, so dividing the offset by 4 finds it: the id at base
        // + 6 belongs to colour 1, whose label is number 8.
        const int colour = (id - g_system.fontColorButtonBase) / 4;
        UpdateCharColours(colour);
        ConfigRefreshLabel(colour + 7);
    }
}

void CMain::AssignKey() {
    g_ignoreInput = 1;
    const int id = FocusId();
    if (keyAssign == ASSIGN_ARMED) {
        // The key or button that opened the prompt may still be down. Without this wait it would
        // be assigned at once.
        if (LowestCountedKey() >= 0 || LowestCountedPadButton() >= 0) return;
        keyAssign = ASSIGN_WAITING;
        return;
    }
    if (keyAssign == ASSIGN_FINISHING) {
        // The newly assigned key must be let go before the assignment ends, or it would act as an
        // ordinary command in the next update. Decide, cancel and the third input are checked too,
        // since they may come from a source the two scans do not count.
        if (g_keyDown[DIK_ESCAPE] || LowestCountedKey() >= 0 || LowestCountedPadButton() >= 0 ||
            (g_hold & (INPUT_DECIDE | INPUT_CANCEL | INPUT_THIRD)))
            return;
        keyAssign = 0;
        return;
    }
    int x = 0, y = 0;
    uint8_t left = 0, right = 0, middle = 0;
    // The mouse is asked directly here, and its right button is what counts. Without an input
    // object the values stay 0 and read as not pressed.
    if (g_input) g_input->GetMouse(&x, &y, &left, &right, &middle);
    // Cancelling is tested before the key scan, so Escape leaves the prompt and is not itself
    // assigned.
    if (right || g_keyDown[DIK_ESCAPE]) {
        CloseMessageBox();
        keyAssign = ASSIGN_FINISHING;
        PlaySystemSound(SYSSE_CANCEL);
        return;
    }
    if (id >= FIRST_KEY_ASSIGN && id < FIRST_PAD_ASSIGN) {
        const int k = LowestCountedKey();
        if (k < 0) return;
        // The index follows from the id: 124 gives 4 + 1 = 5.
        const int a = 4 + (id - FIRST_KEY_ASSIGN);
        // A key already used by one of these three entries is swapped, so that no two of them
        // share it. With entry 4 holding 30 and entry 5 holding 31, assigning 30 to entry 5 puts
        // 31 into entry 4 and then 30 into entry 5. Labels 1 to 3 belong to entries 4 to 6, hence
        // j - 3 for the one that lost its key.
        for (int j = 4; j <= 6; ++j) {
            if (g_config.keyMap[j] != k) continue;
            g_config.keyMap[j] = g_config.keyMap[a];
            ConfigRefreshLabel(j - 3);
            break;
        }
        g_config.keyMap[a] = static_cast<uint8_t>(k);
        // The input object is handed the map after both entries have been written, so it does not
        // get the state halfway through a swap.
        if (g_input) g_input->SetKeyMap(g_config.keyMap);
    } else if (id >= FIRST_PAD_ASSIGN && id <= LAST_ASSIGN) {
        const int b = LowestCountedPadButton();
        if (b < 0) return;
        // The same swap as for the keys, with padMap entries 0 to 2 and labels 4 to 6: id 127
        // gives entry 1 and label 5.
        const int a = id - FIRST_PAD_ASSIGN;
        for (int j = 0; j <= 2; ++j) {
            if (g_config.padMap[j] != b) continue;
            g_config.padMap[j] = g_config.padMap[a];
            ConfigRefreshLabel(j + 4);
            break;
        }
        g_config.padMap[a] = static_cast<uint8_t>(b);
        if (g_input) g_input->SetButtonMap(g_config.padMap);
    } else {
        // The focus left the assignment's buttons: nothing can be assigned, the prompt goes.
        CloseMessageBox();
        keyAssign = ASSIGN_FINISHING;
        return;
    }
    // One formula serves both ranges: id 123 refreshes label 1 and id 128 label 6. The label of a
    // swapped entry has already been refreshed above.
    ConfigRefreshLabel(id - 122);
    PlaySystemSound(SYSSE_SELECT);
    CloseMessageBox();
    keyAssign = ASSIGN_FINISHING;
}

// ---- The focus

void CMain::FocusButton(int id) {
    CObject* object = LiveButton(id);
    // A remembered id may name an entry that is not on the screen (or none at all): nothing changes.
    if (!object) return;
    // The old object is told to leave before the new one is entered, and its chip is closed here
    // because some kinds below open none of their own. Focusing the object that already has the
    // focus runs through the same leave and enter.
    if (focus) {
        focus->OnMouseLeave();
        focus = nullptr;
        CloseHelpChip();
    }
    // A choice button under the cursor and a focused button must not both look selected. In the
    // backlog the choice is left as it is.
    if (g_selectButtons && g_mode != GMODE_BACKLOG) g_selectButtons->OnMouseLeave();
    focus = object;
    object->OnMouseEnter();

    const ButtonEntry* entry = GetButton(id);
    const char* help = entry->help;
    const int x = object->GetX(), y = object->GetY();
    int w = 0, h = 0;
    ShownSize(object, object->animeRow, &w, &h);
    const int barChipY = g_system.screenHeight - BAR_CHIP_RISE;
    // Besides placing the chip, most cases store the id in a g_config field for their group. The
    // keyboard navigation reads these fields to return to the control last used there.
    switch (entry->kind) {
        // The scroll bar is left before the end of the method: it has no chip, is not remembered
        // and makes no cursor sound.
        case BTN_SCROLLBAR:
            CloseHelpChip();
            return;
        case BTN_CONTROLBAR:
            ShowHelpChip(x + w / 2, barChipY, help);
            g_config.focusControlBar = id;
            break;
        case BTN_SYSTEMBAR:
            ShowHelpChip(x + w / 2, barChipY, help);
            g_config.focusSystemBar = id;
            break;
        case BTN_AUTOBAR:
            ShowHelpChip(x + w / 2, barChipY, help);
            g_config.focusAutoModeBar = id;
            break;
        case BTN_AUTOSLIDER:
            ShowHelpChip(x + 80, barChipY, help);
            g_config.focusAutoModeBar = id;
            break;
        case BTN_SAVEBAR: {
            // The length is bounded by the array, since a text filling it may have no terminator.
            // A longer text starts further left: 20 characters give (252 - 20) * 3 = 696, and 40
            // give 636.
            const int n = static_cast<int>(strnlen(help, sizeof entry->help));
            ShowHelpChip((252 - n) * 3, y + h / 2, help);
            g_config.focusSave = id;
            break;
        }
        case BTN_TITLEBAR:
            ShowHelpChip(x + w / 2, g_system.screenHeight - TAB_BAR_CHIP_RISE, help);
            g_config.focusTabBar = id;
            break;
        case BTN_SOUNDBAR:
            ShowHelpChip(x + w / 2, barChipY, help);
            g_config.focusSoundBar = id;
            break;
        case BTN_SAVESLOT: {
            int v = y + h / 2;
            // In the save menu the information goes below the panel for ids up to 17 and above it
            // for the later ones, so that it does not cover the panel. Elsewhere it stands level
            // with the panel's middle.
            if (g_mode == GMODE_SAVEMENU) v = id <= 17 ? y + h + 70 : y - 70;
            // The panel shows the slot at its place on the current page: with savePage 10, id 15
            // stands for slot 12.
            ShowSaveInfo(g_system.screenWidth - SAVE_CHIP_INSET, v, g_config.savePage + id - 13);
            g_config.focusSave = id;
            break;
        }
        case BTN_CONFIG: {
            CButton* button = dynamic_cast<CButton*>(object);
            int hw = 0, hh = 0;
            // A button that has a hover cell is measured by that row, because it may differ in
            // size from the resting one. The height places the chip: below the button when y is
            // under 280, else above it.
            ShownSize(object, button && button->cellHover >= 0 ? button->cellHover : object->animeRow, &hw,
                      &hh);
            ShowHelpChip(x, y < 280 ? y + hh + 4 : y - 4 - hh, help);
            g_config.focusConfig = id;
            break;
        }
        case BTN_CONFIGSLIDER: {
            CSlider* slider = AsSlider(object);
            const int width = slider ? slider->width : 0;
            // A slider is centred by its own width field and not by its picture; the side is
            // chosen at the same height of 280 as for the buttons.
            ShowHelpChip(x + width / 2, y < 280 ? y + 24 : y - 24, help);
            g_config.focusConfig = id;
            break;
        }
        case BTN_EXTRABAR:
            ShowHelpChip(x + w / 2, 40, help);
            g_config.focusExtraModeBar = id;
            break;
        case BTN_EVENTSHEET: {
            const EventSheetRecord* record =
                TableRecord(g_eventSheetTable, TABLE_EVENTSHEET, id - g_system.eventSheetButtonBase);
            const int event = record ? record->event : -1;
            // The information opens for an event whose state is 1. The index is checked against
            // the table first, and a missing record counts as -1. Otherwise the focus is still
            // taken and remembered, but nothing is shown.
            if (event >= 0 && event < g_system.eventCount && g_eventStates && g_eventStates[event] == 1) {
                if (y < 280)
                    ShowEventInfo(x + 85, y + 40, event, 2);
                else
                    ShowEventInfo(x + 85, y, event, 1);
            }
            g_config.focusEventSheet = id;
            break;
        }
        default:
            CloseHelpChip();
            break;
    }
    // The cursor sound belongs to the taking of a focus. Code that changes what lies under an
    // unchanged focus, as when a list moves by one slot, has to play it itself.
    PlaySystemSound(SYSSE_CURSOR);
}

void CMain::ClearFocus() {
    // Calling this without a focus does nothing, so callers need not test first. Unlike
    // FocusButton it makes no sound.
    if (!focus) return;
    focus->OnMouseLeave();
    focus = nullptr;
    CloseHelpChip();
}

// ---- Navigation

void CMain::OpenBacklogFromReading() {
    HideMessageLayer();
    CloseInfoMessage();
    OpenBacklogScreen();
    // The mode to return to must be saved before g_mode is overwritten. It can be auto mode, from
    // which the backlog is opened as well.
    returnMode = g_mode;
    g_mode = GMODE_BACKLOG;
}

void CMain::StepSavePage(int delta) {
    const int old = g_config.savePage;
    // The page is held between 0 and LAST_SAVE_PAGE, and the refresh gets the distance really
    // moved: from page 1 a step of -2 ends on page 0 and refreshes by -1. Callers can therefore
    // ask for more than is left.
    g_config.savePage = std::max(0, std::min(LAST_SAVE_PAGE, old + delta));
    if (g_scrollBar) g_scrollBar->SetScrollPos(g_config.savePage);
    RefreshSaveSlots(g_config.savePage - old);
}

void CMain::JumpSavePage(int page, int focusId) {
    const int old = g_config.savePage;
    // Already on the page, the list is not refreshed and only the focus moves. The focus comes
    // last, because its save information is worked out from g_config.savePage.
    if (old != page) {
        g_config.savePage = page;
        if (g_scrollBar) g_scrollBar->SetScrollPos(page);
        RefreshSaveSlots(page - old);
    }
    FocusButton(focusId);
}

void CMain::FocusConfigControl(int id) {
    // NavigateVertical passes the result of its row search straight on; a negative one means there
    // is no further row, and the focus goes to the system bar.
    if (id < 0) {
        FocusButton(SystemBarFocus());
        return;
    }
    // Scrolling comes before focusing: FocusButton places the chip by the control's position on
    // the screen, which the scrolling changes.
    if (g_mode == GMODE_EVENTSHEET)
        ScrollEventSheetTo(id);
    else
        ScrollConfigTo(id);
    FocusButton(id);
}

int CMain::NavigationBlocked() {
    // This holds back the direction keys alone. The wheel and the page keys do not ask it, so the
    // backlog can still be scrolled.
    return g_checkWindow || g_backlogManager || g_mode == GMODE_WINDOW_HIDDEN;
}

bool CMain::FocusRememberedInList() {
    if (g_mode == GMODE_SAVEMENU) {
        // The pin is not among the panels the keys walk: the first panel stands for it.
        if (g_config.focusSave == CSaveBar::PIN_BUTTON) g_config.focusSave = BUTTON_FIRST_PANEL;
        FocusButton(g_config.focusSave);
    } else if (g_mode == GMODE_CONFIG) {
        ScrollConfigTo(g_config.focusConfig);
        FocusButton(g_config.focusConfig);
    } else if (g_mode == GMODE_EVENTSHEET) {
        // Without this test the page would be handled for an id that has no control. The result is
        // true even if nothing took the focus: in these modes the key is used up.
        if (FocusableId(g_config.focusEventSheet)) {
            ScrollEventSheetTo(g_config.focusEventSheet);
            FocusButton(g_config.focusEventSheet);
        }
    } else {
        return false;
    }
    // True tells the caller that the key has been dealt with and must not also reach a choice or a
    // bar.
    return true;
}

void CMain::NavigateVertical(int down) {
    if (NavigationBlocked()) return;
    const bool forward = down != 0;
    // Without a focus the key goes to the first taker in this order: the open list, the choice
    // menu, the choice buttons, the auto mode bar or backlog, and then the control bar or backlog.
    if (!focus) {
        if (FocusRememberedInList()) return;
        if (CSelectMenuManager* menu = ChoiceMenu()) {
            // The first key press merely brings the cursor onto the menu. Later ones move it, and
            // when MoveCursor reports that it could not move, the key goes on to the control bar
            // in a scenario, or else back into the menu with another code.
            if (!menu->hovered) {
                menu->MoveCursor(0);
            } else if (!menu->MoveCursor(forward ? 4 : 2)) {
                if (g_inScenario)
                    FocusControlBar();
                else
                    menu->MoveCursor(forward ? 6 : 8);
            }
        } else if (CSelectButtonManager* buttons = ChoiceButtons()) {
            if (!buttons->Hovered()) {
                buttons->MoveCursor(0);
            } else if (!buttons->MoveCursor(forward ? 4 : 2)) {
                if (g_inScenario)
                    FocusControlBar();
                else
                    buttons->MoveCursor(forward ? 6 : 8);
            }
        } else if (g_mode == GMODE_AUTO) {
            // Up opens the backlog and down goes to the auto mode bar. The bar is told of the
            // pointer afterwards, unless it is already marked as hovered.
            if (!forward) {
                if (BacklogCanOpen()) OpenBacklogFromReading();
            } else if (g_inScenario) {
                FocusButton(RememberedInBar(g_config.focusAutoModeBar, CAutoModeBar::PIN_BUTTON,
                                            CAutoModeBar::SPEED_SLIDER));
                if (g_autoModeBar && !g_autoModeBar->hovered) g_autoModeBar->OnMouseEnter();
            }
        } else if (g_inScenario && ButtonAllowed(BUTTON_HIDE_WINDOW)) {
            if (!forward) {
                if (BacklogCanOpen()) OpenBacklogFromReading();
            } else {
                FocusControlBar();
            }
        }
        return;
    }

    const int id = FocusId();
    const int kind = KindOf(id);
    // Up and down both leave the control bar. An open choice then gets the cursor with the codes 6
    // and 8, the same ones used when it is the only thing to navigate.
    if (kind == BTN_CONTROLBAR) {
        ClearFocus();
        if (g_controlBar) g_controlBar->OnMouseLeave();
        if (CSelectMenuManager* menu = ChoiceMenu())
            menu->MoveCursor(forward ? 6 : 8);
        else if (CSelectButtonManager* buttons = ChoiceButtons())
            buttons->MoveCursor(forward ? 6 : 8);
    } else if ((kind == BTN_SAVEBAR || kind == BTN_SAVESLOT) && g_mode == GMODE_SAVEMENU) {
        if (!forward) {
            if (id == CSaveBar::ARROW_UP) {
                FocusButton(SystemBarFocus());
            } else if (id == BUTTON_FIRST_PANEL) {
                // On the first panel the list moves under the focus instead of the focus moving
                // up. As FocusButton does not run then, the information and the sound have to be
                // brought about here. At the top of the list the focus passes to the system bar.
                if (g_config.savePage > 0) {
                    StepSavePage(-1);
                    RefreshSaveInfo();
                    PlaySystemSound(SYSSE_CURSOR);
                } else {
                    FocusButton(SystemBarFocus());
                }
            } else {
                // The arrow and panel ids follow each other on the screen from top to bottom, so
                // the neighbour is one id away.
                FocusButton(id - 1);
            }
        } else {
            if (id == CSaveBar::ARROW_DOWN) {
                FocusButton(SystemBarFocus());
            } else if (id == BUTTON_LAST_PANEL) {
                // The mirror of the upward case: while slots remain below, the last panel keeps
                // the focus and the list advances by one slot.
                if (g_config.savePage < LAST_SAVE_PAGE) {
                    StepSavePage(1);
                    RefreshSaveInfo();
                    PlaySystemSound(SYSSE_CURSOR);
                } else {
                    FocusButton(SystemBarFocus());
                }
            } else {
                FocusButton(id + 1);
            }
        }
    } else if (kind == BTN_SAVEBAR || kind == BTN_SAVESLOT) {
        // Outside the save menu the keys walk this bar only in modes that the first panel's entry
        // lists.
        const ButtonEntry* panel = GetButton(BUTTON_FIRST_PANEL);
        if (!panel || !(panel->modeMask & static_cast<uint32_t>(g_mode))) return;
        // The save bar's ids form a ring.
        FocusButton(NextInRing(id, CSaveBar::ARROW_UP, CSaveBar::PIN_BUTTON, forward));
    } else if (kind == BTN_SYSTEMBAR) {
        // The system bar joins the two ends of the list: up from it leads to the last panel of the
        // last page, down from it to the first panel of the first page. The settings and the event
        // chart below follow the same pattern.
        if (g_mode == GMODE_SAVEMENU) {
            if (!forward)
                JumpSavePage(LAST_SAVE_PAGE, BUTTON_LAST_PANEL);
            else
                JumpSavePage(0, BUTTON_FIRST_PANEL);
        } else if (g_mode == GMODE_CONFIG) {
            const int target = forward ? FIRST_CONFIG_BUTTON : LAST_CONFIG_ROW_BUTTON;
            ScrollConfigTo(target);
            FocusButton(target);
        } else if (g_mode == GMODE_EVENTSHEET) {
            // One loop finds either end. Going forward it stops at the first live control; going
            // back it keeps overwriting target and ends with the last one.
            int target = -1;
            for (int c = EventSheetFirst(); c < EventSheetEnd(); ++c) {
                if (!LiveButton(c)) continue;
                if (target < 0 || !forward) target = c;
                if (forward) break;
            }
            if (target < 0) return;
            ScrollEventSheetTo(target);
            FocusButton(target);
        }
    } else if (kind == BTN_AUTOBAR || kind == BTN_AUTOSLIDER) {
        ClearFocus();
        if (g_autoModeBar) g_autoModeBar->OnMouseLeave();
    } else if (kind == BTN_CONFIG || kind == BTN_CONFIGSLIDER) {
        // The upper limit is the whole button table, since the settings page can have controls
        // beyond LAST_CONFIG_ROW_BUTTON, such as the colour sliders.
        FocusConfigControl(NearestRow(id, FIRST_CONFIG_BUTTON, g_system.buttonCount, forward));
    } else if (kind == BTN_EVENTSHEET) {
        FocusConfigControl(NearestRow(id, EventSheetFirst(), EventSheetEnd(), forward));
    }
}

void CMain::FocusControlBar() {
    FocusButton(
        RememberedInBar(g_config.focusControlBar, CControlBar::FIRST_BUTTON, CControlBar::LAST_BUTTON));
    // The focus alone does not mark the bar as entered, so this is done for the keyboard as the
    // pointer would do it, and skipped when the bar is hovered already.
    if (g_controlBar && !g_controlBar->hovered) g_controlBar->OnMouseEnter();
}

void CMain::FocusSaveBar() {
    // focusSave is shared between the bar's arrows, its pin and the panels, so the keyboard can
    // come back to any of them.
    FocusButton(RememberedInBar(g_config.focusSave, CSaveBar::ARROW_UP, CSaveBar::PIN_BUTTON));
    if (g_saveBar && !g_saveBar->hovered) g_saveBar->OnMouseEnter();
}

void CMain::NavigateHorizontal(int direction) {
    if (NavigationBlocked()) return;
    // The value 3 means right, and any other is treated as left; the callers pass 2 for that.
    const bool right = direction == 3;
    if (!focus) {
        if (FocusRememberedInList()) return;
        if (CSelectMenuManager* menu = ChoiceMenu()) {
            if (!menu->hovered) {
                menu->MoveCursor(0);
            } else if (right && g_inScenario && g_config.barsOnHover) {
                // The menu gives up its cursor before the bar takes the focus, so that the two are
                // not highlighted together. Left has no effect on a menu that has the cursor.
                menu->OnMouseLeave();
                FocusSaveBar();
            }
        } else if (CSelectButtonManager* buttons = ChoiceButtons()) {
            if (!buttons->Hovered()) {
                buttons->MoveCursor(0);
            } else if (!buttons->MoveCursor(right ? 3 : 1)) {
                if (g_inScenario && g_config.barsOnHover)
                    FocusSaveBar();
                else
                    buttons->MoveCursor(right ? 5 : 7);
            }
        } else if (right && g_inScenario && g_config.barsOnHover && ButtonAllowed(BUTTON_FIRST_PANEL) &&
                   !g_extraScene) {
            // With no choice open, right leads to the save bar and left does nothing.
            FocusSaveBar();
        }
        return;
    }

    const int id = FocusId();
    const int kind = KindOf(id);
    // Used for the bars whose ids lie side by side. It wraps at both ends, and when the bar has no
    // other live control the same button is focused again.
    auto ring = [&](int first, int last) { FocusButton(NextInRing(id, first, last, right)); };
    if (kind == BTN_CONTROLBAR) {
        ring(CControlBar::FIRST_BUTTON, CControlBar::LAST_BUTTON);
    } else if ((kind == BTN_SAVEBAR || kind == BTN_SAVESLOT) && g_mode == GMODE_SAVEMENU) {
        // The focus keeps its panel while the list moves by a page beneath it, so the information
        // is refreshed here. At either end of the list nothing happens, not even the sound.
        if (!right && g_config.savePage > 0) {
            StepSavePage(-SAVE_PAGE_SLOTS);
            RefreshSaveInfo();
            PlaySystemSound(SYSSE_CURSOR);
        } else if (right && g_config.savePage < LAST_SAVE_PAGE) {
            StepSavePage(SAVE_PAGE_SLOTS);
            RefreshSaveInfo();
            PlaySystemSound(SYSSE_CURSOR);
        }
    } else if ((kind == BTN_SAVEBAR || kind == BTN_SAVESLOT) &&
               (g_mode == GMODE_PLAY || g_mode == GMODE_AUTO)) {
        // During play left and right both leave the save bar and hand the cursor to an open
        // choice.
        ClearFocus();
        if (g_saveBar) g_saveBar->OnMouseLeave();
        if (CSelectMenuManager* menu = ChoiceMenu())
            menu->MoveCursor(0);
        else if (CSelectButtonManager* buttons = ChoiceButtons())
            buttons->MoveCursor(right ? 5 : 7);
    } else if (kind == BTN_SYSTEMBAR) {
        ring(25, 27);
    } else if (kind == BTN_AUTOBAR || kind == BTN_AUTOSLIDER) {
        ring(CAutoModeBar::PIN_BUTTON, CAutoModeBar::SPEED_SLIDER);
    } else if (kind == BTN_CONFIG || kind == BTN_CONFIGSLIDER) {
        const int target = NearestInRow(id, FIRST_CONFIG_BUTTON, g_system.buttonCount, right);
        // With no control further along the row the focus stays. This differs from up and down,
        // where the missing target leads to the system bar.
        if (target >= 0) FocusConfigControl(target);
    } else if (kind == BTN_EVENTSHEET) {
        const int target = NearestInRow(id, EventSheetFirst(), EventSheetEnd(), right);
        if (target >= 0) FocusConfigControl(target);
    }
}

// ---- Scrolling the open list

int CMain::ScrollUp() {
    // The result is 0 when the list is already at its top, and 1 otherwise, even if the mode has
    // nothing to scroll. HandleInput does not use it.
    const int kind = KindOf(FocusId());
    const bool focusOnSave = focus && (kind == BTN_SAVESLOT || kind == BTN_SAVEBAR);
    if (g_mode == GMODE_SAVEMENU || (InMode(GMODE_PLAY | GMODE_AUTO) && focusOnSave)) {
        if (g_config.savePage <= 0) return 0;
        StepSavePage(-2);
        // The panel under the focus now stands for another slot, so the information shown for it
        // would be wrong. The next pass over the pointer can take the focus again.
        if (kind == BTN_SAVESLOT) ClearFocus();
        return 1;
    }
    if (g_mode == GMODE_CONFIG || g_mode == GMODE_EVENTSHEET) {
        // The reference lets the same lines update whichever of the two stored positions belongs
        // to the current mode.
        int& scroll = g_mode == GMODE_CONFIG ? g_config.configScroll : g_config.eventSheetScroll;
        if (scroll <= 0) return 0;
        scroll = std::max(0, scroll - 80);
        if (g_scrollBar) g_scrollBar->SetScrollPos(scroll);
        if (CObject* screen = g_mode == GMODE_CONFIG ? g_configMenu : g_eventSheet) screen->Refresh();
        return 1;
    }
    if (g_mode == GMODE_BACKLOG) {
        if (!g_scrollBar || g_scrollBar->position <= 0) return 0;
        const int old = g_scrollBar->position;
        g_scrollBar->SetScrollPos(old - 80);
        // The bar is asked for its position again after being set, because it may have limited the
        // request: from 50 the call asks for -30, and the entries must move by what the bar really
        // did.
        BacklogMoveEntries(old - g_scrollBar->position);
        return 1;
    }
    if (InMode(kGalleryModes)) {
        if (!g_scrollBar || g_scrollBar->position <= 0) return 0;
        g_scrollBar->SetScrollPos(g_scrollBar->position - 1);
        ExtraRefreshItems();
        if (g_extraMode) g_extraMode->OnMouseLeave();
        return 1;
    }
    // While reading without a focus, turning the wheel up opens the backlog.
    if (!focus && g_inScenario && InMode(GMODE_PLAY | GMODE_AUTO) && BacklogCanOpen()) {
        CloseHelpChip();
        OpenBacklogFromReading();
    }
    return 1;
}

int CMain::ScrollDown() {
    const int kind = KindOf(FocusId());
    const bool focusOnSave = focus && (kind == BTN_SAVESLOT || kind == BTN_SAVEBAR);
    if (g_mode == GMODE_SAVEMENU || (InMode(GMODE_PLAY | GMODE_AUTO) && focusOnSave)) {
        // The last page stops the wheel. One page before it StepSavePage cuts the step of 2 down
        // to 1.
        if (g_config.savePage > LAST_SAVE_PAGE - 1) return 0;
        StepSavePage(2);
        if (kind == BTN_SAVESLOT) ClearFocus();
        return 1;
    }
    if (g_mode == GMODE_CONFIG || g_mode == GMODE_EVENTSHEET) {
        const bool config = g_mode == GMODE_CONFIG;
        int& scroll = config ? g_config.configScroll : g_config.eventSheetScroll;
        CObject* screen = config ? g_configMenu : g_eventSheet;
        // The furthest position at which the page still fills the view: a list 1000 high with a
        // bar page of 600 ends at 400, and from 360 the step of 80 stops there. A list shorter
        // than the view gives a negative end, and the test below then refuses to scroll.
        const int end = ListPageHeight(screen) - (g_scrollBar ? g_scrollBar->page : 0);
        if (scroll >= end) return 0;
        scroll = std::min(end, scroll + 80);
        if (g_scrollBar) g_scrollBar->SetScrollPos(scroll);
        if (screen) screen->Refresh();
        return 1;
    }
    if (g_mode == GMODE_BACKLOG || InMode(kGalleryModes)) {
        if (!g_scrollBar || g_scrollBar->position >= g_scrollBar->total - g_scrollBar->page) return 0;
        const int old = g_scrollBar->position;
        if (g_mode == GMODE_BACKLOG) {
            // The backlog moves in pixels, 80 at a time, while the galleries below move by one
            // position.
            g_scrollBar->SetScrollPos(old + 80);
            BacklogMoveEntries(old - g_scrollBar->position);
        } else {
            g_scrollBar->SetScrollPos(old + 1);
            ExtraRefreshItems();
            if (g_extraMode) g_extraMode->OnMouseLeave();
        }
        return 1;
    }
    return 1;
}

void CMain::PageUp() {
    PageBy(-1);
}

void CMain::PageDown() {
    PageBy(1);
}

void CMain::PageBy(int sign) {
    // A sign of -1 pages up and 1 pages down. HandleInput sends the save menu and the backlog
    // elsewhere for the page keys.
    if (g_mode == GMODE_SAVEMENU) {
        StepSavePage(sign * SAVE_PAGE_SLOTS);
    } else if (g_mode == GMODE_CONFIG || g_mode == GMODE_EVENTSHEET) {
        const bool config = g_mode == GMODE_CONFIG;
        int& scroll = config ? g_config.configScroll : g_config.eventSheetScroll;
        CObject* screen = config ? g_configMenu : g_eventSheet;
        // Up by 400 pixels, down by one page of the bar.
        const int page = g_scrollBar ? g_scrollBar->page : 0;
        // The outer limit of 0 on the way down is for a list shorter than the view, where the
        // height less the page is negative. Scroll 500 with a height of 1000 and a page of 400
        // gives the smaller of 600 and 900, so 600.
        if (sign < 0)
            scroll = std::max(0, scroll - 400);
        else
            scroll = std::max(0, std::min(ListPageHeight(screen) - page, scroll + page));
        if (g_scrollBar) g_scrollBar->SetScrollPos(scroll);
        if (screen) screen->Refresh();
    } else if (g_mode == GMODE_BACKLOG) {
        if (!g_scrollBar) return;
        const int old = g_scrollBar->position;
        g_scrollBar->SetScrollPos(old + sign * 480);
        // As with the wheel, the entries move by the distance the bar really covered and not by
        // the 480 asked for.
        BacklogMoveEntries(old - g_scrollBar->position);
    } else if (InMode(kGalleryModes)) {
        if (!g_scrollBar) return;
        g_scrollBar->SetScrollPos(g_scrollBar->position + sign * g_scrollBar->page);
        ExtraRefreshItems();
    }
}

void CMain::ScrollConfigTo(int id) {
    CObject* object = LiveButton(id);
    if (!object || !g_scrollBar) return;
    // The control is brought to 220 below the top of the view: one at offset 500 asks for position
    // 280. Near the top the request is negative, so the stored position is read back from the bar
    // and not taken from the sum.
    g_scrollBar->SetScrollPos(ButtonOffsetY(object) - 220);
    g_config.configScroll = g_scrollBar->position;
    if (g_configMenu) g_configMenu->Refresh();
}

void CMain::ScrollEventSheetTo(int id) {
    CObject* object = LiveButton(id);
    if (!object || !g_scrollBar) return;
    // The same placement as on the settings page, with the event chart's own stored position and
    // screen.
    g_scrollBar->SetScrollPos(ButtonOffsetY(object) - 220);
    g_config.eventSheetScroll = g_scrollBar->position;
    if (g_eventSheet) g_eventSheet->Refresh();
}

// ---- The right and middle clicks

void CMain::OnRightClick(int id) {
    if (id >= BUTTON_FIRST_PANEL && id <= BUTTON_LAST_PANEL) {
        // The slot is noted before the mode is tested, so loadSlot changes even when the click
        // leads to nothing further.
        loadSlot = g_config.savePage + id - BUTTON_FIRST_PANEL;
        if ((g_wait & SWAIT_SAVEMENU) || !InMode(GMODE_PLAY | GMODE_AUTO)) return;
        // Text still being written out is completed first, so that the message or the question
        // does not appear over a half-shown line.
        if (g_messageText) static_cast<CString*>(g_messageText)->FinishAll();
        // The range is tested before the header is read, and a slot outside it is treated like an
        // empty one.
        const bool empty = loadSlot < 0 || loadSlot >= SAVE_SLOTS || SaveSlotEmpty(g_saveHeaders[loadSlot]);
        if (empty) {
            ShowSlotEmpty(*this, loadSlot);
            PlaySystemSound(SYSSE_FAIL);
            return;
        }
        saveMenuLoad = 1;
        AskConfirmation(CHECK_LOAD);
        // Play is named as the mode to return to even when the click came in auto mode, so
        // declining does not return to auto mode.
        returnMode = GMODE_PLAY;
        g_mode = GMODE_SLOT_CONFIRM;
        PlaySystemSound(SYSSE_SELECT);
        return;
    }
    // The right mouse button does nothing on the other buttons; the cancel key leaves the bar.
    if (!(g_trigger & INPUT_CANCEL)) return;
    const int kind = KindOf(id);
    if (kind == BTN_CONTROLBAR) {
        ClearFocus();
        if (g_controlBar) g_controlBar->OnMouseLeave();
    } else if (kind == BTN_SAVEBAR) {
        ClearFocus();
        if (g_saveBar) g_saveBar->OnMouseLeave();
    }
}

void CMain::OnMiddleClick(int id) {
    // The panels lie between the two arrow ids, so this range covers the arrows and the panels and
    // leaves out the pin.
    if (id < CSaveBar::ARROW_UP || id > CSaveBar::ARROW_DOWN) return;
    if (id == CSaveBar::ARROW_UP) {
        StepSavePage(-SAVE_PAGE_SLOTS);
    } else if (id == CSaveBar::ARROW_DOWN) {
        StepSavePage(SAVE_PAGE_SLOTS);
    } else {
        // Panels turn into slots as in OnRightClick, and the range is tested before the mark is
        // touched.
        const int slot = g_config.savePage + id - BUTTON_FIRST_PANEL;
        if (slot >= 0 && slot < SAVE_SLOT_COUNT) {
            int32_t& mark = g_config.slotMarks[slot];
            // The mark alternates between 0 and 1, and a stored value of 1 or more goes back to 0.
            mark = mark + 1 >= 2 ? 0 : mark + 1;
        }
        g_redraw |= 3;
    }
    PlaySystemSound(SYSSE_SELECT);
}
