// Glyphs: the picture against the platform font's own levels, bold and gradient, the states and their
// timing, the shadow and outline passes, gaiji from mask members.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/fonts.h"
#include "tests/scene/text/glyph_ink.h"
#include "tests/scene/text/text_fixture.h"
#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

namespace texttest {
namespace {

class CharTest : public TextTest {
protected:
    // The faces the rule tests draw in: the game's (IPA Gothic, the demo's and the edition's default)
    // and VL Gothic.
    const std::vector<std::string> kMessageFaces = {SJ_GOTHIC, "VL Gothic"};
    // Makes text in the message style, in a face, with cells of cell pixels the character gap apart.
    std::function<CString*(const char*, int, int)> Message(const std::string& text) {
        return [this, text](const char* face, int cell, int gap) {
            std::memset(g_config.fontFace, 0, sizeof g_config.fontFace);
            std::strcpy(g_config.fontFace, face);
            for (FontPreset& p : g_system.fontPresets)
                p = FontPreset{cell, cell, gap, 4};
            return MakeText(text, TS_MESSAGE, 700, 40, 100);
        };
    }
    std::function<void(CString*)> Done() {
        return [this](CString* text) {
            text->Kill();
            Frames(1);
        };
    }
};

// The glyph's picture in the text's surface, as levels: alpha / 4 + 1 where written, else 0.
std::vector<int> PictureLevels(CString* text, const CChar* c, int width, int height) {
    std::vector<int> levels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = text->image->GetPixel(c->relX + x, c->relY + y);
            levels.push_back(p ? static_cast<int>(p >> 26) + 1 : 0);
        }
    return levels;
}

TEST_F(CharTest, PictureIsTheFontsLevelsAtTheCellOrigin) {
    CString* text = MakeText(SJ_KAN, TS_CHOICE);
    ASSERT_EQ(text->Chars().size(), 1u);
    CChar* c = text->Chars()[0];
    c->Render();
    ASSERT_NE(c->sprite, nullptr);
    platform::GlyphFont* font =
        platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", 24, 24 / 2 - 1, 900);
    platform::GlyphImage glyph;
    ASSERT_TRUE(platform::RenderGlyph(font, 0x6F22, &glyph));
    EXPECT_EQ(c->sprite->GetWidth(), glyph.width);
    EXPECT_EQ(c->sprite->GetHeight(), glyph.height);
    EXPECT_EQ(c->originX, glyph.originX);
    EXPECT_EQ(c->originY, platform::GlyphFontAscent(font) - glyph.originY);
    EXPECT_EQ(c->drawX, c->x + c->originX);
    std::vector<int> want(glyph.levels.begin(), glyph.levels.end());
    EXPECT_EQ(PictureLevels(text, c, glyph.width, glyph.height), want);
    // Colour white, alpha (L - 1) * 4.
    uint32_t top = 0;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            top = std::max(top, text->image->GetPixel(c->relX + x, c->relY + y));
    EXPECT_EQ(top, 0xFCFFFFFFu);
}

// A chosen face that lacks a character (a Latin face for Japanese text) draws it from the game's
// default face: the same picture as that face's, not a gap.
TEST_F(CharTest, ACharacterTheChosenFaceLacksIsDrawnFromTheDefaultFace) {
    std::memcpy(g_system.defaultFont, SJ_GOTHIC, sizeof SJ_GOTHIC);
    std::memset(g_config.fontFace, 0, sizeof g_config.fontFace);
    std::strcpy(g_config.fontFace, "DejaVu Sans Mono");
    platform::GlyphFont* latin = platform::GetGlyphFont("DejaVu Sans Mono", "ja", 24, 24 / 2 - 1, 900);
    ASSERT_NE(latin, nullptr);
    platform::GlyphImage glyph;
    ASSERT_FALSE(platform::RenderGlyph(latin, 0x3042, &glyph));  // no hiragana in the face
    CString* text = MakeText(std::string("A") + SJ_A, TS_CHOICE);
    ASSERT_EQ(text->Chars().size(), 2u);
    for (CChar* c : text->Chars())
        c->Render();
    CChar* a = text->Chars()[1];
    ASSERT_NE(a->sprite, nullptr);
    platform::GlyphFont* gothic =
        platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", 24, 24 / 2 - 1, 900);
    ASSERT_TRUE(platform::RenderGlyph(gothic, 0x3042, &glyph));
    EXPECT_EQ(a->sprite->GetWidth(), glyph.width);
    EXPECT_EQ(PictureLevels(text, a, glyph.width, glyph.height),
              std::vector<int>(glyph.levels.begin(), glyph.levels.end()));
    // The Latin letter keeps the chosen face.
    ASSERT_NE(text->Chars()[0]->sprite, nullptr);
    ASSERT_TRUE(platform::RenderGlyph(latin, 'A', &glyph));
    EXPECT_EQ(text->Chars()[0]->sprite->GetWidth(), glyph.width);
    EXPECT_EQ(PictureLevels(text, text->Chars()[0], glyph.width, glyph.height),
              std::vector<int>(glyph.levels.begin(), glyph.levels.end()));
}

// A character of the code page that neither the chosen face nor the game's default face holds ("\x87\x94",
// n-ary summation: IPA Gothic lacks it) is drawn from a face that does (the stand-in faces here are the
// WenQuanYi faces, which hold it and no private-use character), in the middle of its own cell and on
// the line's baseline, between characters that keep their faces' pictures; each character is looked up
// in the stand-in faces once, one that none holds ("\xF0\x40", the first user-defined character) too,
// and none opens a face per glyph.
TEST_F(CharTest, ACharacterNeitherFaceHoldsIsDrawnFromAnInstalledFaceThatHoldsIt) {
    std::memcpy(g_system.defaultFont, SJ_GOTHIC, sizeof SJ_GOTHIC);
    platform::GlyphFont* gothic =
        platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", 24, 24 / 2 - 1, 900);
    platform::GlyphFont* zenHei = platform::GetGlyphFont("WenQuanYi Zen Hei", "ja", 24, 24 / 2 - 1, 900);
    ASSERT_NE(gothic, nullptr);
    ASSERT_NE(zenHei, nullptr);
    platform::GlyphImage glyph;
    ASSERT_FALSE(platform::RenderGlyph(gothic, 0x2211, &glyph));
    struct InstalledFacesAfterwards {
        ~InstalledFacesAfterwards() { platform::SetStandInFaces("ja", {}); }
    } restore;
    platform::SetStandInFaces("ja", {platform::GlyphFontFile(zenHei, nullptr)});
    platform::ReleaseGlyphFonts();
    const int lookups = platform::GlyphHolderLookupCount();
    int opened = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CString* text = MakeText(SJ_KAN "\x87\x94\xF0\x40\x87\x94" SJ_KAN, TS_CHOICE);
        const std::vector<CChar*>& chars = text->Chars();
        ASSERT_EQ(chars.size(), 5u);
        for (CChar* c : chars)
            c->Render();
        gothic = platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", 24, 24 / 2 - 1, 900);
        platform::GlyphFont* standIn = platform::GetGlyphFontFor(0x2211, "ja", 24, 24 / 2 - 1, 900);
        platform::GlyphFont* light = platform::GetGlyphFontFor(0x2211, "ja", 24, 24 / 2 - 1, 400);
        ASSERT_NE(standIn, nullptr);
        ASSERT_NE(light, nullptr);
        for (size_t i : {1u, 3u}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(chars[i]->x, 24 * static_cast<int>(i) + 100);
            glyphink::ExpectInTheMiddleOnTheLine(text, chars[i], standIn, light, 0x2211, gothic,
                                                 2 * (24 / 2 - 1));
        }
        EXPECT_EQ(chars[2]->sprite, nullptr);
        glyphink::ExpectFacesOwnPicture(text, chars[0], gothic, 0x6F22);
        glyphink::ExpectFacesOwnPicture(text, chars[4], gothic, 0x6F22);
        EXPECT_EQ(platform::GlyphHolderLookupCount(), lookups + 2);
        if (round == 0) opened = platform::GlyphFaceOpenCount();
        EXPECT_EQ(platform::GlyphFaceOpenCount(), opened);
        text->Kill();
        Frames(1);
    }
}

// A face chosen in the settings during a run draws the next glyph from that face: one after another,
// back to one used before, and to a name that only lengthens or shortens the last one.
TEST_F(CharTest, AFaceChangedWithinARunDrawsTheNextGlyphFromTheNewFace) {
    const std::string fields[] = {
        SJ_GOTHIC, "VL PGothic", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono",
        SJ_GOTHIC};
    const unsigned long codes[] = {0x6F22, 'A'};
    std::vector<std::vector<int>> previous;
    for (const std::string& field : fields) {
        const std::string face = platform::ToUtf8(field);
        SCOPED_TRACE(face);
        std::memset(g_config.fontFace, 0, sizeof g_config.fontFace);
        std::memcpy(g_config.fontFace, field.data(), field.size());
        platform::GlyphFont* font = platform::GetGlyphFont(face.c_str(), "ja", 24, 24 / 2 - 1, 900);
        ASSERT_NE(font, nullptr);
        CString* text = MakeText(std::string(SJ_KAN) + "A", TS_CHOICE);
        ASSERT_EQ(text->Chars().size(), 2u);
        std::vector<std::vector<int>> want;
        for (size_t i = 0; i < 2; ++i) {
            platform::GlyphImage glyph;
            ASSERT_TRUE(platform::RenderGlyph(font, codes[i], &glyph));
            CChar* c = text->Chars()[i];
            c->Render();
            ASSERT_NE(c->sprite, nullptr);
            EXPECT_EQ(c->sprite->GetWidth(), glyph.width) << i;
            want.push_back(PictureLevels(text, c, glyph.width, glyph.height));
            EXPECT_EQ(want.back(), std::vector<int>(glyph.levels.begin(), glyph.levels.end())) << i;
        }
        // Each face draws these two characters unlike the one before it, so a stale face shows.
        EXPECT_NE(want, previous);
        previous = want;
        text->Kill();
        Frames(1);
    }
}

// "\x81\x5C\x81\x5C" (two horizontal bars) reads as one line across its two cells at every size, from
// the first cell's left edge to the second's right edge unbroken (there is no character gap), and the
// half-width hyphen and the ideograph beside it keep the face's own pictures, as does the narrow
// comma of a proportional face.
TEST_F(CharTest, AFullWidthDashTakesItsWholeCellAndOtherCharactersKeepTheFacesPictures) {
    for (int cell : {24, 28, 32}) {
        SCOPED_TRACE(cell);
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{cell, cell, 0, 4};
        CString* text = MakeText("\x81\x5C\x81\x5C-" SJ_KAN, TS_CHOICE);
        ASSERT_EQ(text->Chars().size(), 4u);
        for (CChar* c : text->Chars())
            c->Render();
        glyphink::ExpectUnbrokenOnScreen(text, 0, 2, 0);
        platform::GlyphFont* font =
            platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", cell, cell / 2 - 1, 900);
        glyphink::ExpectFacesOwnPicture(text, text->Chars()[2], font, '-');
        glyphink::ExpectFacesOwnPicture(text, text->Chars()[3], font, 0x6F22);
    }
    // A proportional face's narrow ideographic comma keeps its place at the start of its cell.
    std::memset(g_config.fontFace, 0, sizeof g_config.fontFace);
    std::strcpy(g_config.fontFace, "IPAPGothic");
    CString* text = MakeText(SJ_COMMA, TS_CHOICE);
    ASSERT_EQ(text->Chars().size(), 1u);
    text->Chars()[0]->Render();
    platform::GlyphFont* proportional = platform::GetGlyphFont("IPAPGothic", "ja", 32, 15, 900);
    ASSERT_NE(proportional, nullptr);
    glyphink::ExpectFacesOwnPicture(text, text->Chars()[0], proportional, 0x3001);
}

// A message in the message style, its outline on: horizontal bars and box-drawing rules, two in a row,
// read as one line reaching their cells' edges, apart by no more than the character gap, in the
// game's face (IPA Gothic, the demo's and the edition's default) and in VL Gothic, at both message
// sizes.
TEST_F(CharTest, ARunOfBarsOrRulesInAMessageIsOneLineWithItsOutline) {
    // Bars, then light and heavy horizontal rules, each pair apart from the next.
    glyphink::ForEachMessageSetting(
        kMessageFaces, Message("\x81\x5C\x81\x5C" SJ_KAN "\x84\x9F\x84\x9F" SJ_KAN "\x84\xAA\x84\xAA"),
        [](CString* text, int gap) {
            ASSERT_EQ(text->Chars().size(), 8u);
            for (size_t run : {0u, 3u, 6u}) {
                SCOPED_TRACE(run);
                glyphink::ExpectUnbrokenOnScreen(text, run, 2, gap);
            }
        },
        Done());
}

// A frame of light rules and one of heavy ones (corners, tees, the cross, horizontals and verticals)
// in a message, in the same faces and sizes, closes: its strokes meet their neighbours' within the
// character gap, its vertical strokes stand in the middle of their cells, in line.
TEST_F(CharTest, AFrameOfRulesInAMessageCloses) {
    // Five cells by four lines: corners and a tee with horizontals between along the top, verticals
    // with full-width spaces between, tees and the cross, and corners and a tee along the bottom.
    const char* frames[] = {
        "\x84\xA1\x84\x9F\x84\xA6\x84\x9F\x84\xA2@n\x84\xA0\x81\x40\x84\xA0\x81\x40\x84\xA0@n"
        "\x84\xA5\x84\x9F\x84\xA9\x84\x9F\x84\xA7@n\x84\xA4\x84\x9F\x84\xA8\x84\x9F\x84\xA3",
        "\x84\xAC\x84\xAA\x84\xB1\x84\xAA\x84\xAD@n\x84\xAB\x81\x40\x84\xAB\x81\x40\x84\xAB@n"
        "\x84\xB0\x84\xAA\x84\xB4\x84\xAA\x84\xB2@n\x84\xAF\x84\xAA\x84\xB3\x84\xAA\x84\xAE",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame == frames[0] ? "light" : "heavy");
        glyphink::ForEachMessageSetting(
            kMessageFaces, Message(frame),
            [](CString* text, int gap) {
                ASSERT_EQ(text->Chars().size(), 20u);
                glyphink::ExpectFrameCloses(text, gap);
            },
            Done());
    }
}

TEST_F(CharTest, BoldWidensAndGradientShadesTheRows) {
    g_config.textBold = 1;
    g_config.textGradient = 1;
    CString* text = MakeText(SJ_KAN, TS_CHOICE);
    text->SetColour(0x808080);
    CChar* c = text->Chars()[0];
    c->colour = 0x808080;
    c->Render();
    platform::GlyphFont* font =
        platform::GetGlyphFont(platform::ToUtf8(SJ_GOTHIC).c_str(), "ja", 24, 11, 900);
    platform::GlyphImage glyph;
    ASSERT_TRUE(platform::RenderGlyph(font, 0x6F22, &glyph));
    ASSERT_NE(c->sprite, nullptr);
    EXPECT_EQ(c->sprite->GetWidth(), glyph.width + 1);
    // Levels are L(x) + L(x - 1), at most 64.
    std::vector<int> levels = PictureLevels(text, c, glyph.width + 1, glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x <= glyph.width; ++x) {
            int l = (x < glyph.width ? glyph.levels[y * glyph.width + x] : 0) +
                    (x > 0 ? glyph.levels[y * glyph.width + x - 1] : 0);
            ASSERT_EQ(levels[y * (glyph.width + 1) + x], std::min(l, 64));
        }
    // The first written row is lighter than the colour, the last darker.
    auto rowColour = [&](int y) {
        for (int x = 0; x <= glyph.width; ++x) {
            uint32_t px = text->image->GetPixel(c->relX + x, c->relY + y);
            if (px) return px & 0xFFFFFF;
        }
        return 0u;
    };
    EXPECT_EQ(rowColour(0) & 0xFF, static_cast<uint32_t>(0xC0 - 0x80 * 0 / glyph.height));
    EXPECT_GT(rowColour(0) & 0xFF, 0x80u);
    int last = glyph.height - 1;
    while (last > 0 && rowColour(last) == 0)
        --last;  // the bottom rows may hold only coverage below one level
    EXPECT_EQ(rowColour(last) & 0xFF, static_cast<uint32_t>(0xC0 - 0x80 * last / glyph.height));
    EXPECT_LT(rowColour(last) & 0xFF, 0x80u);
}

TEST_F(CharTest, StatesFollowDelayFadeSkipAndHide) {
    struct Case {
        int delay, fade;
        bool skip;
        int updatesToRender;  // the update on which the glyph leaves its waiting state
        int updatesToShown;   // and the one on which it is fully shown
    } cases[] = {
        {24, 6, false, 4, 10},
        {0, 6, false, 1, 7},
        {0, 1, false, 1, 2},
        {8, 6, true, 2, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.delay);
        CString* text = MakeText("A", TS_NAME);
        CChar* c = text->Chars()[0];
        c->value = k.delay;
        c->frames = c->startFrames = k.fade;
        g_skip = k.skip ? 1 : 0;
        int rendered = 0, shown = 0;
        for (int u = 1; u <= 20 && !shown; ++u) {
            c->Update();
            if (!rendered && c->state != CHAR_WAITING) rendered = u;
            if (c->state == CHAR_SHOWN) shown = u;
        }
        g_skip = 0;
        EXPECT_EQ(rendered, k.updatesToRender);
        EXPECT_EQ(shown, k.updatesToShown);
        EXPECT_NE(c->sprite, nullptr);
        text->Kill();
    }
    // Hiding a waiting glyph hides it at once; showing fades it in over 6 frames.
    CString* text = MakeText("A", TS_NAME);
    CChar* c = text->Chars()[0];
    c->value = 80;
    c->Hide();
    c->Update();
    EXPECT_EQ(c->state, CHAR_HIDDEN);
    c->Show();
    for (int i = 0; i < 5; ++i)
        c->Update();
    EXPECT_EQ(c->state, CHAR_REAPPEARING);
    c->Update();
    EXPECT_EQ(c->state, CHAR_SHOWN);
    // While skipping a closing glyph vanishes in one frame.
    c->Close();
    g_skip = 1;
    c->Update();
    EXPECT_EQ(c->state, CHAR_CLOSED);
}

TEST_F(CharTest, MessageGlyphsWaitForEnteringStandsInstantOnesDoNot) {
    CObject stand;
    stand.state = 0;  // entering
    g_stands[3] = &stand;
    CString* message = MakeText("A", TS_MESSAGE);
    CString* instant = MakeText("A", TS_MESSAGE_INSTANT);
    for (int i = 0; i < 3; ++i) {
        message->Chars()[0]->Update();
        instant->Chars()[0]->Update();
    }
    EXPECT_EQ(message->Chars()[0]->state, CHAR_WAITING);
    EXPECT_NE(instant->Chars()[0]->state, CHAR_WAITING);
    stand.state = 1;
    message->Chars()[0]->Update();
    EXPECT_NE(message->Chars()[0]->state, CHAR_WAITING);
}

// Pixels of a white frame that a glyph drawn at (100, 100) darkened or coloured.
int ChangedPixels(CMemorySurface& frame) {
    int n = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
            if ((frame.GetPixel(x, y) & 0xFFFFFF) != 0x0000FF) ++n;
    return n;
}

TEST_F(CharTest, OutlineDrawsEightDarkeningCopiesShadowOneNoneForTwo) {
    int changed[3];
    for (int decoration = 0; decoration < 3; ++decoration) {
        g_config.glyphDecoration = decoration;
        CString* text = MakeText(SJ_KAN, TS_NAME, 200, 0, 0);
        CChar* c = text->Chars()[0];
        c->ShowNow();
        CMemorySurface frame;
        ASSERT_TRUE(frame.Create(64, 64, SK_TEXTURE));
        frame.FillRect(0, 0, 64, 64, 0xFF0000FF, DM_COPY, 256);
        c->DrawShadow(&frame);
        changed[decoration] = ChangedPixels(frame);
        text->Kill();
    }
    EXPECT_EQ(changed[2], 0);
    EXPECT_GT(changed[0], 0);
    EXPECT_GT(changed[1], changed[0]);
}

TEST_F(CharTest, DrawShadowedDrawsTheSourceOverItsOutline) {
    CMemorySurface src, dst;
    ASSERT_TRUE(src.Create(4, 4, SK_TEXTURE));
    src.FillRect(1, 1, 3, 3, 0xFFFF0000, DM_COPY, 256);
    ASSERT_TRUE(dst.Create(8, 8, SK_TEXTURE));
    dst.FillRect(0, 0, 8, 8, 0xFFFFFFFF, DM_COPY, 256);
    g_config.glyphDecoration = 1;
    DrawShadowed(&dst, &src, 2, 2, 256);
    EXPECT_EQ(dst.GetPixel(3, 3) & 0xFFFFFF, 0xFF0000u);  // the source itself
    EXPECT_LT(dst.GetPixel(2, 3) & 0xFF, 0xFFu);          // darkened around it
    EXPECT_EQ(dst.GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // untouched beyond one pixel
}

TEST_F(CharTest, GaijiLevelsComeFromTheMaskAndAreClampedAMissingMemberDrawsNothing) {
    testsupport::TempDir dir;
    std::vector<uint8_t> levels(24 * 24, 0);
    levels[0] = 64;
    levels[1] = 200;  // above the top level
    levels[24 * 24 - 1] = 32;
    pac::Member full, shortMember;
    full.name = "GaijiA2424.fil";
    full.data = levels;
    shortMember.name = "GaijiB2424.fil";
    shortMember.data.assign(levels.begin(), levels.begin() + 100);
    std::string error;
    ASSERT_TRUE(pac::WriteArchive(dir.file("System.pac"), {full, shortMember}, pac::Options(), &error))
        << error;
    CPack pack;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(dir.file("System.pac").c_str()));
    g_systemPack = &pack;
    CString* text = MakeText("@gA@gB@gC", TS_CHOICE);
    ASSERT_EQ(text->Chars().size(), 3u);
    // The short and the missing member are said, once each however often they are drawn.
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round)
        for (CChar* c : text->Chars())
            c->Render();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "picture: \"GaijiB2424.fil\" in \"" + dir.file("System.pac") +
                  "\" is not shown: it holds 100 bytes and needs 576: one a pixel of its cell of 24 x 24\n"
                  "picture: \"GaijiC2424.fil\" is not shown: it is not found in \"" +
                  dir.file("System.pac") + "\"\n");
    ForgetReportedMembers();
    CChar* a = text->Chars()[0];
    ASSERT_NE(a->sprite, nullptr);
    EXPECT_EQ(a->sprite->GetWidth(), 24);
    EXPECT_EQ(text->image->GetPixel(a->relX, a->relY) >> 24, 0xFCu);
    EXPECT_EQ(text->image->GetPixel(a->relX + 1, a->relY) >> 24, 0xFCu);
    EXPECT_EQ(text->image->GetPixel(a->relX + 23, a->relY + 23) >> 24, 31u * 4);
    EXPECT_EQ(text->Chars()[1]->sprite, nullptr);
    EXPECT_EQ(text->Chars()[2]->sprite, nullptr);
    EXPECT_STREQ(text->PlainText(), "ABC");
    g_systemPack = nullptr;
}

}  // namespace
}  // namespace texttest
