#include "scene/visual/mouse_cursor.h"

#include "platform/window.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

enum { IN = 1, OUT = 0 };
enum { KEEP = -1, HIDE = 0, SHOW = 1 };
enum { NONE = 0, RED = 1, BLUE = 2 };

// One frame: what the mouse and the script do before it, and what the cursor shows after it.
struct Step {
    int inside;  // the pointer is over the client area
    int active;  // g_mouseActive
    int script;  // KEEP, HIDE or SHOW
    int mode;    // KEEP, or the setting's new mode
    int value;   // the drawing level after the frame
    int system;  // the system pointer is visible
    int drawn;   // the game's pointer at the hot spot: NONE, RED (row 0) or BLUE (row 1)
};

class MouseCursorTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Row 0 a red 4 x 4 cell, row 1 a blue one, each anchored at its top left corner (the hot spot).
        WritePng("system", "Mouse.png",
                 MakePicture(8, 4, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; }));
        ani::Anime anime;
        anime.sheet = "Mouse.png";
        anime.sprites.push_back(ani::Sprite{0, 0, 4, 4, 0, 0, 0});
        anime.sprites.push_back(ani::Sprite{4, 0, 4, 4, 0, 0, 0});
        anime.animations.push_back({ani::Frame{0, 1}});
        anime.animations.push_back({ani::Frame{1, 1}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        WriteBytes("system", "Mouse.ani", bytes);
        Mount();
        baseCounter = Counter();
    }
    void TearDown() override {
        // The system pointer's counter is the process's: leave it as it was found.
        while (Counter() < baseCounter)
            platform::ShowCursor(true);
        while (Counter() > baseCounter)
            platform::ShowCursor(false);
        SceneTest::TearDown();
    }
    static int Counter() {
        const int c = platform::ShowCursor(true);
        platform::ShowCursor(false);
        return c - 1;
    }
    // The counter started visible (0) and only the cursor moves it.
    bool SystemVisible() const { return Counter() - baseCounter >= 0; }

    CMouseCursor* Make(int mode) {
        CMouseCursor* c = static_cast<CMouseCursor*>(g_objectManager->AddObject(new CMouseCursor, nullptr));
        Settle();
        c->SetId(mode);
        return c;
    }

    void Run(CMouseCursor* cursor, const char* name, const std::vector<Step>& steps) {
        int n = 0;
        for (const Step& s : steps) {
            ++n;
            g_mouseX = s.inside ? 10 : -5;
            g_mouseY = s.inside ? 20 : 20;
            g_mouseActive = s.active;
            if (s.script == SHOW) cursor->Show();
            if (s.script == HIDE) cursor->Hide();
            if (s.mode != KEEP) cursor->SetId(s.mode);
            Frame();
            ASSERT_EQ(cursor->value, s.value) << name << ", frame " << n;
            ASSERT_EQ(SystemVisible(), s.system != 0) << name << ", frame " << n;
            // The cell's pixel at the hot spot, and none just above and left of it.
            const uint32_t p = Pixel(10, 20);
            const int drawn = p == 0 ? NONE : (p & 0xFF0000u) && !(p & 0xFFu) ? RED : (p & 0xFFu) ? BLUE : -1;
            ASSERT_EQ(drawn, s.drawn) << name << ", frame " << n << ": " << std::hex << p;
            ASSERT_EQ(Pixel(9, 19), 0u) << name << ", frame " << n;
            if (s.drawn != NONE) {
                // The level follows the fade.
                const uint32_t level = s.drawn == RED ? p >> 16 : p & 0xFF;
                ASSERT_NEAR(int(level), 255 * s.value / 256, 2) << name << ", frame " << n;
            }
        }
    }

    int baseCounter = 0;
};

TEST_F(MouseCursorTest, CreationHidesTheSystemPointerAndStartsHidden) {
    CMouseCursor* cursor = Make(0);
    EXPECT_EQ(cursor->layer, LAYER_CURSOR);
    EXPECT_NE(cursor->anime, nullptr);
    EXPECT_EQ(cursor->state, 0);
    EXPECT_EQ(cursor->value, 0);
    EXPECT_FALSE(SystemVisible());
}

TEST_F(MouseCursorTest, ReleaseGivesThePointersCounterBack) {
    CMouseCursor* cursor = Make(2);
    g_mouseActive = 1;
    cursor->Show();
    Frame();
    ASSERT_TRUE(SystemVisible());
    cursor->Kill();
    Frame();
    EXPECT_EQ(Counter(), baseCounter);
}

TEST_F(MouseCursorTest, FadesInAndOutOverEightFramesByTheMouseAndTheScript) {
    CMouseCursor* cursor = Make(0);
    Run(cursor, "mode 0",
        {
            // Shown by the script but the mouse idle: nothing.
            {IN, 0, SHOW, KEEP, 0, 0, NONE},
            // The mouse moves: state turns this frame, the level climbs from the next, 32 a frame.
            {IN, 1, KEEP, KEEP, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 32, 0, RED},
            {IN, 1, KEEP, KEEP, 64, 0, RED},
            {IN, 1, KEEP, KEEP, 96, 0, RED},
            {IN, 1, KEEP, KEEP, 128, 0, RED},
            {IN, 1, KEEP, KEEP, 160, 0, RED},
            {IN, 1, KEEP, KEEP, 192, 0, RED},
            {IN, 1, KEEP, KEEP, 224, 0, RED},
            {IN, 1, KEEP, KEEP, 256, 0, RED},
            {IN, 1, KEEP, KEEP, 256, 0, RED},
            // The script hides it: the frame still draws full, then eight frames down.
            {IN, 1, HIDE, KEEP, 256, 0, RED},
            {IN, 1, KEEP, KEEP, 224, 0, RED},
            {IN, 1, KEEP, KEEP, 192, 0, RED},
            {IN, 1, KEEP, KEEP, 160, 0, RED},
            {IN, 1, KEEP, KEEP, 128, 0, RED},
            {IN, 1, KEEP, KEEP, 96, 0, RED},
            {IN, 1, KEEP, KEEP, 64, 0, RED},
            {IN, 1, KEEP, KEEP, 32, 0, RED},
            {IN, 1, KEEP, KEEP, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 0, 0, NONE},
            // Shown again while the mouse is in use: back in, now in row 1's colour after a mode change.
            {IN, 1, SHOW, 1, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 32, 0, BLUE},
            {IN, 1, KEEP, KEEP, 64, 0, BLUE},
            // The mouse goes idle: out again.
            {IN, 0, KEEP, KEEP, 96, 0, BLUE},
            {IN, 0, KEEP, KEEP, 64, 0, BLUE},
            {IN, 0, KEEP, KEEP, 32, 0, BLUE},
            {IN, 0, KEEP, KEEP, 0, 0, NONE},
        });
}

TEST_F(MouseCursorTest, OutsideTheClientAreaTheSystemPointerShowsAndTheFadeStops) {
    CMouseCursor* cursor = Make(0);
    Run(cursor, "leaving",
        {
            {IN, 1, SHOW, KEEP, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 32, 0, RED},
            {IN, 1, KEEP, KEEP, 64, 0, RED},
            // Out: the system pointer at once, the level held (nothing drawn there).
            {OUT, 1, KEEP, KEEP, 64, 1, NONE},
            {OUT, 1, KEEP, KEEP, 64, 1, NONE},
            {OUT, 0, HIDE, KEEP, 64, 1, NONE},
            // Back in: the system pointer hidden again, one show balanced by one hide.
            {IN, 1, SHOW, KEEP, 96, 0, RED},
            {IN, 1, KEEP, KEEP, 128, 0, RED},
        });
    // However long it stays outside, the system pointer is only one show ahead.
    for (int i = 0; i < 3; ++i) {
        g_mouseX = -1;
        Frame();
    }
    EXPECT_EQ(Counter() - baseCounter, 0);
    g_mouseX = 10;
    Frame();
    EXPECT_EQ(Counter() - baseCounter, -1);
}

// The client area ends before the screen's width and height: a pointer on x = width or y = height is
// over the window's edge, not the game's last column or row.
TEST_F(MouseCursorTest, ThePointerOnTheScreensRightOrBottomEdgeIsOutside) {
    CMouseCursor* cursor = Make(0);
    cursor->Show();
    g_mouseActive = 1;
    const struct {
        int x, y;
        bool outside;
    } points[] = {{W - 1, H - 1, false}, {W, 20, true}, {10, H, true}, {W, H, true},
                  {0, 0, false},         {-1, 0, true}, {0, -1, true}, {W - 1, 0, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        g_mouseX = 10;
        g_mouseY = 20;
        Frame();
        ASSERT_FALSE(SystemVisible());
        g_mouseX = p.x;
        g_mouseY = p.y;
        Frame();
        EXPECT_EQ(SystemVisible(), p.outside);
    }
}

TEST_F(MouseCursorTest, ModeTwoUsesTheSystemPointerOnTheSameConditions) {
    CMouseCursor* cursor = Make(0);
    Run(cursor, "mode 2",
        {
            {IN, 1, SHOW, KEEP, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 32, 0, RED},
            // Switching to mode 2 while the mouse is active: the system pointer, no game pointer.
            {IN, 1, KEEP, 2, 64, 1, NONE},
            {IN, 1, KEEP, KEEP, 96, 1, NONE},
            // Outside the client area nothing changes in mode 2.
            {OUT, 1, KEEP, KEEP, 128, 1, NONE},
            // Idle: the system pointer hides as the level starts down.
            {IN, 0, KEEP, KEEP, 160, 0, NONE},
            {IN, 0, KEEP, KEEP, 128, 0, NONE},
            // Used again: shown again.
            {IN, 1, KEEP, KEEP, 96, 1, NONE},
            // Back to mode 0: the system pointer hidden at once, the game's pointer drawn.
            {IN, 1, KEEP, 0, 128, 0, RED},
        });
}

TEST_F(MouseCursorTest, AModeChangeToTwoWhileIdleOrHiddenLeavesTheSystemPointerHidden) {
    CMouseCursor* cursor = Make(0);
    g_mouseActive = 0;
    cursor->Show();
    cursor->SetId(2);
    EXPECT_FALSE(SystemVisible());
    g_mouseActive = 1;
    cursor->Hide();
    cursor->SetId(2);
    EXPECT_FALSE(SystemVisible());
    cursor->Show();
    cursor->SetId(2);
    EXPECT_TRUE(SystemVisible());
    cursor->SetId(2);
    EXPECT_EQ(Counter() - baseCounter, 0);  // never two shows ahead
}

TEST_F(MouseCursorTest, WithoutItsAnimationTheCursorRunsAndDrawsNothing) {
    WriteBytes("system", "Mouse.ani", {1, 2, 3});
    Mount();
    CMouseCursor* cursor = Make(0);
    EXPECT_EQ(cursor->anime, nullptr);
    Run(cursor, "no animation",
        {
            {IN, 1, SHOW, KEEP, 0, 0, NONE},
            {IN, 1, KEEP, KEEP, 32, 0, NONE},
        });
}

}  // namespace
}  // namespace scenetest
