#pragma once
// CZeral: the application. Its start-up creates the game controller, its idle operation is the frame
// tick (frame_loop.h), and its exit deletes the controller, which writes the game's files.

#include <cstdint>

#include "engine/app/app.h"
#include "game/controller/frame_loop.h"

class CZeral : public CApp, public CCommon, private FrameHost {
public:
    CZeral() = default;
    ~CZeral() override;

    int InitInstance() override;
    int ExitInstance() override;
    void OnIdle() override;

    uint32_t lastFrameTime = 0;  // clock at the last drawn frame

private:
    // The frame tick's hooks, forwarded to the game controller.
    void PollInput() override;
    bool MoviePlaying() override;
    bool UnlimitedSpeed() override;
    bool Suspended() override;
    void Update() override;
    bool DrawFrame() override;

    int m_idled = 0;
};
