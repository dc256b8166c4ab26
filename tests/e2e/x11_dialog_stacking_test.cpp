// The player's dialogs under a window manager (openbox on the test's own Xvfb): the start-up notice
// and the question that closing the window asks each belong to the game's window (WM_TRANSIENT_FOR
// names it) and stand above it in the window manager's stacking order, so that they never open
// behind the game and leave it looking hung.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralDialogs", "Zeral dialogs");

const char kScript[] = R"(entry 0
block 0
end
)";

const int kLimitMs = 120000;

// The visible windows of a process, as numbers.
std::vector<unsigned long> VisibleWindows(const testsupport::VirtualDisplay& x, pid_t pid) {
    std::istringstream in(x.Output("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    std::vector<unsigned long> windows;
    unsigned long w = 0;
    while (in >> w)
        windows.push_back(w);
    return windows;
}

// The window a window is transient for (0 for none).
unsigned long TransientFor(const testsupport::VirtualDisplay& x, unsigned long window) {
    const std::string out = x.Output("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR");
    const size_t at = out.find("# ");
    return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 2, nullptr, 16);
}

// The window manager's stacking order of its clients, bottom first.
std::vector<unsigned long> Stacking(const testsupport::VirtualDisplay& x) {
    std::string out = x.Output("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> order;
    for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
        order.push_back(std::strtoul(out.c_str() + at, nullptr, 16));
    return order;
}

int Place(const std::vector<unsigned long>& order, unsigned long window) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == window) return static_cast<int>(i);
    return -1;
}

// Waits for a visible window of the process other than `except`; 0 after the limit.
unsigned long WaitForOtherWindow(const testsupport::VirtualDisplay& x, pid_t pid, unsigned long except) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        for (unsigned long w : VisibleWindows(x, pid))
            if (w != except) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

TEST(DialogStacking, TheNoticeAndTheCloseQuestionBelongToTheGameWindowAndStandAboveIt) {
    testsupport::VirtualDisplay x;
    if (!x.Start(kLimitMs)) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::WindowManager openbox;
    ASSERT_TRUE(openbox.Start(x)) << "openbox does not start (scripts/packages.txt installs it)";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    // The accelerated drawing's notice is shown at the first start (Mesa's software rasteriser taken
    // as accelerated, so that a machine without a graphics device shows it too).
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(), "ZERAL_ACCEPT_SOFTWARE_GL=1"};
    ASSERT_TRUE(player.Start(folder, "stderr.log"));
    ASSERT_TRUE(player.WaitForLog("step: drawing\n", kLimitMs)) << player.Log();
    // The windows of the process seen while the drawing is set up: the notice is among them. The box's
    // property is set as its window is made (SDL may make that window again for its surface: the first one is
    // visible a moment, unowned), so a window counts once it is owned or has been visible unowned for 5 s. On
    // a loaded machine the start-up may have gone on to show the game's window while a search ran: the game's
    // own window (known later) is no notice.
    struct Seen {
        unsigned long owner = 0;
        std::chrono::steady_clock::time_point first, last;
    };
    std::map<unsigned long, Seen> seen;
    std::vector<unsigned long> counted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (counted.empty() && std::chrono::steady_clock::now() < deadline &&
           player.Log().find("step: managers\n") == std::string::npos) {
        for (unsigned long w : VisibleWindows(x, player.pid())) {
            const auto now = std::chrono::steady_clock::now();
            Seen& s = seen[w];
            if (s.first == std::chrono::steady_clock::time_point()) s.first = now;
            s.last = now;
            if (!s.owner) s.owner = TransientFor(x, w);
            if (s.owner || s.last - s.first > std::chrono::seconds(5)) counted.push_back(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(x.AnswerNotice(player, kLimitMs)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kLimitMs)) << player.Log();
    const std::string gameText = x.WindowOf(player.pid(), kLimitMs);
    ASSERT_FALSE(gameText.empty()) << player.Log();
    const unsigned long game = std::stoul(gameText);
    int notices = 0;
    for (unsigned long window : counted) {
        if (window == game) continue;
        ++notices;
        EXPECT_EQ(seen[window].owner, game) << "the notice is not transient for the game's window\n"
                                            << player.Log();
    }
    // Only a display whose OpenGL does not start at all goes without the notice.
    if (player.Log().find("drawing in software") == std::string::npos) {
        EXPECT_GT(notices, 0) << "no notice was seen\n" << player.Log();
    }

    // The window's close button as the window manager gives it (Alt+F4 in openbox): the question.
    ASSERT_TRUE(e2e::Run(x.Xdotool() + " windowactivate --sync " + std::to_string(game)));
    ASSERT_TRUE(player.WaitForFrames(1, kLimitMs)) << player.Log();
    ASSERT_TRUE(e2e::Run(x.Xdotool() + " key --clearmodifiers alt+F4"));
    ASSERT_NE(WaitForOtherWindow(x, player.pid(), game), 0u) << player.Log();
    // The question among the process's windows: the one the window manager is told belongs to the
    // game's window (the player may keep windows of its own beside it).
    unsigned long question = 0, owner = 0;
    std::vector<unsigned long> order;
    for (int i = 0; i < 100; ++i) {
        for (unsigned long w : VisibleWindows(x, player.pid()))
            if (w != game && TransientFor(x, w) == game) question = w;
        owner = question ? game : 0;
        order = Stacking(x);
        if (question && Place(order, question) > Place(order, game)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(owner, game) << "the question is not transient for the game's window\n" << player.Log();
    ASSERT_GE(Place(order, game), 0);
    EXPECT_GT(Place(order, question), Place(order, game)) << "the question opens behind the game";

    // No keeps the game; it goes on drawing frames.
    ASSERT_TRUE(e2e::Run(x.Xdotool() + " windowfocus --sync " + std::to_string(question) + " 2>/dev/null"));
    ASSERT_TRUE(e2e::Run(x.Xdotool() + " key Escape"));
    ASSERT_TRUE(player.WaitForFrames(2, kLimitMs)) << player.Log();
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.Wait(kLimitMs), 0) << player.Log();
}

}  // namespace
