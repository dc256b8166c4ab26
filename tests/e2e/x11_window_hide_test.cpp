// The real player in a real X server (Xvfb), played with real clicks through xdotool: the right button
// hides the message window, the left one brings it back over the same message, and each state is
// what F3 saves. (The modes themselves are tested frame by frame in tests/game/modes.)

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/e2e/on_display.h"
#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"

namespace {

const char kGameJson[] = R"({
  "codepage": 932,
  "system": {
    "appName": "ZeralWindowHide",
    "caption": "Zeral window hide",
    "missingArchiveText": "An archive is missing",
    "screenWidth": 320,
    "screenHeight": 240,
    "firstScript": "Start.bin",
    "firstEntry": 0,
    "messageWindowX": 100,
    "messageWindowY": 150,
    "messageTextX": 4,
    "messageTextY": 20,
    "messageTextWidth": 200,
    "messageLineBytes": 256,
    "fontPresets": [16, 16, 0, 4, 16, 16, 0, 4, 16, 16, 0, 4, 16, 16, 0, 4, 16, 16, 0, 4, 16, 16, 0, 4,
      8, 8, 0, 0, 16, 16, 0, 0, 16, 16, 0, 4, 12, 12, 0, 2, 12, 12, 0, 2, 12, 12, 0, 2, 12, 12, 0, 2,
      12, 12, 0, 2, 12, 12, 0, 2, 16, 16, 0, 4]
  },
  "tables": {
    "BGM.dat": [{"file": "Bgm01.ogg", "loopPoint": -1, "volumePercent": 100}],
    "Visual.dat": [{"image": "Bg01.bmp"}],
    "Stand.dat": [{}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Button.dat": []
  }
})";

// The story proper, the window, and one message that waits for its click.
const char kScript[] = R"(entry 0
block 0
call 17
call 162 0
call 164 0, -1, "", "Hello."
block 1
end
)";

const int kLimitMs = 120000;

TEST(WindowHide, TheRightButtonHidesTheMessageWindowAndTheLeftBringsItBack) {
    testsupport::VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(kGameJson, "Start.bin", kScript));
    e2e::Player player;
    std::string window;
    ASSERT_TRUE(e2e::StartWithTheKeyboard(x, player, folder, kLimitMs, &window));
    auto xdo = [&](const std::string& action) { return e2e::Run(e2e::XdotoolLine(x, kLimitMs, action)); };
    // The pointer rests on the game's screen, away from the window, so that the clicks count.
    ASSERT_TRUE(xdo("mousemove --window " + window + " 40 40"));

    // Each input, then whole seconds of drawn frames, so that the game has seen it and drawn what it
    // does, however slow the frames; then the frame is saved.
    int shots = 0;
    auto after = [&](const std::string& action) -> std::string {
        if (!action.empty() && !xdo(action)) return "";
        if (!player.WaitForFrames(2, kLimitMs)) return "";
        if (!xdo("key --window " + window + " F3")) return "";
        char name[32];
        std::snprintf(name, sizeof name, "Screen%03d.bmp", ++shots);
        return e2e::WaitForPicture(folder.file(name), kLimitMs);
    };
    const std::string shown = after("");
    ASSERT_FALSE(shown.empty()) << player.Log();
    const std::string hidden = after("click --window " + window + " 3");
    ASSERT_FALSE(hidden.empty()) << player.Log();
    const std::string back = after("click --window " + window + " 1");
    ASSERT_FALSE(back.empty()) << player.Log();

    // The window's picture (the 16 x 16 sprite at 100, 150) and the text below it.
    int changed = 0;
    for (int py = 150; py < 200; ++py) {
        for (int px = 100; px < 200; ++px) {
            EXPECT_EQ(e2e::PixelOf(back, px, py), e2e::PixelOf(shown, px, py)) << px << ", " << py;
            if (e2e::PixelOf(hidden, px, py) != e2e::PixelOf(shown, px, py)) ++changed;
            EXPECT_EQ(e2e::PixelOf(hidden, px, py), 0u)
                << "hidden: the black screen only, " << px << ", " << py;
        }
    }
    EXPECT_GT(changed, 100) << "the window and its text were on the screen before and after";

    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(kLimitMs), 0) << player.Log();
    EXPECT_EQ(player.Log().find("AddressSanitizer"), std::string::npos) << player.Log();
}

}  // namespace
