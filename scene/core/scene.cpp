// The shared state of the scene, as a game starts.

#include "scene/core/scene.h"

int g_mode = GMODE_PLAY;
int g_inScenario = 0;

CAnime* g_systemAnimes[SYSANIME_COUNT] = {};
CPack* g_systemPack = nullptr;
CPack* g_standPack = nullptr;
CPack* g_facePack = nullptr;
CPack* g_voicePack = nullptr;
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

#include "scene/core/controller.h"

CController* g_controller = nullptr;
