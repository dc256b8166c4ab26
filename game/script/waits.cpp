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
namespace {

const int kCallsPerFrame = 100000;
const uint64_t kWorkPerFrame = 2000000;
const uint32_t kTimePerFrame = 100;
const int kCallsPerRun = 1000000;
const uint64_t kWorkPerRun = 200000000;
const uint32_t kTimePerRun = 1000;

}  // namespace

int g_scriptCallsPerFrame = kCallsPerFrame;
uint64_t g_scriptWorkPerFrame = kWorkPerFrame;
uint32_t g_scriptTimePerFrame = kTimePerFrame;
int g_scriptCallsPerRun = kCallsPerRun;
uint64_t g_scriptWorkPerRun = kWorkPerRun;
uint32_t g_scriptTimePerRun = kTimePerRun;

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
    g_scriptCallsPerFrame = kCallsPerFrame;
    g_scriptWorkPerFrame = kWorkPerFrame;
    g_scriptTimePerFrame = kTimePerFrame;
    g_scriptCallsPerRun = kCallsPerRun;
    g_scriptWorkPerRun = kWorkPerRun;
    g_scriptTimePerRun = kTimePerRun;
    UninstallWaitProbes();
}
