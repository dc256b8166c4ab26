// The choice among script pictures: the selectable pictures act as buttons under the pointer and the
// direction keys, and hover, decide and cancel go to the script's event handler. Also the openers of
// both choices and their re-creation for a restored game.

#include <cstdint>
#include <cstdlib>

#include "engine/input/input.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"
#include "scene/script_object/script_object.h"
#include "scene/text/select.h"

namespace {

// The searches start 10,000 pixels away (24.8): a picture farther than that counts as none.
const int kFar = 2560000;

void SetResult(int value) {
    const int var = g_system.choiceResultVar;
    if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = value;
}

int Result(int fallback) {
    const int var = g_system.choiceResultVar;
    return var >= 0 && var < GS_VARS ? g_gameState.vars[var] : fallback;
}

}  // namespace

CScriptObject* OfferedPicture(int slot) {
    if (slot < 0 || slot >= SCRIPT_OBJECT_SLOTS) return nullptr;
    CScriptObject* picture = dynamic_cast<CScriptObject*>(g_scriptObjects[slot]);
    return picture && !picture->dead && picture->selectable ? picture : nullptr;
}

// ---- CSelectButtonManager

CSelectButtonManager::~CSelectButtonManager() {
    if (g_selectButtons == this) g_selectButtons = nullptr;
}

void CSelectButtonManager::Create(ObjectParams*) {
    layer = LAYER_DEFAULT;
    cancelAllowed = g_inScenario ? 0 : g_gameState.choiceCancel;
    g_selectButtons = this;
    hovered = nullptr;
    current = 0;
    for (int slot = 0; slot < SCRIPT_OBJECT_SLOTS; ++slot) {
        if (!OfferedPicture(slot)) continue;
        current = slot;
        if (!g_mouseActive) Hover(slot);
        return;
    }
}

void CSelectButtonManager::Release() {
    if (g_selectButtons == this) g_selectButtons = nullptr;
}

CScriptObject* CSelectButtonManager::Hovered() {
    if (hovered && (current < 0 || current >= SCRIPT_OBJECT_SLOTS || g_scriptObjects[current] != hovered ||
                    hovered->dead))
        hovered = nullptr;
    return hovered;
}

void CSelectButtonManager::OnMouseLeave() {
    CScriptObject* left = Hovered();
    hovered = nullptr;
    // The picture reports event 1 to the script.
    if (left) left->OnMouseLeave();
}

void CSelectButtonManager::Hover(int slot) {
    OnMouseLeave();
    current = slot;
    hovered = OfferedPicture(slot);
    // The picture reports event 0 to the script.
    if (hovered) hovered->OnMouseEnter();
}

void CSelectButtonManager::Update() {
    if (dead || state != CHOOSING || g_mode != GMODE_PLAY) return;
    // A click chooses where it is made: the picture the pointer reached in the same update as the
    // press is hovered first.
    if (g_mouseLeft & MOUSE_PRESSED) PointAt();
    CScriptObject* picture = Hovered();
    // The machine stands back at the choice's block only when a handler ran; without one it is already
    // past the command, and passing over the next one would lose it.
    const bool handler = g_gameState.choiceHandlerLabel >= 0;
    if (((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE)) && picture) {
        if (!picture->enabled) {
            PlaySystemSound(SYSSE_FAIL);
            return;
        }
        PlaySystemSound(SYSSE_SELECT);
        SetResult(picture->id);
        const int snapshot = picture->pushSnapshot;
        OnMouseLeave();
        if (g_controller) {
            if (g_inScenario && snapshot) g_controller->PushHistory(&g_gameState);
            g_controller->RunScriptEvent(2, Result(picture->id));
            if (handler) g_controller->SkipCommand();
        }
        Kill();
        return;
    }
    if (cancelAllowed && ((g_mouseRight & MOUSE_PRESSED) || (g_trigger & INPUT_CANCEL))) {
        PlaySystemSound(SYSSE_CANCEL);
        SetResult(-1);
        OnMouseLeave();
        if (g_controller) {
            g_controller->RunScriptEvent(3, 0);
            if (handler) g_controller->SkipCommand();
        }
        Kill();
        return;
    }
    PointAt();
}

void CSelectButtonManager::PointAt() {
    if (!g_mouseActive || (g_controller && g_controller->Focus())) return;
    for (int slot = 0; slot < SCRIPT_OBJECT_SLOTS; ++slot) {
        CScriptObject* offered = OfferedPicture(slot);
        if (!offered || !offered->HitTest(g_mouseX, g_mouseY)) continue;
        if (offered != Hovered()) {
            PlaySystemSound(SYSSE_CURSOR);
            Hover(slot);
        }
        return;
    }
    OnMouseLeave();
}

int CSelectButtonManager::MoveCursor(int direction) {
    CScriptObject* from = Hovered();
    int slot = current;
    if (direction >= 1 && direction <= 4 && from) {
        const bool horizontal = direction == 1 || direction == 3;
        const int sign = direction <= 2 ? -1 : 1;  // left and up look at smaller coordinates
        const int fromMain = horizontal ? from->GetX() : from->GetY();
        const int fromOther = horizontal ? from->GetY() : from->GetX();
        int best = kFar, mainAt = 0;
        bool found = false;
        for (int s = 0; s < SCRIPT_OBJECT_SLOTS; ++s) {
            CScriptObject* p = OfferedPicture(s);
            if (!p) continue;
            const int64_t d = (int64_t(horizontal ? p->GetX() : p->GetY()) - fromMain) * sign;
            if (d > 0 && d < best) {
                best = static_cast<int>(d);
                mainAt = horizontal ? p->GetX() : p->GetY();
                found = true;
            }
        }
        if (!found) {
            OnMouseLeave();
            return 0;
        }
        int64_t nearest = INT64_MAX;
        for (int s = 0; s < SCRIPT_OBJECT_SLOTS; ++s) {
            CScriptObject* p = OfferedPicture(s);
            if (!p || (horizontal ? p->GetX() : p->GetY()) != mainAt) continue;
            const int64_t d = std::llabs(int64_t(horizontal ? p->GetY() : p->GetX()) - fromOther);
            if (d < nearest) {
                nearest = d;
                slot = s;
            }
        }
    } else if (direction >= 5 && direction <= 8) {
        const bool horizontal = direction == 5 || direction == 7;
        const bool largest = direction >= 7;
        int best = largest ? -kFar : kFar;
        int found = -1;
        for (int s = 0; s < SCRIPT_OBJECT_SLOTS; ++s) {
            CScriptObject* p = OfferedPicture(s);
            if (!p) continue;
            const int c = horizontal ? p->GetX() : p->GetY();
            if (largest ? c > best : c < best) {
                best = c;
                found = s;
            }
        }
        if (found < 0) {
            OnMouseLeave();
            return 0;
        }
        slot = found;
    } else if (!OfferedPicture(slot)) {
        // Nothing to move from, or the cursor's picture has gone: the first one offered.
        for (slot = 0; slot < SCRIPT_OBJECT_SLOTS && !OfferedPicture(slot); ++slot) {
        }
    }
    if (!OfferedPicture(slot)) {
        OnMouseLeave();
        return 0;
    }
    Hover(slot);
    PlaySystemSound(SYSSE_CURSOR);
    return 1;
}

// ---- Opening and re-creating

CObject* OpenChoiceMenu() {
    return AddObject(new CSelectMenuManager, nullptr);
}

CObject* OpenChoiceButtons() {
    return AddObject(new CSelectButtonManager, nullptr);
}

int RestoreChoice() {
    if (g_wait == SWAIT_CHOICE_MENU && !g_selectMenu) return OpenChoiceMenu() != nullptr;
    if (g_wait == SWAIT_CHOICE_BUTTONS && !g_selectButtons) return OpenChoiceButtons() != nullptr;
    return 0;
}
