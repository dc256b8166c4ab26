#pragma once
// CMainWindow: the game's one window. Closing asks first, switching to another application pauses
// what must pause, a paint request shows the last frame again, and the wheel is kept for the next
// input poll.

#include "engine/app/window.h"

extern int g_windowActive;  // 1 while the game is the active application
extern int g_wheelRaw;      // the last wheel delta, 120 per notch, negative toward the player

class CMainWindow : public CWindow, public CCommon {
public:
    CMainWindow() = default;
    ~CMainWindow() override;

    void OnActivateApp(int active) override;
    void OnClose() override;
    void OnMouseWheel(unsigned delta) override;
    void OnPaint() override;
};
