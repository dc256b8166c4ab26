// The frame tick of the application: the pacing of frame_loop.cpp over the game controller.

#include "engine/input/input.h"
#include "game/config.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/input_poll.h"
#include "game/main.h"
#include "game/main_window.h"
#include "game/object_manager.h"
#include "game/zeral.h"

namespace {

// Answers the frame loop from globals and passes its updates and drawing to g_main. It holds no
// state, so OnIdle can build a new one each tick.
class ControllerFrame : public FrameHost {
public:
    void PollInput() override {
        PollInputFrom(g_input, g_windowActive != 0, &g_ignoreInput, g_gameState.clickJump != 0);
    }
    bool MoviePlaying() override { return g_movie != nullptr; }
    bool UnlimitedSpeed() override { return g_keyDown[DIK_F2] != 0; }
    bool Suspended() override { return !g_windowActive && !g_config.runInBackground; }
    void Update() override { g_main->Update(); }
    void DrawFrame() override {
        g_main->Draw();
        g_main->Present();
    }
};

}  // namespace

void CZeral::OnIdle() {
    // No controller exists before start-up or after exit, so the tick does nothing then.
    if (!g_main) return;
    if (!m_idled) {
        m_idled = 1;
        TraceStep("frame loop");
    }
    ControllerFrame frame;
    // The time of the last drawn frame must outlive this temporary host, so it lives in the
    // application.
    RunFrameTick(frame, &lastFrameTime);
}
