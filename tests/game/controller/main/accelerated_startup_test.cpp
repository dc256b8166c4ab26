// Start-up with the accelerated setting on: on a display with OpenGL (SDL's offscreen driver, Mesa's
// software rasteriser, counted as the device with ZERAL_ACCEPT_SOFTWARE_GL=1) the notice comes once
// until its check box is ticked and the frame is composed on the device; on the software rasteriser
// without that switch the software back-end draws, silently, the accelerated and full-screen settings
// cleared; without OpenGL (the dummy driver) the software back-end draws, and headless that is by design:
// nothing is said of it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/anime/surface_manager.h"
#include "engine/draw/d3d_draw.h"
#include "game/controller/main.h"
#include "game/controller/notice_dialog.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "platform/window.h"
#include "tests/game/controller/main/test_game.h"
#include "tests/support/machine_skip.h"
#include "tests/support/test_support.h"

namespace {

class AcceleratedStartUp : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetBoxHook(nullptr);
        delete g_main;
        InstallController(nullptr);
        FreeGameData();
    }
    void Load() {
        std::string error;
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
    }
    // One start and orderly end of the player; the notices it showed.
    int StartAndEnd(bool* accelerated, int noticeAnswer) {
        int notices = 0;
        platform::SetBoxHook([&](const platform::BoxRequest& request) {
            if (request.buttons.size() == 2 && request.buttons[1].check) ++notices;
            return notices ? noticeAnswer : request.escapeAnswer;
        });
        CZeral app;
        EXPECT_EQ(app.Init(""), 1);
        *accelerated = dynamic_cast<CD3DDraw*>(g_draw) != nullptr;
        if (*accelerated) {
            EXPECT_NE(dynamic_cast<CD3DSurfaceManager*>(g_surfaceManager), nullptr);
            // A frame composed and presented on the device.
            g_main->Update();
            g_main->Draw();
            g_main->Present();
            EXPECT_EQ(static_cast<CD3DDraw*>(g_draw)->PresentedCount() > 0, true);
        } else {
            EXPECT_NE(dynamic_cast<CMemorySurfaceManager*>(g_surfaceManager), nullptr);
        }
        platform::PostQuit(0);
        app.Run();
        app.ExitInstance();
        platform::SetBoxHook(nullptr);
        return notices;
    }

    gametest::TestGame game;
};

TEST_F(AcceleratedStartUp, TheNoticeComesUntilItsBoxIsTickedThenTheDeviceDraws) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
    Load();
    bool accelerated = false;
    int notices = StartAndEnd(&accelerated, DIALOG_OK);
    if (!accelerated) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(g_config.useDirect3D, 1);
    // OK alone: the notice comes again at the next start; ticked, it does not.
    EXPECT_EQ(StartAndEnd(&accelerated, 0x10000 + NOTICE_CHECK_ID), 1);
    EXPECT_TRUE(accelerated);
    EXPECT_EQ(StartAndEnd(&accelerated, DIALOG_OK), 0);
    EXPECT_TRUE(accelerated);
}

TEST_F(AcceleratedStartUp, TheStartUpSettingsToolTurnsItOff) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
    Load();
    const std::string tool = testsupport::BuildPath("tools/configtool");
    ASSERT_EQ(std::system((tool + " " + game.path() + " software").c_str()), 0);
    bool accelerated = true;
    EXPECT_EQ(StartAndEnd(&accelerated, DIALOG_OK), 0);
    EXPECT_FALSE(accelerated);
    EXPECT_EQ(g_config.useDirect3D, 0);
    ASSERT_EQ(std::system((tool + " " + game.path() + " accelerated").c_str()), 0);
    EXPECT_EQ(StartAndEnd(&accelerated, DIALOG_OK) <= 1, true);
    EXPECT_EQ(g_config.useDirect3D, accelerated ? 1 : 0);
}

TEST_F(AcceleratedStartUp, TheStartUpSettingsToolKeepsThePlayersOtherSettings) {
    // A player's whole file: only the drawing and full screen change; the settings, the flags and the
    // records of what was seen stay.
    Load();
    const std::string tool = testsupport::BuildPath("tools/configtool");
    mkdir((game.path() + "/Save").c_str(), 0777);
    SetConfigDefaults();
    g_config.useDirect3D = 1;
    g_config.noticeDismissed = 1;
    g_config.textBold = 1;
    g_flags[7] = 1234;
    ASSERT_EQ(SaveConfig(), 1);
    ASSERT_EQ(std::system((tool + " " + game.path() + " software").c_str()), 0);
    SetConfigDefaults();
    g_flags[7] = 0;
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.useDirect3D, 0);
    EXPECT_EQ(g_config.fullScreen, 0);
    EXPECT_EQ(g_config.deviceOnly, 0);
    EXPECT_EQ(g_config.noticeDismissed, 1);
    EXPECT_EQ(g_config.textBold, 1);
    EXPECT_EQ(g_flags[7], 1234);
    ASSERT_EQ(std::system((tool + " " + game.path() + " accelerated fullscreen").c_str()), 0);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.useDirect3D, 1);
    EXPECT_EQ(g_config.fullScreen, 1);
    EXPECT_EQ(g_flags[7], 1234);

    // A file that does not read is kept aside before the device settings are written.
    const std::string config = game.path() + "/Save/Config.dat";
    ASSERT_TRUE(testsupport::WriteFile(config, "not the settings"));
    testing::internal::CaptureStderr();
    ASSERT_EQ(std::system((tool + " " + game.path() + " software").c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testsupport::ReadFile(config + ".bad"), "not the settings");
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.useDirect3D, 0);
}

TEST_F(AcceleratedStartUp, OnASoftwareRasteriserTheSoftwareBackEndDrawsSilently) {
    // Mesa's rasteriser (no graphics card here) is no graphics device: the start falls back as when
    // the device lacks what the drawing needs, the accelerated and full-screen settings cleared.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("ZERAL_ACCEPT_SOFTWARE_GL");
    Load();
    const std::string tool = testsupport::BuildPath("tools/configtool");
    ASSERT_EQ(std::system((tool + " " + game.path() + " accelerated fullscreen").c_str()), 0);
    testing::internal::CaptureStderr();
    bool accelerated = true;
    const int notices = StartAndEnd(&accelerated, DIALOG_OK);
    const std::string log = testing::internal::GetCapturedStderr();
    if (accelerated) ZERAL_SKIP_FOR_MACHINE() << "OpenGL here is a graphics device";
    if (log.find("drawing: no accelerated drawing") != std::string::npos &&
        log.find("software rasteriser") == std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 context on this machine: " << log;
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(g_config.useDirect3D, 0);
    EXPECT_EQ(g_config.fullScreen, 0);
    EXPECT_EQ(log.find("drawing:"), std::string::npos) << log;
    // Written with the settings: the next start draws in software from the first.
    SetConfigDefaults();
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.useDirect3D, 0);
    EXPECT_EQ(g_config.fullScreen, 0);
}

TEST_F(AcceleratedStartUp, WithoutOpenGLTheSoftwareBackEndDrawsAndHeadlessSaysNothingOfIt) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Load();
    testing::internal::CaptureStderr();
    bool accelerated = true;
    const int notices = StartAndEnd(&accelerated, DIALOG_OK);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(accelerated);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(g_config.useDirect3D, 0);  // cleared, and written with the settings
    EXPECT_EQ(log.find("accelerated drawing"), std::string::npos) << log;
}

}  // namespace
