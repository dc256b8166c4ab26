// The message box drawn with the glyph fonts: its text reads (glyph pixels where the lines are), its
// buttons lie where a click finds them, the focused one is marked, and a long line wraps.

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

}  // namespace
