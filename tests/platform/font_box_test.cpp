// The message box drawn with the glyph fonts: its text reads (glyph pixels where the lines are), its
// buttons lie where a click finds them, the focused one is marked, and a long line wraps. A check box
// (the start-up notice's) gets a row of its own with its whole label, ticks with a click or Space, and
// makes the box's answer its own however the box is closed.

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/font_box.h"

namespace {

platform::BoxRequest YesNo(const std::string& text) {
    platform::BoxRequest r;
    r.text = text;
    r.caption = "Zeral";
    r.buttons = {{"Yes", platform::ANSWER_YES}, {"No", platform::ANSWER_NO}};
    r.defaultAnswer = platform::ANSWER_YES;
    r.escapeAnswer = platform::ANSWER_NO;
    return r;
}

int Dark(const platform::BoxPicture& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((p.pixels[static_cast<size_t>(y * p.width + x)] & 0xFF) < 0x60) ++n;
    return n;
}

TEST(FontBox, TheTextAndTheButtonsAreDrawn) {
    platform::SetCodePage(platform::kCodePage932);
    // "Quit the game?" in Japanese (UTF-8).
    platform::BoxPicture p = platform::DrawBox(
        YesNo(
            "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE"
            "\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F"),
        0);
    ASSERT_GT(p.width, 0);
    ASSERT_EQ(p.buttons.size(), 2u);
    EXPECT_EQ(p.buttons[0].answer, platform::ANSWER_YES);
    EXPECT_LT(p.buttons[0].right, p.buttons[1].left);
    // Eleven full-width glyphs of 16 pixels on the first line, inked.
    EXPECT_GE(p.width, 11 * 16 + 32);
    EXPECT_GT(Dark(p, 16, 16, 16 + 11 * 16, 16 + 22), 200);
    // The focused button has the blue frame.
    const auto& yes = p.buttons[0];
    EXPECT_EQ(p.pixels[static_cast<size_t>(yes.top * p.width + yes.left + 5)], 0xFF3070C0u);
    EXPECT_NE(p.pixels[static_cast<size_t>(p.buttons[1].top * p.width + p.buttons[1].left + 5)], 0xFF3070C0u);
    // Their labels are inked.
    EXPECT_GT(Dark(p, yes.left, yes.top + 2, yes.right, yes.bottom - 2), 20);
}

TEST(FontBox, LongTextsWrapAndLineBreaksBreak) {
    platform::SetCodePage(platform::kCodePage932);
    std::string longLine(200, 'x');
    platform::BoxPicture one = platform::DrawBox(YesNo("x"), 0);
    platform::BoxPicture wrapped = platform::DrawBox(YesNo(longLine), 0);
    platform::BoxPicture broken = platform::DrawBox(YesNo("a\nb\nc"), 0);
    EXPECT_LE(wrapped.width, 480 + 32);
    EXPECT_GE(wrapped.height - one.height, 2 * 22);  // 200 letters take three lines or more
    EXPECT_EQ(broken.height - one.height, 2 * 22);
}

// The start-up notice: a line, an OK button and the check box "do not show this window again".
platform::BoxRequest Notice() {
    platform::BoxRequest r;
    r.text = "DirectX";
    r.caption = "Zeral";
    r.buttons = {{"OK", 1},
                 {"\xE4\xBB\x8A\xE5\xBE\x8C\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xA6\xE3\x82\xA3"
                  "\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6\xE3\x82\x92\xE8\xA1\xA8\xE7\xA4\xBA"
                  "\xE3\x81\x97\xE3\x81\xAA\xE3\x81\x84",
                  0x10000 + 1000, true}};
    r.defaultAnswer = 1;
    r.escapeAnswer = 2;
    return r;
}

TEST(FontBox, ACheckBoxHasARowWithItsWholeLabelAndShowsItsTick) {
    platform::SetCodePage(platform::kCodePage932);
    const platform::BoxRequest request = Notice();
    platform::BoxPicture plain = platform::DrawBox(request, 0);
    platform::BoxPicture ticked = platform::DrawBox(request, 0, {false, true});
    ASSERT_EQ(plain.buttons.size(), 2u);
    const auto& ok = plain.buttons[0];
    const auto& check = plain.buttons[1];
    EXPECT_FALSE(ok.check);
    EXPECT_TRUE(check.check);
    EXPECT_EQ(check.answer, 0x10000 + 1000);
    // Fifteen glyphs of the proportional face after the square (far wider than a push button), inside
    // the box, above the push button.
    EXPECT_GE(check.right - check.left, 13 + 8 + 15 * 9);
    EXPECT_LE(check.right, plain.width);
    EXPECT_LE(check.bottom, ok.top);
    EXPECT_GT(Dark(plain, check.right - 5 * 16, check.top, check.right, check.bottom), 40);
    // The tick fills the square.
    const int square = check.top + (check.bottom - check.top) / 2;
    EXPECT_EQ(Dark(plain, check.left + 4, square - 2, check.left + 9, square + 2), 0);
    EXPECT_EQ(Dark(ticked, check.left + 4, square - 2, check.left + 9, square + 2), 20);
}

TEST(FontBox, KeysAndClicksEndTheBoxAndATickedCheckBoxAnswers) {
    platform::SetCodePage(platform::kCodePage932);
    const platform::BoxRequest request = Notice();
    const platform::BoxPicture picture = platform::DrawBox(request, 0);
    const auto& check = picture.buttons[1];
    const auto& ok = picture.buttons[0];
    enum Step { RETURN, SPACE, ESCAPE, CLOSE, TAB, CLICK_CHECK, CLICK_OK, LETTER_O };
    struct Case {
        std::vector<Step> steps;
        int answer;
    } cases[] = {
        {{RETURN}, 1},
        {{ESCAPE}, 2},
        {{CLOSE}, 2},
        {{LETTER_O}, 1},
        {{CLICK_OK}, 1},
        {{CLICK_CHECK, RETURN}, 0x10000 + 1000},
        {{CLICK_CHECK, ESCAPE}, 0x10000 + 1000},  // closing with the box ticked also keeps the tick
        {{CLICK_CHECK, CLICK_CHECK, RETURN}, 1},
        {{TAB, SPACE, RETURN}, 0x10000 + 1000},  // Return on the check box presses OK
        {{TAB, SPACE, SPACE, CLICK_OK}, 1},
    };
    for (const Case& c : cases) {
        platform::BoxState state(request);
        EXPECT_EQ(state.Focus(), 0);
        for (Step step : c.steps) {
            EXPECT_FALSE(state.Done());
            switch (step) {
                case RETURN:
                    state.Press(platform::BoxState::KEY_RETURN);
                    break;
                case SPACE:
                    state.Press(platform::BoxState::KEY_SPACE);
                    break;
                case ESCAPE:
                    state.Press(platform::BoxState::KEY_ESCAPE);
                    break;
                case CLOSE:
                    state.Press(platform::BoxState::KEY_CLOSE);
                    break;
                case TAB:
                    state.Press(platform::BoxState::KEY_TAB);
                    break;
                case CLICK_CHECK:
                    state.Click(picture, check.left + 2, check.top + 5);
                    break;
                case CLICK_OK:
                    state.Click(picture, ok.left + 5, ok.top + 5);
                    break;
                case LETTER_O:
                    state.Letter('o');
                    break;
            }
        }
        EXPECT_TRUE(state.Done()) << c.answer;
        EXPECT_EQ(state.Answer(), c.answer);
    }
}

}  // namespace
