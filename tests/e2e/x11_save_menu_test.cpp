// The demo in a real window (Xvfb), played by the keys alone (after the accelerated drawing's notice):
// the title's first option starts a new game, at the second message F5 opens the save menu, the
// decide key saves into slot 1 after the confirmation window's yes, and F3 keeps the frame; the player
// quits and starts again at the title, its second option opens the load menu, the decide key twice
// loads slot 1, and the frame is the saved one.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "platform/file.h"
#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/demo_folder.h"
#include "tests/support/display/virtual_display.h"
#include "tests/support/test_support.h"

namespace {

// What each wait allows: far more than an idle machine needs, so that load cannot fail the test.
const int kLimitMs = 180000;

class SaveMenuE2e : public ::testing::Test {
protected:
    // The player on the display with its window focused; the pointer kept off the window, so that the
    // keyboard has the focus of the menus.
    void Launch(const std::string& log) {
        player.reset(new e2e::Player);
        player->environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()};
        ASSERT_TRUE(player->Start(folder, log));
        ASSERT_TRUE(x.AnswerNotice(*player, kLimitMs)) << player->Log();
        ASSERT_TRUE(player->WaitForLog("step: frame loop\n", kLimitMs)) << player->Log();
        const std::string limit = "timeout " + std::to_string(kLimitMs / 1000) + " ";
        const std::string window = "$(" + limit + Xdotool() + " search --sync --onlyvisible --pid " +
                                   std::to_string(player->pid()) + " | head -n 1)";
        ASSERT_TRUE(e2e::Run(limit + Xdotool() + " windowfocus --sync " + window)) << player->Log();
    }
    // A key down and up at once, then whole seconds of the game's own time (its updates) and of drawn
    // frames, so that the game has seen it, played what it starts (a bar's slide, a window's fade)
    // and drawn the result before the next one, however slowly a loaded machine runs it: seconds of
    // the clock alone can pass in a handful of updates there. The arrows repeat on every
    // poll they are down in, and after a slow drawn frame the game polls its catch-up updates back to
    // back: a key held for xdotool's usual 12 ms between down and up may be down in two polls and
    // move the menus twice.
    bool Press(const char* key, int seconds = 2) {
        return e2e::Run("timeout 60 " + Xdotool() + " key --delay 0 " + key) &&
               player->WaitForUpdates(seconds * 60, kLimitMs) && player->WaitForFrames(1, kLimitMs);
    }
    void Quit() {
        ASSERT_TRUE(player->Signal(SIGTERM));
        ASSERT_EQ(player->Wait(kLimitMs), 0) << player->Log();
        const std::string log = player->Log();
        EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    }

    std::string Xdotool() const { return "env DISPLAY=" + x.display() + " xdotool"; }

    testsupport::VirtualDisplay x;
    e2e::GameFolder folder;
    std::unique_ptr<e2e::Player> player;
};

TEST_F(SaveMenuE2e, TheDemoSavedIntoSlotOneThroughTheMenuLoadsBackToTheSameFrame) {
    if (!x.Start(kLimitMs)) GTEST_SKIP() << "Xvfb cannot start here";
    ASSERT_TRUE(testsupport::MakeDemo(folder.path()));
    ASSERT_TRUE(e2e::Run(Xdotool() + " mousemove 0 0"));

    // The first run: at the title's menu (no option lit until a key moves onto one) Down lights the
    // first option and the decide key starts a new game; once the intro has played (some 15 seconds of
    // the game's own time, however slowly a loaded machine runs it) the first message stands waiting
    // for its click, the decide key brings the second; then F5, the decide key on the first panel and
    // on the window's yes.
    Launch("first.log");
    ASSERT_TRUE(player->WaitForUpdates(5 * 60, kLimitMs)) << player->Log();
    ASSERT_TRUE(Press("Down"));
    ASSERT_TRUE(Press("Return"));
    ASSERT_TRUE(player->WaitForUpdates(15 * 60, kLimitMs)) << player->Log();
    ASSERT_TRUE(Press("Return", 8));
    ASSERT_TRUE(Press("F5"));
    ASSERT_TRUE(Press("Return"));
    ASSERT_TRUE(Press("Return"));
    EXPECT_TRUE(platform::FileExists(folder.file("Save/Save001.dat"))) << player->Log();
    // Out of the menu, and once the status text has gone, the frame.
    ASSERT_TRUE(Press("Escape", 5));
    ASSERT_TRUE(Press("F3"));
    const std::string saved = e2e::WaitForPicture(folder.file("Screen001.bmp"), kLimitMs);
    ASSERT_FALSE(saved.empty()) << player->Log();
    Quit();

    // The second run comes to the title again: Down twice lights its second option, the decide key
    // opens the load menu, and the decide key on the first panel and on yes.
    Launch("second.log");
    ASSERT_TRUE(player->WaitForUpdates(5 * 60, kLimitMs)) << player->Log();
    ASSERT_TRUE(Press("F3"));
    const std::string restarted = e2e::WaitForPicture(folder.file("Screen002.bmp"), kLimitMs);
    ASSERT_FALSE(restarted.empty()) << player->Log();
    ASSERT_TRUE(Press("Down"));
    ASSERT_TRUE(Press("Down"));
    ASSERT_TRUE(Press("Return"));
    ASSERT_TRUE(Press("Return"));
    ASSERT_TRUE(Press("Return", 8));
    ASSERT_TRUE(Press("F3"));
    const std::string loaded = e2e::WaitForPicture(folder.file("Screen003.bmp"), kLimitMs);
    ASSERT_FALSE(loaded.empty()) << player->Log();
    Quit();
    EXPECT_NE(restarted, saved) << "the title is not the saved second message";

    ASSERT_EQ(saved.size(), loaded.size());
    int different = 0;
    std::string where;
    for (int y = 0; y < 600; ++y)
        for (int px = 0; px < 800; ++px) {
            const uint32_t a = e2e::PixelOf(saved, px, y), b = e2e::PixelOf(loaded, px, y);
            if (a == b) continue;
            if (++different <= 8)
                where += " (" + std::to_string(px) + ", " + std::to_string(y) + ": " + std::to_string(a) +
                         " / " + std::to_string(b) + ")";
        }
    EXPECT_EQ(different, 0) << where;
}

}  // namespace
