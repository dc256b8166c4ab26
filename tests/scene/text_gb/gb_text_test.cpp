// The GB2312 edition lays out and renders its own texts with a Chinese face: its code page's
// double-byte characters, its line-break characters, and the face its default font name maps to.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/string.h"
#include "tests/scene/text/glyph_ink.h"

namespace {

// The edition's code page, an 800 x 600 screen whose font presets are all 24-pixel cells, no settings
// but the face, and pictures kept in memory.
void SetUpText(const char* face) {
    platform::SetCodePage(*GetEdition().codePage);
    std::memset(&g_system, 0, sizeof g_system);
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    g_system.messageLineBytes = 256;
    for (FontPreset& p : g_system.fontPresets)
        p = FontPreset{24, 24, 0, 4};
    std::memset(&g_config, 0, sizeof g_config);
    std::strcpy(g_config.fontFace, face);
    g_surfaceManager = new CMemorySurfaceManager;
    g_surfaceManager->Init();
}

void TearDownText() {
    delete g_surfaceManager;
    g_surfaceManager = nullptr;
}

// A white text of the choices' style (or another) wrapped at 400 pixels, laid out.
CString* ChoiceText(const char* text, int style = TS_CHOICE) {
    ObjectParams p;
    p.word[STRING_WORD_COLOUR] = 0xFFFFFF;
    p.word[STRING_WORD_STYLE] = style;
    p.word[STRING_WORD_WRAP] = 400;
    p.text = text;
    CString* string = new CString;
    string->Init();
    string->Create(&p);
    return string;
}

TEST(GbText, AChineseTextRendersWithAChineseFace) {
    ASSERT_STREQ(GetEdition().fontLanguage, "zh-cn");
    SetUpText("SimSun");

    // "Chinese text." in GB2312: zhong wen wen ben and the ideographic full stop.
    const char text[] = "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA1\xA3";
    CString* string = ChoiceText(text);
    ASSERT_EQ(string->Chars().size(), 5u);
    EXPECT_EQ(CString::KinsokuClass("\xA1\xA3"), KINSOKU_NO_START);
    for (CChar* c : string->Chars()) {
        c->Render();
        ASSERT_NE(c->sprite, nullptr);
        // The ideographs fill most of their cell; the full stop is small.
        EXPECT_GT(c->sprite->GetWidth(), c == string->Chars().back() ? 2 : 14);
        // Their pictures are inked in the text's surface: an ideograph's many strokes, the stop's few.
        int inked = 0;
        for (int y = c->relY; y < c->relY + c->sprite->GetHeight(); ++y)
            for (int x = c->relX; x < c->relX + c->sprite->GetWidth(); ++x)
                if (string->image->GetPixel(x, y) >> 24) ++inked;
        EXPECT_GT(inked, c == string->Chars().back() ? 4 : 60);
    }
    EXPECT_EQ(string->Chars()[1]->x, 24);
    platform::GlyphFont* font = platform::GetGlyphFont("SimSun", "zh-cn", 24, 11, 900);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(platform::GlyphFontFile(font, nullptr).find("wqy"), std::string::npos);
    string->Release();
    delete string;
    TearDownText();
}

// The preferred face (WenQuanYi Zen Hei Mono) gives some of the code page's double-byte characters a
// half-width advance. "\xA1\xAA\xA1\xAA" (two em dashes) still reads as one line across its two cells,
// unbroken from edge to edge, the multiplication sign stands in the middle of its cell, and the
// half-width hyphen and the ideograph "yi" keep the face's own pictures.
TEST(GbText, DoubleByteCharactersTakeTheirWholeCellsInAFaceThatGivesThemHalfOfIt) {
    for (int cell : {24, 28, 32}) {
        SCOPED_TRACE(cell);
        SetUpText("SimSun");
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{cell, cell, 0, 4};
        platform::GlyphFont* font = platform::GetGlyphFont("SimSun", "zh-cn", cell, cell / 2 - 1, 900);
        ASSERT_NE(font, nullptr);
        platform::GlyphImage dash;
        ASSERT_TRUE(platform::RenderGlyph(font, 0x2014, &dash));
        EXPECT_LT(dash.advance * 4, (cell / 2 - 1) * 2 * 3) << "the face's own dash is narrow";

        CString* string = ChoiceText("\xA1\xAA\xA1\xAA\xA1\xC1-\xD2\xBB");
        const std::vector<CChar*>& chars = string->Chars();
        ASSERT_EQ(chars.size(), 5u);
        for (CChar* c : chars)
            c->Render();
        glyphink::ExpectUnbrokenOnScreen(string, 0, 2, 0);
        platform::GlyphFont* light = platform::GetGlyphFont("SimSun", "zh-cn", cell, cell / 2 - 1, 400);
        glyphink::ExpectInTheMiddleOnTheLine(string, chars[2], font, light, 0xD7, font, 2 * (cell / 2 - 1));
        glyphink::ExpectFacesOwnPicture(string, chars[3], font, '-');
        glyphink::ExpectFacesOwnPicture(string, chars[4], font, 0x4E00);
        string->Release();
        delete string;
        TearDownText();
    }
}

// The faces the rule tests draw in: the demo's (SimSun, a WenQuanYi face here), the edition's default
// face (for a name not installed) and a Japanese face.
const std::vector<std::string> kMessageFaces = {"\xCB\xCE\xCC\xE5", "No Such Face", "IPAGothic"};

// Makes text in the message style, its outline on, in a face, with cells of cell pixels the character
// gap apart.
std::function<CString*(const char*, int, int)> Message(const std::string& text) {
    return [text](const char* face, int cell, int gap) {
        SetUpText(face);
        g_config.glyphDecoration = 1;
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{cell, cell, gap, 4};
        return ChoiceText(text.c_str(), TS_MESSAGE);
    };
}

void Done(CString* string) {
    string->Release();
    delete string;
    TearDownText();
}

// A message in the message style, its outline on: em dashes and box-drawing rules, two in a row, read
// as one line reaching their cells' edges, apart by no more than the character gap, in those faces at
// both message sizes.
TEST(GbText, ARunOfDashesOrRulesInAMessageIsOneLineWithItsOutline) {
    glyphink::ForEachMessageSetting(
        kMessageFaces, Message("\xA1\xAA\xA1\xAA\xD2\xBB\xA9\xA4\xA9\xA4\xD2\xBB\xA9\xA5\xA9\xA5"),
        [](CString* string, int gap) {
            ASSERT_EQ(string->Chars().size(), 8u);
            for (size_t run : {0u, 3u, 6u}) {
                SCOPED_TRACE(run);
                glyphink::ExpectUnbrokenOnScreen(string, run, 2, gap);
            }
        },
        Done);
}

// A frame of light rules and one of heavy ones (corners, tees, the cross, horizontals and verticals)
// in a message, in the same faces and sizes, closes: its strokes meet their neighbours' within the
// character gap, its vertical strokes stand in the middle of their cells, in line.
TEST(GbText, AFrameOfRulesInAMessageCloses) {
    // Five cells by four lines: corners and a tee with horizontals between along the top, verticals
    // with full-width spaces between, tees and the cross, and corners and a tee along the bottom.
    const char* frames[] = {
        "\xA9\xB0\xA9\xA4\xA9\xD0\xA9\xA4\xA9\xB4@n\xA9\xA6\xA1\xA1\xA9\xA6\xA1\xA1\xA9\xA6@n"
        "\xA9\xC0\xA9\xA4\xA9\xE0\xA9\xA4\xA9\xC8@n\xA9\xB8\xA9\xA4\xA9\xD8\xA9\xA4\xA9\xBC",
        "\xA9\xB3\xA9\xA5\xA9\xD7\xA9\xA5\xA9\xB7@n\xA9\xA7\xA1\xA1\xA9\xA7\xA1\xA1\xA9\xA7@n"
        "\xA9\xC7\xA9\xA5\xA9\xEF\xA9\xA5\xA9\xCF@n\xA9\xBB\xA9\xA5\xA9\xDF\xA9\xA5\xA9\xBF",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame == frames[0] ? "light" : "heavy");
        glyphink::ForEachMessageSetting(
            kMessageFaces, Message(frame),
            [](CString* string, int gap) {
                ASSERT_EQ(string->Chars().size(), 20u);
                glyphink::ExpectFrameCloses(string, gap);
            },
            Done);
    }
}

// A face offered for Japanese (IPA Gothic) lacks most simplified characters: each one it lacks is
// drawn from the game's default face (SimSun, a WenQuanYi face here), so no character of the text is
// left blank; one the face has keeps it.
TEST(GbText, CharactersTheChosenFaceLacksComeFromTheDefaultFace) {
    SetUpText("IPAGothic");
    std::strcpy(g_system.defaultFont, "SimSun");
    platform::GlyphFont* ipa = platform::GetGlyphFont("IPAGothic", "zh-cn", 24, 11, 900);
    platform::GlyphFont* song = platform::GetGlyphFont("SimSun", "zh-cn", 24, 11, 900);
    ASSERT_NE(ipa, nullptr);
    ASSERT_NE(song, nullptr);
    platform::GlyphImage image;
    ASSERT_FALSE(platform::RenderGlyph(ipa, 0x8FD9, &image));  // zhe: not in the Japanese face

    // "zhe shi" and "ying" (the last is in the Japanese face too) in GB2312.
    const char text[] = "\xD5\xE2\xCA\xC7\xD3\xAD";
    const unsigned long codes[] = {0x8FD9, 0x662F, 0x8FCE};
    CString* string = ChoiceText(text);
    ASSERT_EQ(string->Chars().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        CChar* c = string->Chars()[i];
        c->Render();
        ASSERT_NE(c->sprite, nullptr) << i;
        const bool own = platform::RenderGlyph(ipa, codes[i], &image);
        if (!own) {
            ASSERT_TRUE(platform::RenderGlyph(song, codes[i], &image));
        }
        EXPECT_EQ(c->sprite->GetWidth(), image.width) << i;
        EXPECT_EQ(c->sprite->GetHeight(), image.height) << i;
    }
    EXPECT_TRUE(platform::RenderGlyph(ipa, codes[2], &image));
    string->Release();
    delete string;
    TearDownText();
}

// A character the chosen face lacks takes its whole cell when it comes from the default face: the
// n-ary summation "\xA1\xC6", which IPA Gothic lacks and the WenQuanYi face gives a narrow advance,
// stands in the middle of its cell, on the line's baseline (IPA Gothic's). With a default face that
// lacks it too, it comes from an installed face that holds it, in the middle of its cell and on the
// line's baseline as well.
TEST(GbText, ACharacterFromAFallbackFaceTakesItsWholeCell) {
    const char* defaults[] = {"SimSun", "IPAGothic"};
    for (const char* fallback : defaults) {
        SCOPED_TRACE(fallback);
        SetUpText("IPAGothic");
        std::strcpy(g_system.defaultFont, fallback);
        platform::GlyphFont* ipa = platform::GetGlyphFont("IPAGothic", "zh-cn", 24, 11, 900);
        platform::GlyphFont* song = platform::GetGlyphFont("SimSun", "zh-cn", 24, 11, 900);
        ASSERT_NE(ipa, nullptr);
        ASSERT_NE(song, nullptr);
        platform::GlyphImage image;
        ASSERT_FALSE(platform::RenderGlyph(ipa, 0x2211, &image));
        ASSERT_TRUE(platform::RenderGlyph(song, 0x2211, &image));
        ASSERT_LT(image.advance * 8, 22 * 7) << "the default face's own is narrow";

        CString* string = ChoiceText("\xD2\xBB\xA1\xC6\xD2\xBB");
        ASSERT_EQ(string->Chars().size(), 3u);
        for (CChar* c : string->Chars())
            c->Render();
        const bool fromTheDefault = std::strcmp(fallback, "SimSun") == 0;
        platform::GlyphFont* drawing =
            fromTheDefault ? song : platform::GetGlyphFontFor(0x2211, "zh-cn", 24, 11, 900);
        platform::GlyphFont* light = fromTheDefault ? platform::GetGlyphFont("SimSun", "zh-cn", 24, 11, 400)
                                                    : platform::GetGlyphFontFor(0x2211, "zh-cn", 24, 11, 400);
        ASSERT_NE(drawing, nullptr);
        ASSERT_NE(light, nullptr);
        glyphink::ExpectInTheMiddleOnTheLine(string, string->Chars()[1], drawing, light, 0x2211, ipa, 22);
        glyphink::ExpectFacesOwnPicture(string, string->Chars()[0], ipa, 0x4E00);
        string->Release();
        delete string;
        TearDownText();
    }
}

}  // namespace

namespace {

// GBK characters whose second byte is "@" (0x40): a ruby group is split at its own "@" only.
TEST(GbText, RubyGroupsAreSplitAtTheirOwnSeparatorsOnly) {
    SetUpText("");
    g_system.fontPresets[RUBY_PRESET] = FontPreset{12, 12, 0, 0};

    const char* trails[] = {"\x81\x40", "\x90\x40", "\xB1\x40", "\xD0\x40", "\xFE\x40"};
    const std::string ji = "\xBB\xFA", xie = "\xD0\xB5";  // ji and xie, whose second bytes are no "@"
    for (const char* c : trails) {
        SCOPED_TRACE(testing::PrintToString(c));
        const std::string text = std::string("@r") + c + ji + "@" + c + xie + "@" + c;
        CString* string = ChoiceText(text.c_str());
        // Base c, ji; ruby c, xie above them; then c.
        ASSERT_EQ(string->Chars().size(), 5u);
        const int y = string->Chars()[0]->y;
        const std::string glyphs[] = {c, ji, c, xie, c};
        const int ys[] = {y, y, y - 13, y - 13, y};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(string->Chars()[i]->character, glyphs[i]) << i;
            EXPECT_EQ(string->Chars()[i]->y, ys[i]) << i;
        }
        EXPECT_EQ(string->Chars()[4]->x, 48);
        EXPECT_EQ(string->PlainText(), std::string(c) + ji + c);
        string->Release();
        delete string;
    }
    TearDownText();
}

}  // namespace
