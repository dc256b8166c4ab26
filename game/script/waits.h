#pragma once
// What the script waits for and what the runner's waits are made of: the wait word, the fast-forward
// flag, the bounds of one frame's run of the machine, the tween kinds a wait on a script object names,
// and the few questions a wait asks of the scene (is the music playing, is a script object still
// moving...). The controller installs the answers (InstallWaitProbes); until it does each probe answers
// as if no such object were busy.

#include <cstdint>

class CObject;

// What the script waits for (g_wait).
enum {
    SWAIT_IDLE = 0x1,
    SWAIT_RUN = 0x2,
    SWAIT_CLICK = 0x4,
    SWAIT_TEXT_PAUSE = 0x8,
    SWAIT_TEXT_AUTO = 0x10,
    SWAIT_VOICE_SYNC = 0x20,
    SWAIT_TRANSITION = 0x40,
    SWAIT_STAND = 0x80,
    SWAIT_STAND_GONE = 0x100,
    SWAIT_WINDOW_OPEN = 0x200,
    SWAIT_WINDOW_CLOSE = 0x400,
    SWAIT_SE = 0x800,
    SWAIT_BGM = 0x1000,
    SWAIT_MOVIE = 0x2000,
    SWAIT_QUAKE = 0x4000,
    SWAIT_SCREEN_WAVE = 0x8000,
    SWAIT_ZOOM = 0x10000,
    SWAIT_AFTERIMAGE = 0x20000,
    SWAIT_PAN = 0x40000,
    SWAIT_TIMER = 0x80000,
    SWAIT_CHOICE_MENU = 0x100000,
    SWAIT_CHOICE_BUTTONS = 0x200000,
    SWAIT_TEXT_END = 0x400000,
    SWAIT_MESSAGE_BOX = 0x800000,
    SWAIT_SAVEMENU = 0x1000000,
    SWAIT_CONFIG = 0x2000000,
    SWAIT_EVENTSHEET = 0x4000000,
    SWAIT_OBJECT = 0x8000000,
    SWAIT_OBJECT_SET = 0x10000000,
    SWAIT_EXTRA_MODE = 0x20000000,
    SWAIT_PAN_FRAME = 0x40000000,
};

extern int g_wait;  // one SWAIT_ value

// While 1, commands record their effect in GameState only (the headless fast-forward).
extern int g_headless;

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

// The answers of a running game: they become the probes, and what ResetWaitProbes puts back.
void InstallWaitProbes(const ScriptWaitProbes& probes);
// The probes back to those of a game without objects (no controller).
void UninstallWaitProbes();
// Puts every probe back to the installed answers (tests replace single probes).
void ResetWaitProbes();

// Puts every global above back as a fresh process has it: g_wait idle, not fast-forwarding, the
// runner's bounds at their defaults, the idle probes installed and in use.
void ResetScriptGlobals();
