// The demo's title and extra mode in the real player in a real X server (Xvfb), played with real
// clicks through xdotool. A first run plays a new game up to its first message (the night has been
// shown, so its scene can be replayed from now on, kept in "Save\Config.dat"); the second run opens
// the extra mode from the title, shows the unlocked picture in the viewer, walks the tabs of the four
// galleries, replays the scene, comes back to the scene gallery and closes it to the title. Each
// state is what F3 saves. (The galleries' rules are tested frame by frame in tests/menu and
// tests/e2e/in_process/demo.)

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/demo_folder.h"
#include "tests/support/display/virtual_display.h"
#include "tests/support/test_support.h"

namespace {

const int kLimitMs = 180000;
// demo/game.json and the galleries' layout: the title's options stand 50 pixels apart from y 180;
// the extra-mode bar's tabs stand along the top from x 538, a button's cell 8 + 51 x (its place)
// right of the bar's x; the picture cells are 144 x 108 at x = 12 + 152 x column, y = 64 + 116 x row,
// framed in white one pixel outside; the music and event rows start at (20, 60) and (400, 60).
const int kOptionY = 180, kOptionStep = 50, kTabsX = 538;
const int kCellX = 12, kCellY = 64, kCellStep = 152, kCellW = 144, kCellH = 108;
const uint32_t kWhite = 0xFFFFFF, kRowRim = 0x96B4E6;  // the "panel" style's rim

bool Framed(const std::string& shot, int cell) {
    const int x = kCellX + cell * kCellStep;
    return e2e::PixelOf(shot, x - 1, kCellY - 1) == kWhite &&
           e2e::PixelOf(shot, x + kCellW, kCellY + kCellH) == kWhite;
}

class Session {
public:
    Session(testsupport::VirtualDisplay& x, e2e::GameFolder& folder, const std::string& log)
        : x_(x), folder_(folder), log_(log) {}
    bool Start() {
        player.environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x_.display()};
        if (!player.Start(folder_, log_)) return false;
        if (!x_.AnswerNotice(player, kLimitMs)) return false;
        if (!player.WaitForLog("step: frame loop\n", kLimitMs)) return false;
        window_ = x_.WindowOf(player.pid(), kLimitMs);
        return !window_.empty() && Xdo("windowfocus --sync " + window_) && player.WaitForFrames(5, kLimitMs);
    }
    bool Xdo(const std::string& action) {
        return e2e::Run("timeout " + std::to_string(kLimitMs / 1000) + " env " + x_.Xdotool() + " " + action);
    }
    // A click at (x, y), then the pointer rests where nothing reacts to it.
    bool Click(int x, int y, int button = 1) {
        return Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
                   " sleep 0.5 click " + std::to_string(button) + " sleep 0.5");
    }
    bool Rest() { return Xdo("mousemove --window " + window_ + " 790 590"); }
    // Whole seconds of drawn frames, so that the game has seen the input and drawn what it does; then
    // the frame F3 saves.
    std::string Shot(int seconds = 2) {
        if (!player.WaitForFrames(seconds, kLimitMs)) return "";
        if (!Xdo("key --window " + window_ + " F3")) return "";
        char name[32];
        std::snprintf(name, sizeof name, "Screen%03d.bmp", ++shots_);
        return e2e::WaitForPicture(folder_.file(name), kLimitMs);
    }
    bool Stop() { return player.Signal(SIGTERM) && player.Wait(kLimitMs) == 0; }

    e2e::Player player;

private:
    testsupport::VirtualDisplay& x_;
    e2e::GameFolder& folder_;
    std::string log_;
    std::string window_;
    int shots_ = 0;
};

TEST(DemoExtraMode, TheTitlesExtraModeShowsEveryGalleryAndReplaysTheSceneWithRealClicks) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(testsupport::MakeDemo(folder.path()));
    {
        // A new game up to its first message: the night has come, and its scene is replayable.
        Session story(x, folder, "story.log");
        ASSERT_TRUE(story.Start()) << story.player.Log();
        ASSERT_TRUE(story.Click(400, kOptionY));
        ASSERT_TRUE(story.Rest());
        ASSERT_TRUE(story.player.WaitForFrames(14, kLimitMs)) << story.player.Log();
        EXPECT_TRUE(story.Stop()) << story.player.Log();
    }
    Session s(x, folder, "extra.log");
    ASSERT_TRUE(s.Start()) << s.player.Log();
    const auto log = [&] { return s.player.Log(); };

    // The title's fourth option opens the picture gallery: the dawn (seen on the title and in the
    // story) in the first cell, the night's group locked in the second, no third entry.
    ASSERT_TRUE(s.Click(400, kOptionY + 3 * kOptionStep));
    ASSERT_TRUE(s.Rest());
    const std::string pictures = s.Shot(3);
    ASSERT_FALSE(pictures.empty()) << log();
    EXPECT_TRUE(Framed(pictures, 0) && Framed(pictures, 1)) << "two picture cells";
    EXPECT_FALSE(Framed(pictures, 2)) << "and no third";
    const int probeX = kCellX + 40, probeY = kCellY + 30;
    EXPECT_NE(e2e::PixelOf(pictures, probeX, probeY), e2e::PixelOf(pictures, probeX + kCellStep, probeY))
        << "the dawn's small picture beside the locked one";

    // The dawn in the viewer, full screen, and a click back to the gallery.
    ASSERT_TRUE(s.Click(kCellX + kCellW / 2, kCellY + kCellH / 2));
    ASSERT_TRUE(s.Rest());
    const std::string viewer = s.Shot();
    ASSERT_FALSE(viewer.empty()) << log();
    EXPECT_FALSE(Framed(viewer, 0)) << "the viewer shows no cell";
    ASSERT_TRUE(s.Click(400, 300));
    ASSERT_TRUE(s.Rest());
    const std::string back = s.Shot();
    ASSERT_FALSE(back.empty()) << log();
    EXPECT_TRUE(Framed(back, 0)) << "the gallery is back";

    // The music and event tabs: their rows, two tracks side by side and the one event on the left,
    // each with the light rim of its panel; no picture cells.
    const struct {
        int tab;
        bool right;  // a row in the right column
    } lists[] = {{1, true}, {3, false}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.tab);
        ASSERT_TRUE(s.Click(kTabsX + 8 + 51 * list.tab + 20, 25));
        ASSERT_TRUE(s.Rest());
        const std::string rows = s.Shot();
        ASSERT_FALSE(rows.empty()) << log();
        EXPECT_FALSE(Framed(rows, 0));
        EXPECT_EQ(e2e::PixelOf(rows, 21, 61), kRowRim);
        EXPECT_EQ(e2e::PixelOf(rows, 401, 61) == kRowRim, list.right);
    }
    // The first track plays from the music gallery (it was heard on the title) and the screen stays.
    ASSERT_TRUE(s.Click(kTabsX + 8 + 51 + 20, 25));
    ASSERT_TRUE(s.Click(200, 78));
    ASSERT_TRUE(s.Rest());

    // The scene tab: the night's scene, unlocked by the first run, replays once the mode has faded
    // out: the night with the guide's words, and after a click the scene gallery comes back.
    ASSERT_TRUE(s.Click(kTabsX + 8 + 51 * 2 + 20, 25));
    ASSERT_TRUE(s.Rest());
    const std::string scenes = s.Shot();
    ASSERT_FALSE(scenes.empty()) << log();
    EXPECT_TRUE(Framed(scenes, 0)) << "one scene";
    EXPECT_FALSE(Framed(scenes, 1));
    ASSERT_TRUE(s.Click(kCellX + kCellW / 2, kCellY + kCellH / 2));
    ASSERT_TRUE(s.Rest());
    const std::string replay = s.Shot(6);
    ASSERT_FALSE(replay.empty()) << log();
    EXPECT_FALSE(Framed(replay, 0)) << "the gallery has gone";
    EXPECT_NE(e2e::PixelOf(replay, 400, 500), e2e::PixelOf(viewer, 400, 500)) << "the message window is up";
    ASSERT_TRUE(s.Click(400, 300));
    ASSERT_TRUE(s.Rest());
    const std::string again = s.Shot(4);
    ASSERT_FALSE(again.empty()) << log();
    EXPECT_TRUE(Framed(again, 0)) << "the scene gallery is back after the scene";

    // The right button closes the extra mode; the title comes back from its beginning with its menu.
    ASSERT_TRUE(s.Click(400, 300, 3));
    ASSERT_TRUE(s.Rest());
    const std::string title = s.Shot(5);
    ASSERT_FALSE(title.empty()) << log();
    EXPECT_FALSE(Framed(title, 0));
    EXPECT_NE(e2e::PixelOf(title, 400, kOptionY), e2e::PixelOf(viewer, 400, kOptionY)) << "the menu is up";

    EXPECT_TRUE(s.Stop()) << log();
    EXPECT_EQ(log().find("AddressSanitizer"), std::string::npos) << log();
}

}  // namespace
