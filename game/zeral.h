#pragma once
// CZeral: the application. Its start-up creates the game controller, its idle operation is the frame
// tick, and its exit deletes the controller, which writes the game's files.

#include <cstdint>

#include "engine/app/app.h"

extern int g_framePeriod;            // milliseconds per frame before the 16/17/17 correction
extern int g_minUpdatesPerDraw;      // fewer updates since the last drawn frame: update without drawing
extern int g_maxUpdatesWithoutDraw;  // updates without drawing allowed in a row when late
extern int g_updatesSinceDraw;       // counting the coming one
extern int g_framePhase;             // 0, 1, 2 in turn
extern int g_frameBudget;            // time allowed since the last drawn frame

class CZeral : public CApp, public CCommon {
public:
    CZeral() = default;
    ~CZeral() override;

    int InitInstance() override;
    int ExitInstance() override;
    void OnIdle() override;

    uint32_t lastFrameTime = 0;  // clock at the last drawn frame

private:
    int m_idled = 0;
};
