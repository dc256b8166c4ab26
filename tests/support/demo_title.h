#pragma once
// The demo's title (demo/scripts/Title.s) answered with its first option, a new game, so that a test
// of the story begins where the story does: in the frame after the one that started "Start.bin".

#include <cstring>
#include <functional>

#include "game/data/game_state.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"

namespace testsupport {

// The title's menu once every option has come in and the status text of its auto-save (every text
// choice is auto-saved as it opens) has gone; null before.
inline CSelectMenuManager* TitleMenuIn() {
    CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
    return menu && menu->state == 1 && !g_infoMessage && std::strcmp(g_gameState.scriptName, "Title.bin") == 0
               ? menu
               : nullptr;
}

// Takes option n of the title's menu with the keys, each frame through frame(trigger): up or down
// until it is the one lit (the first is lit from the start unless the mouse is in use), then decide.
inline bool TakeTitleOption(const std::function<void(int trigger)>& frame, int n) {
    CSelectMenuManager* menu = TitleMenuIn();
    if (!menu || n < 0 || n >= CHOICE_SLOTS_SHOWN || !menu->items[n]) return false;
    if (!menu->hovered) frame(INPUT_DOWN);
    for (int k = 0; k < CHOICE_SLOTS_SHOWN && menu->hovered != menu->items[n]; ++k) {
        int lit = 0;
        while (lit < CHOICE_SLOTS_SHOWN && menu->items[lit] != menu->hovered)
            ++lit;
        frame(lit < n ? INPUT_DOWN : INPUT_UP);
    }
    if (menu->hovered != menu->items[n]) return false;
    frame(INPUT_DECIDE);
    return true;
}

// Runs frames, each through frame(trigger), until the title's menu is in, takes its first option with
// the keys, and runs frames until the story's script has begun. False when that does not happen within
// limit frames.
inline bool ChooseNewGame(const std::function<void(int trigger)>& frame, int limit = 3000) {
    int i = 0;
    while (!TitleMenuIn()) {
        if (++i > limit) return false;
        frame(0);
    }
    if (!TakeTitleOption(frame, 0)) return false;
    while (std::strcmp(g_gameState.scriptName, "Start.bin") != 0) {
        if (++i > limit) return false;
        frame(0);
    }
    return true;
}

}  // namespace testsupport
