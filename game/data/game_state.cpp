/*
 * Pins the byte layout of GameState at compile time and holds the live block, its reset, its
 * weekday update and the check of blocks that come from files. A block starts in
 * ResetGameStateBlock, which writes the "none" values that ValidateGameState later accepts, so the
 * two must agree on them. The reset reads the screen size from g_system and the check reads the
 * record counts of the loaded tables, so both need the game data loaded first. The live block is
 * shared global state, while the other functions work on whichever block they are given.
 */
#include "game/data/game_state.h"

#include <cstddef>
#include <cstring>

#include "game/data/game_data.h"

// 1032 is two 4-byte words and 1024 bytes of text. The block is copied and stored as raw bytes, so
// a changed size here moves all that follows it in a save.
static_assert(sizeof(BacklogRecord) == 1032, "BacklogRecord");
static_assert(sizeof(ScriptObjectState) == 204, "ScriptObjectState");
static_assert(offsetof(ScriptObjectState, flags) == 32 && offsetof(ScriptObjectState, buttonValue4) == 68,
              "ScriptObjectState");
static_assert(offsetof(ScriptObjectState, animeRow) == 72 && offsetof(ScriptObjectState, alpha) == 92,
              "ScriptObjectState");
static_assert(offsetof(ScriptObjectState, zoomX) == 116 && offsetof(ScriptObjectState, angle) == 136,
              "ScriptObjectState");
static_assert(offsetof(ScriptObjectState, shakeAmplitude) == 152 && offsetof(ScriptObjectState, waveA) == 160,
              "ScriptObjectState");
static_assert(offsetof(ScriptObjectState, cameraFollow) == 172 &&
                  offsetof(ScriptObjectState, musicSync) == 188,
              "ScriptObjectState");
static_assert(sizeof(ObjectSetState) == 160, "ObjectSetState");
static_assert(offsetof(ObjectSetState, bounds) == 32 && offsetof(ObjectSetState, spawnArea) == 48,
              "ObjectSetState");
static_assert(offsetof(ObjectSetState, setFlags) == 64 && offsetof(ObjectSetState, rowFirst) == 76,
              "ObjectSetState");
static_assert(offsetof(ObjectSetState, alpha) == 92 && offsetof(ObjectSetState, velocityRange) == 112,
              "ObjectSetState");
static_assert(offsetof(ObjectSetState, zoomRange) == 128 && offsetof(ObjectSetState, rotationMin) == 144,
              "ObjectSetState");
static_assert(offsetof(ObjectSetState, spinMin) == 152, "ObjectSetState");
static_assert(sizeof(BufferObjectState) == 40 && offsetof(BufferObjectState, preloadKind) == 32,
              "BufferObjectState");
static_assert(sizeof(VisualOverlay) == 40, "VisualOverlay");

// The total alone would miss two fields that trade places, so the offsets below pin the inner
// order as well. The first one to fail points at the stretch where the layout moved: objectSets at
// 0x31ce0 is 1000 objects of 204 bytes.
static_assert(sizeof(GameState) == GAME_STATE_SIZE, "GameState");
static_assert(offsetof(GameState, objectSets) == 0x31ce0, "GameState");
static_assert(offsetof(GameState, preloads) == 0x35b60, "GameState");
static_assert(offsetof(GameState, backlog) == 0x36b00, "GameState");
static_assert(offsetof(GameState, overlays) == 0x4fe20, "GameState");
static_assert(offsetof(GameState, scriptName) == 0x500a0, "GameState");
static_assert(offsetof(GameState, callStackScripts) == 0x500e0, "GameState");
static_assert(offsetof(GameState, choiceTexts) == 0x504e0, "GameState");
static_assert(offsetof(GameState, seNames) == 0x508e0, "GameState");
static_assert(offsetof(GameState, saveTitle) == 0x50ce0, "GameState");
static_assert(offsetof(GameState, messageText) == 0x50d60, "GameState");
static_assert(offsetof(GameState, speakerName) == 0x51160, "GameState");
static_assert(offsetof(GameState, clickJump) == 0x511a0, "GameState");
static_assert(offsetof(GameState, noSkip) == 0x511a4, "GameState");
static_assert(offsetof(GameState, seOnce) == 0x511a8, "GameState");
static_assert(offsetof(GameState, seVolumes) == 0x511e8, "GameState");
static_assert(offsetof(GameState, standRecords) == 0x51228, "GameState");
static_assert(offsetof(GameState, standOffsetX) == 0x512ac, "GameState");
static_assert(offsetof(GameState, standOffsetY) == 0x51330, "GameState");
static_assert(offsetof(GameState, vars) == 0x513b4, "GameState");
static_assert(offsetof(GameState, savedWait) == 0x52354, "GameState");
static_assert(offsetof(GameState, currentLabel) == 0x52360, "GameState");
static_assert(offsetof(GameState, currentBlock) == 0x52364, "GameState");
static_assert(offsetof(GameState, callStackLabels) == 0x52368, "GameState");
static_assert(offsetof(GameState, callStackBlocks) == 0x523a8, "GameState");
static_assert(offsetof(GameState, callDepth) == 0x523e8, "GameState");
static_assert(offsetof(GameState, speaker) == 0x523f0, "GameState");
static_assert(offsetof(GameState, visual) == 0x523f8, "GameState");
static_assert(offsetof(GameState, visualMode) == 0x52404, "GameState");
static_assert(offsetof(GameState, visualTint) == 0x52408, "GameState");
static_assert(offsetof(GameState, bgmA) == 0x52414, "GameState");
static_assert(offsetof(GameState, bgmBLevel) == 0x52420, "GameState");
static_assert(offsetof(GameState, quakeAmplitude) == 0x52430, "GameState");
static_assert(offsetof(GameState, zoomX) == 0x52444, "GameState");
static_assert(offsetof(GameState, afterimage) == 0x52454, "GameState");
static_assert(offsetof(GameState, panY) == 0x5245c, "GameState");
static_assert(offsetof(GameState, windowType) == 0x52464, "GameState");
static_assert(offsetof(GameState, month) == 0x52468, "GameState");
static_assert(offsetof(GameState, weekday) == 0x52470, "GameState");
static_assert(offsetof(GameState, event) == 0x52478, "GameState");
static_assert(offsetof(GameState, clickJumpLabel) == 0x52488, "GameState");
static_assert(offsetof(GameState, reserved5248c) == 0x5248c, "GameState");

// Static storage starts as all zero bytes, which is not yet a neutral block: a zero callDepth
// means one level on the call stack and a zero visual means record 0. It has to be reset before
// use.
GameState g_gameState;

// The zero fill must come first, since it would wipe the values below. Each of them is a field
// where zero already has a meaning of its own. speaker and faceStand stay 0, which
// ValidateGameState allows for.
void ResetGameStateBlock(GameState& state) {
    std::memset(&state, 0, sizeof state);
    state.zoomCentreX = g_system.screenWidth / 2;
    state.zoomCentreY = g_system.screenHeight / 2;
    // 0 is the first stand record, so an empty position needs -1. The offsets beside it stay 0.
    for (int32_t& record : state.standRecords)
        record = -1;
    state.bgmA = -1;
    state.bgmB = -1;
    state.visual = -1;
    state.windowType = -1;
    state.currentBlock = -1;
    state.event = -1;
    // callDepth is the index of the top level, not a count, so 0 would claim one stored return.
    state.callDepth = -1;
    state.zoomX = 256;
    state.zoomY = 256;
    state.afterimage = 256;
    // Emptiness is told by flags alone here, and by setFlags for the sets; the rest of an empty
    // slot stays zero.
    for (ScriptObjectState& o : state.objects)
        o.flags = -1;
    for (ObjectSetState& set : state.objectSets)
        set.setFlags = -1;
    // A zero kind would be PRELOAD_IMAGE with an empty name, not an unused entry.
    for (BufferObjectState& p : state.preloads)
        p.preloadKind = PRELOAD_EMPTY;
}

// The two kept fields go through locals because the reset wipes the whole block. The name is
// copied as a full 64-byte field, so no terminator is needed for it to come back unchanged.
void ResetLiveGameState() {
    char scriptName[sizeof g_gameState.scriptName];
    std::memcpy(scriptName, g_gameState.scriptName, sizeof scriptName);
    int32_t label = g_gameState.currentLabel;
    ResetGameStateBlock(g_gameState);
    std::memcpy(g_gameState.scriptName, scriptName, sizeof scriptName);
    g_gameState.currentLabel = label;
}

// weekday is a stored result and does not follow month and day by itself, so this is to be called
// again after either changes.
void ComputeWeekday(GameState& state) {
    state.weekday = GetWeekday(state.month, state.day);
}

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

// -1 ("none") or an index of the records read.
bool IndexOrNone(int32_t value, int table) {
    // With 10 records, -1 to 9 pass and 10 fails; with an empty table just -1 passes.
    return value >= -1 && value < g_tableRecords[table];
}

}  // namespace

// Stops at the first fault and changes nothing in the block. Text fields come first in each group,
// because later code reads them as C strings.
int ValidateGameState(const GameState& s) {
    for (const ScriptObjectState& o : s.objects) {
        if (!Terminated(o.name)) return 0;
    }
    for (const ObjectSetState& set : s.objectSets) {
        if (!Terminated(set.name)) return 0;
    }
    for (const BufferObjectState& p : s.preloads) {
        if (!Terminated(p.name)) return 0;
        if (p.preloadKind < PRELOAD_EMPTY || p.preloadKind > PRELOAD_SOUND) return 0;
        if (p.preloadKind == PRELOAD_VISUAL && !IndexOrNone(p.preloadValue, TABLE_VISUAL)) return 0;
        if (p.preloadKind == PRELOAD_STAND && !IndexOrNone(p.preloadValue, TABLE_STAND)) return 0;
        // IndexOrNone lets -1 through, but an entry of these two kinds has to name a record: kind
        // PRELOAD_VISUAL with value -1 passes the test above and fails here.
        if ((p.preloadKind == PRELOAD_VISUAL || p.preloadKind == PRELOAD_STAND) && p.preloadValue < 0)
            return 0;
    }
    for (const BacklogRecord& b : s.backlog) {
        if (!Terminated(b.text)) return 0;
        // An empty text ends the history, so the speaker and stand of the records behind it are
        // not looked at.
        if (!b.text[0]) break;
        if (!IndexOrNone(b.speaker, TABLE_CHAR) || !IndexOrNone(b.stand, TABLE_STAND)) return 0;
    }
    for (const VisualOverlay& o : s.overlays) {
        if (!Terminated(o.name)) return 0;
    }
    if (!Terminated(s.scriptName) || !Terminated(s.saveTitle) || !Terminated(s.messageText) ||
        !Terminated(s.speakerName))
        return 0;
    // One loop serves three arrays because GS_CALL_DEPTH, GS_CHOICES and GS_SE_CHANNELS are all
    // 16. If one of them changes, the loop has to be split.
    for (int i = 0; i < GS_CALL_DEPTH; ++i) {
        if (!Terminated(s.callStackScripts[i]) || !Terminated(s.choiceTexts[i]) || !Terminated(s.seNames[i]))
            return 0;
        // Just the lower bound is tested, as the number of blocks depends on a script that is not
        // at hand here.
        if (s.callStackBlocks[i] < -1) return 0;
    }
    for (int32_t record : s.standRecords) {
        if (!IndexOrNone(record, TABLE_STAND)) return 0;
    }
    // The valid range is -1 to 15, since the value indexes the 16-entry call stack arrays.
    if (s.callDepth < -1 || s.callDepth >= GS_CALL_DEPTH) return 0;
    if (s.currentBlock < -1) return 0;
    if (!IndexOrNone(s.visual, TABLE_VISUAL) || !IndexOrNone(s.bgmA, TABLE_BGM) ||
        !IndexOrNone(s.bgmB, TABLE_BGM))
        return 0;
    if (!IndexOrNone(s.event, TABLE_EVENT)) return 0;
    // A fresh block speaks with character 0 and face 0, so 0 passes even for an empty table.
    if (s.speaker != 0 && !IndexOrNone(s.speaker, TABLE_CHAR)) return 0;
    // faceStand gets the same exception as speaker, for the same reason.
    if (s.faceStand != 0 && !IndexOrNone(s.faceStand, TABLE_STAND)) return 0;
    if (s.windowType < -1) return 0;
    // Month 0 and day 0 pass because a reset block has no date yet. Days are not matched to the
    // month, so day 31 passes in each.
    if (s.month < 0 || s.month > 12 || s.day < 0 || s.day > 31 || s.weekday < 0 || s.weekday > 6) return 0;
    return 1;
}
