// The real player in a real X server (Xvfb): real key presses through xdotool reach the game through
// SDL, the input devices and the frame's update. F1 brings up the boss screen and F3 saves the frame.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <string>

#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace {

const std::string kGameJson = e2e::SmallGameJson("ZeralHotKeys", "Zeral hot keys");

const char kScript[] = R"(entry 0
block 0
end
)";

// What each wait allows: far more than an idle machine needs, so that load cannot fail the test.
const int kLimitMs = 120000;

TEST(HotKeys, F1AndF3InARealWindowSaveTheBossScreen) {
    testsupport::VirtualDisplay x;
    if (!x.Start(kLimitMs)) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string xdotool = "env DISPLAY=" + x.display() + " xdotool";

    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    // The boss screen's picture joins the system archive's members.
    ASSERT_TRUE(testsupport::WriteFile(folder.file("work/system/Fake.bmp"), e2e::SplitBmp(320, 240)));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                         e2e::Quote(folder.file("System.pac")) + " " +
                         e2e::Quote(folder.file("work/system")) + "/*"));

    e2e::Player player;
    player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()};
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(x.AnswerNotice(player, kLimitMs)) << player.Log();
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", kLimitMs)) << player.Log();

    // The game's window (SDL names it with the process id) gets the keyboard focus. Each key goes down
    // and up, and the test then waits for whole seconds of drawn frames (the frame loop's reports), so
    // that the game has seen the key and drawn what it does before the next one, however slow the frames.
    const std::string limit = "timeout " + std::to_string(kLimitMs / 1000) + " ";
    const std::string window = "$(" + limit + xdotool + " search --sync --onlyvisible --pid " +
                               std::to_string(player.pid()) + " | head -n 1)";
    ASSERT_TRUE(e2e::Run(limit + xdotool + " windowfocus --sync " + window)) << player.Log();
    auto press = [&](const char* key) {
        return e2e::Run(limit + xdotool + " keydown " + key + " keyup " + key) &&
               player.WaitForFrames(2, kLimitMs);
    };
    ASSERT_TRUE(press("F1")) << player.Log();
    ASSERT_TRUE(press("F3")) << player.Log();
    ASSERT_TRUE(!e2e::WaitForPicture(folder.file("Screen001.bmp"), kLimitMs).empty()) << player.Log();

    const std::string shot = testsupport::ReadFile(folder.file("Screen001.bmp"));
    EXPECT_EQ(static_cast<uint8_t>(shot[28]), 24);  // bits per pixel
    EXPECT_EQ(e2e::PixelOf(shot, 10, 10), 0xFF0000u);
    EXPECT_EQ(e2e::PixelOf(shot, 159, 200), 0xFF0000u);
    EXPECT_EQ(e2e::PixelOf(shot, 160, 10), 0x0000FFu);
    EXPECT_EQ(e2e::PixelOf(shot, 319, 239), 0x0000FFu);
    EXPECT_EQ(e2e::PixelOf(shot, 320, 0), 0xFFFFFFFFu);  // 320 x 240, the game's size
    // The caret at x 3 is black in the first 32 frames of the boss screen, else the picture shows.
    const uint32_t caret = e2e::PixelOf(shot, 3, 50);
    EXPECT_TRUE(caret == 0u || caret == 0xFF0000u) << std::hex << caret;

    // A second F3 takes the next number.
    ASSERT_TRUE(press("F3")) << player.Log();
    EXPECT_TRUE(!e2e::WaitForPicture(folder.file("Screen002.bmp"), kLimitMs).empty()) << player.Log();

    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
}

}  // namespace
