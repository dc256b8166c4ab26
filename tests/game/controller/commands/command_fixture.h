#pragma once
// A controller with a script machine, an archive folder of compiled scripts made by the assembler, and
// stand-ins for the handlers and the scene objects that the script runner's tests need.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/file/pack.h"
#include "game/controller/command_table.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_support.h"
#include "tools/script/script_asm.h"

namespace commandtest {

// A scene object that a test places in a slot; killing it clears the slot, as the real objects do.
class TestObject : public CObject {
public:
    explicit TestObject(CObject** slot = nullptr) : m_slot(slot) {
        if (slot) *slot = this;
    }
    void Kill() override {
        dead = 1;
        ++kills;
        if (m_slot && *m_slot == this) *m_slot = nullptr;
    }
    void Close() override { ++closes; }
    int kills = 0;
    int closes = 0;
    int busy = 0;  // bit k: busy with the tween of kind k

private:
    CObject** m_slot;
};

// One call as a handler stand-in saw it.
struct SeenCall {
    int id;
    std::vector<int> values;
    std::vector<std::string> texts;
    int callDepth;           // GameState.callDepth when it arrived
    std::string scriptName;  // GameState.scriptName when it arrived
};

extern std::vector<SeenCall> g_seen;

// Handler stand-ins: Record keeps the call; SetWait<V> keeps it and makes the script wait for V, as
// the command's own handler will.
int Record(CMain& main, const CommandCall& call);
template <int V>
int SetWait(CMain& main, const CommandCall& call) {
    Record(main, call);
    if (!g_headless) g_wait = V;
    return 0;
}
template <int V>
int Answer(CMain& main, const CommandCall& call) {
    Record(main, call);
    return V;
}

// The seen ids, in order.
std::vector<int> SeenIds();

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Assembles source and writes it as Scripts\name.
    void WriteScript(const std::string& name, const std::string& source);
    // Mounts the scripts written so far and loads name at entry, running.
    void Start(const std::string& name, int entry = 0);
    // One frame of the script runner.
    void Frame() { main->UpdateScript(); }
    // Lets the row of id run handler for this test.
    void Stand(int id, CommandHandler handler);

    // The runner's time bound reads this clock: it stands still unless a test moves it, so a loaded
    // machine cannot cut a frame short.
    testsupport::ScopedFakeClock clock;
    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    std::vector<std::unique_ptr<TestObject>> objects;
    CommandHandler saved[COMMAND_COUNT] = {};
    bool replaced[COMMAND_COUNT] = {};

public:
    // Test input: what the probes answer this frame.
    static int s_clicked, s_dismissed;
};

}  // namespace commandtest
