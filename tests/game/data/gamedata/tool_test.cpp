/*
 * Checks the conversion between a JSON description of a game and the binary members made from it,
 * a map from file name to bytes. Most tests go through one of two helpers, one expecting the build
 * to succeed and one expecting it to fail with a message. From there they compare exact bytes,
 * build again from a dump, or run the command-line tool on a folder. The code page is shared by
 * the whole process, so a test that changes it has to set it back.
 */
#include <cstdlib>
#include <string>

#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "tests/game/data/gamedata/game_fixture.h"

namespace {

using nlohmann::ordered_json;

// EXPECT is used because the ASSERT macros cannot return from a function with a result. After a
// failure the caller still gets the members, whatever they hold.
gamedata::Members Build(const ordered_json& game) {
    gamedata::Members members;
    std::string error;
    EXPECT_TRUE(gamedata::BuildMembers(game.dump(), members, error)) << error;
    return members;
}

std::string BuildError(const ordered_json& game) {
    gamedata::Members members;
    std::string error;
    EXPECT_FALSE(gamedata::BuildMembers(game.dump(), members, error));
    return error;
}

TEST(GameDataTool, TextsAreConvertedAndUnlistedFieldsAreZero) {
    gamedata::Members m = Build(SmallGame());
    // Presence is tested with count, since indexing the map would itself add an empty member.
    ASSERT_EQ(m.count("System.dat"), 1u);
    EXPECT_EQ(m["System.dat"].size(), 2380u);
    EXPECT_EQ(m["BGM.dat"].size(), 2 * 104u);
    EXPECT_EQ(m["Char.dat"].size(), 2 * 40u);
    // "佐藤" in Shift-JIS.
    EXPECT_EQ(m["Char.dat"].substr(0, 5), std::string("\x8d\xb2\x93\xa1\0", 5));
    // Records are 40 bytes, so the second starts at 40. Its 32-byte name holds two characters of
    // two bytes each and 28 zeros.
    EXPECT_EQ(m["Char.dat"].substr(40, 32), std::string("\x93\x63\x92\x86", 4) + std::string(28, '\0'));
    // Words little-endian; -1 as 0xFFFFFFFF.
    EXPECT_EQ(m["BGM.dat"].substr(96, 8), std::string("\xff\xff\xff\xff\x64\0\0\0", 8));
    // 20 03 is 0x0320 with the low byte first, which is 800.
    EXPECT_EQ(m["System.dat"].substr(0x388, 4), std::string("\x20\x03\0\0", 4));
    // The button list is padded to the records the loader reads: 147 and four per font colour.
    EXPECT_EQ(m["Button.dat"].size(), (147u + 4 * 3) * 180);
    // A table the description leaves out gives no member at all, not an empty one.
    EXPECT_EQ(m.count("Event.dat"), 0u);
}

TEST(GameDataTool, TheGbEditionConvertsToItsOwnCodePage) {
    ordered_json game = {{"codepage", 936},
                         {"tables", {{"Char.dat", ordered_json::array({{{"name", "\u6587"}}})}}}};
    gamedata::Members m = Build(game);
    EXPECT_EQ(m["Char.dat"].substr(0, 3), std::string("\xce\xc4\0", 3));
    // Later tests in this process expect the Shift-JIS page again.
    platform::SetCodePage(platform::kCodePage932);
}

// The first build is the reference. Its dump must say everything needed to make the same bytes,
// whether as named fields or, where those cannot express a record, as hex.
TEST(GameDataTool, DumpingAndBuildingAgainGivesTheSameBytes) {
    ordered_json game = SmallGame();
    game["system"]["fontPresets"] = ordered_json::array({{24, 24, 1, 8}, {16, 16, 0, 4}});
    game["system"]["argVars"] = ordered_json::array({10, 11, 12});
    game["tables"]["Event.dat"] = ordered_json::array(
        {{{"kind", 2}, {"title", "\u7b2c\u4e00\u8a71"}, {"chars", ordered_json::array({0, 1, -1})}}});
    game["tables"]["EventGroup.dat"] = ordered_json::array({{{"values", ordered_json::array({5, 6})}}});
    game["tables"]["Button.dat"] =
        ordered_json::array({{{"id", 93}, {"ani", "s.ani"}, {"cellHover", 200}}, {{"hex", "0102"}}});
    // A record with bytes after its text's terminator can only be told as hex.
    game["tables"]["Visual.dat"].push_back({{"hex",
                                             "000000000000000000000000"
                                             "41004200"}});
    // A member that is not whole records.
    game["tables"]["Stand.dat"] = {{"hex", "0102030405"}};
    gamedata::Members first = Build(game);

    std::string json, error;
    // The code page is passed in because the members are bare bytes that do not tell which one
    // their texts use.
    ASSERT_TRUE(gamedata::DumpMembers(first, 932, json, error)) << error;
    ordered_json dumped = ordered_json::parse(json);
    EXPECT_EQ(dumped["tables"]["Event.dat"][0]["title"], "\u7b2c\u4e00\u8a71");
    // This is the record added after the small game's two. Its last bytes are 41 00 42 00: as a
    // text that reads "A", and the 42 behind the terminator would be lost.
    EXPECT_TRUE(dumped["tables"]["Visual.dat"][2].contains("hex"));
    EXPECT_TRUE(dumped["tables"]["Stand.dat"].contains("hex"));
    EXPECT_FALSE(dumped["tables"]["BGM.dat"][0].contains("hex"));
    EXPECT_EQ(dumped["system"]["fontPresets"][1][3], 4);

    gamedata::Members second = Build(dumped);
    // Comparing the maps covers the names as well as the bytes, so a missing or additional member
    // fails too.
    EXPECT_EQ(second, first);
}

TEST(GameDataTool, MalformedDescriptionsAreRefused) {
    struct Case {
        const char* what;
        ordered_json game;
    };
    // Each description has a single fault. Misspelled names are refused rather than ignored, and
    // so is "Bgm.dat", which differs from "BGM.dat" only in case. 1 << 33 does not fit a 32-bit
    // word, and "123" leaves half a byte over.
    const Case cases[] = {
        {"unknown key", {{"sistem", ordered_json::object()}}},
        {"unknown table", {{"tables", {{"Bgm.dat", ordered_json::array()}}}}},
        {"unknown field", {{"tables", {{"BGM.dat", ordered_json::array({{{"fille", "x"}}})}}}}},
        {"text too long",
         {{"tables", {{"BGM.dat", ordered_json::array({{{"file", std::string(32, 'x')}}})}}}}},
        {"text not of the code page",
         {{"tables", {{"BGM.dat", ordered_json::array({{{"file", "\ud55c"}}})}}}}},
        {"not a number", {{"system", {{"screenWidth", "800"}}}}},
        {"too many words", {{"system", {{"argVars", ordered_json::array({1, 2, 3, 4, 5, 6, 7, 8, 9})}}}}},
        {"a word too large", {{"system", {{"screenWidth", 1LL << 33}}}}},
        {"odd hex", {{"tables", {{"BGM.dat", {{"hex", "123"}}}}}}},
        {"hex record too long",
         {{"tables", {{"MusicMode.dat", ordered_json::array({{{"hex", "0102030405"}}})}}}}},
        {"code page", {{"codepage", 1252}}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(BuildError(c.game).empty()) << c.what;
}

TEST(GameDataTool, TheCommandBuildsAndDumpsAFolder) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir.file("game.json"), SmallGame().dump()));
    std::string tool = testsupport::BuildPath("tools/gamedata");
    // The folder does not exist yet, so the build command has to create it.
    std::string out = dir.file("Config");
    ASSERT_EQ(std::system((tool + " build " + dir.file("game.json") + " " + out).c_str()), 0);
    EXPECT_EQ(testsupport::ReadFile(out + "/BGM.dat").size(), 208u);
    ASSERT_EQ(std::system((tool + " dump " + out + " > " + dir.file("dump.json")).c_str()), 0);
    ordered_json dumped = ordered_json::parse(testsupport::ReadFile(dir.file("dump.json")));
    EXPECT_EQ(dumped["system"]["caption"], "Zeral demo");
    EXPECT_EQ(dumped["tables"]["Char.dat"][1]["name"], "\u7530\u4e2d");
    // Failure must show in the exit status, which is what a calling script sees. The expected
    // complaint on stderr is discarded to keep the test output readable.
    EXPECT_NE(std::system((tool + " build " + dir.file("missing.json") + " " + out + " 2>/dev/null").c_str()),
              0);
    EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
}

}  // namespace
