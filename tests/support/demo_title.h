#pragma once
// The demo's title (demo/scripts/Title.s) answered with its first option, a new game, so that a test
// of the story begins where the story does: in the frame after the one that started "Start.bin".

#include <cstring>
#include <functional>

#include "game/data/game_state.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"
#include "scene/script_object/script_object.h"
#include "scene/text/select.h"

namespace testsupport {

// The title's menu: a choice among the script pictures 21 (a new game) to 25 (quit), one under the
// other.
const int kTitleFirstOption = 21, kTitleOptions = 5;

// The title's menu once every option has faded in; null before.
inline CSelectButtonManager* TitleMenuIn() {
    CSelectButtonManager* menu = dynamic_cast<CSelectButtonManager*>(g_selectButtons);
    if (!menu || std::strcmp(g_gameState.scriptName, "Title.bin") != 0) return nullptr;
    for (int n = 0; n < kTitleOptions; ++n) {
        CScriptObject* option = OfferedPicture(kTitleFirstOption + n);
        if (!option || option->IsFading()) return nullptr;
    }
    return menu;
}

// Option n (0 the first) of the title's menu, null when it is not offered.
inline CScriptObject* TitleOption(int n) {
    return n >= 0 && n < kTitleOptions ? OfferedPicture(kTitleFirstOption + n) : nullptr;
}

// Takes option n of the title's menu with the keys, each frame through frame(trigger): down or up
// until it is the one lit (the first is lit from the start unless the mouse is in use), then decide.
inline bool TakeTitleOption(const std::function<void(int trigger)>& frame, int n) {
    CSelectButtonManager* menu = TitleMenuIn();
    if (!menu || !TitleOption(n)) return false;
    if (!menu->Hovered()) frame(INPUT_DOWN);
    for (int k = 0; k < kTitleOptions && menu->Hovered() != TitleOption(n); ++k) {
        const int lit = menu->Hovered() ? menu->Hovered()->id - kTitleFirstOption : 0;
        frame(lit < n ? INPUT_DOWN : INPUT_UP);
    }
    if (menu->Hovered() != TitleOption(n)) return false;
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
