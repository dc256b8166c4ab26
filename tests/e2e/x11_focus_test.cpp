// The keyboard in a real X server (Xvfb) after another program's window has taken it and gone, so that
// it belongs to no window: the game stands still as while any other program is active. Without a
// window manager a click on the game's window gives it the keyboard again: the game runs again, and
// the click that woke it does not reach the game. Where a window manager runs, giving the keyboard is
// left to it: a manager that gives it to nobody leaves the game standing still after the click.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "tests/e2e/on_display.h"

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

struct Case {
    const char* name;
    bool windowManager;  // the screen says a window manager runs, one that gives nobody the keyboard
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FocusTest : public ::testing::TestWithParam<Case> {};

TEST_P(FocusTest, AClickOnTheGameAfterAnotherWindowTookTheKeyboardAndWent) {
    const Case& c = GetParam();
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    std::unique_ptr<testsupport::WindowManagerSign> sign;
    if (c.windowManager) {
        sign = std::make_unique<testsupport::WindowManagerSign>(x);
        ASSERT_TRUE(sign->shown());
    }
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    std::string window;
    ASSERT_TRUE(e2e::StartWithTheKeyboard(x, player, folder, kLimitMs, &window));
    auto xdo = [&](const std::string& action) { return e2e::Run(e2e::XdotoolLine(x, kLimitMs, action)); };
    // The pointer rests on the game's screen, away from the other window, so that a click hits the
    // game. Two seconds of the game's time show the whole message, so that a click would end it.
    ASSERT_TRUE(xdo("mousemove --window " + window + " 40 40"));
    ASSERT_TRUE(player.WaitForUpdates(120, kLimitMs)) << player.Log();

    testsupport::FocusWindow other;
    ASSERT_TRUE(other.Open(x, kLimitMs));
    ASSERT_TRUE(player.WaitForIdleReports(1, kLimitMs)) << "the game stands still\n" << player.Log();
    other.Close();
    ASSERT_EQ(WaitForFocus(x, "none"), "none");
    // Nobody gives the game the keyboard: it goes on standing still.
    ASSERT_TRUE(player.WaitForIdleReports(2, kLimitMs)) << player.Log();
    ASSERT_EQ(x.Focus(), "none");

    // The click goes through the pointer, as a player's does. Pressed and let go at once, it is still
    // to be read when the game wakes.
    ASSERT_TRUE(xdo("click 1")) << player.Log();
    if (c.windowManager) {
        // Giving the keyboard is the manager's, and this one gives it to nobody.
        EXPECT_TRUE(player.WaitForIdleReports(2, kLimitMs)) << player.Log();
        EXPECT_EQ(x.Focus(), "none");
        ASSERT_TRUE(player.Signal(SIGTERM));
        EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
        return;
    }
    ASSERT_EQ(WaitForFocus(x, window), window);
    // Running again, with the message still waiting: the click that woke the game was not the click
    // that ends the message.
    ASSERT_TRUE(player.WaitForUpdates(120, kLimitMs)) << "the game runs again\n" << player.Log();

    // The keyboard is the game's again: Enter ends the message, and with it the game.
    ASSERT_TRUE(xdo("key Return")) << player.Log();
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
    EXPECT_EQ(player.Log().find("AddressSanitizer"), std::string::npos) << player.Log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FocusTest,
                         ::testing::Values(Case{"WithoutWindowManager", false},
                                           Case{"WithAWindowManagerThatGivesNoFocus", true}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
