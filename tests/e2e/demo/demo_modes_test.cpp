// The demo game run headless in the player's own frame with the player's default keys: the right
// button hides the message window and a click brings it back over the same message, and Shift starts
// auto mode, which pages through the demo's messages without a click (after the guide's voice) up to
// its choice.

#include <cstring>

#include "engine/input/input.h"
#include "game/controller/main_window.h"
#include "game/script/waits.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/string.h"
#include "tests/e2e/demo/demo_game.h"

namespace {

class DemoModesTest : public DemoGame {
protected:
    // One frame; the input reaches the update unless the previous frame asked the poll to drop it.
    void Frame(uint8_t left = 0, uint8_t right = 0, int key = -1) {
        const bool drop = g_ignoreInput != 0;
        g_ignoreInput = 0;
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        g_mouseLeft = drop ? 0 : left;
        g_mouseRight = drop ? 0 : right;
        if (key >= 0 && !drop) g_keyPressed[key] = g_keyDown[key] = 0x80;
        g_main->Update();
        g_main->Draw();
    }
    bool RunToRevealed(int limit) {
        for (int i = 0; i < limit; ++i) {
            CString* text = static_cast<CString*>(g_messageText);
            if (text && text->IsRevealDone()) return true;
            Frame();
        }
        return false;
    }
};

TEST_F(DemoModesTest, TheWindowHidesAndAutoModePagesOnUpToTheChoice) {
    ASSERT_TRUE(RunToRevealed(3000));
    EXPECT_EQ(g_inScenario, 1) << "the demo's story proper has begun";
    CObject* first = g_messageText;

    Frame(0, MOUSE_PRESSED);  // the right button
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_NE(g_messageWindow, nullptr);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_HIDDEN);
    Frame(MOUSE_PRESSED);  // a click brings it back
    for (int i = 0; i < 60 && g_mode != GMODE_PLAY; ++i)
        Frame();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    EXPECT_EQ(g_messageText, first) << "the same message is still up";

    Frame(0, 0, DIK_LSHIFT);  // Shift: auto mode
    ASSERT_EQ(g_mode, GMODE_AUTO);
    int messages = 0;
    CObject* last = first;
    for (int i = 0; i < 6000 && !g_selectMenu; ++i) {
        Frame();
        if (g_messageText && g_messageText != last) {
            last = g_messageText;
            ++messages;
        }
    }
    EXPECT_EQ(messages, 2) << "the second and the third message came by themselves";
    ASSERT_NE(g_selectMenu, nullptr) << "and after the third the choice";
    EXPECT_EQ(g_mode, GMODE_PLAY) << "the choice is answered in play";
    EXPECT_EQ(g_main->returnMode, GMODE_AUTO) << "auto mode goes on after it";
}

}  // namespace
