#pragma once
// What every scene object shares with the game that runs it: the interface mode and the story flag, the
// system animations and archives, the drawing and sound services, and the live tables of the script's
// single-instance and numbered objects. The controller writes these; scene objects read them, and each
// object clears its own slot when it goes.

class CAnime;
class CDraw;
class CDSound;
class CObject;
class CPack;
class CSurface;
class CWaveManager;

// Interface modes (g_mode): exactly one bit at a time.
enum {
    GMODE_PLAY = 0x1,
    GMODE_WINDOW_HIDDEN = 0x2,
    GMODE_WINDOW_RETURN = 0x4,
    GMODE_SLOT_CONFIRM = 0x8,
    GMODE_SAVEMENU_OPENING = 0x10,
    GMODE_SAVEMENU = 0x20,
    GMODE_SAVEMENU_CLOSING = 0x40,
    GMODE_SAVEMENU_CONFIRM = 0x80,
    GMODE_LOADING = 0x100,
    GMODE_LOADED = 0x200,
    GMODE_TO_TITLE = 0x400,
    GMODE_EXITING = 0x800,
    GMODE_CONFIG_OPENING = 0x1000,
    GMODE_CONFIG = 0x2000,
    GMODE_EVENTSHEET_OPENING = 0x4000,
    GMODE_EVENTSHEET = 0x8000,
    GMODE_AUTO = 0x10000,
    GMODE_SKIP = 0x20000,
    GMODE_BACK_CONFIRM = 0x40000,
    GMODE_BACK_LOAD = 0x80000,
    GMODE_SKIPCHOICE_CONFIRM = 0x100000,
    GMODE_SKIPCHOICE_RUN = 0x200000,
    GMODE_TITLE_CONFIRM = 0x400000,
    GMODE_QUIT_CONFIRM = 0x800000,
    GMODE_BACKLOG = 0x1000000,
    GMODE_CG_GALLERY = 0x2000000,
    GMODE_MUSIC_GALLERY = 0x4000000,
    GMODE_REPLAY_GALLERY = 0x8000000,
    GMODE_EVENT_GALLERY = 0x10000000,
    GMODE_CG_VIEWER = 0x20000000,
    GMODE_QUITTING = 0x40000000,
    GMODE_MENU_MASK = 0x1C030B0,
};

// The system animations (g_systemAnimes), loaded at start-up in this order.
enum {
    SYSANIME_SAVEMENU,
    SYSANIME_SAVEMENU_NO,
    SYSANIME_SCROLLBAR,
    SYSANIME_CHECKBUTTON,
    SYSANIME_RADIOBUTTON,
    SYSANIME_CONFIGMENUBUTTON,
    SYSANIME_MESSAGEWINDOW,
    SYSANIME_NAMEWINDOW,
    SYSANIME_NEWICON,
    SYSANIME_TITLEBAR,
    SYSANIME_SLIDER,
    SYSANIME_BACKLOG,
    SYSANIME_MESSAGEICON,
    SYSANIME_HELPCHIP,
    SYSANIME_DAYWINDOW,
    SYSANIME_COUNT,
};

enum {
    STAND_SLOTS = 33,
    SCRIPT_OBJECT_SLOTS = 1000,
    OBJECT_SET_SLOTS = 100,
};

extern int g_mode;        // one GMODE_ bit
extern int g_inScenario;  // the story runs (the script's scenario switch)

extern CAnime* g_systemAnimes[SYSANIME_COUNT];  // shared from g_animeManager
extern CPack* g_systemPack;
extern CPack* g_standPack;
extern CPack* g_facePack;
extern CPack* g_voicePack;
extern CPack* g_thumbnailPack;       // the galleries' small pictures
extern CDSound* g_dsound;            // the sound device
extern CWaveManager* g_waveManager;  // the shared sounds: system sounds and preloads
extern CDraw* g_draw;                // the drawing back-end
extern CSurface* g_frameSurface;     // its back surface, where every frame is composed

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

// Puts the scene's plain state back as a fresh process has it: g_mode GMODE_PLAY, out of the
// scenario, every single-instance slot above and the object manager's (g_visual, g_transition,
// g_movie) empty, no chosen extra scene, the input snapshot and g_skip clear, no redraw bits, fill
// mode, scene and text offsets and quake phase zero. The services (the archives, the sound device and
// shared sounds, the drawing back-end and its surface, the object manager, the system animations and
// sounds, g_controller) are left to their owners, which free and clear them: a slot only names an
// object its manager owns, a service pointer owns what it names.
void ResetSceneGlobals();
