/*
 * Fades the game's pointer picture with a two-state machine. Update moves value towards 256 in
 * state 1 and towards 0 in state 0, and Draw uses it as the blend level. ShowSystemPointer and
 * HideSystemPointer reach the platform's pointer counter through systemPointerShown, so repeated
 * calls count once. The counter has to end where it began, which is why the hide in Create is
 * paired with a show in Release.
 */
#include "scene/visual/mouse_cursor.h"

#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/draw/surface.h"
#include "game/data/game_data.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

namespace {

// Must divide kFull exactly, since Update tests before it adds: 32 takes 8 updates from 0 to 256
// without overshooting.
const int kFadeStep = 32;
const int kFull = 256;

bool PointerInClient() {
    return g_mouseX >= 0 && g_mouseY >= 0 && g_mouseX < g_system.screenWidth &&
           g_mouseY < g_system.screenHeight;
}

bool PointerWanted(const CMouseCursor& cursor) {
    return cursor.shown && g_mouseActive;
}

}  // namespace

void CMouseCursor::Create(ObjectParams*) {
    layer = LAYER_CURSOR;
    shown = 0;
    systemPointerShown = 0;
    g_mouseIdleFrames = 0;
    anime = g_animeManager ? g_animeManager->Get(g_systemPack, "Mouse.ani", SK_TEXTURE) : nullptr;
    platform::ShowCursor(false);
    state = 0;
    value = 0;
}

void CMouseCursor::Release() {
    // The pointer's counter is the process's: give back the hide of Create and any show of ours.
    HideSystemPointer();
    platform::ShowCursor(true);
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
}

void CMouseCursor::ShowSystemPointer() {
    if (systemPointerShown) return;
    platform::ShowCursor(true);
    systemPointerShown = 1;
}

void CMouseCursor::HideSystemPointer() {
    if (!systemPointerShown) return;
    platform::ShowCursor(false);
    systemPointerShown = 0;
}

void CMouseCursor::Update() {
    if (id != CURSOR_MODE_SYSTEM) {
        // Outside the client area the desktop's pointer is the one to see.
        if (!PointerInClient()) {
            ShowSystemPointer();
            // The fade stands still out here: state and value wait as they are for the pointer's
            // return.
            return;
        }
        HideSystemPointer();
    }
    if (state == 1) {
        if (value < kFull) value += kFadeStep;
        if (!PointerWanted(*this)) {
            state = 0;
            if (id == CURSOR_MODE_SYSTEM) HideSystemPointer();
        }
    } else {
        if (value > 0) value -= kFadeStep;
        if (PointerWanted(*this)) {
            state = 1;
            if (id == CURSOR_MODE_SYSTEM) ShowSystemPointer();
        }
    }
}

void CMouseCursor::Draw(CSurface* target) {
    if (id == CURSOR_MODE_SYSTEM || !anime || !target || value <= 0 || !PointerInClient()) return;
    anime->DrawAlpha(target, g_mouseX, g_mouseY, id, 0, DM_BLEND, static_cast<uint32_t>(value));
}

bool CMouseCursor::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CMouseCursor)) return false;
    // Has to match the early return in Draw, since the values below matter only when something is
    // drawn.
    const bool drawn = id != CURSOR_MODE_SYSTEM && anime && value > 0 && PointerInClient();
    out.Add(drawn);
    if (!drawn) return true;
    out.Add(anime);
    out.Add(id);
    out.Add(value);
    out.Add(g_mouseX);
    out.Add(g_mouseY);
    return true;
}

void CMouseCursor::Show() {
    shown = 1;
}

void CMouseCursor::Hide() {
    shown = 0;
}

void CMouseCursor::SetId(int mode) {
    id = mode;
    // In system mode Update switches the pointer only when state changes, so a mode change while
    // the mouse is already in use must set it here.
    if (id == CURSOR_MODE_SYSTEM && PointerWanted(*this))
        ShowSystemPointer();
    else
        HideSystemPointer();
}
