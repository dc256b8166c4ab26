// One game update, and drawing the frame.

#include "game/main.h"
#include "game/script.h"

namespace {
// A script that calls commands without end and never waits would keep the frame forever; after this
// many calls the frame ends and the script goes on in the next one.
const int kMaxCallsPerFrame = 100000;
}  // namespace

void CMain::Update() {
    // In this order, each joining with its subsystem: the hot keys (full screen, boss screen,
    // screenshot, voice clip) and the click-jump, the mouse activity, the action keys, the skip flag,
    // the screen effects, the input handling and the message display.
    UpdateScript();
    // Then the object manager's update, insertion and removal, and the interface-mode machine.
}

void CMain::Draw() {
    // The frame's composition joins with the drawing back-end and the object manager.
    frameDrawn = 1;
}

void CMain::Present() {
    // Presenting joins with the drawing back-end.
}

void CMain::UpdateScript() {
    // Of the waits, only running and idle exist until the objects they test join; every other wait
    // value holds the script.
    if (!script) return;
    for (int calls = 0; g_wait == SWAIT_RUN && calls < kMaxCallsPerFrame; ++calls) {
        if (script->Run() == 0) {
            g_wait = SWAIT_IDLE;
            break;
        }
    }
}
