// Loading scripts, their read marks, and the game state.

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "platform/codepage.h"

int CMain::LoadScript(const char* name, int entry) {
    if (!script) return 1;
    if (!script->Load(name, g_systemPack)) {
        // The machine stays empty and the next run ends at once; the player sees a blank game, so the
        // log says why.
        std::fprintf(stderr, "script: cannot load \"%s\"\n", platform::ToUtf8(name ? name : "").c_str());
        return 1;
    }
    platform::CopyText(g_gameState.scriptName, sizeof g_gameState.scriptName, name);
    LoadReadMarks();
    if (script->SeekEntry(entry)) g_gameState.currentLabel = entry;
    return 1;
}

int CMain::JumpToLabel(int entry) {
    if (!script || !script->SeekEntry(entry)) return 0;
    g_gameState.currentLabel = entry;
    return 1;
}

void CMain::LoadReadMarks() {
    if (!readMarks || !script) return;
    currentReadMarks = readMarks->LoadReadMarks(g_gameState.scriptName, script->GetBlockCount());
    if (currentReadMarks && currentReadMarks->marks) {
        script->LoadReadFlags(currentReadMarks->marks, currentReadMarks->markCount);
    }
}

void CMain::SaveReadMarks() {
    if (!readMarks || !script) return;
    std::vector<int> flags(static_cast<size_t>(script->GetBlockCount() > 0 ? script->GetBlockCount() : 0) +
                           1);
    int bytes = script->SaveReadFlags(flags.data());
    readMarks->SaveReadMarks(g_gameState.scriptName, reinterpret_cast<const int32_t*>(flags.data()),
                             bytes / static_cast<int>(sizeof(int)));
}

int CMain::ResetGameState() {
    // What was read so far survives the reset.
    SaveReadMarks();
    // The block, keeping the script's name and entry label.
    ResetLiveGameState();
    // The live counterparts of the block's neutral state. Zoom and afterimage at 256 and the zoom's
    // point at the centre: a frame goes through the work surfaces only while an effect is on.
    effects.Reset(g_system.screenWidth, g_system.screenHeight);
    waitBgmPosition = 0;
    autoSaveRequest = 0;
    g_extraScene = 0;
    clickSkip = 0;
    return 1;
}

void CMain::RefreshGameState() {
    g_gameState.savedWait = g_wait;
    g_gameState.currentBlock = script ? script->GetCurrentBlock() : -1;
    // The backlog list from its first record; the first record with an empty text ends the copies.
    std::memset(g_gameState.backlog, 0, sizeof g_gameState.backlog);
    if (!g_backlogList) return;
    int n = 0;
    for (void* p = g_backlogList->GetFirst(); p && n < GS_BACKLOG; p = g_backlogList->GetNext())
        g_gameState.backlog[n++] = *static_cast<const BacklogRecord*>(p);
}

void CMain::PushHistory(const GameState* state) {
    if (state == &g_gameState) RefreshGameState();
    ::PushHistory(state);
}

void CMain::SetChoiceFlag(int choice) {
    if (readMarks && script) readMarks->SetChoiceFlag(script->GetCurrentBlock(), choice);
}

int CMain::GetChoiceFlag(int choice) {
    return readMarks && script ? readMarks->GetChoiceFlag(script->GetCurrentBlock(), choice) : 0;
}
