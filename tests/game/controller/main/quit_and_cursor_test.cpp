// The boss screen gives the pointer back as it found it, and a termination signal while the quit box
// is open answers it and ends the game through its shutdown.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/zeral.h"
#include "game/data/game_data.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "tests/game/controller/main/test_game.h"
#include "tests/support/quit_question.h"

namespace {

TEST(BossScreen, F1ShowsTheSystemPointerAndTheSecondGivesItBackHidden) {
    gametest::TestGame game;
    std::string error;
    ASSERT_TRUE(game.Build(&error)) << error;
    ASSERT_EQ(LoadGameData(), 1);
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    // Over the game the system pointer is hidden: the game draws its own.
    ASSERT_FALSE(platform::IsCursorShown());
    for (int press = 0; press < 2; ++press) {
        ClearInputSnapshot();
        g_keyPressed[DIK_F1] = 1;
        g_keyDown[DIK_F1] = 0x80;
        g_main->Update();
        ClearInputSnapshot();
        EXPECT_EQ(g_main->bossScreen, press == 0 ? 1 : 0);
        EXPECT_EQ(platform::IsCursorShown(), press == 0) << "after F1 number " << press + 1;
    }
    app.ExitInstance();
    FreeGameData();
}

// In a process of its own (the signal stays caught there). The exit code says what went wrong.
void CloseThenSignal() {
    gametest::TestGame game;
    std::string error;
    if (!game.Build(&error) || !LoadGameData()) std::_Exit(2);
    platform::CatchTerminationSignals();
    std::atomic<int> asked{0};
    std::atomic<int> hookReturned{0};
    std::string question;
    // The quit box stays open: nobody answers it for a long time.
    platform::SetBoxHook([&](const platform::BoxRequest& request) {
        question = request.text;
        asked.store(1);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hookReturned.store(1);
        return platform::ANSWER_YES;
    });
    {
        CZeral app;
        if (!app.Init("")) std::_Exit(3);
        platform::WindowEvent close;
        close.kind = platform::WindowEvent::CLOSE;
        close.window = g_mainWindow->GetWindow();
        platform::PostEvent(close);
        std::thread signaller([&asked] {
            while (!asked.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kill(getpid(), SIGTERM);
        });
        app.Run();
        signaller.join();
        if (!app.EndedBySignal()) std::_Exit(4);
        app.ExitInstance();
    }
    FreeGameData();
    if (hookReturned.load()) std::_Exit(5);  // the box had to be answered before the game could end
    if (question.empty()) std::_Exit(6);
    if (!platform::FileExists(game.file("Save/Config.dat"))) std::_Exit(7);
    if (!platform::FileExists(game.file("Save/Script.dat"))) std::_Exit(8);
    std::_Exit(0);
}

TEST(QuitBox, ASignalWhileItIsOpenEndsTheGameInOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CloseThenSignal(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST(QuitBox, ItsButtonsSpeakTheEditionsLanguage) {
    const testsupport::QuitQuestion asked = testsupport::AskQuitAndAnswerNo();
    // "hai" and "iie" in UTF-8.
    EXPECT_EQ(asked.buttons,
              (std::vector<std::string>{"\xE3\x81\xAF\xE3\x81\x84", "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}));
    EXPECT_EQ(asked.answers, (std::vector<int>{platform::ANSWER_YES, platform::ANSWER_NO}));
    EXPECT_EQ(asked.ignoredInput, 1);  // No: the game stays and the closing click does not reach it
}

}  // namespace
