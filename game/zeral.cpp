/*
 * Sets the frame pacing before creating the controller, whose Initialize result start-up returns;
 * exit deletes the controller, or returns 0 without one.
 */
#include "game/zeral.h"

#include "game/config.h"
#include "game/main.h"
#include "game/main_window.h"
#include "platform/clock.h"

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
