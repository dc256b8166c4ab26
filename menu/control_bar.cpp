/*
 * Keeps a button bar at the bottom edge shown or hidden. Update lets Decide settle the state first
 * and then runs Slide and DropFocusWhenHidden, so both act on the decision of the same frame. The
 * focus callbacks feed Decide through hovered, and the virtual hooks supply the modes, pin,
 * picture and buttons, so that a derived bar can reuse the same logic.
 */
#include "menu/control_bar.h"

#include <typeinfo>

#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/auto_mode_bar.h"
#include "menu/button.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"

CControlBar* g_controlBar = nullptr;

void CControlBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_BOTTOM;
    x = StartX();
    y = g_system.screenHeight;
    state = HIDDEN;
    hovered = 0;
    LoadPicture(Picture());
    CreateButtons();
    Claim();
}

void CControlBar::Release() {
    CBar::Release();
    Unclaim();
}

int& CControlBar::Pin() const {
    return g_config.controlBarPinned;
}

int CControlBar::StartX() const {
    return g_system.controlBarX;
}

void CControlBar::CreateButtons() {
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id)
        AddButton(new CButton, id, BUTTON_LAYER);
}

bool CControlBar::MayOpen() const {
    return g_mode == GMODE_PLAY;
}

bool CControlBar::MayStay() const {
    // The bar stays up while the slot and back-to-choice confirmations are asked.
    return (g_mode & (GMODE_PLAY | GMODE_SLOT_CONFIRM | GMODE_BACK_CONFIRM)) != 0;
}

bool CControlBar::MayHover() const {
    return g_mode == GMODE_PLAY && g_inScenario;
}

int CControlBar::FocusKinds() const {
    return BTN_CONTROLBAR;
}

void CControlBar::TogglePin() {
    int& pin = g_config.controlBarPinned;
    pin = pin == 0 ? 1 : 0;
}

bool CControlBar::PointerInBand() const {
    // The top row of the band counts and screenHeight itself does not: at a height of 600 with a
    // barSize of 30 the band is rows 570 to 599.
    return g_mouseActive && g_mouseX >= x && g_mouseY >= g_system.screenHeight - g_system.barSize &&
           g_mouseY < g_system.screenHeight;
}

void CControlBar::Decide() {
    const bool inBand = PointerInBand();
    // The later tests win: a pinned bar still hides in another mode, out of the story and while
    // skipping.
    if (state == HIDDEN) {
        if (inBand || Pin() == 1 || hovered == 1) state = SHOWN;
        if (!MayOpen() || !g_inScenario || g_skip) state = HIDDEN;
        return;
    }
    // Mouse use cancels the keyboard's hold before hovered is tested below; otherwise a button
    // focused earlier would keep the bar up after the pointer left the band.
    if (g_mouseActive) hovered = 0;
    if (g_mouseActive && !inBand) state = HIDDEN;
    if (Pin() == 1 || hovered == 1) state = SHOWN;
    if (!MayStay() || !g_inScenario || g_skip) {
        state = HIDDEN;
        hovered = 0;
    }
}

void CControlBar::Update() {
    Decide();
    Slide();
    DropFocusWhenHidden(FocusKinds());
}

void CControlBar::OnMouseEnter() {
    if (MayHover()) hovered = 1;
}

void CControlBar::OnMouseLeave() {
    hovered = 0;
    // Hides without waiting for Decide; if the pointer is in the band, the next Decide may show
    // the bar again.
    if (Pin() != 1) state = HIDDEN;
}

bool CControlBar::AddDrawState(DrawState& out) {
    // Both bars draw as CBar does.
    if (typeid(*this) != typeid(CControlBar) && typeid(*this) != typeid(CAutoModeBar)) return false;
    AddBarState(out);
    return true;
}
