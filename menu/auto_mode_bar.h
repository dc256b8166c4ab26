#pragma once
// CAutoModeBar: the control bar of the auto mode (buttons 28 and 29 and the speed slider 30). It
// comes up and goes down as the control bar does, in the auto mode instead of play.

#include "menu/control_bar.h"

class CAutoModeBar;
extern CAutoModeBar* g_autoModeBar;

class CAutoModeBar : public CControlBar {
public:
    enum { PIN_BUTTON = 28, LEAVE_BUTTON = 29, SPEED_SLIDER = 30, SPEED_MAXIMUM = 32 };

    static void TogglePin();

protected:
    int& Pin() const override;
    int StartX() const override;
    const char* Picture() const override { return "AutoModeBar.png"; }
    void CreateButtons() override;
    bool MayOpen() const override;
    bool MayStay() const override;
    bool MayHover() const override;
    int FocusKinds() const override;
    void Claim() override { g_autoModeBar = this; }
    void Unclaim() override {
        if (g_autoModeBar == this) g_autoModeBar = nullptr;
    }
};
