// The script runner: once per frame it tests what the script waits for against the live objects and
// counters, and while the wait word says running it runs the script machine on, so one frame executes
// every command up to the first that waits. Here too: the jumps, calls and returns of the script, the
// headless fast-forward to the next unread text, and the script's event handler for choices made of
// script objects.

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"
#include "scene/text/string.h"
#include "scene/visual/stand.h"

namespace {

// Script errors are written to stderr; a script that repeats one in a loop writes only the first few.
int g_errorLines = 0;
}  // namespace

void ResetScriptErrorLines() {
    g_errorLines = 0;
}

namespace {

void ScriptError(const char* text, int value) {
    if (g_errorLines >= 16) return;
    ++g_errorLines;
    std::fprintf(stderr, text, value);
}

// This frame's input, from the frame's snapshot.
int Clicked() {
    return (g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE) || g_wheel < 0;
}
int Dismissed() {
    return (g_mouseLeft & MOUSE_PRESSED) || (g_mouseRight & MOUSE_PRESSED) ||
           (g_trigger & (INPUT_DECIDE | INPUT_CANCEL));
}
// The message text: it started its voice; its reveal is done.
int TextHasVoice(CObject* text) {
    return text && static_cast<CString*>(text)->voiceStarted ? 1 : 0;
}

int TextRevealDone(CObject* text) {
    return text ? static_cast<CString*>(text)->IsRevealDone() : 1;
}

int MusicObjects() {
    CList* layer = g_objectManager ? g_objectManager->GetLayer(LAYER_BGM) : nullptr;
    if (layer) return layer->GetCount();
    return (g_bgmA ? 1 : 0) + (g_bgmB ? 1 : 0);
}
int EffectEnded(int wait) {
    return g_main ? ScreenEffectEnded(g_main->effects, wait) : 1;
}

CObject* StandAt(int slot) {
    return slot >= 0 && slot < STAND_SLOTS ? g_stands[slot] : nullptr;
}

// Kinds that a script object or an object set can be busy with; any other kind tests nothing.
bool ObjectKindTested(int kind) {
    return kind == TWEEN_ANY || kind == TWEEN_MOVE || kind == TWEEN_ZOOM || kind == TWEEN_ROTATE ||
           kind == TWEEN_SHAKE || kind == TWEEN_FADE;
}
bool ObjectSetKindTested(int kind) {
    return kind == TWEEN_ANY || kind == TWEEN_MOVE || kind == TWEEN_ROTATE || kind == TWEEN_FADE;
}

// Whether any object of the slots in range (one index, or every slot when index < 0) is busy.
bool AnyBusy(CObject* const* slots, int count, int index, int kind, int (*busy)(CObject*, int)) {
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? count - 1 : index;
    if (first >= count) return false;
    for (int i = first; i <= last; ++i) {
        if (slots[i] && busy(slots[i], kind)) return true;
    }
    return false;
}

// One bounded run of the machine: Next runs it on to its next system call (RUN_CALL) or its end
// (RUN_END), or gives RUN_PAUSED once the run has made its number of calls, done its work or spent its
// time. The machine stops at least every kWorkChunk units of work, so that the clock is read while a
// loop without calls runs.
class BoundedRun {
public:
    BoundedRun(CDecode* machine, int calls, uint64_t work, uint32_t milliseconds)
        : m_machine(machine),
          m_callsLeft(calls),
          m_workEnd(machine->GetWork() + work),
          m_start(platform::TimeMs()),
          m_time(milliseconds) {}

    int Next() {
        for (;;) {
            if (m_spent) return CDecode::RUN_PAUSED;
            const uint64_t now = m_machine->GetWork();
            const uint64_t limit = m_workEnd - now > kWorkChunk ? now + kWorkChunk : m_workEnd;
            int result = m_machine->Run(limit);
            if (result == CDecode::RUN_END) return result;
            if (result == CDecode::RUN_CALL) --m_callsLeft;
            // The clock wraps at 2^32 ms; the difference does not.
            if (m_callsLeft <= 0 || m_machine->GetWork() >= m_workEnd ||
                platform::TimeMs() - m_start >= m_time)
                m_spent = true;
            if (result == CDecode::RUN_CALL) return result;
        }
    }

private:
    static constexpr uint64_t kWorkChunk = 65536;
    CDecode* m_machine;
    int m_callsLeft;
    uint64_t m_workEnd;
    uint32_t m_start;
    uint32_t m_time;
    bool m_spent = false;
};

// Copies a name field of a record, which need not hold a terminator, into a terminated string.
template <size_t N>
void RecordName(char (&out)[N + 1], const char (&field)[N]) {
    std::memcpy(out, field, N);
    out[N] = '\0';
}

}  // namespace

int ScreenEffectEnded(const ScreenEffects& fx, int wait) {
    switch (wait) {
        case SWAIT_QUAKE:
            return fx.quakeAmplitude == 0;
        case SWAIT_SCREEN_WAVE:
            return fx.waveCounter == fx.waveFrames;
        case SWAIT_ZOOM:
            return fx.zoomCounter == fx.zoomTotal;
        case SWAIT_AFTERIMAGE:
            return fx.afterimageCounter >= fx.afterimageFrames;
        case SWAIT_PAN:
            return fx.panCounter == fx.panTotal;
        default:
            return 1;
    }
}

void InstallRunnerProbes() {
    InstallWaitProbes({Clicked, Dismissed, TextHasVoice, TextRevealDone, BgmPlaying, BgmPositionMs,
                       MusicObjects, ScriptObjectBusy, ObjectSetBusy, EffectEnded});
}

bool CMain::TimerWaitMet() {
    bool met = false;
    if (timerFrames > 0) {
        --timerFrames;
        if (timerFrames == 0) met = true;
    }
    if (timerClickMode == 0) {
        if (g_waitProbes.clicked()) met = true;
        if (timerFrames <= 0 && g_mode == GMODE_AUTO) {
            ++autoCounter;
            if (autoCounter >= (32 - g_config.autoSpeed) * 150 / 20 + 1) met = true;
        }
    }
    if (timerClickMode != 2 && g_skip) met = true;
    return met;
}

void CMain::EndChoiceWait() {
    if (g_config.stopAtChoice) {
        g_mode = GMODE_PLAY;
        returnMode = GMODE_PLAY;
    } else {
        g_mode = returnMode;
    }
}

void CMain::StartExtraScene() {
    if (!g_extraScene) return;
    if (g_replayScene >= 0) {
        LoadScript("ReplayMode.bin", g_replayScene);
        return;
    }
    const EventModeRecord* record = TableRecord(g_eventModeTable, TABLE_EVENTMODE, g_eventScene);
    if (record) LoadScript("EventMode.bin", record->event);
}

bool CMain::TestWait() {
    switch (g_wait) {
        case SWAIT_RUN:
            return true;
        case SWAIT_CLICK:
            return !g_messageText;
        case SWAIT_TRANSITION:
            return !g_transition;
        case SWAIT_STAND: {
            CObject* stand = StandAt(waitStand);
            return !stand || stand->state == STAND_IDLE;
        }
        case SWAIT_STAND_GONE:
            return !StandAt(waitStand);
        case SWAIT_WINDOW_OPEN:
            return g_messageWindow && g_messageWindow->state == CObject::EASE_SHOWN;
        case SWAIT_WINDOW_CLOSE:
            return !g_messageWindow;
        case SWAIT_BGM:
            if (waitBgmPosition <= 0) return g_waitProbes.musicObjects() == 0;
            return !g_bgmA || !g_waitProbes.bgmPlaying(g_bgmA) ||
                   g_waitProbes.bgmPositionMs(g_bgmA) >= waitBgmPosition;
        case SWAIT_MOVIE:
            if (g_movie && g_waitProbes.dismissed()) {
                g_movie->Kill();
                g_movie = nullptr;
            }
            return !g_movie;
        case SWAIT_QUAKE:
        case SWAIT_SCREEN_WAVE:
        case SWAIT_ZOOM:
        case SWAIT_AFTERIMAGE:
            return g_waitProbes.effectEnded(g_wait) != 0;
        case SWAIT_PAN:
            // The final pan position is drawn once before the script goes on.
            if (g_waitProbes.effectEnded(SWAIT_PAN)) {
                frameDrawn = 0;
                g_wait = SWAIT_PAN_FRAME;
            }
            return false;
        case SWAIT_PAN_FRAME:
            return frameDrawn == 1;
        case SWAIT_TIMER:
            return TimerWaitMet();
        case SWAIT_CHOICE_MENU:
            if (g_selectMenu) return false;
            std::memset(g_gameState.choiceTexts, 0, sizeof g_gameState.choiceTexts);
            EndChoiceWait();
            return true;
        case SWAIT_CHOICE_BUTTONS:
            if (g_selectButtons) return false;
            EndChoiceWait();
            return true;
        case SWAIT_TEXT_END:
            if (!g_messageText) return true;
            if (g_waitProbes.textHasVoice(g_messageText)) return !g_voice;
            return g_waitProbes.textRevealDone(g_messageText) != 0;
        case SWAIT_MESSAGE_BOX:
            if (!g_waitProbes.dismissed()) return false;
            if (g_messageBox) g_messageBox->Close();
            g_messageBox = nullptr;
            return true;
        case SWAIT_OBJECT:
            if (!ObjectKindTested(waitObjectKind)) return true;
            return !AnyBusy(g_scriptObjects, SCRIPT_OBJECT_SLOTS, waitObject, waitObjectKind,
                            g_waitProbes.objectBusy);
        case SWAIT_OBJECT_SET:
            if (!ObjectSetKindTested(waitObjectKind)) return true;
            return !AnyBusy(g_objectSets, OBJECT_SET_SLOTS, waitObject, waitObjectKind,
                            g_waitProbes.objectSetBusy);
        case SWAIT_EXTRA_MODE:
            if (g_extraMode) return false;
            // The wait is over before the chosen scene loads, so the new script starts running at once.
            g_wait = SWAIT_RUN;
            StartExtraScene();
            return true;
        default:
            // SWAIT_IDLE never ends; the text, sound-effect and menu waits are ended by their owners.
            return false;
    }
}

void CMain::UpdateScript() {
    if (!script) return;
    if (g_wait != SWAIT_RUN && TestWait()) g_wait = SWAIT_RUN;
    if (g_wait != SWAIT_RUN) return;
    BoundedRun run(script, g_scriptCallsPerFrame, g_scriptWorkPerFrame, g_scriptTimePerFrame);
    while (g_wait == SWAIT_RUN) {
        int result = run.Next();
        if (result == CDecode::RUN_END) {
            g_wait = SWAIT_IDLE;
            break;
        }
        // The frame's share is spent: the script goes on from here in the next frame.
        if (result == CDecode::RUN_PAUSED) break;
    }
}

int CMain::SkipCommand() {
    if (!script) return 0;
    dispatchLock = 1;
    BoundedRun run(script, 1, g_scriptWorkPerRun, g_scriptTimePerRun);
    int result = run.Next();
    dispatchLock = 0;
    return result;
}

int CMain::IsTextRead() {
    if (g_extraScene) return 1;
    if (!script) return 0;
    return script->IsBlockRead(script->GetCurrentBlock()) ? 1 : 0;
}

void CMain::SkipToUnread() {
    ShowLoading();
    g_headless = 1;
    g_wait = SWAIT_RUN;
    if (!script) {
        g_headless = 0;
        g_wait = SWAIT_IDLE;
        return;
    }
    BoundedRun run(script, g_scriptCallsPerRun, g_scriptWorkPerRun, g_scriptTimePerRun);
    for (;;) {
        int result = run.Next();
        if (result == CDecode::RUN_END) {
            g_headless = 0;
            g_wait = SWAIT_IDLE;
            return;
        }
        if (result == CDecode::RUN_CALL) {
            if (g_wait != SWAIT_RUN || !g_headless) {
                g_headless = 0;
                return;
            }
            if (IsTextRead()) {
                g_gameState.messageText[0] = '\0';
                continue;
            }
        }
        // Unread text; or a script that loops without text or choice, which stops the fast-forward as
        // unread text would.
        loadSlot = -2;
        g_wait = SWAIT_CLICK;
        g_headless = 0;
        return;
    }
}

int CMain::RunScriptEvent(int event, int id) {
    if (g_gameState.choiceHandlerLabel >= 0 && script) {
        SetArgVar(0, event);
        SetArgVar(1, id);
        if (JumpToLabel(g_gameState.choiceHandlerLabel)) {
            // SeekEntry moves only pc, so this is still the calling block.
            int block = script->GetCurrentBlock();
            BoundedRun run(script, g_scriptCallsPerRun, g_scriptWorkPerRun, g_scriptTimePerRun);
            while (run.Next() == CDecode::RUN_CALL) {
            }
            script->SeekBlock(block);
        }
    }
    g_wait = SWAIT_CHOICE_BUTTONS;
    return 1;
}

void CMain::SetArgVar(int index, int value) {
    if (index < 0 || index >= static_cast<int>(sizeof g_system.argVars / sizeof g_system.argVars[0])) return;
    // The variable numbers come from the system record: one outside the variables is not written.
    int var = g_system.argVars[index];
    if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = value;
}

void CMain::SetCallArgs(const int* values) {
    for (int i = 0; i < 8; ++i)
        SetArgVar(i, values[i]);
}

int CMain::PushCall(const char* returnScript) {
    GameState& gs = g_gameState;
    // A seventeenth nested call is refused: the call does not happen.
    if (gs.callDepth < -1 || gs.callDepth + 1 >= GS_CALL_DEPTH) {
        ScriptError("script: call refused, %d calls deep already\n", gs.callDepth + 1);
        return 0;
    }
    int level = ++gs.callDepth;
    std::memset(gs.callStackScripts[level], 0, sizeof gs.callStackScripts[level]);
    if (returnScript)
        platform::CopyText(gs.callStackScripts[level], sizeof gs.callStackScripts[level], returnScript);
    gs.callStackLabels[level] = gs.currentLabel;
    gs.callStackBlocks[level] = script ? script->GetCurrentBlock() : -1;
    return 1;
}

void CMain::NoteReadMarks() {
    if (!readMarks || !script || !g_gameState.scriptName[0]) return;
    std::vector<int> flags(static_cast<size_t>(script->GetBlockCount() > 0 ? script->GetBlockCount() : 0) +
                           1);
    int bytes = script->SaveReadFlags(flags.data());
    readMarks->StoreMarks(reinterpret_cast<const int32_t*>(flags.data()),
                          bytes / static_cast<int>(sizeof(int)));
    readMarksChanged = 1;
}

void CMain::FlushReadMarks() {
    if (!readMarksChanged) return;
    readMarksChanged = 0;
    SaveReadMarks();
}

void CMain::CmdJumpFile(const char* file, int entry) {
    NoteReadMarks();
    LoadScript(file, entry);
}

void CMain::CmdJumpEvent(int event) {
    const EventRecord* record = TableRecord(g_eventTable, TABLE_EVENT, event);
    if (!record) return;
    char name[sizeof record->script + 1];
    RecordName(name, record->script);
    NoteReadMarks();
    LoadScript(name, record->label);
}

void CMain::CmdJumpLabel(int entry) {
    JumpToLabel(entry);
}

void CMain::CmdCallFile(const char* file, int entry, int a0, int a1, int a2, int a3, int a4, int a5, int a6,
                        int a7) {
    // The file to return to: copied first, since the load below rewrites scriptName.
    char caller[sizeof g_gameState.scriptName];
    platform::CopyText(caller, sizeof caller, g_gameState.scriptName);
    if (!PushCall(caller)) return;
    const int values[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
    SetCallArgs(values);
    NoteReadMarks();
    LoadScript(file, entry);
}

void CMain::CmdCallLabel(int entry, int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
    if (!PushCall(nullptr)) return;
    const int values[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
    SetCallArgs(values);
    JumpToLabel(entry);
}

void CMain::CmdReturn() {
    GameState& gs = g_gameState;
    // A return with no call to return from ends nothing.
    if (gs.callDepth < 0 || gs.callDepth >= GS_CALL_DEPTH) {
        ScriptError("script: return without a call (depth %d)\n", gs.callDepth + 1);
        return;
    }
    int level = gs.callDepth;
    char file[sizeof gs.callStackScripts[0]];
    platform::CopyText(file, sizeof file, gs.callStackScripts[level]);
    int label = gs.callStackLabels[level];
    int block = gs.callStackBlocks[level];
    if (file[0]) {
        NoteReadMarks();
        LoadScript(file, label);
    } else {
        JumpToLabel(label);
    }
    if (script) script->SeekBlock(block);
    std::memset(gs.callStackScripts[level], 0, sizeof gs.callStackScripts[level]);
    gs.callStackLabels[level] = -1;
    gs.callStackBlocks[level] = -1;
    --gs.callDepth;
    // The calling command stands first in its block: pass over it, so the script goes on after it.
    SkipCommand();
}
