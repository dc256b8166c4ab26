// The script's commands: every system call of the script machine arrives at CMain::Dispatch.

#include <cstdio>
#include <vector>

#include "game/main.h"
#include "game/script.h"

namespace {
std::vector<bool> g_reported(65536, false);
}

int CMain::Dispatch(int id, const ScriptArgs* args) {
    if (dispatchLock) return 0;
    // The command table joins with the command handlers; until then each command says once that it
    // does nothing.
    if (id >= 0 && id < static_cast<int>(g_reported.size()) && !g_reported[id]) {
        g_reported[id] = true;
        std::fprintf(stderr, "command %d not built\n", id);
    }
    return 0;
}

int DispatchCommand(int id, const ScriptArgs* args) {
    return g_main ? g_main->Dispatch(id, args) : 0;
}
