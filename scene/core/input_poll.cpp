/*
 * Gathers keyboard, pointer and button state into global variables that other code reads instead
 * of asking the devices. A poll takes one of three paths: without devices or an active window it
 * clears keys and clicks, with the ignore flag set it reads and discards, and otherwise it fills
 * the snapshot. Keys for deciding and cancelling are merged into the trigger and hold bits before
 * click-jump moves these away, so the copies contain them too. The poll leaves the wheel, idle and
 * held-frame counters alone; ClearInputSnapshot resets those, but not g_ignoreInput or g_skip.
 */
#include "scene/core/input_poll.h"

#include <cstring>

#include "engine/input/input.h"

int g_trigger = 0;
int g_hold = 0;
uint8_t g_keyPressed[256] = {};
uint8_t g_keyDown[256] = {};
int g_mouseX = 0, g_mouseY = 0;
uint8_t g_mouseLeft = 0, g_mouseRight = 0, g_mouseMiddle = 0;
int g_wheel = 0;
int g_jumpTrigger = 0, g_jumpHold = 0;
uint8_t g_jumpLeft = 0, g_jumpRight = 0, g_jumpMiddle = 0;
int g_mouseActive = 0;
int g_lastMouseX = 0, g_lastMouseY = 0;
int g_mouseIdleFrames = 0;
int g_ctrlFrames = 0, g_shiftFrames = 0;
int g_ignoreInput = 0;
int g_skip = 0;

// GetKeyboardState is handed the bare array, so its size has to match the number of key codes.
static_assert(sizeof(g_keyDown) == platform::kKeyCount, "one byte per key code");

namespace {

void ReadMouse(CInput* input) {
    uint8_t left = 0, right = 0, middle = 0;
    // When the read fails, the pointer goes to 0, 0 and the buttons read as up, so no old click
    // survives.
    if (!input->GetMouse(&g_mouseX, &g_mouseY, &left, &right, &middle)) {
        g_mouseX = g_mouseY = 0;
        left = right = middle = 0;
    }
    g_mouseLeft = left;
    g_mouseRight = right;
    g_mouseMiddle = middle;
}

void ClearButtons() {
    g_mouseLeft = g_mouseRight = g_mouseMiddle = 0;
}

// A c of 0 means there is no third key; a and b are tested in either case.
bool AnyOf(const uint8_t* keys, uint8_t a, uint8_t b, uint8_t c) {
    return keys[a] || keys[b] || (c && keys[c]);
}

}  // namespace

void ClearInputSnapshot() {
    g_trigger = g_hold = 0;
    std::memset(g_keyPressed, 0, sizeof(g_keyPressed));
    std::memset(g_keyDown, 0, sizeof(g_keyDown));
    g_mouseX = g_mouseY = 0;
    ClearButtons();
    g_wheel = 0;
    g_jumpTrigger = g_jumpHold = 0;
    g_jumpLeft = g_jumpRight = g_jumpMiddle = 0;
    g_mouseActive = 0;
    g_lastMouseX = g_lastMouseY = 0;
    g_mouseIdleFrames = 0;
    g_ctrlFrames = g_shiftFrames = 0;
}

void PollInputFrom(CInput* input, bool active, int* ignoreInput, bool clickJump) {
    if (!input || !active) {
        std::memset(g_keyPressed, 0, sizeof(g_keyPressed));
        std::memset(g_keyDown, 0, sizeof(g_keyDown));
        g_trigger = g_hold = 0;
        // The pointer still moves over an inactive window.
        if (input) ReadMouse(input);
        // Has to follow ReadMouse, which fills the buttons along with the position.
        ClearButtons();
        return;
    }
    if (ignoreInput && *ignoreInput) {
        // The devices are still read so that their repeat counters and click states advance, and a
        // key held across the discarded poll does not read as newly pressed afterwards.
        input->Update();
        uint8_t discarded[platform::kKeyCount];
        input->GetKeys(discarded, 0);
        // Keys held down stay visible in g_keyDown; only new presses, bits and clicks are dropped.
        if (!input->GetKeyboardState(g_keyDown)) std::memset(g_keyDown, 0, sizeof(g_keyDown));
        g_trigger = g_hold = 0;
        std::memset(g_keyPressed, 0, sizeof(g_keyPressed));
        ReadMouse(input);
        ClearButtons();
        *ignoreInput = 0;
        return;
    }

    g_trigger = static_cast<int>(input->Update());
    g_hold = static_cast<int>(input->GetState());
    if (!input->GetKeys(g_keyPressed, 0)) std::memset(g_keyPressed, 0, sizeof(g_keyPressed));
    if (!input->GetKeyboardState(g_keyDown)) std::memset(g_keyDown, 0, sizeof(g_keyDown));
    // New presses feed g_trigger and held keys feed g_hold. The bit is added to what the devices
    // reported: with INPUT_UP already set, Space turns 0x01 into 0x11.
    if (AnyOf(g_keyPressed, DIK_RETURN, DIK_NUMPADENTER, DIK_SPACE)) g_trigger |= INPUT_DECIDE;
    if (AnyOf(g_keyDown, DIK_RETURN, DIK_NUMPADENTER, DIK_SPACE)) g_hold |= INPUT_DECIDE;
    if (AnyOf(g_keyPressed, DIK_ESCAPE, DIK_BACK, 0)) g_trigger |= INPUT_CANCEL;
    if (AnyOf(g_keyDown, DIK_ESCAPE, DIK_BACK, 0)) g_hold |= INPUT_CANCEL;
    ReadMouse(input);

    // The copies must be taken before the live values are cleared. The key arrays and the pointer
    // position are not moved and stay readable during click-jump.
    if (clickJump) {
        g_jumpTrigger = g_trigger;
        g_jumpHold = g_hold;
        g_jumpLeft = g_mouseLeft;
        g_jumpRight = g_mouseRight;
        g_jumpMiddle = g_mouseMiddle;
        g_trigger = g_hold = 0;
        ClearButtons();
    }
}
