// The demo game run by the GB2312 edition headless to its second message: the edition reads its own
// game data and script (the Chinese texts of "Tavrin.pac", before the Shift-JIS ones of the base
// archives), the speaker's name and the messages are GB2312 texts, their glyphs come from a Chinese
// face, one glyph for each character, and they are drawn inside the message window only; so is every
// message of a whole run, and the speaker's name inside its plate. The confirmation window's pictures
// come from that archive too, each with its question in Chinese above the buttons, and so do the
// settings' pages, captioned in Chinese, whose key prompts fit their box, and the music gallery's
// titles of the tracks.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/file/pack.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "platform/fonts.h"
#include "scene/core/scene.h"
#include "tests/e2e/in_process/demo/demo_run.h"

namespace {

using DemoGbMessageTest = demo::DemoRun;

// Characters of a text drawn as glyphs: every character outside the "@" codes, the ruby's too.
int GlyphsOf(const char* text) {
    int n = 0;
    for (const char* s = text; *s;) {
        if (s[0] == '@' && (s[1] == 'n' || s[1] == 'r')) {
            s += 2;
        } else if (s[0] == '@') {
            ++s;  // the separators of the ruby
        } else {
            s += static_cast<unsigned char>(*s) >= 0x81 && s[1] ? 2 : 1;
            ++n;
        }
    }
    return n;
}

TEST_F(DemoGbMessageTest, TheSecondMessageIsAChineseTextDrawnInsideTheWindow) {
    ASSERT_EQ(GetEdition().codePage->number, 936);
    EXPECT_STREQ(g_system.caption, "Zeral \xD1\xDD\xCA\xBE");  // "Zeral" and "demo" in GB2312
    // The default face of the GB2312 data ("SimSun") stands for a Chinese face.
    EXPECT_STREQ(g_config.fontFace, "\xCB\xCE\xCC\xE5");
    platform::GlyphFont* face = platform::GetGlyphFont("\xE5\xAE\x8B\xE4\xBD\x93", "zh-cn", 24, 11, 400);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(platform::GlyphFontFile(face, nullptr).find("wqy"), std::string::npos);

    ASSERT_TRUE(RunToRevealed(3000));
    const CString* name = static_cast<CString*>(g_nameText);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->Source(), "\xCF\xF2\xB5\xBC");  // the guide, in GB2312
    const CString* text = static_cast<CString*>(g_messageText);
    EXPECT_NE(std::strstr(text->Source(), "\xBB\xB6\xD3\xAD"), nullptr);  // "welcome"

    CObject* first = nullptr;
    ASSERT_TRUE(RunToSecondMessage(&first));
    text = static_cast<CString*>(g_messageText);
    // "The characters appear one by one." in GB2312, with the line break and the ruby after it.
    EXPECT_EQ(std::strncmp(text->Source(), "\xCE\xC4\xD7\xD6\xD2\xBB\xB8\xF6", 8), 0);
    EXPECT_EQ(static_cast<int>(text->Chars().size()), GlyphsOf(text->Source()));
    int inked = 0;
    for (const CChar* c : text->Chars())
        if (c->sprite && c->sprite->GetWidth() > 0) ++inked;
    EXPECT_GE(inked, static_cast<int>(text->Chars().size()) - 1);
    int inside = 0, outside = 0;
    TextPixels(&inside, &outside);
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(DemoGbMessageTest, EveryChineseMessageOfAWholeRunIsDrawnInsideItsWindow) {
    ASSERT_EQ(GetEdition().codePage->number, 936);
    ExpectEveryMessageInsideItsWindow();
}

TEST_F(DemoGbMessageTest, TheConfirmationPicturesAskInChineseAboveTheButtons) {
    // The base archive alone holds the Shift-JIS edition's pictures, with the Japanese questions.
    CPack base;
    ASSERT_TRUE(base.Init());
    ASSERT_TRUE(base.AddArchive("System.pac"));
    for (int type = 0; type < 6; ++type) {
        char name[32];
        std::snprintf(name, sizeof name, "CheckWindow%02d.png", type + 1);
        SCOPED_TRACE(name);
        const demo::QuestionInk chinese = demo::QuestionInkOf(g_systemPack, name);
        const demo::QuestionInk japanese = demo::QuestionInkOf(&base, name);
        ASSERT_TRUE(chinese.loaded);
        ASSERT_TRUE(japanese.loaded);
        EXPECT_GT(chinese.inBand, 400);
        EXPECT_GT(chinese.underBox, 80) << "the check box says nothing of what it does";
        EXPECT_EQ(chinese.outside, 0);
        EXPECT_EQ(chinese.overButtons, 0);
        EXPECT_NE(chinese.ink, japanese.ink);
    }
}

TEST_F(DemoGbMessageTest, TheSettingsPagesAreCaptionedInChineseAndTheKeysPromptsFit) {
    CPack base;
    ASSERT_TRUE(base.Init());
    ASSERT_TRUE(base.AddArchive("System.pac"));
    const std::vector<demo::SettingsPage> chinese = demo::ExpectSettingsPagesLabelled(g_systemPack);
    ASSERT_EQ(chinese.size(), 4u);
    for (int page = 0; page < 4; ++page) {
        const demo::SettingsPage japanese = demo::SettingsPageOf(&base, page);
        ASSERT_TRUE(japanese.loaded);
        EXPECT_NE(chinese[static_cast<size_t>(page)].ink, japanese.ink) << "page " << page + 1;
    }
    ExpectKeyPromptsFit();
}

// The pixels of a picture of a pack, row by row; none when it cannot be read.
std::vector<uint32_t> PictureOf(CPack* pack, const char* name) {
    std::vector<uint32_t> out;
    CSurface* picture = g_surfaceManager->LoadFromPack(pack, name, SK_TEXTURE);
    if (!picture) return out;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            out.push_back(picture->GetPixel(x, y));
    g_surfaceManager->Release(picture);
    return out;
}

TEST_F(DemoGbMessageTest, TheMusicGalleryNamesItsTracksInChinese) {
    CPack base;
    ASSERT_TRUE(base.Init());
    ASSERT_TRUE(base.AddArchive("System.pac"));
    EXPECT_EQ(ExpectMusicRowsWholeAndTitled().size(), 2u);
    const std::vector<uint32_t> chinese = PictureOf(g_systemPack, "ExtraModeBGMTitles.png");
    ASSERT_FALSE(chinese.empty());
    EXPECT_NE(chinese, PictureOf(&base, "ExtraModeBGMTitles.png"));
}

}  // namespace
