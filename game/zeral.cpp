#include "game/zeral.h"

#include "game/config.h"
#include "game/main.h"
#include "game/main_window.h"
#include "platform/clock.h"

int g_framePeriod = 16;
int g_minUpdatesPerDraw = 1;
int g_maxUpdatesWithoutDraw = 5;
int g_updatesSinceDraw = 1;
int g_framePhase = 0;
int g_frameBudget = 0;

CZeral::~CZeral() = default;

int CZeral::InitInstance() {
    g_framePeriod = 16;
    g_minUpdatesPerDraw = 1;
    g_maxUpdatesWithoutDraw = 5;
    g_main = new CMain;
    return g_main->Initialize();
}

int CZeral::ExitInstance() {
    if (!g_main) return 0;
    delete g_main;  // runs Finalize
    g_main = nullptr;
    return 1;
}

void CZeral::OnIdle() {
    if (!g_main) return;
    if (!m_idled) {
        m_idled = 1;
        TraceStep("frame loop");
    }
    uint32_t now = platform::TimeMs();
    // The input poll joins with the input devices, the movie bypass with the movie player, and the
    // unlimited speed of F2 with the keyboard.
    int k = g_updatesSinceDraw;
    uint32_t budget = static_cast<uint32_t>(k) *
                      static_cast<uint32_t>(g_framePhase == 0 ? g_framePeriod : g_framePeriod + 1);
    g_frameBudget = static_cast<int>(budget);
    if (!g_windowActive && !g_config.runInBackground) {
        platform::SleepMs(budget);
        lastFrameTime = platform::TimeMs();
    } else if (k < g_minUpdatesPerDraw || (now - lastFrameTime >= budget && k <= g_maxUpdatesWithoutDraw)) {
        g_main->Update();
        ++g_updatesSinceDraw;
    } else {
        while (now - lastFrameTime < budget) {
            platform::SleepMs(budget - (now - lastFrameTime) - 1);
            now = platform::TimeMs();
        }
        lastFrameTime = now;
        g_main->Update();
        g_main->Draw();
        g_main->Present();
        g_updatesSinceDraw = 1;
    }
    g_framePhase = (g_framePhase + 1) % 3;
}
