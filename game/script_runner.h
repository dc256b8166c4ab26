#pragma once
// What the script runner reads besides the controller: the fast-forward flag, the slots of the
// single-instance scene objects its waits test, the scene chosen in the extra mode, and the few
// questions a wait asks of an object beyond the scene-object base (is the music playing, is a script
// object still moving...). The classes that own those answers install them in g_waitProbes; until a
// class exists its probe answers as if no such object were busy.

#include <cstdint>

#include "game/object_manager.h"

class CObject;

// While 1, commands record their effect in GameState only (the headless fast-forward).
extern int g_headless;

enum {
    STAND_SLOTS = 33,
    SCRIPT_OBJECT_SLOTS = 1000,
    OBJECT_SET_SLOTS = 100,
};

// The bounds that keep a script looping without waits from holding the program: the frame's run of
// the script ends after so many commands, so much work of the machine (instructions, and the
// instructions its jumps search; CDecode::GetWork) or so many milliseconds of the platform clock,
// whichever comes first, and the script goes on in the next frame. A fast-forward, an event handler and
// the pass over one command run within a frame and have larger bounds of their own. Tests lower them.
extern int g_scriptCallsPerFrame;      // 100,000
extern uint64_t g_scriptWorkPerFrame;  // 2,000,000
extern uint32_t g_scriptTimePerFrame;  // 100 ms
extern int g_scriptCallsPerRun;        // 1,000,000
extern uint64_t g_scriptWorkPerRun;    // 200,000,000
extern uint32_t g_scriptTimePerRun;    // 1,000 ms

// Single-instance scene objects, each cleared by its object when it is killed or released (with
// g_transition and g_movie of the object manager).
extern CObject* g_messageText;    // the text of the current message
extern CObject* g_messageWindow;  // the message window
extern CObject* g_stands[STAND_SLOTS];
extern CObject* g_bgmA;  // music track A
extern CObject* g_bgmB;  // music track B
extern CObject* g_voice;
extern CObject* g_messageBox;
extern CObject* g_selectMenu;     // the text choice menu
extern CObject* g_selectButtons;  // the choice among script objects
extern CObject* g_extraMode;      // the extra mode's galleries
extern CObject* g_scriptObjects[SCRIPT_OBJECT_SLOTS];
extern CObject* g_objectSets[OBJECT_SET_SLOTS];

// The scene chosen in the extra mode: g_extraScene 1 when one was chosen; g_replayScene the replay
// scene's entry, or g_eventScene the event gallery's record; -1 when none.
extern int g_extraScene;
extern int g_replayScene;
extern int g_eventScene;

// Tween kinds of SWAIT_OBJECT and SWAIT_OBJECT_SET (CMain::waitObjectKind).
enum {
    TWEEN_ANY = 0,
    TWEEN_MOVE = 1,  // object sets: the velocity-range tween
    TWEEN_ZOOM = 2,
    TWEEN_ROTATE = 3,  // object sets: the spin-range tween
    TWEEN_SHAKE = 4,
    TWEEN_WAVE = 5,  // tests nothing
    TWEEN_FADE = 6,  // object sets: a particle fading
};

struct ScriptWaitProbes {
    // This frame's input: the left button pressed, decide triggered or the wheel turned toward the
    // player (clicked); the left or right button pressed, decide or cancel triggered (dismissed).
    int (*clicked)();
    int (*dismissed)();
    // The message text carries a voice; its reveal is done.
    int (*textHasVoice)(CObject* text);
    int (*textRevealDone)(CObject* text);
    // Music track A: playing (a paused or ending stream counts), position in milliseconds.
    int (*bgmPlaying)(CObject* bgm);
    int (*bgmPositionMs)(CObject* bgm);
    // Objects left in the music layer.
    int (*musicObjects)();
    // A script object or object set busy with a tween of the kind (the kinds it has).
    int (*objectBusy)(CObject* object, int kind);
    int (*objectSetBusy)(CObject* set, int kind);
    // The screen effect a wait names has ended: SWAIT_QUAKE (amplitude 0), SWAIT_SCREEN_WAVE,
    // SWAIT_ZOOM, SWAIT_PAN (counter at its total), SWAIT_AFTERIMAGE (frames run).
    int (*effectEnded)(int wait);
};

extern ScriptWaitProbes g_waitProbes;

struct ScreenEffects;
// The effect a wait names has ended: SWAIT_QUAKE when the amplitude is 0, SWAIT_SCREEN_WAVE when the
// wave's counter has reached its frames, SWAIT_ZOOM and SWAIT_PAN when their counter equals their
// total, SWAIT_AFTERIMAGE when its frames have run. 1 for any other value.
int ScreenEffectEnded(const ScreenEffects& fx, int wait);
// Puts every probe back to its answer for a game without those objects.
void ResetWaitProbes();
