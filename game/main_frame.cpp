// One game update, and drawing the frame.

#include "game/main.h"
#include "game/script.h"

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
