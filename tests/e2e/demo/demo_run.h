#pragma once
// The demo game run headless in the player's own frame, with the edition the test links: frames with
// or without a click, the run up to a fully shown message, the text's pixels. Shared by the tests of
// both editions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/data/button_table.h"
#include "game/script/waits.h"
#include "menu/control_bar.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "tests/e2e/demo/demo_game.h"
#include "tools/pictures/pictures.h"

namespace demo {

// The demo's message window and the speaker's name plate (demo/game.json, demo/build.sh): the window
// ends above the control bar, which a new game pins along the bottom 50 pixels of the screen.
const int kLeft = 40, kTop = 395, kRight = 760, kBottom = 545;
const int kNameLeft = 40, kNameTop = 353, kNameRight = 220, kNameBottom = 389;

// The pixels a text draws inside a box and outside it.
struct Ink {
    int inside = 0, outside = 0;
};

// The question a confirmation picture ("CheckWindow01.png" ..) carries, as the pixels that differ
// from the bare panel it is drawn on (demo/build.sh: a 300 x 140 panel, the line's cell from y 30,
// 22 high): inside the line's band, outside it, and over the window's buttons (entries 49 to 51 of
// game.json, 40-pixel cells).
struct QuestionInk {
    bool loaded = false;
    int inBand = 0, outside = 0, overButtons = 0;
    int brightest = 0;          // the largest sum of channels among the text's pixels
    std::vector<uint32_t> ink;  // the text's pixels, row by row (0 where the panel shows)
};

inline QuestionInk QuestionInkOf(CPack* pack, const char* name) {
    QuestionInk q;
    CSurface* picture = g_surfaceManager->LoadFromPack(pack, name, SK_TEXTURE);
    if (!picture) return q;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    q.loaded = w == 300 && h == 140;
    for (int y = 0; q.loaded && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t panel = 0;
            pictures::PicturePixel("panel", x, y, w, h, &panel);
            const uint32_t p = picture->GetPixel(x, y);
            if (p == panel) {
                q.ink.push_back(0);
                continue;
            }
            q.ink.push_back(p);
            ++(y >= 26 && y < 56 ? q.inBand : q.outside);
            for (int id = BUTTON_CHECK_YES; id <= BUTTON_CHECK_DONT_ASK; ++id) {
                const ButtonEntry* b = GetButton(id);
                if (b && x >= b->x && x < b->x + 40 && y >= b->y && y < b->y + 40) ++q.overButtons;
            }
            q.brightest = std::max(q.brightest, int((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
        }
    g_surfaceManager->Release(picture);
    return q;
}

// One message of a run, fully shown: its text and where its glyphs and its speaker's name are drawn.
struct ShownMessage {
    std::string source;
    Ink text;          // against the message window
    Ink name;          // against the name plate; none for a message without a speaker
    int underBar = 0;  // pixels of the text or the name inside the control bar, when it is up
    bool barShown = false;
};

class DemoRun : public DemoGame {
protected:
    void Frame(bool click = false, int trigger = 0) {
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_trigger = trigger;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
        g_trigger = 0;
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
    // What the text object draws by itself on an empty frame of the screen's size: the pixels it
    // changes inside the box (left, top, right, bottom) and outside it.
    static Ink InkOf(CObject* text, int left, int top, int right, int bottom) {
        Ink ink;
        if (!text) return ink;
        const uint32_t empty = 0xFF00FF;  // a colour no glyph is drawn in
        CMemorySurface frame;
        if (!frame.Create(g_frameSurface->GetWidth(), g_frameSurface->GetHeight(), 0)) return ink;
        frame.FillRect(0, 0, frame.GetWidth(), frame.GetHeight(), empty, DM_COPY, 0);
        text->Draw(&frame);
        for (int y = 0; y < frame.GetHeight(); ++y)
            for (int x = 0; x < frame.GetWidth(); ++x) {
                if ((frame.GetPixel(x, y) & 0xFFFFFFu) == empty) continue;
                ++(x >= left && x < right && y >= top && y < bottom ? ink.inside : ink.outside);
            }
        return ink;
    }
    // The whole demo from its start to its end: every message fully shown with every glyph at its
    // full level, then clicked away; the choice answered with its first option and the star chosen.
    // At most limit frames.
    std::vector<ShownMessage> EveryMessage(int limit) {
        std::vector<ShownMessage> shown;
        CObject* last = nullptr;
        bool started = false;
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (g_messageWindow) started = true;
            if (started && !g_messageWindow && !g_messageText) break;  // the window has closed: the end
            CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
            if (menu && menu->state == 1) {
                Frame(false, INPUT_DOWN);  // nothing hovered yet: the first option
                Frame(false, INPUT_DECIDE);
                continue;
            }
            if (g_selectButtons) {
                g_mouseX = 400;  // on the star
                g_mouseY = 84;
                Frame();
                Frame(true);
                continue;
            }
            CString* text = static_cast<CString*>(g_messageText);
            if (!text) last = nullptr;  // a later text may take the address of a deleted one
            if (!text || text == last || !text->IsRevealDone() || !text->Chars().back()->IsShown()) continue;
            for (int j = 0; j < 30; ++j)
                Frame();  // every glyph has its full level
            ShownMessage message;
            message.source = text->Source();
            message.text = InkOf(g_messageText, kLeft, kTop, kRight, kBottom);
            message.name = InkOf(g_nameText, kNameLeft, kNameTop, kNameRight, kNameBottom);
            // The control bar as it is on the frame (a new game pins it): where its picture lies.
            if (g_controlBar && g_controlBar->image && g_controlBar->y < g_frameSurface->GetHeight()) {
                const int left = g_controlBar->x, top = g_controlBar->y;
                const int right = left + g_controlBar->image->GetWidth();
                const int bottom = top + g_controlBar->image->GetHeight();
                message.barShown = true;
                message.underBar = InkOf(g_messageText, left, top, right, bottom).inside +
                                   InkOf(g_nameText, left, top, right, bottom).inside;
            }
            shown.push_back(message);
            last = text;
            Frame(true);  // the click ends the message
        }
        return shown;
    }
    // Every message of a whole run lies inside the message window and its speaker's name inside the
    // name plate, and neither reaches under the control bar, which is up all the while (pinned): the
    // six messages a run with the first option shows (demo/scripts/Start.s).
    void ExpectEveryMessageInsideItsWindow() {
        const std::vector<ShownMessage> shown = EveryMessage(20000);
        EXPECT_EQ(shown.size(), 6u);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i + 1) + ": " + platform::ToUtf8(shown[i].source));
            EXPECT_GT(shown[i].text.inside, 500);
            EXPECT_EQ(shown[i].text.outside, 0);
            EXPECT_EQ(shown[i].name.outside, 0);
            EXPECT_TRUE(shown[i].barShown) << "a new game pins the control bar";
            EXPECT_EQ(shown[i].underBar, 0) << "the text is drawn under the control bar";
        }
        EXPECT_GT(shown[0].name.inside, 100);  // the first message has the guide's name
    }
    // The frame's colours, read in one lock (the accelerated back-end reads its target back once).
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        CSurface* frame = g_frameSurface;
        if (!frame->Lock() || !frame->GetPixels()) return out;
        const int stride = frame->GetBufferWidth();
        for (int y = 0; y < frame->GetHeight(); ++y)
            for (int x = 0; x < frame->GetWidth(); ++x)
                out.push_back(frame->GetPixels()[y * stride + x] & 0xFFFFFFu);
        frame->Unlock();
        return out;
    }
};

}  // namespace demo
