// The demo game in the real player in a real X server (Xvfb), played with real clicks through
// xdotool on its control bar: the bar is up at the bottom of the frame, the hide button takes the
// message window off the frame and a click brings it back, the save button opens the menu's system
// bar, whose close button lowers it again, the backlog takes the window's place until the right
// button, the settings come with the system bar, and quitting from the menu's system bar shows the
// exit picture before the game ends by itself. Each state is what F3 saves. (Every button's
// effect is tested frame by frame in tests/e2e/in_process/demo.)

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/e2e/on_display.h"
#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/demo_folder.h"
#include "tests/support/display/virtual_display.h"
#include "tests/support/test_support.h"
#include "tools/pictures/pictures.h"

namespace {

const int kLimitMs = 180000;
// demo/game.json: the bars rise 50 pixels from the bottom of the 800 x 600 screen, the control bar
// from x 254, the system bar from x 582 (both end where the save bar's column begins); a button's
// cell stands 8 + 44 x (its place) right of the control bar's x, 8 + 51 x (its place) right of the
// system bar's. The message window covers 40..760 x 395..545, above the control bar.
const int kBarTop = 550, kControlBarX = 254, kSystemBarX = 582;

int ButtonX(int barX, int place) {
    return barX + 8 + (barX == kControlBarX ? 44 : 51) * place + 20;
}

TEST(DemoBars, TheControlBarsButtonsWorkWithRealClicks) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(testsupport::MakeDemo(folder.path()));
    // The bars and their buttons, not the drawing, are what this test is about: the player draws in
    // software, so that a loaded machine still draws its frames in their time.
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/configtool")) + " " +
                         e2e::Quote(folder.path()) + " software >/dev/null"));
    e2e::Player player;
    std::string window;
    ASSERT_TRUE(e2e::StartWithTheKeyboard(x, player, folder, kLimitMs, &window));
    auto xdo = [&](const std::string& action) { return e2e::Run(e2e::XdotoolLine(x, kLimitMs, action)); };
    // The title's menu: a click on its first option (a column centred from y 160, 50 pixels an
    // option) starts a new game.
    ASSERT_TRUE(player.WaitForFrames(5, kLimitMs)) << player.Log();
    ASSERT_TRUE(xdo("mousemove --window " + window + " 400 180 sleep 0.5 click 1 sleep 0.5"));
    ASSERT_TRUE(xdo("mousemove --window " + window + " 400 300"));

    int shots = 0;
    // Whole seconds of the game's own time after an input (however slowly a loaded machine runs it),
    // so that the game has seen it and moved what it does; then the frame F3 saves.
    auto after = [&](const std::string& action, int seconds = 2) -> std::string {
        if (!action.empty() && !xdo(action)) return "";
        if (!player.WaitForUpdates(seconds * 60, kLimitMs)) return "";
        if (!xdo("key --window " + window + " F3")) return "";
        char name[32];
        std::snprintf(name, sizeof name, "Screen%03d.bmp", ++shots);
        return e2e::WaitForPicture(folder.file(name), kLimitMs);
    };
    auto clickAt = [&](int barX, int place) {
        return "mousemove --window " + window + " " + std::to_string(ButtonX(barX, place)) + " " +
               std::to_string(kBarTop + 25) + " sleep 0.5 click 1 sleep 0.5 mousemove --window " + window +
               " 400 200";
    };
    // How many probes of the message window's area (4375 in all) two shots have alike.
    auto alike = [](const std::string& a, const std::string& b) {
        int n = 0;
        for (int py = 440; py < 540; py += 4)
            for (int px = 50; px < 750; px += 4)
                if (e2e::PixelOf(a, px, py) == e2e::PixelOf(b, px, py)) ++n;
        return n;
    };
    // The demo's intro runs until its first message is up and fully shown: some 14 seconds of the
    // game's own time (however slowly a loaded machine runs it), then the control bar's rim on the
    // frame and the window's area alike in two shots a second apart.
    ASSERT_TRUE(player.WaitForUpdates(14 * 60, kLimitMs)) << player.Log();
    std::string shown = after("");
    for (int tries = 0; tries < 30 && !shown.empty(); ++tries) {
        const std::string next = after("", 1);
        const bool settled = !next.empty() && e2e::PixelOf(next, kControlBarX + 3, kBarTop) == 0x82A0DCu &&
                             alike(next, shown) > 4000;
        shown = next;
        if (settled) break;
    }
    ASSERT_FALSE(shown.empty()) << player.Log();
    // (Each click is followed by the pointer leaving the bar, so that no button glows in the shot.)
    // The bar's strip: its light rim along the top, in play (a new game's bar is pinned).
    EXPECT_EQ(e2e::PixelOf(shown, kControlBarX + 3, kBarTop), 0x82A0DCu) << "the control bar is up";

    // Hide: the window's pixels change, and a click anywhere brings them back.
    const std::string hidden = after(clickAt(kControlBarX, 1));
    ASSERT_FALSE(hidden.empty()) << player.Log();
    const std::string back = after("mousemove --window " + window + " 400 200 click 1");
    ASSERT_FALSE(back.empty()) << player.Log();
    EXPECT_LT(alike(hidden, shown), 3375) << "the window left the frame";
    EXPECT_GT(alike(back, shown), 3000) << "and came back";

    // Save: the menu's system bar rises at the bottom right, its third button's face where the
    // control bar has its strip between two buttons; its close button lowers it again.
    // ("bar-buttons" at (7, 20) of a 40-pixel cell; "bar" at (445, 25) of the 496 x 50 strip.)
    const int px = kSystemBarX + 8 + 2 * 51 + 7, py = kBarTop + 5 + 20;
    const uint32_t buttonFace = 0x284B73, controlStrip = 0x12264B;
    EXPECT_EQ(e2e::PixelOf(shown, px, py), controlStrip);
    const std::string menu = after(clickAt(kControlBarX, 8));
    ASSERT_FALSE(menu.empty()) << player.Log();
    EXPECT_EQ(e2e::PixelOf(menu, px, py), buttonFace) << "the system bar is up";
    const std::string closed = after(clickAt(kSystemBarX, 2));
    ASSERT_FALSE(closed.empty()) << player.Log();
    EXPECT_EQ(e2e::PixelOf(closed, px, py), controlStrip)
        << "the system bar went down, the control bar is back";

    // The backlog takes the window's place; the right button brings the message back.
    const std::string backlog = after(clickAt(kControlBarX, 4));
    ASSERT_FALSE(backlog.empty()) << player.Log();
    EXPECT_LT(alike(backlog, shown), 3375) << "the backlog is on the frame";
    const std::string fromBacklog = after("click 3");
    ASSERT_FALSE(fromBacklog.empty()) << player.Log();
    EXPECT_GT(alike(fromBacklog, shown), 3000) << "the message is back";

    // The settings open with the system bar as well; the right button closes them.
    const std::string settings = after(clickAt(kControlBarX, 10));
    ASSERT_FALSE(settings.empty()) << player.Log();
    EXPECT_EQ(e2e::PixelOf(settings, px, py), buttonFace) << "the system bar is up over the settings";
    const std::string fromSettings = after("click 3");
    ASSERT_FALSE(fromSettings.empty()) << player.Log();
    EXPECT_EQ(e2e::PixelOf(fromSettings, px, py), controlStrip) << "the settings closed";

    // Quit: F5 opens the save menu, its system bar's quit button asks, and the question's yes (the
    // ring of the window centred on the screen: 300 x 140, its yes button 60, 80 inside it) lets the
    // exit picture slide into the bottom-right corner, 6 pixels from the edges, before the game ends by
    // itself.
    ASSERT_TRUE(xdo("key --window " + window + " F5"));
    ASSERT_TRUE(player.WaitForUpdates(2 * 60, kLimitMs)) << player.Log();
    ASSERT_TRUE(xdo(clickAt(kSystemBarX, 1)));
    ASSERT_TRUE(player.WaitForUpdates(60, kLimitMs)) << player.Log();
    uint32_t exitRim = 0;
    pictures::PicturePixel("exit", 1, 1, 300, 120, &exitRim);
    ASSERT_TRUE(xdo("mousemove --window " + window + " 330 320 sleep 0.3 click 1"));
    // How long the game stays after the yes depends on the machine: the scene's fade, which ends it,
    // keeps the clock, and the picture's slide counts updates, so a loaded machine may end the game
    // before the picture rests. F3 again and again until a shot has the picture in its corner, or
    // coming in along its row (its light top rim, fading in, brighter than the scene above it over a
    // stretch from the screen's right edge), or the game has gone.
    const int rimY = 600 - 120 - 6 + 1;
    auto level = [](uint32_t rgb) { return int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF); };
    bool exitShown = false, exitComing = false;
    for (int tries = 0; tries < 100 && !exitShown; ++tries) {
        if (!xdo("key --window " + window + " F3")) break;
        char name[32];
        std::snprintf(name, sizeof name, "Screen%03d.bmp", ++shots);
        const std::string shot = e2e::WaitForPicture(folder.file(name), 10000);
        if (shot.empty()) break;
        exitShown = e2e::PixelOf(shot, 800 - 300 - 6 + 1, rimY) == (exitRim & 0xFFFFFFu);
        int lit = 0;
        for (int along = 790; along > 500; along -= 2)
            if (level(e2e::PixelOf(shot, along, rimY)) > level(e2e::PixelOf(shot, along, rimY - 4)) + 40)
                ++lit;
        if (lit >= 20) exitComing = true;
    }
    EXPECT_TRUE(exitShown || exitComing) << "the exit picture slides into its corner";
    EXPECT_EQ(player.Wait(60000), 0) << player.Log();
    EXPECT_EQ(player.Log().find("AddressSanitizer"), std::string::npos) << player.Log();
    // Every picture, animation and sound that the game asked for on the way, the menus' own among them,
    // is in the demo and read: the player names none that it cannot use.
    for (const char* unusable : {" is not shown: ", " is not played: ", " is not used: "})
        EXPECT_EQ(player.Log().find(unusable), std::string::npos) << player.Log();
}

}  // namespace
