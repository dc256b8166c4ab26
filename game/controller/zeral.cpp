/*
 * Ties the application's start, idle and exit to the game controller in g_main, and answers the
 * frame loop's questions about input, speed and suspension.
 */
#include "game/controller/zeral.h"

#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/data/config.h"
#include "game/data/game_state.h"
#include "platform/key_codes.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"

CZeral::~CZeral() = default;

int CZeral::InitInstance() {
    ResetFramePacing();
    InstallController(new CMain);
    return g_main->Initialize();
}

int CZeral::ExitInstance() {
    if (!g_main) return 0;
    // The delete comes before InstallController(nullptr), so g_main still points at the controller
    // while its destructor runs.
    delete g_main;  // runs Finalize
    InstallController(nullptr);
    return 1;
}

void CZeral::OnIdle() {
    if (!g_main) return;
    if (!m_idled) {
        m_idled = 1;
        TraceStep("frame loop");
    }
    RunFrameTick(*this, &lastFrameTime);
}

void CZeral::PollInput() {
    PollInputFrom(g_input, g_windowActive != 0, &g_ignoreInput, g_gameState.clickJump != 0);
}

bool CZeral::MoviePlaying() {
    return g_movie != nullptr;
}

bool CZeral::UnlimitedSpeed() {
    return g_keyDown[DIK_F2] != 0;
}

bool CZeral::Suspended() {
    return !g_windowActive && !g_config.runInBackground;
}

// Has no null test of its own, nor has DrawFrame: OnIdle returns before the tick when g_main is
// null.
void CZeral::Update() {
    g_main->Update();
}

bool CZeral::DrawFrame() {
    return g_main->DrawFrame();
}
