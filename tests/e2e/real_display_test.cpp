// The real player in a real X server (Xvfb): it ends cleanly under the address sanitizer, and its
// window comes back where the player left it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/file.h"
#include "tests/e2e/player.h"
#include "tests/e2e/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralRealDisplay", "Zeral real display");

const char kScript[] = R"(entry 0
block 0
end
)";

const int kTimeout = 60000;

// The player on the display, with the sanitizer's own checks but not its leak report: the X client
// libraries and the drivers SDL loads keep some memory to the end.
void StartOn(const e2e::VirtualDisplay& x, const e2e::GameFolder& folder, e2e::Player& player,
             const std::string& log) {
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display(),
                          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    ASSERT_TRUE(player.Start(folder, log));
    ASSERT_TRUE(x.AnswerNotice(player, kTimeout)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kTimeout)) << player.Log();
}

void EndByTerm(e2e::Player& player) {
    ASSERT_TRUE(player.Signal(SIGTERM));
    ASSERT_EQ(player.Wait(kTimeout), 0) << player.Log();
    const std::string log = player.Log();
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

TEST(RealDisplay, ThePlayerEndsCleanlyWithTheBackEndTakenDownBeforeItsWindow) {
    e2e::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    StartOn(x, folder, player, "stderr.log");
    ASSERT_FALSE(x.WindowOf(player.pid(), kTimeout).empty()) << player.Log();
    EndByTerm(player);
    // The renderer and its texture go with the window: the back-end lets them go first.
    const std::string log = player.Log();
    const size_t drawing = log.find("step: shutdown: drawing\n");
    const size_t window = log.find("step: shutdown: main window\n");
    ASSERT_NE(drawing, std::string::npos) << log;
    ASSERT_NE(window, std::string::npos) << log;
    EXPECT_LT(drawing, window) << log;
    EXPECT_NE(log.find("step: shutdown: game data\n"), std::string::npos) << log;
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Config.dat")));
}

TEST(RealDisplay, TheWindowComesBackWhereThePlayerLeftIt) {
    e2e::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));

    // First run: the window opens centred, and the player moves it.
    {
        e2e::Player player;
        StartOn(x, folder, player, "first.log");
        const std::string window = x.WindowOf(player.pid(), kTimeout);
        ASSERT_FALSE(window.empty()) << player.Log();
        int wx = -1, wy = -1;
        ASSERT_TRUE(x.Position(window, wx, wy));
        EXPECT_EQ(wx, (1024 - 320) / 2);
        EXPECT_EQ(wy, (768 - 240) / 2);
        ASSERT_TRUE(e2e::Run(x.Xdotool() + " windowmove " + window + " 100 80"));
        // The frame loop sees the move among its events.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               !(x.Position(window, wx, wy) && wx == 100 && wy == 80))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(wx, 100);
        ASSERT_EQ(wy, 80);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EndByTerm(player);
    }

    // Second run: the saved place, once the window is shown (waited for generously).
    e2e::Player player;
    StartOn(x, folder, player, "second.log");
    int wx = -1, wy = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string window = x.WindowOf(player.pid(), 1000);
        if (!window.empty() && x.Position(window, wx, wy) && wx == 100 && wy == 80) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(wx, 100) << player.Log();
    EXPECT_EQ(wy, 80) << player.Log();
    EndByTerm(player);
}

}  // namespace
