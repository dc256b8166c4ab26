/*
 * Decides each frame whether the column at the right edge is out, from the pointer, the pin, the
 * keyboard focus and the game mode. Update first settles the state, then slides the bar and drops
 * a focus left inside a hidden one. The mouse handlers only change the flags that Decide reads
 * next.
 */
#include "menu/save_bar.h"

#include <typeinfo>

#include <initializer_list>

#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"

CSaveBar* g_saveBar = nullptr;

namespace {

// The modes of the menus and lists, all of which scroll by the save bar's arrows.
constexpr int MENU_MODES = GMODE_SLOT_CONFIRM | GMODE_SAVEMENU_OPENING | GMODE_SAVEMENU |
                           GMODE_SAVEMENU_CONFIRM | GMODE_CONFIG_OPENING | GMODE_CONFIG |
                           GMODE_EVENTSHEET_OPENING | GMODE_EVENTSHEET | GMODE_TITLE_CONFIRM |
                           GMODE_QUIT_CONFIRM | GMODE_BACKLOG | GMODE_CG_GALLERY | GMODE_MUSIC_GALLERY |
                           GMODE_REPLAY_GALLERY | GMODE_EVENT_GALLERY;

bool Reading() {
    return (g_mode & (GMODE_PLAY | GMODE_AUTO)) != 0;
}

}  // namespace

void ToggleSaveBarPin() {
    // Writes only 0 or 1, because Decide compares the pin with exactly 1.
    int& pin = g_config.saveBarPinned;
    pin = pin == 0 ? 1 : 0;
}

void CSaveBar::Create(ObjectParams*) {
    layer = LAYER;
    edge = EDGE_RIGHT;
    // Hidden beyond the right edge, whatever the screen's width.
    x = g_system.screenWidth;
    y = 0;
    state = HIDDEN;
    hovered = 0;
    LoadPicture("SaveBar.png");
    for (int id : {ARROW_UP, ARROW_DOWN, PIN_BUTTON})
        AddButton(new CButton, id, BUTTON_LAYER);
    g_saveBar = this;
}

void CSaveBar::Release() {
    CBar::Release();
    // A bar created later may already be registered, so only its own pointer is cleared.
    if (g_saveBar == this) g_saveBar = nullptr;
}

bool CSaveBar::PointerInColumn() const {
    return g_mouseActive && g_mouseX >= g_system.screenWidth - g_system.barSize &&
           g_mouseX < g_system.screenWidth;
}

// Later tests override earlier ones: the pin beats the pointer, leaving play beats the pin, and
// the menu modes beat everything.
void CSaveBar::Decide() {
    const bool inColumn = PointerInColumn();
    if (state == HIDDEN) {
        if (inColumn || g_config.saveBarPinned == 1 || hovered == 1) state = SHOWN;
        // barsOnHover is tested only on this side: turned off, it stops even a pinned bar from
        // coming out, but does not hide one already out.
        if (!g_config.barsOnHover || !Reading() || !g_inScenario || g_skip || g_extraScene) state = HIDDEN;
    } else {
        if (g_mouseActive) hovered = 0;
        if (g_mouseActive && !inColumn) state = HIDDEN;
        if (g_config.saveBarPinned == 1) state = SHOWN;
        if (!Reading() || !g_inScenario || g_skip) {
            state = HIDDEN;
            hovered = 0;
        }
    }
    if (g_mode & MENU_MODES) state = SHOWN;
}

void CSaveBar::Update() {
    Decide();
    Slide();
    DropFocusWhenHidden(BTN_SAVEBAR | BTN_SAVESLOT);
}

void CSaveBar::OnMouseEnter() {
    if (Reading() && g_inScenario) hovered = 1;
}

void CSaveBar::OnMouseLeave() {
    hovered = 0;
    // In a menu mode the next Decide sets SHOWN again before Slide runs.
    if (g_config.saveBarPinned != 1) state = HIDDEN;
}

bool CSaveBar::AddDrawState(DrawState& out) {
    // A derived class gets false, since these values may not cover what it draws.
    if (typeid(*this) != typeid(CSaveBar)) return false;
    AddBarState(out);
    return true;
}
