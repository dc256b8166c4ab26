#pragma once
// The frame's input snapshot: written once per frame tick by the poll and read by everything that the
// update runs. While click-jump is on, the frame's bits and clicks go to the click-jump copies and the
// live ones read as nothing.

#include <cstdint>

class CInput;

// Bits of g_trigger and g_hold.
enum {
    INPUT_UP = 0x01,
    INPUT_DOWN = 0x02,
    INPUT_LEFT = 0x04,
    INPUT_RIGHT = 0x08,
    INPUT_DECIDE = 0x10,
    INPUT_CANCEL = 0x20,
    INPUT_THIRD = 0x40,
};

extern int g_trigger;              // bits triggered this frame (with auto-repeat)
extern int g_hold;                 // bits held now
extern uint8_t g_keyPressed[256];  // by key code: non-zero on the frame the key went down
extern uint8_t g_keyDown[256];     // by key code: non-zero while the key is down
extern int g_mouseX, g_mouseY;     // pointer in frame pixels
extern uint8_t g_mouseLeft, g_mouseRight, g_mouseMiddle;  // MOUSE_ click states
extern int g_wheel;                                       // wheel of this frame, negative toward the player
extern int g_jumpTrigger, g_jumpHold;
extern uint8_t g_jumpLeft, g_jumpRight, g_jumpMiddle;
extern int g_mouseActive;  // the mouse was used recently: hover tests are made only while 1
extern int g_lastMouseX, g_lastMouseY;
extern int g_mouseIdleFrames;
extern int g_ctrlFrames, g_shiftFrames;  // frames the key has been held, 0 when up
extern int g_ignoreInput;                // the next poll discards what it reads

// One poll. input may be null (no devices); active: the window is the active one; ignoreInput: the
// flag that makes this poll discard what it reads (cleared here); clickJump: the script's click-jump.
void PollInputFrom(CInput* input, bool active, int* ignoreInput, bool clickJump);

// The snapshot back to nothing (tests, and a fresh start).
void ClearInputSnapshot();

// Actions that inputs can be assigned (CMain::actionBits, the six action settings).
enum {
    ACTION_HIDE = 0x1,  // hide or show the message window
    ACTION_AUTO = 0x2,  // toggle auto mode
    ACTION_SKIP = 0x4,  // skip while held
};

// The skip flag of the frame: 1 while the story's text and tweens run on at once.
extern int g_skip;
