#pragma once
// The started game of the input and button-action tests: probe buttons put into the ids' slots of
// g_buttonObjects (the game's own are kept aside and put back), and play at rest.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/script.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/button.h"
#include "menu/slider.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/game/controller/main/test_game.h"
#include "tools/script/script_asm.h"

namespace inputtest {

// A button standing in an id's slot: where it is, whether the pointer is on it, and what the focus
// did to it.
class ProbeButton : public CButton {
public:
    ProbeButton(int px, int py, int ox, int oy) {
        x = px;
        y = py;
        offsetX = ox;
        offsetY = oy;
    }
    int HitTest(int, int) override { return hit; }
    void OnMouseEnter() override { ++enters; }
    void OnMouseLeave() override { ++leaves; }
    int GetX() override { return x; }
    int GetY() override { return y; }
    int hit = 0, enters = 0, leaves = 0;
};

class ProbeSlider : public CSlider {
public:
    ProbeSlider(int px, int w, int maximum) {
        x = px;
        width = w;
        total = maximum;
    }
    int GetX() override { return x; }
    int GetY() override { return y; }
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}
};

// A scene object in a slot that counts what the input asks of it.
class Probe : public CObject {
public:
    void OnMouseEnter() override { ++enters; }
    void OnMouseLeave() override { ++leaves; }
    int enters = 0, leaves = 0;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scriptasm::Program program;
        std::string error;
        ASSERT_TRUE(scriptasm::Assemble("entry 0\nblock\ncall 17\nend\n", program, &error)) << error;
        const std::vector<uint8_t> bytes = scriptasm::Encode(program);
        game.firstScript.assign(bytes.begin(), bytes.end());
        // One voice switch, and one system voice unlocked by flag 5.
        auto put = [&](const std::string& anchor, const std::string& text) {
            game.description.replace(game.description.find(anchor), anchor.size(), text + anchor);
        };
        put("\"firstEntry\"", "\"voiceSwitchCount\": 1, ");
        put("\"Button.dat\"", "\"SystemVoice.dat\": [{\"voiceChar\": 3, \"flag\": 5}], ");
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        main = g_main;
        main->Update();  // the script enters the story and ends
        ASSERT_EQ(g_inScenario, 1);
        kept.assign(g_buttonObjects, g_buttonObjects + g_system.buttonCount);
        std::fill(g_buttonObjects, g_buttonObjects + g_system.buttonCount, nullptr);
        Reset();
    }
    void TearDown() override {
        if (!main) return;
        main->focus = nullptr;
        main->CloseHelpChip();
        for (CObject** slot : {&g_checkWindow, &g_backlogManager, &g_selectMenu, &g_selectButtons,
                               &g_configMenu, &g_eventSheet})
            *slot = nullptr;
        std::copy(kept.begin(), kept.end(), g_buttonObjects);
        probes.clear();
        app.ExitInstance();
        FreeGameData();
        ForgetTextSlots();
        ClearInputSnapshot();
        g_ignoreInput = 0;
        g_mode = GMODE_PLAY;
    }
    // Nothing pressed, play at rest, no focus and no drag.
    void Reset() {
        ClearInputSnapshot();
        g_wheel = 0;
        g_mouseActive = 0;
        g_ignoreInput = 0;
        g_mode = GMODE_PLAY;
        g_wait = SWAIT_IDLE;
        main->focus = nullptr;
        main->scrollDrag = main->sliderDrag = main->keyAssign = 0;
        main->actionBits = 0;
        main->returnMode = GMODE_PLAY;
        g_checkWindow = nullptr;
    }
    ProbeButton* Put(int id, int px = 100, int py = 500, int ox = 0, int oy = 0) {
        probes.emplace_back(new ProbeButton(px, py, ox, oy));
        g_buttonObjects[id] = probes.back().get();
        return static_cast<ProbeButton*>(probes.back().get());
    }
    CObject* Live(int id) { return g_buttonObjects[id]; }
    // The keys' focus move in a direction: 0 up, 1 down, 2 left, 3 right.
    void Navigate(int direction) {
        if (direction < 2)
            main->NavigateVertical(direction);
        else
            main->NavigateHorizontal(direction);
    }
    std::string InfoText() {
        CInfoMessage* info = static_cast<CInfoMessage*>(g_infoMessage);
        return info && info->text ? info->text->Source() : "";
    }

    gametest::TestGame game;
    CZeral app;
    CMain* main = nullptr;
    std::vector<CObject*> kept;
    std::vector<std::unique_ptr<CObject>> probes;
};

}  // namespace inputtest
