/*
 * Adapts the inherited control bar to the auto mode through overrides: the pin and speed come from
 * g_config, the start position from g_system, and g_mode decides opening and staying.
 */
#include "menu/auto_mode_bar.h"

#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "menu/slider.h"
#include "scene/core/scene.h"

CAutoModeBar* g_autoModeBar = nullptr;

int& CAutoModeBar::Pin() const {
    return g_config.autoModeBarPinned;
}

int CAutoModeBar::StartX() const {
    return g_system.autoModeBarX;
}

void CAutoModeBar::CreateButtons() {
    // AddButton deletes a control whose table entry names no animation, so the bar may have fewer
    // than three.
    AddButton(new CButton, PIN_BUTTON, BUTTON_LAYER);
    AddButton(new CButton, LEAVE_BUTTON, BUTTON_LAYER);
    AddButton(new CSlider, SPEED_SLIDER, BUTTON_LAYER, g_config.autoSpeed, SPEED_MAXIMUM);
}

bool CAutoModeBar::MayOpen() const {
    return g_mode == GMODE_AUTO;
}

bool CAutoModeBar::MayStay() const {
    return g_mode == GMODE_AUTO;
}

bool CAutoModeBar::MayHover() const {
    return g_inScenario != 0;
}

int CAutoModeBar::FocusKinds() const {
    return BTN_AUTOBAR | BTN_AUTOSLIDER;
}

void CAutoModeBar::TogglePin() {
    int& pin = g_config.autoModeBarPinned;
    pin = pin == 0 ? 1 : 0;
}
