// The demo game, built by demo/build.sh with the project's tools, run headless in the player's own
// start-up and frame: the presented frames at the transitions' first, middle and last drawings
// against the formula of each transition over the pictures' own formulas; F1's boss screen, the
// demo's desktop picture. A build of the demo into a folder that holds it already keeps each
// edition's saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/draw/surface.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "platform/key_codes.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/transition/transition.h"
#include "tests/e2e/in_process/demo/demo_game.h"
#include "tests/engine/draw/pixel_reference.h"
#include "tests/support/test_support.h"
#include "tools/pictures/pictures.h"

namespace {

const int W = 800, H = 600;

uint32_t Picture(const char* style, int x, int y) {
    uint32_t p = 0;
    pictures::PicturePixel(style, x, y, W, H, &p);
    return p & 0xFFFFFFu;
}

class DemoTest : public DemoGame {
protected:
    void SetUp() override {
        // Under the sanitizers on a loaded machine, loading a background can take longer than a
        // frame's time for the script; the demo's change of background and its cross-fade must run in
        // one frame, as they do at full speed, or the cross-fade would capture the new scene twice.
        savedTime = g_scriptTimePerFrame;
        g_scriptTimePerFrame = 60000;
        DemoGame::SetUp();
    }
    void TearDown() override {
        g_scriptTimePerFrame = savedTime;
        DemoGame::TearDown();
    }

    void Frame() {
        g_main->Update();
        g_main->Draw();
        ++updates;
    }
    // Frames until the running transition is a T (at most limit): the one running already counts, as
    // the story's first fade does, made in the frame that started the story.
    template <class T>
    T* RunTo(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (T* t = dynamic_cast<T*>(g_transition)) return t;
            Frame();
        }
        return dynamic_cast<T*>(g_transition);
    }
    uint32_t Shown(int x, int y) { return g_frameSurface->GetPixel(x, y) & 0xFFFFFFu; }
    // The largest difference of a colour channel between the frame at (x, y) and want. The software
    // back-end draws exactly the kernels' formulas; the accelerated one within 1 of them.
    int Gap(int x, int y, uint32_t want) {
        const uint32_t shown = Shown(x, y);
        int gap = 0;
        for (int shift = 0; shift < 24; shift += 8)
            gap = std::max(gap, std::abs(int((shown >> shift) & 0xFF) - int((want >> shift) & 0xFF)));
        return gap;
    }
    int Tolerance() const { return dynamic_cast<CD3DDraw*>(g_draw) ? 1 : 0; }

    int updates = 0;
    uint32_t savedTime = 0;
};

struct Probe {
    int x, y;
};
const Probe kProbes[] = {{100, 100}, {50, 590}, {750, 40}, {640, 300}, {200, 450}};

TEST_F(DemoTest, TheDawnFadesInTheGuideEntersAndTheNightCrossFadesThroughTheMask) {
    // The fade in from black: 1 s, 60 frames; its first drawing is already one frame in.
    CFade* fade = RunTo<CFade>(100);
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(fade->frames, 60);
    for (int value = 1; value <= 60; ++value) {
        ASSERT_EQ(fade->value, value);
        if (value == 1 || value == 30 || value == 60) {
            for (const Probe& p : kProbes)
                ASSERT_LE(Gap(p.x, p.y, ref::Scale(Picture("dawn", p.x, p.y), value * 256 / 60) & 0xFFFFFFu),
                          Tolerance())
                    << "value " << value << " at " << p.x << "," << p.y;
        }
        if (value < 60) Frame();
    }

    // The guide walks in to the centre; then the night comes through the radial mask over 90 frames.
    CFilterCrossFade* cross = RunTo<CFilterCrossFade>(200);
    ASSERT_NE(cross, nullptr);
    ASSERT_EQ(cross->frames, 90);
    for (int value = 1; value <= 90; ++value) {
        ASSERT_EQ(cross->value, value);
        if (value == 1 || value == 45 || value == 90) {
            const int level = value * 256 / 90;
            for (const Probe& p : kProbes) {
                uint8_t a = 0;
                pictures::MaskValue("radial", p.x, p.y, W, H, &a);
                const uint32_t before = Picture("dawn", p.x, p.y), after = Picture("night", p.x, p.y);
                const int c = 512 - a - 2 * level;
                uint32_t want = c <= 0 || value == 90 ? after
                                : c > 255             ? before
                                                      : ref::Lerp(after, before, c) & 0xFFFFFFu;
                ASSERT_LE(Gap(p.x, p.y, want), Tolerance())
                    << "value " << value << " at " << p.x << "," << p.y;
            }
            // The guide stands in the centre in both scenes: the coat's middle, opaque.
            uint32_t coat = 0;
            pictures::PicturePixel("guide", 120, 300, 240, 480, &coat);
            ASSERT_LE(Gap(400, 120 + 300, coat & 0xFFFFFFu), Tolerance()) << "value " << value;
        }
        if (value < 90) Frame();
    }

    // The ripple once: from black to the night scene, undisplaced at its end.
    CWaveFade* ripple = RunTo<CWaveFade>(10);
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->frames, 60);
    EXPECT_LT(Shown(100, 100), Picture("night", 100, 100));
    while (g_transition == ripple && ripple->value < ripple->frames)
        Frame();
    for (const Probe& p : kProbes)
        EXPECT_LE(Gap(p.x, p.y, Picture("night", p.x, p.y)), Tolerance()) << p.x << "," << p.y;
    Frame();
    Frame();
    EXPECT_EQ(g_transition, nullptr);
    EXPECT_LE(Gap(100, 100, Picture("night", 100, 100)), Tolerance());
}

// F1 during the story brings up the boss screen: the demo's own picture of a desktop fills the frame,
// the caret blinking on its page, and the player names no file it could not use; F1 again, and the
// story is back.
TEST_F(DemoTest, F1ShowsTheDesktopPictureWithItsCaretOnThePage) {
    for (int i = 0; i < 30; ++i)
        Frame();
    testing::internal::CaptureStderr();
    g_keyPressed[DIK_F1] = 0x80;
    Frame();
    g_keyPressed[DIK_F1] = 0;
    const uint32_t caret = Shown(3, 50);
    for (int i = 0; i < 40; ++i)
        Frame();  // the caret's off half of its blink
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_main->bossScreen, 1);
    EXPECT_NE(g_main->bossImage, nullptr);
    EXPECT_EQ(log.find("Fake.bmp"), std::string::npos) << log;
    EXPECT_EQ(log.find(" is not shown: "), std::string::npos) << log;
    // Every pixel is the picture's (the caret's column among them, now off), read in one lock (the
    // accelerated back-end reads its target back once).
    int off = 0, black = 0;
    CSurface* frame = g_frameSurface;
    ASSERT_TRUE(frame->Lock());
    ASSERT_NE(frame->GetPixels(), nullptr);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t shown = frame->GetPixels()[y * frame->GetBufferWidth() + x] & 0xFFFFFFu;
            const uint32_t want = Picture("desktop", x, y);
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(shown >> shift & 0xFF) - int(want >> shift & 0xFF)) > Tolerance()) {
                    ++off;
                    break;
                }
            if (shown == 0) ++black;
        }
    frame->Unlock();
    EXPECT_EQ(off, 0);
    EXPECT_EQ(black, 0);
    // The caret, black in the first half of its blink, stands on the page's white.
    EXPECT_EQ(caret, 0u);
    EXPECT_EQ(Picture("desktop", 3, 50), 0xFFFFFFu);
    g_keyPressed[DIK_F1] = 0x80;
    Frame();
    g_keyPressed[DIK_F1] = 0;
    EXPECT_EQ(g_main->bossScreen, 0);
    EXPECT_EQ(g_main->bossImage, nullptr);
}

TEST(DemoBuild, ABuildIntoTheGamesFolderAgainKeepsEachEditionsSaves) {
    testsupport::TempDir dir;
    const std::string game = dir.file("demo");
    const std::string command = "'" + testsupport::SourcePath("demo/build.sh") + "' '" +
                                testsupport::BuildPath("") + "' '" + game + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& save : {game + "/Save", game + "/gb/Save"}) {
        ASSERT_EQ(std::system(("mkdir -p '" + save + "'").c_str()), 0);
        ASSERT_TRUE(testsupport::WriteFile(save + "/Save000.dat", "a player's save"));
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(testsupport::ReadFile(game + "/Save/Save000.dat"), "a player's save");
    EXPECT_EQ(testsupport::ReadFile(game + "/gb/Save/Save000.dat"), "a player's save");
}

}  // namespace
