// Layout: line breaks with the look-ahead over forbidden characters, the hanging indent, centring,
// stretching, ruby, and the layouts whose arithmetic would divide by zero.

#include <string>

#include "tests/scene/text/text_fixture.h"

namespace texttest {
namespace {

class LayoutTest : public TextTest {
protected:
    static std::string Repeat(const char* c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += c;
        return s;
    }
    void SetUp() override {
        TextTest::SetUp();
        // A message window exists, so message texts are not centred.
        g_messageWindow = &window;
    }
    CObject window;
};

TEST_F(LayoutTest, LineBreakingTable) {
    struct Case {
        const char* what;
        std::string text;
        int glyph;       // index of a glyph to look at
        int line;        // its line
        int x;           // its x (text at 100)
        int lineOfLast;  // the last glyph's line
    } cases[] = {
        {"20 glyphs fill a line", Repeat(SJ_A, 21), 20, 1, 100, 1},
        {"a quote at the line start indents the next line", SJ_OPEN + Repeat(SJ_A, 25), 20, 1, 124, 1},
        {"the closing quote ends the indent", SJ_OPEN + Repeat(SJ_A, 20) + SJ_CLOSE + Repeat(SJ_A, 20), 39, 2,
         100, 2},
        {"a quote in the middle of a line starts none", SJ_A SJ_OPEN + Repeat(SJ_A, 25), 20, 1, 100, 1},
        // A white quote counts only where a line starts, and the lines after an open one start indented,
        // so in a message none can nest (only in a ruby base): the second adds nothing, one close ends
        // the indent.
        {"a white quote after one that opens the line nests none",
         SJ_OPEN2 SJ_OPEN2 + Repeat(SJ_A, 18) + SJ_CLOSE2 + Repeat(SJ_A, 20), 38, 2, 100, 2},
        {"both breaks in reach forbidden: break now", Repeat(SJ_A, 18) + SJ_A SJ_PERIOD SJ_CLOSE SJ_I SJ_I,
         18, 1, 100, 1},
        {"the rest fits: no look-ahead break", Repeat(SJ_A, 18) + SJ_PERIOD SJ_CLOSE, 19, 0, 556, 0},
        {"an opening bracket may not end a line", Repeat(SJ_A, 18) + SJ_PAREN SJ_PAREN SJ_A SJ_I SJ_I, 18, 1,
         100, 1},
        {"four free slots: no look-ahead", Repeat(SJ_A, 15) + Repeat(SJ_PERIOD, 10), 15, 0, 0, 1},
        {"half-width letters take half a glyph", Repeat("a", 40), 39, 1, 100, 1},
        {"a run of forbidden characters still breaks", Repeat(SJ_PERIOD, 60), 59, 3, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CString* t = MakeText(k.text, TS_MESSAGE, 480, 100, 100);
        ASSERT_GT(static_cast<int>(t->Chars().size()), k.glyph);
        const CChar* c = t->Chars()[static_cast<size_t>(k.glyph)];
        EXPECT_EQ(c->line, k.line);
        if (k.x) {
            EXPECT_EQ(c->x, k.x);
        }
        EXPECT_EQ(t->Chars().back()->line, k.lineOfLast);
        for (const CChar* g : t->Chars())
            EXPECT_LE(g->x + 24 - 100, 480 + 24);
        t->Kill();
    }
}

// The quote depth is kept alike for characters of the message and for the base of a ruby group: each
// text runs once as written and once with every run of quote brackets made the base of a ruby group.
TEST_F(LayoutTest, QuotesHangTheLinesAfterThemInTheMessageAndInARubyBase) {
    const auto bracket = [](const std::string& c) {
        return c == SJ_OPEN || c == SJ_CLOSE || c == SJ_OPEN2 || c == SJ_CLOSE2;
    };
    const auto inRuby = [&](const std::string& text) {
        std::string out, run;
        for (size_t i = 0; i <= text.size();) {
            const std::string c =
                i < text.size() ? text.substr(i, static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1) : "";
            if (bracket(c)) {
                run += c;
            } else {
                if (!run.empty()) out += "@r" + run + "@" SJ_I "@";
                run.clear();
                out += c;
            }
            i += c.empty() ? 1 : c.size();
        }
        return out;
    };
    struct Case {
        const char* what;
        const char* text;  // ends with a plain character on its last line
        int lastX;         // that character's x (text at 100, a hanging line at 124)
        int lastXInRuby;
    } cases[] = {
        {"a quote that opens a line hangs the next", SJ_OPEN SJ_A "@n" SJ_A, 124, 124},
        {"a quote in the middle of a line hangs none", SJ_A SJ_OPEN SJ_A "@n" SJ_A, 100, 100},
        {"its close ends the hanging", SJ_OPEN SJ_A SJ_CLOSE "@n" SJ_A, 100, 100},
        {"a white quote's close inside it keeps it open", SJ_OPEN SJ_A SJ_CLOSE2 "@n" SJ_A, 124, 124},
        {"after a closed quote a white quote that opens a line hangs",
         SJ_OPEN SJ_A SJ_CLOSE "@n" SJ_OPEN2 SJ_A "@n" SJ_A, 124, 124},
        {"a white quote in the middle of a line hangs none", SJ_A SJ_OPEN2 SJ_A "@n" SJ_A, 100, 100},
        {"a white quote that opens a line hangs the next", SJ_OPEN2 SJ_A "@n" SJ_A, 124, 124},
        {"its close ends the hanging", SJ_OPEN2 SJ_A SJ_CLOSE2 "@n" SJ_A, 100, 100},
        // The base's characters all stand at the group's pen: each of them opens the line.
        {"two white quotes: the second no longer opens the line, in a ruby base it does",
         SJ_OPEN2 SJ_OPEN2 SJ_A SJ_CLOSE2 "@n" SJ_A, 100, 124},
    };
    for (const Case& k : cases) {
        for (bool ruby : {false, true}) {
            const std::string text = ruby ? inRuby(k.text) : std::string(k.text);
            int lines = 0;
            for (size_t at = text.find("@n"); at != std::string::npos; at = text.find("@n", at + 1))
                ++lines;
            for (int style : {TS_MESSAGE, TS_MESSAGE_INSTANT, TS_BACKLOG, TS_CHOICE}) {
                SCOPED_TRACE(testing::Message()
                             << k.what << (ruby ? ", in ruby" : "") << ", style " << style);
                CString* t = MakeText(text, style, 480, 100, 100);
                ASSERT_FALSE(t->Chars().empty());
                // Only the message and the backlog hang their lines.
                const int want = style == TS_CHOICE ? 100 : ruby ? k.lastXInRuby : k.lastX;
                EXPECT_EQ(t->Chars().back()->x, want);
                EXPECT_EQ(t->Chars().back()->line, lines);
                t->Kill();
            }
        }
    }
}

TEST_F(LayoutTest, ABreakNowStretchesTheLineToTheWidth) {
    CString* t = MakeText(Repeat(SJ_A, 18) + SJ_A SJ_PERIOD SJ_CLOSE SJ_I SJ_I, TS_MESSAGE, 480, 100, 100);
    // 18 glyphs over 432 pixels spread over 480.
    EXPECT_EQ(t->Chars()[17]->x, 100 + 17 * 24 * 480 / 432);
    EXPECT_EQ(t->Chars()[1]->x, 100 + 24 * 480 / 432);
    EXPECT_EQ(t->Chars()[18]->x, 100);
    EXPECT_TRUE(t->justWrapped == 0);
}

TEST_F(LayoutTest, NewLineRightAfterAnAutomaticBreakAddsNoEmptyLine) {
    CString* t = MakeText(Repeat(SJ_A, 20) + "@n" SJ_I "@n@n" SJ_I, TS_MESSAGE, 480, 100, 100);
    EXPECT_EQ(t->Chars()[20]->line, 1);
    EXPECT_EQ(t->Chars()[21]->line, 3);
}

TEST_F(LayoutTest, KinsokuClasses) {
    EXPECT_EQ(CString::KinsokuClass(nullptr), -1);
    EXPECT_EQ(CString::KinsokuClass(SJ_PERIOD), KINSOKU_NO_START);
    EXPECT_EQ(CString::KinsokuClass(SJ_CLOSE), KINSOKU_NO_START);
    EXPECT_EQ(CString::KinsokuClass(SJ_OPEN), KINSOKU_NO_END);
    EXPECT_EQ(CString::KinsokuClass(SJ_A), 0);
    EXPECT_EQ(CString::KinsokuClass("a"), 0);
}

TEST_F(LayoutTest, CentredWithoutAWindow) {
    g_messageWindow = nullptr;
    CString* t = MakeText(SJ_A SJ_I, TS_MESSAGE, 480, 100, 100);
    EXPECT_EQ(Xs(t), (std::vector<int>{100 + 212, 100 + 236}));
    g_messageWindow = &window;
}

TEST_F(LayoutTest, RubySpreadsOverItsBaseAndMovesWholeToTheNextLine) {
    CString* t = MakeText(SJ_A "@r" SJ_KAN SJ_KAN "@" SJ_A SJ_I SJ_A "@" SJ_I, TS_MESSAGE, 480, 100, 100);
    // Base: two glyphs after the first; ruby: three small glyphs above, centred over the base.
    ASSERT_EQ(t->Chars().size(), 7u);
    EXPECT_EQ(t->Chars()[1]->x, 124);
    EXPECT_EQ(t->Chars()[2]->x, 148);
    const int baseY = t->Chars()[1]->y;
    EXPECT_EQ(t->Chars()[3]->y, baseY - 12 - 1);
    EXPECT_EQ(t->Chars()[3]->cellWidth, 12);
    EXPECT_EQ(t->Chars()[3]->x, 124 + 6);
    EXPECT_EQ(t->Chars()[5]->x, 124 + 6 + 24);
    // Delays: the base from 16, 16 apart; the ruby spread evenly over the base's 32.
    EXPECT_EQ(t->Chars()[1]->value, 16);
    EXPECT_EQ(t->Chars()[3]->value, 16);
    EXPECT_EQ(t->Chars()[4]->value, 16 + 2 * 32 / 6);
    EXPECT_EQ(t->Chars()[5]->value, 16 + 4 * 32 / 6);
    EXPECT_EQ(t->Chars()[6]->x, 172);
    EXPECT_STREQ(t->PlainText(), SJ_A SJ_KAN SJ_KAN SJ_I);
    t->Kill();
    // A group that does not fit on the rest of the line starts the next one.
    t = MakeText(Repeat(SJ_A, 19) + "@r" SJ_KAN SJ_KAN "@" SJ_A "@", TS_MESSAGE, 480, 100, 100);
    EXPECT_EQ(t->Chars()[19]->line, 1);
    EXPECT_EQ(t->Chars()[19]->x, 100);
}

TEST_F(LayoutTest, RubyGroupsAreSplitAtTheirOwnSeparatorsOnly) {
    // Characters whose second byte is "@" (0x40), in the base, in the ruby and after the group.
    const char* trails[] = {"\x83\x40", "\x89\x40", "\x8B\x40", "\x96\x40",
                            "\x8F\x40", "\x8E\x40", "\x94\x40", "\x95\x40"};
    for (const char* c : trails) {
        SCOPED_TRACE(testing::PrintToString(c));
        const std::string text = std::string("@r") + c + SJ_KAN "@" SJ_A + c + SJ_I "@" + c + SJ_A;
        CString* t = MakeText(text, TS_MESSAGE, 480, 100, 100);
        // Base c, KAN; ruby A, c, I above them; then c and A.
        ASSERT_EQ(t->Chars().size(), 7u);
        const int baseY = t->Chars()[0]->y;
        const std::string glyphs[] = {c, SJ_KAN, SJ_A, c, SJ_I, c, SJ_A};
        const int ys[] = {baseY, baseY, baseY - 13, baseY - 13, baseY - 13, baseY, baseY};
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(t->Chars()[i]->character, glyphs[i]) << i;
            EXPECT_EQ(t->Chars()[i]->y, ys[i]) << i;
        }
        EXPECT_EQ(t->Chars()[2]->cellWidth, 12);
        EXPECT_EQ(t->Chars()[5]->x, 100 + 48);
        EXPECT_EQ(t->PlainText(), std::string(c) + SJ_KAN + c + SJ_A);
        t->Kill();
    }
}

TEST_F(LayoutTest, LayoutsThatWouldDivideByZero) {
    g_system.fontPresets[3] = FontPreset{0, 24, 0, 0};
    // A glyph width and gap of 0 (the look-ahead's step), a ruby wider than the line at the line start
    // (a stretch of a line whose pen has not moved), a fade of 0 frames.
    const char* texts[] = {"@s0004" SJ_A SJ_A SJ_A, "@r" SJ_KAN SJ_KAN SJ_KAN "@" SJ_A "@" SJ_A, "@f00" SJ_A};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CString* t = MakeText(text, TS_MESSAGE, 40, 100, 100);
        EXPECT_FALSE(t->Chars().empty());
        Frames(3);
        CMemorySurface frame;
        ASSERT_TRUE(frame.Create(800, 600, SK_TEXTURE));
        t->FinishAll();
        t->Draw(&frame);
        t->Kill();
    }
}

}  // namespace
}  // namespace texttest
