#pragma once
// The demo game built by demo/build.sh into a folder of the test's own and started in the player's
// own controller (its start-up, as the program runs it), then ended through its shutdown.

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
#include "tests/support/test_support.h"

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        const std::string game = dir.file("demo");
        const std::string command = "'" + testsupport::SourcePath("demo/build.sh") + "' '" +
                                    testsupport::BuildPath("") + "' '" + game + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // As the program's entry does: the edition's code page for every text.
        platform::SetCodePage(*GetEdition().codePage);
        ASSERT_TRUE(platform::SetWorkingFolder(game));
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        ASSERT_NE(g_main, nullptr);
        // The runs on the offscreen driver are those of the accelerated back-end.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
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
