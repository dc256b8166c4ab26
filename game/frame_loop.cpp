#include "game/frame_loop.h"

#include "platform/clock.h"

int g_framePeriod = 16;
int g_minUpdatesPerDraw = 1;
int g_maxUpdatesWithoutDraw = 5;
int g_updatesSinceDraw = 1;
int g_framePhase = 0;
int g_frameBudget = 0;

void ResetFramePacing() {
    g_framePeriod = 16;
    g_minUpdatesPerDraw = 1;
    g_maxUpdatesWithoutDraw = 5;
    g_updatesSinceDraw = 1;
    g_framePhase = 0;
    g_frameBudget = 0;
}

void RunFrameTick(FrameHost& host, uint32_t* lastFrameTime) {
    uint32_t now = platform::TimeMs();
    host.PollInput();

    // A movie shows itself; the game only follows it.
    if (host.MoviePlaying()) {
        host.Update();
        return;
    }

    const int k = g_updatesSinceDraw;
    const int period = g_framePhase == 0 ? g_framePeriod : g_framePeriod + 1;
    uint32_t budget = host.UnlimitedSpeed() ? 0u : static_cast<uint32_t>(k) * static_cast<uint32_t>(period);
    g_frameBudget = static_cast<int>(budget);

    if (host.Suspended()) {
        platform::SleepMs(budget);
        *lastFrameTime = platform::TimeMs();
    } else if (k < g_minUpdatesPerDraw || (now - *lastFrameTime >= budget && k <= g_maxUpdatesWithoutDraw)) {
        // Late: the game logic keeps its pace, the drawing is what falls behind.
        host.Update();
        ++g_updatesSinceDraw;
    } else {
        // Wake a millisecond early and look again, as the sleep may overshoot.
        while (now - *lastFrameTime < budget) {
            platform::SleepMs(budget - (now - *lastFrameTime) - 1);
            now = platform::TimeMs();
        }
        *lastFrameTime = now;
        host.Update();
        host.DrawFrame();
        g_updatesSinceDraw = 1;
    }
    g_framePhase = (g_framePhase + 1) % 3;
}
