// The demo game run headless in the player's own frame up to its second message: the message's text
// is drawn inside the message window and nowhere else (what the text layer adds to the frame lies in
// the window), and the first message's name plate has gone with its speaker.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/game_data.h"
#include "game/input_poll.h"
#include "game/main.h"
#include "game/object_manager.h"
#include "game/script_runner.h"
#include "game/zeral.h"
#include "platform/file.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/e2e/demo/demo_game.h"
#include "tests/support/test_support.h"

namespace {

// The demo's message window (demo/game.json).
const int kLeft = 40, kTop = 430, kRight = 760, kBottom = 580;

class DemoMessageTest : public DemoGame {
protected:
    void Frame(bool click = false) {
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
    }
    // Frames until the current message text is fully shown (at most limit); false when none is.
    bool RunToRevealed(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            CString* text = static_cast<CString*>(g_messageText);
            if (text && text->IsRevealDone() && text->Chars().back()->IsShown()) return true;
        }
        return false;
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < g_frameSurface->GetHeight(); ++y)
            for (int x = 0; x < g_frameSurface->GetWidth(); ++x)
                out.push_back(g_frameSurface->GetPixel(x, y) & 0xFFFFFFu);
        return out;
    }
};

TEST_F(DemoMessageTest, TheSecondMessageIsDrawnInsideTheWindowOnly) {
    ASSERT_TRUE(RunToRevealed(3000));
    EXPECT_NE(g_nameText, nullptr);  // the first message has the guide's name
    CObject* first = g_messageText;
    Frame(true);  // the click ends the fully shown first message; the second begins
    ASSERT_TRUE(RunToRevealed(600));
    ASSERT_NE(g_messageText, first);
    EXPECT_EQ(g_nameText, nullptr);  // the second has no name
    for (int i = 0; i < 30; ++i)
        Frame();  // the name plate goes; every glyph has its full level
    EXPECT_EQ(g_nameWindow, nullptr);
    const std::vector<uint32_t> withText = Pixels();

    // The same frame without the texts: what the text layer drew is the difference.
    g_messageText->Hide();
    for (int i = 0; i < 10; ++i)
        Frame();
    const std::vector<uint32_t> without = Pixels();
    const int width = g_frameSurface->GetWidth();
    int inside = 0, outside = 0;
    for (size_t i = 0; i < withText.size(); ++i) {
        if (withText[i] == without[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++(x >= kLeft && x < kRight && y >= kTop && y < kBottom ? inside : outside);
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

}  // namespace
