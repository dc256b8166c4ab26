// The keyboard on a desktop without a window manager, in a real X server (Xvfb): another program's
// window takes it and goes, and the keyboard then belongs to no window. The game stands still as
// while any other program is active, until a click on its window gives it the keyboard again: the
// game then runs again, and the click that woke it does not reach the game.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralFocus", "Zeral focus");

// One message that waits for a click; the click ends the game.
const char kScript[] = R"(entry 0
block 0
call 17
call 162 0
call 164 0, -1, "", "Hello."
block 1
call 9 0
end
)";

const int kLimitMs = 120000;

// Waits until the keyboard belongs to the window ("none": to no window); what has it after the limit.
std::string WaitForFocus(const testsupport::VirtualDisplay& x, const std::string& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    std::string focus = x.Focus();
    while (focus != window && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        focus = x.Focus();
    }
    return focus;
}

TEST(FocusWithoutWindowManager, AClickOnTheGameGivesItTheKeyboardBackAndTheGameRunsAgain) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(x.AnswerNotice(player, kLimitMs)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kLimitMs)) << player.Log();
    const std::string window = x.WindowOf(player.pid(), kLimitMs);
    ASSERT_FALSE(window.empty()) << player.Log();
    const std::string limit = "timeout " + std::to_string(kLimitMs / 1000) + " env ";
    ASSERT_TRUE(e2e::Run(limit + x.Xdotool() + " windowfocus --sync " + window)) << player.Log();
    // The pointer rests on the game's screen, away from the other window, so that a click hits the
    // game. Two seconds of the game's time show the whole message, so that a click would end it.
    ASSERT_TRUE(e2e::Run(limit + x.Xdotool() + " mousemove --window " + window + " 40 40"));
    ASSERT_TRUE(player.WaitForUpdates(120, kLimitMs)) << player.Log();

    testsupport::FocusWindow other;
    ASSERT_TRUE(other.Open(x, kLimitMs));
    ASSERT_TRUE(player.WaitForIdleReports(1, kLimitMs)) << "the game stands still\n" << player.Log();
    other.Close();
    ASSERT_EQ(WaitForFocus(x, "none"), "none");
    // Nobody gives the game the keyboard: it goes on standing still.
    ASSERT_TRUE(player.WaitForIdleReports(2, kLimitMs)) << player.Log();
    ASSERT_EQ(x.Focus(), "none");

    // The click goes through the pointer, as a player's does.
    ASSERT_TRUE(e2e::Run(limit + x.Xdotool() + " click 1")) << player.Log();
    ASSERT_EQ(WaitForFocus(x, window), window);
    // Running again, with the message still waiting: the click that woke the game was not the click
    // that ends the message.
    ASSERT_TRUE(player.WaitForUpdates(120, kLimitMs)) << "the game runs again\n" << player.Log();

    // The keyboard is the game's again: Enter ends the message, and with it the game.
    ASSERT_TRUE(e2e::Run(limit + x.Xdotool() + " key Return")) << player.Log();
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
    EXPECT_EQ(player.Log().find("AddressSanitizer"), std::string::npos) << player.Log();
}

}  // namespace
