// Any compiled script run by the script runner through the real dispatcher for a few frames, then
// fast-forwarded and given a choice event: the call stack, the jumps, the string buffers, the range
// checks and the waits meet whatever the script passes. The input is also "a.bin" and "b.bin" in the
// working folder, so that jumps and calls to those names load it again.

#include <cstdio>

#include "fuzz/gamedata/fuzz_game.h"
#include "game/controller/command_table.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/clock.h"
#include "scene/core/scene.h"

namespace {

void WriteInput(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

class StillClock : public platform::Clock {
public:
    uint32_t Milliseconds() override { return 0; }
    void Sleep(uint32_t) override {}
    platform::LocalTime Now() override { return platform::LocalTime{2026, 1, 1, 4, 0, 0, 0, 0}; }
};

CMain* Controller() {
    // One controller for the whole run: its shutdown writes the settings, which a fuzz run does not need.
    static CMain* main = [] {
        CMain* m = new CMain;
        m->script = new CScript;
        return m;
    }();
    return main;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::InScratchFolder scratch;
    WriteInput("a.bin", data, size);
    WriteInput("b.bin", data, size);
    // Looping scripts end their frame soon, so that the fuzzer runs many inputs; the clock stands still,
    // so that only these bounds end them and a run does the same on any machine.
    static StillClock clock;
    platform::SetClock(&clock);
    // Each input starts from what a fresh process holds, whatever the one before it left.
    ResetGameData();
    ResetScriptGlobals();
    ResetSceneGlobals();
    ResetControllerGlobals();
    g_scriptCallsPerFrame = 2000;
    g_scriptCallsPerRun = 5000;
    g_scriptWorkPerFrame = 20000;
    g_scriptWorkPerRun = 50000;
    CMain* main = Controller();
    InstallController(main);
    ResetGameStateBlock(g_gameState);
    for (int i = 0; i < 8; ++i)
        g_system.argVars[i] = i == 7 ? 5000 : 990 + i;  // one variable number out of range
    main->dispatchLock = 0;
    if (!main->script->LoadImage(data, size)) return 0;
    g_wait = SWAIT_RUN;
    for (int frame = 0; frame < 3; ++frame) {
        main->UpdateScript();
        // Whatever the script waits for ends, as its object would.
        if (g_wait != SWAIT_IDLE) g_wait = SWAIT_RUN;
    }
    g_gameState.choiceHandlerLabel = size > 0 ? data[0] % 4 : -1;
    main->RunScriptEvent(2, 1);
    main->SkipToUnread();
    main->SkipCommand();
    if (g_gameState.callDepth < -1 || g_gameState.callDepth >= GS_CALL_DEPTH) __builtin_trap();
    if (main->dispatchLock != 0 || g_headless != 0) __builtin_trap();
    for (int i = 0; i < COMMAND_STRING_BUFFERS; ++i) {
        size_t n = 0;
        while (n < COMMAND_STRING_SIZE && g_commandStrings[i][n])
            ++n;
        if (n == COMMAND_STRING_SIZE) __builtin_trap();
    }
    InstallController(nullptr);
    return 0;
}
