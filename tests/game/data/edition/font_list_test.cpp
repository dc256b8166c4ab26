// The settings' face list of each edition offers only faces that draw its own character set: the
// Japanese faces in the Shift-JIS edition, the Chinese ones in the GB2312 edition, whose names come
// in its own language where a face has one.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/util/list.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"

namespace {

std::set<std::string> Utf8Names(const Edition& edition) {
    platform::SetCodePage(*edition.codePage);
    CList names;
    ListFonts(&names, edition);
    std::set<std::string> utf8;
    for (void* p = names.GetFirst(); p; p = names.GetNext())
        utf8.insert(platform::ToUtf8(static_cast<const char*>(p)));
    FreeFontNames(&names);
    platform::SetCodePage(platform::kCodePage932);
    return utf8;
}

TEST(EditionFontList, EachEditionOffersTheFacesOfItsOwnLanguage) {
    const SystemData kept = g_system;
    g_system.defaultFont[0] = '\0';
    // The setup installs IPA Gothic, VL Gothic (Japanese, no simplified Chinese) and WenQuanYi Zen Hei
    // (both languages by fontconfig's count).
    const std::string ipaGothic = "IPA\u30b4\u30b7\u30c3\u30af", vlGothic = "VL \u30b4\u30b7\u30c3\u30af";
    const std::string zenHeiMono = "\u6587\u6cc9\u9a7f\u7b49\u5bbd\u6b63\u9ed1";  // its zh-cn name

    const std::set<std::string> sjis = Utf8Names(kEditionSjis);
    EXPECT_EQ(sjis.count(ipaGothic), 1u);
    EXPECT_EQ(sjis.count(vlGothic), 1u);

    const std::set<std::string> gb = Utf8Names(kEditionGb);
    EXPECT_EQ(gb.count(zenHeiMono), 1u);
    EXPECT_EQ(gb.count(ipaGothic), 0u);
    EXPECT_EQ(gb.count(vlGothic), 0u);
    EXPECT_EQ(gb.count("IPAGothic"), 0u);
    EXPECT_EQ(gb.count("VL Gothic"), 0u);
    EXPECT_FALSE(gb.empty());
    g_system = kept;
}

}  // namespace
