// The wait word, the fast-forward flag, the bounds of a frame's run and the waits' probes.

#include "game/script/waits.h"

int g_wait = SWAIT_IDLE;
int g_headless = 0;

// A script that loops without waiting would hold the frame forever, whether its loop calls commands or
// not; these bound one frame's run of it. The same, larger, for a fast-forward, an event handler and
// the pass over one command, which run within one frame. The time bound is far above what a real
// scene's run between two waits takes, even one that loads several pictures: cutting such a run
// would show a half-changed scene for a frame (a background drawn before the cross-fade that should
// have captured the one before it).
int g_scriptCallsPerFrame = 100000;
uint64_t g_scriptWorkPerFrame = 2000000;
uint32_t g_scriptTimePerFrame = 100;
int g_scriptCallsPerRun = 1000000;
uint64_t g_scriptWorkPerRun = 200000000;
uint32_t g_scriptTimePerRun = 1000;

namespace {

// A game without any of the objects: nothing clicked, nothing playing, nothing busy.
int Never() {
    return 0;
}
int NeverFor(CObject*) {
    return 0;
}
int AlwaysFor(CObject*) {
    return 1;
}
int NeverBusy(CObject*, int) {
    return 0;
}
int Ended(int) {
    return 1;
}

const ScriptWaitProbes kIdleProbes = {Never,    Never, NeverFor,  AlwaysFor, NeverFor,
                                      NeverFor, Never, NeverBusy, NeverBusy, Ended};
ScriptWaitProbes g_installedProbes = kIdleProbes;

}  // namespace

ScriptWaitProbes g_waitProbes = kIdleProbes;

void InstallWaitProbes(const ScriptWaitProbes& probes) {
    g_installedProbes = probes;
    g_waitProbes = probes;
}

void UninstallWaitProbes() {
    InstallWaitProbes(kIdleProbes);
}

void ResetWaitProbes() {
    g_waitProbes = g_installedProbes;
}

void ResetScriptGlobals() {
    g_wait = SWAIT_IDLE;
    g_headless = 0;
    g_scriptCallsPerFrame = 100000;
    g_scriptWorkPerFrame = 2000000;
    g_scriptTimePerFrame = 100;
    g_scriptCallsPerRun = 1000000;
    g_scriptWorkPerRun = 200000000;
    g_scriptTimePerRun = 1000;
    UninstallWaitProbes();
}
