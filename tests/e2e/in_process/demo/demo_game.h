#pragma once
// The demo game in a folder of the test's own (tests/support/demo_folder.h: a copy of the demo that
// demo/build.sh built once for the run), started in the player's own controller (its start-up, as
// the program runs it), past its title into the story, then ended through its shutdown.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/draw/d3d_draw.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "tests/support/demo_folder.h"
#include "tests/support/demo_title.h"
#include "tests/support/test_support.h"

class DemoGame : public ::testing::Test {
protected:
    // The demo from its title into its story (a new game).
    void SetUp() override {
        StartAtTitle();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::ChooseNewGame([](int trigger) {
            g_trigger = trigger;
            g_main->Update();
            g_main->Draw();
            g_trigger = 0;
        })) << "the title's new game does not start the story";
    }
    // The demo started, its first frame not yet run.
    void StartAtTitle() {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        const std::string game = dir.file("demo");
        std::string command;
        ASSERT_TRUE(testsupport::MakeDemo(game, &command)) << command;
        // As the program's entry does: the edition's code page for every text.
        platform::SetCodePage(*GetEdition().codePage);
        ASSERT_TRUE(platform::SetWorkingFolder(game));
        ASSERT_EQ(LoadGameData(), 1);
        // The runs on the offscreen driver are those of the accelerated back-end, on Mesa's software
        // rasteriser where the machine has no graphics card.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::string(driver) == "offscreen") setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
        ASSERT_EQ(app.Init(""), 1);
        ASSERT_NE(g_main, nullptr);
        if (driver && std::string(driver) == "offscreen" && !dynamic_cast<CD3DDraw*>(g_draw))
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    }
    void TearDown() override {
        app.ExitInstance();
        FreeGameData();
        platform::SetWorkingFolder(oldFolder);
    }

    testsupport::TempDir dir;
    std::string oldFolder;
    CZeral app;
};
