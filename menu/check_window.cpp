/*
 * Puts a yes or no question to the player and leaves the result in g_checkAnswer. Create either
 * answers yes at once, when the question is switched off, or builds the window with its three
 * buttons. Update runs the fade until the window is fully shown and from then on reads the input.
 * Answer stores the result before Close empties g_checkWindow, so an asker that waits for the
 * empty slot finds the answer ready.
 */
#include "menu/check_window.h"

#include <cstdio>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"

CObject* g_checkWindow = nullptr;
int g_checkAnswer = 0;

namespace {

enum { TYPE_SAVE = 0, TYPE_LOAD = 1, SAVE_LOAD_VOICE = 12 };

constexpr int kButtons[] = {BUTTON_CHECK_YES, BUTTON_CHECK_NO, BUTTON_CHECK_DONT_ASK};

}  // namespace

int32_t* CheckSwitch(int type) {
    const bool inMenu = g_mode == GMODE_SAVEMENU;
    switch (type) {
        case 0:
            return inMenu ? &g_config.askSaveInMenu : &g_config.askQuickSave;
        case 1:
            return inMenu ? &g_config.askLoadInMenu : &g_config.askQuickLoad;
        case 2:
            return &g_config.askBackToChoice;
        case 3:
            return &g_config.askSkipToChoice;
        case 4:
            return &g_config.askTitle;
        case 5:
            return &g_config.askQuit;
        default:
            return nullptr;
    }
}

// The cast also gives NULL when the slot is empty or holds an object of another class, so callers
// need just one test.
CButton* CCheckWindow::Button(int buttonId) const {
    if (!g_buttonObjects || buttonId < 0 || buttonId >= g_system.buttonCount) return nullptr;
    return dynamic_cast<CButton*>(g_buttonObjects[buttonId]);
}

void CCheckWindow::Create(ObjectParams* params) {
    id = params ? params->word[ObjectParams::WORD_ID] : 0;
    int32_t* ask = CheckSwitch(id);
    question = ask;
    // The check box draws from its entry's target, so pointing that at this question's switch
    // makes the box show the right setting.
    if (ButtonEntry* box = GetButton(BUTTON_CHECK_DONT_ASK)) box->target = ask;
    // An unknown type has no switch and is answered yes as well. g_checkWindow is not set on this
    // path, so the asker has nothing to wait for.
    if (!ask || *ask == 0) {
        // Not asked: yes, and nothing shows or sounds.
        g_checkAnswer = 1;
        Kill();
        return;
    }
    if (id == TYPE_SAVE || id == TYPE_LOAD) PlaySystemVoice(SAVE_LOAD_VOICE);
    layer = LAYER;
    x = g_system.checkWindowX;
    y = g_system.checkWindowY;
    EaseShow(STEPS, false);
    alpha = 0;
    focus = nullptr;
    lastChoice = BUTTON_CHECK_YES;
    g_checkWindow = this;
    if (g_surfaceManager && g_systemPack) {
        char name[32];
        // File numbers start at 1: type 0 loads CheckWindow01.png and type 5 CheckWindow06.png.
        std::snprintf(name, sizeof name, "CheckWindow%02d.png", id + 1);
        image = g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE);
    }
    for (int buttonId : kButtons) {
        ObjectParams p;
        p.word[ObjectParams::WORD_LAYER] = BUTTON_LAYER;
        p.word[ObjectParams::WORD_ID] = buttonId;
        p.parent = this;
        CObject* button = AddObject(new CButton, &p);
        // Button finds the three controls through these slots, for focus, hit tests and closing
        // alike.
        if (button && g_buttonObjects && buttonId < g_system.buttonCount) g_buttonObjects[buttonId] = button;
    }
    // Without an active mouse the keys need a starting point, so yes is lit from the start;
    // otherwise the pointer sets the focus once the window is shown.
    if (!g_mouseActive) {
        focus = Button(BUTTON_CHECK_YES);
        if (focus) focus->OnMouseEnter();
    }
}

void CCheckWindow::Release() {
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
    // Close may have emptied the slot long before, and another window may hold it by now, so it is
    // cleared only when it is still this one.
    if (g_checkWindow == this) g_checkWindow = nullptr;
}

void CCheckWindow::MoveFocus(int to) {
    if (focus) focus->OnMouseLeave();
    focus = Button(to);
    if (focus) focus->OnMouseEnter();
    PlaySystemSound(SYSSE_CURSOR);
}

void CCheckWindow::Answer(int answer) {
    g_checkAnswer = answer;
    Close();
}

void CCheckWindow::HandleInput() {
    const int focused = focus ? focus->id : -1;
    if (g_trigger & (INPUT_UP | INPUT_DOWN)) {
        // Up and down go between the answers and the check box; back to the answer last pointed at.
        MoveFocus(focused < 0 || focused == BUTTON_CHECK_DONT_ASK ? lastChoice : BUTTON_CHECK_DONT_ASK);
        return;
    }
    // On the check box left and right do nothing, but the press is still used up.
    if (g_trigger & (INPUT_LEFT | INPUT_RIGHT)) {
        if (focused < 0)
            MoveFocus(lastChoice);
        else if (focused != BUTTON_CHECK_DONT_ASK)
            MoveFocus(focused == BUTTON_CHECK_YES ? BUTTON_CHECK_NO : BUTTON_CHECK_YES);
        return;
    }
    // A click acts where it is made: the pointer that reached a button in the same update as the
    // press focuses it first.
    if ((g_mouseLeft & MOUSE_PRESSED) && g_mouseActive) PointAt();
    if (((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE)) && focus) {
        const int chosen = focus->id;
        PlaySystemSound(SYSSE_SELECT);
        if (chosen == BUTTON_CHECK_YES) {
            Answer(1);
        } else if (chosen == BUTTON_CHECK_NO) {
            Answer(0);
        } else if (question) {
            *question = *question == 0 ? 1 : 0;
        }
        return;
    }
    // Cancelling needs no focused button and counts as no.
    if ((g_mouseRight & MOUSE_PRESSED) || (g_trigger & INPUT_CANCEL)) {
        PlaySystemSound(SYSSE_CANCEL);
        Answer(0);
        return;
    }
    if (g_mouseActive) PointAt();
}

void CCheckWindow::PointAt() {
    for (int buttonId : kButtons) {
        CButton* button = Button(buttonId);
        if (!button || !button->HitTest(g_mouseX, g_mouseY)) continue;
        // A pointer resting on the focused button changes nothing, so the cursor sound plays once
        // per arrival and not on each update.
        if (button != focus) {
            MoveFocus(buttonId);
            if (buttonId != BUTTON_CHECK_DONT_ASK) lastChoice = buttonId;
        }
        return;
    }
    if (focus) {
        focus->OnMouseLeave();
        focus = nullptr;
    }
}

void CCheckWindow::Update() {
    // Input only while shown: neither the fade in nor the fade out takes an answer.
    if (state == SHOWN)
        HandleInput();
    else
        EaseUpdate();
    // The buttons take this value as their parent's alpha, so they fade in with the window.
    alpha = EaseLevel(256);
}

void CCheckWindow::Draw(CSurface* target) {
    if (target && image) image->AlphaBltAll(target, x, y, DM_BLEND, static_cast<uint32_t>(alpha));
}

void CCheckWindow::Close() {
    if (g_checkWindow == this) g_checkWindow = nullptr;
    EaseClose(STEPS, false);
    // focus points at one of the buttons killed below, so it is dropped first.
    focus = nullptr;
    for (int buttonId : kButtons) {
        if (CButton* button = Button(buttonId)) {
            button->Kill();
            g_buttonObjects[buttonId] = nullptr;
        }
    }
}
