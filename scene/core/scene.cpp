// The shared state of the scene, as a game starts.

#include "scene/core/scene.h"

#include <cstring>

#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"

// The values given here and those in ResetSceneGlobals have to agree, so new scene state needs a
// line in both places.
int g_mode = GMODE_PLAY;
int g_inScenario = 0;

CAnime* g_systemAnimes[SYSANIME_COUNT] = {};
CPack* g_systemPack = nullptr;
CPack* g_standPack = nullptr;
CPack* g_facePack = nullptr;
CPack* g_voicePack = nullptr;
CPack* g_thumbnailPack = nullptr;
CDSound* g_dsound = nullptr;
CWaveManager* g_waveManager = nullptr;
CDraw* g_draw = nullptr;
CSurface* g_frameSurface = nullptr;

CObject* g_messageText = nullptr;
CObject* g_messageWindow = nullptr;
CObject* g_stands[STAND_SLOTS] = {};
CObject* g_bgmA = nullptr;
CObject* g_bgmB = nullptr;
CObject* g_voice = nullptr;
CObject* g_messageBox = nullptr;
CObject* g_selectMenu = nullptr;
CObject* g_selectButtons = nullptr;
CObject* g_extraMode = nullptr;
CObject* g_scriptObjects[SCRIPT_OBJECT_SLOTS] = {};
CObject* g_objectSets[OBJECT_SET_SLOTS] = {};

int g_extraScene = 0;
int g_replayScene = -1;
int g_eventScene = -1;

CController* g_controller = nullptr;

// Only pointers and plain values are overwritten; nothing is killed, released or deleted. An
// object still in the manager's layers would stay there and go on being updated with no slot
// naming it.
void ResetSceneGlobals() {
    g_mode = GMODE_PLAY;
    g_inScenario = 0;
    g_messageText = g_messageWindow = nullptr;
    // The loop variable is a reference; a plain copy would leave the table unchanged.
    for (CObject*& s : g_stands)
        s = nullptr;
    g_bgmA = g_bgmB = g_voice = g_messageBox = nullptr;
    g_selectMenu = g_selectButtons = g_extraMode = nullptr;
    for (CObject*& s : g_scriptObjects)
        s = nullptr;
    for (CObject*& s : g_objectSets)
        s = nullptr;
    g_extraScene = 0;
    g_replayScene = -1;
    g_eventScene = -1;

    // The manager's record of its last drawn frame is not touched here, but FrameState includes
    // the slots and fill values below, so a change in them still leads to a redraw.
    g_redraw = 0;
    g_visual = g_transition = g_movie = nullptr;
    g_fillMode = 0;
    g_fillColour = 0;

    g_sceneOffsetX = g_sceneOffsetY = 0;
    g_textOffsetX = g_textOffsetY = 0;
    g_quakePhase = 0;

    g_trigger = g_hold = 0;
    // sizeof has to see the arrays themselves; applied to pointers, it would clear only the first
    // few bytes.
    std::memset(g_keyPressed, 0, sizeof g_keyPressed);
    std::memset(g_keyDown, 0, sizeof g_keyDown);
    g_mouseX = g_mouseY = 0;
    g_mouseLeft = g_mouseRight = g_mouseMiddle = 0;
    g_wheel = 0;
    g_jumpTrigger = g_jumpHold = 0;
    g_jumpLeft = g_jumpRight = g_jumpMiddle = 0;
    g_mouseActive = 0;
    g_lastMouseX = g_lastMouseY = 0;
    g_mouseIdleFrames = 0;
    g_ctrlFrames = g_shiftFrames = 0;
    g_ignoreInput = 0;
    g_skip = 0;
}
