// The script's standing-picture commands (155 to 161). Each records the slot's record and offset in
// GameState; unless a fast-forward runs it then drives the slot's stand, animated when the scene can
// show it and at once otherwise.

#include "game/controller/main.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/tween.h"
#include "scene/text/message_window.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

bool SlotOk(int slot) {
    return slot >= 0 && slot < STAND_SLOTS;
}

// Positions 0 and 1 of each group are the parking places off the screen.
bool OnScreen(int slot) {
    // Slots come in groups of 11, so the remainder is the place within a group: slot 12 gives 1
    // and is parked, slot 13 gives 2 and is on screen.
    return slot % 11 > 1;
}

// A background shown by a transition, and no fill over it.
bool SceneShowing() {
    CVisual* visual = CurrentVisual();
    return g_visual && visual && visual->revealed && g_gameState.screenFilled == 0;
}

// Guards every index into g_standTable here; the -1 that marks an empty slot fails it too.
bool RecordOk(int record) {
    return g_standTable && record >= 0 && record < g_system.standCount;
}

// Both records are checked before the table is read, so an invalid one on either side counts as a
// different character.
bool SameCharacter(int a, int b) {
    return RecordOk(a) && RecordOk(b) && g_standTable[a].character == g_standTable[b].character;
}

// Returns null when there is no object manager, so callers test the result before they use it.
CStand* NewStand(int slot, int record, int slide, int frames) {
    if (!g_objectManager) return nullptr;
    ObjectParams params;
    params.word[STAND_WORD_SLOT] = slot;
    params.word[STAND_WORD_RECORD] = record;
    params.word[STAND_WORD_SLIDE] = slide;
    params.word[STAND_WORD_FRAMES] = frames;
    CStand* stand = new CStand;
    g_objectManager->AddObject(stand, &params);
    return stand;
}

}  // namespace

void CMain::CmdShowStand(int record, int slot, int entry, int time, int noWait) {
    if (!SlotOk(slot)) return;
    g_gameState.standRecords[slot] = record;
    // Showing a picture drops any offset that CmdStandOffset left on the slot.
    g_gameState.standOffsetX[slot] = 0;
    g_gameState.standOffsetY[slot] = 0;
    if (g_headless) return;
    KillTransition();
    if (SceneShowing() && OnScreen(slot)) {
        // A stand already in the slot only changes its image; the entry slide is used just for a
        // new one.
        if (CStand* stand = StandInSlot(slot))
            stand->ChangeImage(record, time);
        else
            NewStand(slot, record, entry, TimeToFrames(time));
        if (noWait == 0) {
            g_wait = SWAIT_STAND;
            waitStand = slot;
        }
    } else {
        // The old occupant goes first, then the new stand is brought straight to the end of its
        // entry. No wait is set on this path.
        if (g_stands[slot]) g_stands[slot]->Kill();
        if (CStand* stand = NewStand(slot, record, entry, TimeToFrames(time))) stand->FinishTransition();
    }
    // The speaker's face follows a costume change of the same character.
    if (g_face && SameCharacter(g_face->id, record)) {
        CloseFace();
        OpenFace(record);
    }
}

// A negative slot means every slot, which is why only the upper bound is rejected.
void CMain::CmdRemoveStand(int slot, int exit, int time, int noWait) {
    if (slot >= STAND_SLOTS) return;
    for (int i = 0; i < STAND_SLOTS; ++i) {
        if (slot < 0 || i == slot) g_gameState.standRecords[i] = -1;
    }
    if (g_headless) return;
    const bool animate = SceneShowing() && !g_transition;
    // Clearing all slots forgets the stand waited for; the loop below may set a new one.
    if (slot < 0) waitStand = -1;
    bool waited = false;
    for (int i = 0; i < STAND_SLOTS; ++i) {
        if ((slot >= 0 && i != slot) || !g_stands[i]) continue;
        CStand* stand = StandInSlot(i);
        if (!animate || !stand) {
            g_stands[i]->Kill();
            continue;
        }
        stand->StartExit(exit, TimeToFrames(time));
        // Only the first leaving stand is waited for, and it keeps its slot. With stands in slots
        // 2 and 5 and noWait 0, waitStand becomes 2 and slot 5 is emptied at once.
        if (noWait == 0 && !waited) {
            waited = true;
            g_wait = SWAIT_STAND_GONE;
            waitStand = i;
        } else {
            // The slot is free at once while the picture finishes leaving.
            g_stands[i] = nullptr;
        }
    }
}

void CMain::CmdMoveStand(int from, int to, int time, int noWait) {
    if (!SlotOk(from) || !SlotOk(to)) return;
    if (OnScreen(to)) {
        g_gameState.standRecords[to] = g_gameState.standRecords[from];
        g_gameState.standOffsetX[to] = g_gameState.standOffsetX[from];
        g_gameState.standOffsetY[to] = g_gameState.standOffsetY[from];
    } else {
        // A parked picture has no record: moving slot 2 to slot 1 leaves both at -1.
        g_gameState.standRecords[to] = -1;
    }
    g_gameState.standRecords[from] = -1;
    if (g_headless) return;
    CObject* occupant = g_stands[from];
    if (!occupant) return;
    CStand* stand = StandInSlot(from);
    if (SceneShowing() && stand) {
        stand->MoveToSlot(to, TimeToFrames(time));
        g_stands[from] = nullptr;
        g_stands[to] = stand;
        if (noWait == 0) {
            g_wait = SWAIT_STAND;
            waitStand = to;
        }
        return;
    }
    // The id is the stand's record number, taken before the occupant is killed so that its
    // replacement can show the same picture.
    const int record = occupant->id;
    occupant->Kill();
    if (OnScreen(to)) {
        if (CStand* moved = NewStand(to, record, STANDSLIDE_NONE, 1)) moved->FinishTransition();
    }
}

namespace {

// Shared by the hop, sink and shake commands, which differ only in the start method passed in. The
// wait is set only after a stand has started, so an empty slot does not hold up the script.
void StartTable(CMain& main, int slot, int noWait, void (CStand::*start)()) {
    CStand* stand = StandInSlot(slot);
    if (g_headless || !stand) return;
    (stand->*start)();
    if (noWait == 0) {
        g_wait = SWAIT_STAND;
        main.waitStand = slot;
    }
}

}  // namespace

void CMain::CmdStandHop(int slot, int noWait) {
    StartTable(*this, slot, noWait, &CStand::StartHop);
}
void CMain::CmdStandSink(int slot, int noWait) {
    StartTable(*this, slot, noWait, &CStand::StartSink);
}
void CMain::CmdStandShake(int slot, int noWait) {
    StartTable(*this, slot, noWait, &CStand::StartShake);
}

void CMain::CmdStandOffset(int slot, int timeAndEase, int dx, int dy, int noWait) {
    if (!SlotOk(slot)) return;
    // The offset is stored even when the slot has no stand. It replaces the old value instead of
    // adding to it: 30 followed by 10 leaves 10.
    g_gameState.standOffsetX[slot] = dx;
    g_gameState.standOffsetY[slot] = dy;
    CStand* stand = StandInSlot(slot);
    if (g_headless || !stand) return;
    stand->StartOffsetMove(timeAndEase, dx, dy);
    if (noWait == 0) {
        g_wait = SWAIT_STAND;
        waitStand = slot;
    }
}
