// Texts: each control code's effect, the reveal schedule at two speeds and while skipping, the pages of
// "@p", the advance by the player, and texts that end inside a code.

#include <cstring>

#include "tests/scene/text/text_fixture.h"

namespace texttest {
namespace {

class StringTest : public TextTest {};

TEST_F(StringTest, ControlCodesTable) {
    // Three characters; the fourth entry lies past them, where a code must never read.
    int32_t colours[4] = {0x112233, 0x445566, 0x778899, 0x0BAD00};
    g_charColours = colours;
    g_system.charCount = 3;
    struct Case {
        const char* text;
        int style;
        int wait;   // g_wait after creation (SWAIT_RUN when the code sets none)
        int fade;   // fadeFrames
        int speed;  // speed
        int delay;  // revealDelay after the parse
        uint32_t colour;
        int voicePercent;
        const char* voice;
        int glyphWidth, glyphHeight;
    } cases[] = {
        {"@a" SJ_A, TS_MESSAGE, SWAIT_TEXT_AUTO, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@e" SJ_A, TS_MESSAGE, SWAIT_TEXT_END, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@k" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@a" SJ_A, TS_MESSAGE_INSTANT, SWAIT_RUN, 6, 32, 0, 0xFFFFFF, 100, "", 24, 24},
        {"@f10" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@f05" SJ_A, TS_MESSAGE, SWAIT_RUN, 3, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@f05" SJ_A, TS_NAME, SWAIT_RUN, 6, 32, 0, 0xFFFFFF, 100, "", 20, 20},
        {"@m08" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 8, 24, 0xFFFFFF, 100, "", 24, 24},
        {"@w0010" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 48 + 16, 0xFFFFFF, 100, "", 24, 24},
        {"@i01" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0x445566, 100, "", 24, 24},
        {"@i02" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0x778899, 100, "", 24, 24},  // the last
        {"@i03" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0x778899, 100, "", 24, 24},  // one past: clamped
        {"@i99" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0x778899, 100, "", 24, 24},  // clamped
        {"@o050@vab12" SJ_A, TS_BACKLOG, SWAIT_RUN, 6, 32, 0, 0xFFFFFF, 50, "ab12", 24, 24},
        {"@vabcdefghijklmnopqrstuvwxyz0123456789" SJ_A, TS_NAME, SWAIT_RUN, 6, 32, 0, 0xFFFFFF, 100,
         "abcdefghijklmnopqrstuvwxyz01234", 20, 20},
        {"@s0003" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
        {"@s0002" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 16, 16},
        {"@s2024" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 20, 24},
        {"@s2024" SJ_A, TS_NAME, SWAIT_RUN, 6, 32, 0, 0xFFFFFF, 100, "", 20, 20},
        {"@x" SJ_A, TS_MESSAGE, SWAIT_RUN, 6, 16, 16, 0xFFFFFF, 100, "", 24, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        g_wait = SWAIT_RUN;
        CString* t = MakeText(k.text, k.style);
        EXPECT_EQ(g_wait, k.wait);
        EXPECT_EQ(t->fadeFrames, k.fade);
        EXPECT_EQ(t->speed, k.speed);
        EXPECT_EQ(t->revealDelay, k.delay);
        EXPECT_EQ(t->colour, k.colour);
        EXPECT_EQ(t->voicePercent, k.voicePercent);
        EXPECT_STREQ(t->voiceName, k.voice);
        EXPECT_EQ(t->glyphWidth, k.glyphWidth);
        EXPECT_EQ(t->glyphHeight, k.glyphHeight);
        EXPECT_EQ(t->Chars().size(), 1u);
        t->Kill();
    }
    g_charColours = nullptr;
}

TEST_F(StringTest, SizeCodeInTheMiddleOfALineKeepsItsBottom) {
    CString* t = MakeText(SJ_A "@s2016" SJ_I, TS_MESSAGE);
    ASSERT_EQ(t->Chars().size(), 2u);
    const CChar* a = t->Chars()[0];
    const CChar* i = t->Chars()[1];
    EXPECT_EQ(a->y + a->cellHeight, i->y + i->cellHeight);
    EXPECT_EQ(i->cellWidth, 20);
}

TEST_F(StringTest, TextsEndingInsideACodeStopAtTheirEnd) {
    const char* texts[] = {"A@",  "A@f1", "A@w00", "A@t0", "A@s20", "A@r" SJ_A, "A@r" SJ_A "@" SJ_I,
                           "A@i", "A@o1"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        g_wait = SWAIT_RUN;
        CString* t = MakeText(text, TS_MESSAGE);
        EXPECT_EQ(t->Chars().size(), 1u);
        EXPECT_STREQ(t->PlainText(), "A");
        EXPECT_EQ(t->Advance(), 0);  // completes the reveal
        EXPECT_EQ(t->Advance(), 1);  // and then the text has ended
        t->Kill();
    }
}

TEST_F(StringTest, RevealDelaysAtTwoSpeedsAndWhileSkipping) {
    struct Case {
        int speed;
        bool skip;
        std::vector<int> delays;
    } cases[] = {
        {16, false, {0, 16, 24, 40}},  // full, half, full, full
        {0, false, {0, 32, 48, 80}},
        {32, false, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        g_config.textSpeed = k.speed;
        CString* t = MakeText(SJ_A "A" SJ_I SJ_KAN, TS_MESSAGE);
        std::vector<int> delays;
        for (const CChar* c : t->Chars())
            delays.push_back(c->value);
        EXPECT_EQ(delays, k.delays);
        t->Kill();
    }
    // The punctuation pause holds the following glyph four times as long.
    g_config.textSpeed = 16;
    g_config.punctuationPause = 1;
    CString* t = MakeText(SJ_COMMA SJ_A, TS_MESSAGE);
    EXPECT_EQ(t->Chars()[1]->value, 64);
    t->Kill();
    // Created while skipping: shown at once, unless the wait is for the end of the text.
    g_skip = 1;
    t = MakeText(SJ_A SJ_I, TS_MESSAGE);
    EXPECT_TRUE(t->Chars()[1]->IsShown());
    t->Kill();
    g_wait = SWAIT_TEXT_END;
    t = MakeText(SJ_A SJ_I, TS_MESSAGE);
    EXPECT_FALSE(t->Chars()[1]->IsShown());
    t->Kill();
    g_skip = 0;
}

TEST_F(StringTest, RevealFrameByFrame) {
    // Speed 16: the second glyph starts 16 eighths = 2 frames after the first.
    CString* t = MakeText(SJ_A SJ_I, TS_MESSAGE);
    Frames(1);
    EXPECT_NE(t->Chars()[0]->state, CHAR_WAITING);
    EXPECT_EQ(t->Chars()[1]->state, CHAR_WAITING);
    EXPECT_FALSE(t->IsRevealDone());
    Frames(2);
    EXPECT_TRUE(t->IsRevealDone());
    Frames(10);
    EXPECT_TRUE(t->Chars()[1]->IsShown());
}

TEST_F(StringTest, PagesOfAPauseAndTheAdvance) {
    CString* t = MakeText(SJ_A SJ_I "@p" SJ_KAN "@t0100" SJ_A, TS_MESSAGE);
    EXPECT_EQ(g_wait, SWAIT_TEXT_PAUSE);
    EXPECT_EQ(t->Chars().size(), 2u);
    EXPECT_EQ(t->Advance(), 0);  // completes the reveal
    EXPECT_TRUE(t->Chars()[1]->IsShown());
    EXPECT_EQ(g_wait, SWAIT_TEXT_PAUSE);
    EXPECT_EQ(t->Advance(), 0);  // goes on after "@p"
    EXPECT_EQ(t->Chars().size(), 3u);
    EXPECT_EQ(t->Chars()[2]->y, t->Chars()[1]->y);  // on the same line
    // "@t" while no voice plays behaves as "@p".
    EXPECT_EQ(g_wait, SWAIT_TEXT_PAUSE);
    t->Advance();
    t->Advance();
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    EXPECT_EQ(t->Chars().size(), 4u);
    t->Advance();
    EXPECT_EQ(t->Advance(), 1);
}

TEST_F(StringTest, AppendContinuesTheParse) {
    CObject window;
    g_messageWindow = &window;  // not centred
    CString* t = MakeText(SJ_A, TS_MESSAGE);
    t->Append(SJ_I "@n" SJ_KAN);
    ASSERT_EQ(t->Chars().size(), 3u);
    EXPECT_EQ(t->Chars()[1]->x, t->Chars()[0]->x + 24);
    EXPECT_EQ(t->Chars()[2]->line, 1);
    EXPECT_STREQ(t->PlainText(), SJ_A SJ_I SJ_KAN);
    // The surface grew to hold the new line.
    EXPECT_GE(t->image->GetHeight(), t->penY - t->y + 24 + 16);
}

TEST_F(StringTest, BacklogTextsRenderWhileVisibleOnly) {
    CString* t = MakeText(SJ_A "@vvoice1", TS_BACKLOG, 480, 0, 100);
    EXPECT_EQ(t->image, nullptr);
    EXPECT_STREQ(t->voiceName, "voice1");
    Frames(1);
    ASSERT_NE(t->image, nullptr);
    EXPECT_NE(t->Chars()[0]->sprite, nullptr);
    t->SetPosition(0, 700);
    Frames(1);
    EXPECT_EQ(t->image, nullptr);
    EXPECT_EQ(t->Chars()[0]->sprite, nullptr);
    // A backlog text whose first line holds ruby is lowered; one with "@n" first is not.
    CString* ruby = MakeText(SJ_A "@r" SJ_KAN "@" SJ_A "@", TS_BACKLOG, 480, 0, 100);
    CString* plain = MakeText(SJ_A "@n@r" SJ_KAN "@" SJ_A "@", TS_BACKLOG, 480, 0, 100);
    EXPECT_EQ(ruby->Chars()[0]->y, 112);
    EXPECT_EQ(plain->Chars()[0]->y, 100);
    // A character whose second byte is "@" is no code: "\x8B\x40" then "r" or "n" is not "@r" or "@n".
    CString* trailR = MakeText("\x8B\x40r@n@r" SJ_KAN "@" SJ_A "@", TS_BACKLOG, 480, 0, 100);
    CString* trailN = MakeText("\x8B\x40n@r" SJ_KAN "@" SJ_A "@", TS_BACKLOG, 480, 0, 100);
    EXPECT_EQ(trailR->Chars()[0]->y, 100);
    EXPECT_EQ(trailN->Chars()[0]->y, 112);
}

TEST_F(StringTest, CloseFadesEveryGlyphAndTheTextKillsItself) {
    CString* t = MakeText(SJ_A SJ_I, TS_NAME);
    Frames(10);
    t->Close();
    Frames(6);
    EXPECT_FALSE(t->dead);
    Frames(2);
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_TEXT)->GetCount(), 0);
}

}  // namespace
}  // namespace texttest
