#pragma once
// The demo game run headless in the player's own frame, with the edition the test links: frames with
// or without a click, the run up to a fully shown message, the text's pixels. Shared by the tests of
// both editions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/script/waits.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/e2e/demo/demo_game.h"

namespace demo {

// The demo's message window (demo/game.json).
const int kLeft = 40, kTop = 430, kRight = 760, kBottom = 580;

class DemoRun : public DemoGame {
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
    // From the start to the second message, fully shown with every glyph at its full level: false
    // when a message does not come. first is the first message's text.
    bool RunToSecondMessage(CObject** first) {
        if (!RunToRevealed(3000)) return false;
        *first = g_messageText;
        Frame(true);  // the click ends the fully shown first message; the second begins
        if (!RunToRevealed(600) || g_messageText == *first) return false;
        for (int i = 0; i < 30; ++i)
            Frame();  // the name plate goes; every glyph has its full level
        return true;
    }
    // The pixels the current message text adds to the frame, inside the message window and outside
    // it: the frame as it is, against the same frame once the text is hidden.
    void TextPixels(int* inside, int* outside) {
        const std::vector<uint32_t> withText = Pixels();
        g_messageText->Hide();
        for (int i = 0; i < 10; ++i)
            Frame();
        const std::vector<uint32_t> without = Pixels();
        const int width = g_frameSurface->GetWidth();
        *inside = *outside = 0;
        for (size_t i = 0; i < withText.size(); ++i) {
            if (withText[i] == without[i]) continue;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            ++*(x >= kLeft && x < kRight && y >= kTop && y < kBottom ? inside : outside);
        }
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < g_frameSurface->GetHeight(); ++y)
            for (int x = 0; x < g_frameSurface->GetWidth(); ++x)
                out.push_back(g_frameSurface->GetPixel(x, y) & 0xFFFFFFu);
        return out;
    }
};

}  // namespace demo
