#pragma once
// GameState: the one fixed-size record (337,548 bytes) that holds everything a save restores. Plain
// data, no pointers, copied with a byte copy; its layout is the exact image stored in saves and
// snapshots (static_asserts in game_state.cpp).

#include <cstdint>

// One record of the text history (also copied into GameState before saving).
struct BacklogRecord {
    int32_t speaker;  // Char.dat index, -1 for a choice line
    int32_t stand;    // Stand.dat record whose face the backlog shows, -1 none
    char text[1024];  // with its control codes
};

struct ScriptObjectState {
    char name[32];  // image or animation; empty: a colour rectangle
    int32_t flags;  // -1: slot empty
    int32_t fillColour;
    int32_t drawMode;
    int32_t tileX;
    int32_t tileY;
    int32_t buttonSelectable;
    int32_t buttonValue3;
    int32_t buttonEnabled;
    int32_t reserved64;
    int32_t buttonValue4;
    int32_t animeRow;  // below 0: a still image
    int32_t x;         // 24.8
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t alpha;  // 256 = 100 %
    int32_t alphaPulsePeriod;
    int32_t alphaPulseA;
    int32_t alphaPulseB;
    int32_t velocityX;
    int32_t velocityY;
    int32_t zoomX;  // 8.8
    int32_t zoomY;
    int32_t zoomPulseX;
    int32_t zoomPulseY;
    int32_t zoomPulsePeriod;
    int32_t angle;  // 65,536 per turn
    int32_t spin;
    int32_t orbitA;
    int32_t orbitB;
    int32_t shakeAmplitude;
    int32_t shakeMode;
    int32_t waveA, waveB, waveC;
    int32_t cameraFollow[4];
    int32_t musicSync[4];
};

struct ObjectSetState {
    char name[32];
    int32_t bounds[4];     // left, top, right, bottom
    int32_t spawnArea[4];  // inclusive
    int32_t setFlags;      // -1: slot empty
    int32_t drawMode;
    int32_t reserved72;
    int32_t rowFirst;
    int32_t rowLast;
    int32_t intervalMin;
    int32_t intervalMax;
    int32_t alpha;
    int32_t reserved96[4];
    int32_t velocityRange[4];  // x min, x max, y min, y max
    int32_t zoomRange[4];
    int32_t rotationMin, rotationMax;
    int32_t spinMin, spinMax;
};

enum {
    PRELOAD_EMPTY = -1,
    PRELOAD_IMAGE = 0,
    PRELOAD_ANIME = 1,
    PRELOAD_VISUAL = 2,
    PRELOAD_STAND = 3,
    PRELOAD_SOUND = 4
};

struct BufferObjectState {
    char name[32];
    int32_t preloadKind;   // PRELOAD_ value
    int32_t preloadValue;  // record index for PRELOAD_VISUAL and PRELOAD_STAND
};

struct VisualOverlay {
    char name[32];
    int32_t x;
    int32_t y;
};

enum {
    GS_OBJECTS = 1000,
    GS_OBJECT_SETS = 100,
    GS_PRELOADS = 100,
    GS_BACKLOG = 100,
    GS_OVERLAYS = 16,
    GS_CALL_DEPTH = 16,
    GS_CHOICES = 16,
    GS_SE_CHANNELS = 16,
    GS_STANDS = 33,
    GS_VARS = 1000,
};

struct GameState {
    ScriptObjectState objects[GS_OBJECTS];
    ObjectSetState objectSets[GS_OBJECT_SETS];
    BufferObjectState preloads[GS_PRELOADS];
    BacklogRecord backlog[GS_BACKLOG];    // oldest first; the first with an empty text ends them
    VisualOverlay overlays[GS_OVERLAYS];  // the first empty name ends them
    char scriptName[64];
    char callStackScripts[GS_CALL_DEPTH][64];
    char choiceTexts[GS_CHOICES][64];
    char seNames[GS_SE_CHANNELS][64];
    char saveTitle[128];
    char messageText[1024];
    char speakerName[64];
    int32_t clickJump;
    int32_t noSkip;
    int32_t seOnce[GS_SE_CHANNELS];
    int32_t seVolumes[GS_SE_CHANNELS];
    int32_t standRecords[GS_STANDS];  // -1 empty
    int32_t standOffsetX[GS_STANDS];
    int32_t standOffsetY[GS_STANDS];
    int32_t vars[GS_VARS];
    int32_t savedWait;
    int32_t screenFilled;
    int32_t fillColour;
    int32_t currentLabel;
    int32_t currentBlock;  // -1 none
    int32_t callStackLabels[GS_CALL_DEPTH];
    int32_t callStackBlocks[GS_CALL_DEPTH];
    int32_t callDepth;  // index of the top level, -1 empty
    int32_t choiceHandlerLabel;
    int32_t speaker;
    int32_t faceStand;
    int32_t visual;  // -1 none
    int32_t visualLevel;
    int32_t reserved52400;
    int32_t visualMode;
    int32_t visualTint[3];
    int32_t bgmA;  // -1 none
    int32_t bgmALevel;
    int32_t bgmB;
    int32_t bgmBLevel;
    int32_t reserved52424[3];
    int32_t quakeAmplitude;
    int32_t quakeFlags;
    int32_t waveAmplitude;
    int32_t waveFrequency;
    int32_t waveSpeed;
    int32_t zoomX;  // 256 = 100 %
    int32_t zoomY;
    int32_t zoomCentreX;
    int32_t zoomCentreY;
    int32_t afterimage;  // 256 = none
    int32_t panX;
    int32_t panY;
    int32_t reserved52460;
    int32_t windowType;  // -1 none
    int32_t month;
    int32_t day;
    int32_t weekday;
    int32_t dayWindowShown;
    int32_t event;  // -1 none
    int32_t objectsPaused;
    int32_t choiceCancel;
    int32_t backlogNoStand;
    int32_t clickJumpLabel;
    char reserved5248c[512];
};

enum { GAME_STATE_SIZE = 337548 };

extern GameState g_gameState;

// Zeroes a block and writes the neutral values of a fresh game (the block part of
// CMain::ResetGameState; the caller saves the read marks first, keeps scriptName and currentLabel and
// resets its live effects).
void ResetGameStateBlock(GameState& state);
// The reset of the live block alone, keeping scriptName and currentLabel (CMain::ResetGameState does
// this and resets the controller's live counterparts too).
void ResetLiveGameState();

// Weekday of the block's game date stored in its weekday word.
void ComputeWeekday(GameState& state);

// 1 when a block read from a file can be used: every text field terminated, every index within the
// loaded tables (or its "none" value), every count and depth in range. 0 otherwise.
int ValidateGameState(const GameState& state);
