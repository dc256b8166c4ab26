/*
 * Exercises the loader of the game's tables from disk to the globals it fills. A test alters a
 * JSON description of a small game, the fixture writes it as files into a scratch folder, and
 * LoadGameData turns those files into g_system, the table pointers, the record counts and the
 * button table. Results are read straight from those globals, which a later load in the same test
 * replaces and the fixture's TearDown frees. Message boxes are caught in boxes_, which keeps
 * growing until a test clears it, so tests that count boxes over several loads clear it in
 * between.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "tests/game/data/gamedata/game_fixture.h"
#include "tools/pac/pac_writer.h"

namespace {

using nlohmann::ordered_json;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class GameDataTest : public GameFolderTest {};

TEST_F(GameDataTest, LoadsAGameWithoutTheOptionalTables) {
    ASSERT_EQ(LoadGame(SmallGame()), 1);
    EXPECT_STREQ(g_system.appName, "Zeral");
    EXPECT_EQ(g_system.screenWidth, 800);
    EXPECT_EQ(g_system.bgmCount, 2);
    EXPECT_EQ(g_system.visualCount, 2);
    EXPECT_EQ(g_system.charCount, 2);
    EXPECT_EQ(g_system.fontColorCount, 3);
    EXPECT_STREQ(g_bgmTable[0].file, "bgm01.ogg");
    EXPECT_EQ(g_bgmTable[1].loopPoint, 1000);
    EXPECT_STREQ(g_visualTable[1].overlay, "o.png");
    // A table whose file is absent loads as zero records and is no error. The member name is
    // printed on failure, since the loop would otherwise not tell which table broke.
    for (int table : {TABLE_CGMODE, TABLE_MUSICMODE, TABLE_REPLAYMODE, TABLE_EVENTMODE, TABLE_EVENTSHEET,
                      TABLE_SYSTEMVOICE, TABLE_EVENT, TABLE_EVENTGROUP}) {
        EXPECT_EQ(g_tableRecords[table], 0) << kTables[table].member;
    }
    EXPECT_EQ(g_cgModeTable, nullptr);
    EXPECT_EQ(g_eventTable, nullptr);
    EXPECT_EQ(g_eventStates, nullptr);
    EXPECT_EQ(g_system.eventCount, 0);
    EXPECT_NE(g_flags, nullptr);
    // With no voice switches, system voices or event sheet, the table holds the fixed entries plus
    // four buttons for each of the three font colours, 12 in all.
    EXPECT_EQ(g_system.buttonCount, BUTTON_FIXED_COUNT + 4 * 3);
    ASSERT_NE(g_buttonObjects, nullptr);
    for (int i = 0; i < g_system.buttonCount; ++i)
        EXPECT_EQ(g_buttonObjects[i], nullptr);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(GameDataTest, AnEventReserveIsAddedOnlyWhenThereAreEvents) {
    ordered_json game = SmallGame();
    game["system"]["eventReserve"] = 5;
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(g_system.eventCount, 0);
    EXPECT_EQ(g_eventStates, nullptr);

    // The second load has one event and the reserve of 5 still set, so eventCount becomes 1 + 5 =
    // 6, while the record count stays at the one record the file holds.
    game["tables"]["Event.dat"] = ordered_json::array({{{"kind", 1}, {"title", "a"}}});
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(g_system.eventCount, 6);
    EXPECT_EQ(g_tableRecords[TABLE_EVENT], 1);
    EXPECT_NE(g_eventStates, nullptr);
}

TEST_F(GameDataTest, ReservesRaiseTheSlotCountsButNotTheRecords) {
    // The reserves are added to what the files hold: music 2 + 3 = 5, visuals 2 + 4 = 6, and
    // replays 0 + 2 = 2 although there is no replay table at all.
    ordered_json game = SmallGame();
    game["system"]["bgmReserve"] = 3;
    game["system"]["visualReserve"] = 4;
    game["system"]["replayReserve"] = 2;
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(g_system.bgmCount, 5);
    EXPECT_EQ(g_system.visualCount, 6);
    EXPECT_EQ(g_system.replayModeCount, 2);
    EXPECT_EQ(g_tableRecords[TABLE_BGM], 2);
    EXPECT_EQ(g_tableRecords[TABLE_VISUAL], 2);
    EXPECT_NE(TableRecord(g_bgmTable, TABLE_BGM, 1), nullptr);
    // Index 2 is a valid slot of the five but has no record behind it. TableRecord checks against
    // g_tableRecords and not the raised count, so code walking the slots must expect null.
    EXPECT_EQ(TableRecord(g_bgmTable, TABLE_BGM, 2), nullptr);
    EXPECT_EQ(TableRecord(g_bgmTable, TABLE_BGM, -1), nullptr);
    // The persistent arrays have the raised sizes (the sanitizer would see a write past them).
    g_bgmHeard[4] = 1;
    g_cgSeen[5] = 1;
    g_replaySeen[1] = 1;
}

TEST_F(GameDataTest, APartialLastRecordIsNotCounted) {
    ordered_json game = SmallGame();
    // A music record takes 104 bytes, so 250 bytes hold two whole records and 42 bytes that are
    // dropped. The hex digits repeat without a zero byte, which leaves both text fields without a
    // terminator of their own.
    game["tables"]["BGM.dat"] = {{"hex", std::string(250 * 2, '4')}};
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(g_system.bgmCount, 2);
    // Texts of a record are terminated even when the file filled them.
    EXPECT_EQ(std::strlen(g_bgmTable[0].file), 31u);
    EXPECT_EQ(std::strlen(g_bgmTable[1].title), 63u);
}

TEST_F(GameDataTest, TheSystemRecordIsTerminatedAndItsLoaderWordsAreIgnored) {
    ordered_json game = SmallGame();
    std::string bytes(SYSTEM_DATA_SIZE, 'A');
    // Only the leading text part stays filled. The numbers behind it must be zero, because
    // reserves and counts read as 'A' bytes would be huge and the load would be refused before the
    // texts could be checked.
    std::memset(&bytes[0x380], 0, SYSTEM_DATA_SIZE - 0x380);
    std::string hex;
    char pair[3];
    for (char c : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would print more
        // than the two digits that pair has room for.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    // Count words of the file must not survive: bgmCount (+0x900), and eventCount (+0x930) of a game
    // without Event.dat, which the loader never writes itself.
    hex.replace(0x900 * 2, 8, "e7030000");
    // Offsets are doubled because a byte takes two hex digits, and the eight digits replace one
    // little-endian 32-bit word: 999 for the music count above, 7 here. After the load the counts
    // must be 2 and 0, taken from the tables.
    hex.replace(0x930 * 2, 8, "07000000");
    game["system"] = {{"hex", hex}};
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(std::strlen(g_system.appName), 127u);
    EXPECT_EQ(std::strlen(g_system.caption), 255u);
    EXPECT_EQ(std::strlen(g_system.defaultFont), 127u);
    EXPECT_EQ(g_system.bgmCount, 2);
    EXPECT_EQ(g_system.eventCount, 0);
    EXPECT_EQ(g_eventStates, nullptr);
}

TEST_F(GameDataTest, TextsThatFillTheirFieldsEndOnAWholeCharacter) {
    // Every field filled with the double-byte character "\x82\xA0": the terminator takes the place of
    // a whole character, never of its trail byte alone.
    auto filled = [](size_t bytes) {
        std::string hex;
        for (size_t i = 0; i < bytes; i += 2)
            hex += "82a0";
        return hex;
    };
    ordered_json game = SmallGame();
    std::string system = filled(0x380) + std::string((SYSTEM_DATA_SIZE - 0x380) * 2, '0');
    game["system"] = {{"hex", system}};
    game["tables"]["BGM.dat"] = {{"hex", filled(104)}};
    // 180 bytes are one whole button record, so button 0 is the entry with full texts.
    game["tables"]["Button.dat"] = {{"hex", filled(180)}};
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(std::strlen(g_system.caption), 254u);
    EXPECT_EQ(std::strlen(g_system.appName), 126u);
    EXPECT_EQ(std::strlen(g_bgmTable[0].file), 30u);
    EXPECT_EQ(std::strlen(g_bgmTable[0].title), 62u);
    EXPECT_EQ(std::strlen(GetButton(0)->ani), 30u);
    EXPECT_EQ(std::strlen(GetButton(0)->help), 126u);
}

TEST_F(GameDataTest, AShortSystemRecordLeavesTheRestZero) {
    ordered_json game = SmallGame();
    // Five bytes are far less than a system record. They land at its very start, which is
    // reserved0, and the fields they do not reach read as zero instead of failing the load.
    game["system"] = {{"hex", "5a6572616c"}};  // "Zeral"
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_STREQ(g_system.reserved0, "Zeral");
    EXPECT_EQ(g_system.screenWidth, 0);
}

TEST_F(GameDataTest, ButtonGroupBasesFollowTheTables) {
    ordered_json game = SmallGame();
    // Two is the highest value this game allows, since the count may not exceed its two
    // characters.
    game["system"]["voiceSwitchCount"] = 2;
    game["tables"]["SystemVoice.dat"] =
        ordered_json::array({{{"voiceChar", 7}, {"flag", 3}}, {{"voiceChar", 9}}});
    ordered_json sheet = ordered_json::array();
    for (int i = 0; i < 10; ++i)
        sheet.push_back({{"event", i}, {"x", 10 * i}, {"y", 20 + i}});
    game["tables"]["EventSheet.dat"] = sheet;
    ASSERT_EQ(LoadGame(game), 1);
    // Each group starts where the one before ends: 147 fixed entries, then 3 colours of 4 buttons
    // up to 159, 2 voice switches up to 161, 2 system voices up to 163, and 10 sheet cells up to
    // 173.
    EXPECT_EQ(g_system.fontColorButtonBase, 147);
    EXPECT_EQ(g_system.voiceSwitchButtonBase, 159);
    EXPECT_EQ(g_system.systemVoiceButtonBase, 161);
    EXPECT_EQ(g_system.eventSheetButtonBase, 163);
    EXPECT_EQ(g_system.buttonCount, 173);

    // Entry 156 is the second of the four buttons of the third colour, the slider for its green
    // part. The fourth button of a colour, such as 150, is a plain one and has no target.
    const ButtonEntry* green = GetButton(147 + 4 * 2 + 1);
    EXPECT_EQ(green->kind, BTN_CONFIGSLIDER);
    EXPECT_EQ(green->target, &g_fontColors[2].g);
    EXPECT_EQ(green->value, 16);
    EXPECT_EQ(GetButton(147 + 3)->kind, BTN_CONFIG);
    EXPECT_EQ(GetButton(147 + 3)->target, nullptr);
    EXPECT_EQ(GetButton(160)->target, &g_voiceSwitches[1]);
    EXPECT_EQ(GetButton(160)->value, 1);
    // Button 162 is the second system voice. Its value is the voiceChar of its record, 9, and not
    // its index 1, whereas a voice switch carries its index.
    EXPECT_EQ(GetButton(162)->target, &g_config.systemVoiceChar);
    EXPECT_EQ(GetButton(162)->value, 9);
    // The last cell, 163 + 9, takes its place from sheet record 9: x is 10 * 9 = 90 and y is 20 +
    // 9 = 29. The next id, 173, is one past the end and gives null.
    const ButtonEntry* cell = GetButton(172);
    EXPECT_EQ(cell->kind, BTN_EVENTSHEET);
    EXPECT_EQ(cell->x, 90);
    EXPECT_EQ(cell->y, 29);
    EXPECT_STREQ(cell->ani, "EventSheetButton.ani");
    EXPECT_EQ(cell->cellOff, -1);
    EXPECT_EQ(cell->cellHover, -1);
    EXPECT_EQ(GetButton(173), nullptr);
    EXPECT_EQ(GetButton(-1), nullptr);
}

TEST_F(GameDataTest, TheBaseCaseOfTheButtonTableCounts) {
    // fontColorCount 3, voiceSwitchCount 5, systemVoiceCount 2, eventSheetCount 10.
    ordered_json game = SmallGame();
    ordered_json chars = ordered_json::array();
    for (int i = 0; i < 5; ++i)
        chars.push_back({{"name", "c" + std::to_string(i)}, {"voiceSwitch", i}});
    // Five characters are needed here because a voiceSwitchCount of 5 is refused when there are
    // fewer.
    game["tables"]["Char.dat"] = chars;
    game["system"]["voiceSwitchCount"] = 5;
    game["tables"]["SystemVoice.dat"] = ordered_json::array({{{"voiceChar", 1}}, {{"voiceChar", 2}}});
    game["tables"]["EventSheet.dat"] = ordered_json::array();
    for (int i = 0; i < 10; ++i)
        game["tables"]["EventSheet.dat"].push_back({{"event", i}});
    ASSERT_EQ(LoadGame(game), 1);
    // The same sums as for the smaller game, with five switches: 147 + 12 = 159, + 5 = 164, + 2 =
    // 166, + 10 = 176.
    EXPECT_EQ(g_system.fontColorButtonBase, 147);
    EXPECT_EQ(g_system.voiceSwitchButtonBase, 159);
    EXPECT_EQ(g_system.systemVoiceButtonBase, 164);
    EXPECT_EQ(g_system.eventSheetButtonBase, 166);
    EXPECT_EQ(g_system.buttonCount, 176);
}

TEST_F(GameDataTest, TheFixedEntriesCarryTheirSettings) {
    ordered_json game = SmallGame();
    // The file gives an entry its place, animation, cells and help text, while kind, target, value
    // and masks come from the program. That is why buttons without a record here, such as 1, 56
    // and 146, still have their targets.
    game["tables"]["Button.dat"] = ordered_json::array(
        {{{"id", 30}, {"ani", "AutoSlider.ani"}, {"cellHover", 128}},
         {{"id", 93}, {"x", 300}, {"y", 40}, {"ani", "Slider.ani"}, {"cellHover", 256}, {"help", "speed"}}});
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ(GetButton(1)->target, &g_config.controlBarPinned);
    EXPECT_EQ(GetButton(30)->target, &g_config.autoSpeed);
    EXPECT_EQ(GetButton(30)->kind, BTN_AUTOSLIDER);
    EXPECT_EQ(GetButton(30)->waitMask, 0xFFFFFFFFu);
    const ButtonEntry* speed = GetButton(93);
    EXPECT_EQ(speed->target, &g_config.textSpeed);
    EXPECT_EQ(speed->value, 32);
    EXPECT_EQ(speed->x, 300);
    EXPECT_EQ(speed->cellHover, 256);
    EXPECT_STREQ(speed->help, "speed");
    EXPECT_EQ(GetButton(122)->target, &g_config.stopVoiceOnAdvance);
    EXPECT_EQ(GetButton(122)->value, 0);
    EXPECT_EQ(GetButton(56)->target, &g_config.cursorMode);
    EXPECT_EQ(GetButton(56)->value, 2);
    EXPECT_EQ(GetButton(146)->target, &g_config.actionShift);
    EXPECT_EQ(GetButton(146)->value, 4);
    EXPECT_EQ(GetButton(119)->target, &g_config.systemVoiceVolume);
    for (int id = 49; id <= 51; ++id) {
        EXPECT_EQ(GetButton(id)->waitMask, 0u);
        EXPECT_EQ(GetButton(id)->modeMask, 0u);
    }
    EXPECT_EQ(GetButton(13)->kind, BTN_SAVESLOT);
    EXPECT_EQ(GetButton(0)->modeMask, 0x1F00A021u);
    // Records not in the file are zero: no animation, so no control.
    EXPECT_EQ(GetButton(2)->ani[0], '\0');
}

// Places at the ends of the int range are brought within the table's bound, so that the walk of the
// keys between them (differences of places) and the settings' page layout (places plus page heights)
// stay in range; places within the bound are kept.
TEST_F(GameDataTest, ButtonPlacesAreBoundedAndTheKeysWalkBetweenTheExtremes) {
    // The lowest int is written as a difference because 2147483648 does not fit an int, so the
    // negated literal would have a wider type.
    const int kMax = 2147483647, kMin = -kMax - 1;
    ordered_json game = SmallGame();
    game["tables"]["Button.dat"] = ordered_json::array(
        {{{"id", 52}, {"x", kMin}, {"y", kMin}, {"ani", "b.ani"}},
         {{"id", 53}, {"x", kMax}, {"y", kMin}, {"ani", "b.ani"}},
         {{"id", 54}, {"x", 0}, {"y", kMax}, {"ani", "b.ani"}},
         {{"id", 55}, {"x", -300}, {"y", 40}, {"ani", "b.ani"}},
         {{"id", 115}, {"x", kMax}, {"y", kMax}, {"ani", "Slider.ani"}, {"cellHover", kMax}}});
    ASSERT_EQ(LoadGame(game), 1);
    const int limit = BUTTON_POSITION_LIMIT;
    EXPECT_EQ(GetButton(52)->x, -limit);
    EXPECT_EQ(GetButton(52)->y, -limit);
    EXPECT_EQ(GetButton(53)->x, limit);
    EXPECT_EQ(GetButton(54)->y, limit);
    EXPECT_EQ(GetButton(55)->x, -300);
    EXPECT_EQ(GetButton(55)->y, 40);
    // The track width of a slider is held to the same limit as the places.
    EXPECT_EQ(GetButton(115)->cellHover, limit);
    // Tells the key walk where a button is, or returns false to have it passed over. A button
    // without an animation is no control, so the many zero records of this table do not count as
    // buttons at (0, 0).
    auto place = [](int id, int* x, int* y) {
        const ButtonEntry* e = GetButton(id);
        if (!e || !e->ani[0]) return false;
        *x = e->x;
        *y = e->y;
        return true;
    };
    const int end = g_system.buttonCount;
    // Rows further apart than any screen are not next to each other; a row's own ends wrap.
    EXPECT_EQ(NearestButtonRow(52, 0, end, true, place), -1);
    // Buttons 52 and 53 are alone in the row at -limit. So 53 is the answer from 52 with either
    // value of the flag, and from 53 the walk comes back round to 52.
    EXPECT_EQ(NearestButtonInRow(52, 0, end, true, place), 53);
    EXPECT_EQ(NearestButtonInRow(53, 0, end, true, place), 52);
    EXPECT_EQ(NearestButtonInRow(52, 0, end, false, place), 53);
    EXPECT_EQ(NearestButtonRow(54, 0, end, false, place), -1);
}

TEST_F(GameDataTest, AShortButtonFileLeavesTheLaterRecordsZero) {
    ordered_json game = SmallGame();
    // The file is overwritten after WriteGame, and LoadGameData is called directly, because
    // LoadGame would write the description's own Button.dat over it again.
    WriteGame(game);
    std::string record(180, '\0');
    record[0] = 7;
    // One whole record and half of another, 270 bytes. Unlike in the music table, the half record
    // is used: button 1 gets its x from the first bytes. Entries beyond the file stay zero, up to
    // 158, the last of the 147 + 12 buttons.
    testsupport::WriteFile(dir_.file("Config/Button.dat"), record + record.substr(0, 90));
    ASSERT_EQ(LoadGameData(), 1);
    EXPECT_EQ(GetButton(0)->x, 7);
    EXPECT_EQ(GetButton(1)->x, 7);
    EXPECT_EQ(GetButton(2)->x, 0);
    EXPECT_EQ(GetButton(158)->x, 0);
}

TEST_F(GameDataTest, ASliderWithoutATrackWidthIsRefused) {
    ordered_json game = SmallGame();
    // For a slider, cellHover is the width of its track, and a load with a shown slider whose
    // width is zero or negative fails with the button table's message.
    game["tables"]["Button.dat"] =
        ordered_json::array({{{"id", 115}, {"ani", "Slider.ani"}, {"cellHover", 0}}});
    EXPECT_EQ(LoadGame(game), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], GetEdition().Text(TEXT_BUTTON_TABLE_FAILED));
    // A font-colour slider too.
    boxes_.clear();
    // Button 148 is the second entry of the first colour group, which starts at 147, so this
    // reaches a slider outside the fixed entries.
    game["tables"]["Button.dat"] =
        ordered_json::array({{{"id", 148}, {"ani", "Slider.ani"}, {"cellHover", -4}}});
    EXPECT_EQ(LoadGame(game), 0);
    EXPECT_EQ(boxes_.size(), 1u);
    // A slider that is never shown needs no width.
    game["tables"]["Button.dat"] = ordered_json::array({{{"id", 115}, {"cellHover", 0}}});
    EXPECT_EQ(LoadGame(game), 1);
}

TEST_F(GameDataTest, MissingMembersFailWithTheirMessages) {
    WriteGame(SmallGame());
    // The member is removed after writing, since WriteGame would put it back. A missing required
    // table stops the load with one box that names the file.
    RemoveMember("Char.dat");
    EXPECT_EQ(LoadGameData(), 0);
    char expected[256];
    std::snprintf(expected, sizeof expected, GetEdition().Text(TEXT_TABLE_OPEN_FAILED), "Char.dat");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], expected);

    boxes_.clear();
    WriteGame(SmallGame());
    RemoveMember("Button.dat");
    EXPECT_EQ(LoadGameData(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], GetEdition().Text(TEXT_BUTTON_TABLE_FAILED));

    // No System.dat, or no configuration group at all: 0 without a message.
    boxes_.clear();
    WriteGame(SmallGame());
    RemoveMember("System.dat");
    EXPECT_EQ(LoadGameData(), 0);
    platform::RemoveFile(dir_.file("Config/BGM.dat"));
    // The whole folder is moved away, so no configuration source is left. Both this and the
    // missing System.dat must return 0 while boxes_ stays empty.
    std::string moved = dir_.file("Elsewhere");
    ASSERT_TRUE(platform::RenameFile(dir_.file("Config"), moved));
    EXPECT_EQ(LoadGameData(), 0);
    EXPECT_TRUE(boxes_.empty());
}

// The entry's box says only that the settings did not load, which a player takes for
// "Save\Config.dat": the log names the archive, once.
TEST_F(GameDataTest, AConfigurationArchiveThatCannotBeMountedIsNamedOnStderr) {
    // The length is passed because the text contains zero bytes; without it the string would end
    // after "PAC".
    const std::string damaged = std::string("PAC\0\1\0\0\0", 8) + std::string(24, 'x');
    const struct {
        const char* name;
        bool archive;  // a damaged "Config.pac" is there
        bool folder;   // the folder "Config" is there
        int loads;
        const char* said;
    } cases[] = {
        {"damaged", true, false, 0,
         "archives: \"Config.pac\" is damaged and is not mounted; the game data cannot be read\n"},
        {"absent", false, false, 0,
         "archives: \"Config.pac\" (nor a folder \"Config\") is not found; the game data cannot be read\n"},
        // The folder stands in: nothing is said here (the mount of the archives names it later).
        {"damaged beside the folder", true, true, 1, ""},
    };
    for (const auto& c : cases) {
        // Both sources are removed before every case, so that what one case left behind cannot let
        // the next one load.
        platform::RemoveFile(dir_.file("Config.pac"));
        ASSERT_EQ(std::system(("rm -rf '" + dir_.file("Config") + "'").c_str()), 0);
        if (c.folder) WriteGame(SmallGame());
        if (c.archive) {
            ASSERT_TRUE(testsupport::WriteFile(dir_.file("Config.pac"), damaged));
        }
        // Capturing starts after the files are set up, so the comparison covers only what the load
        // itself prints. The comparison is exact, which also proves that the message appears just
        // once.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGameData(), c.loads) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.name;
        EXPECT_TRUE(boxes_.empty()) << c.name << ": the entry shows the box";
    }
}

TEST_F(GameDataTest, BadCountsAndReservesAreRefused) {
    struct Case {
        const char* field;
        int value;
    };
    // A voiceSwitchCount of 3 is one more than the characters. The largest bgmReserve would
    // overflow an int when the two records are added; 1 << 30 visuals would not, yet they are
    // refused as well.
    const Case cases[] = {
        {"bgmReserve", -1},         {"visualReserve", -3},      {"replayReserve", -1},
        {"eventReserve", -1},       {"voiceSwitchCount", -1},   {"voiceSwitchCount", 3},
        {"bgmReserve", 0x7FFFFFFF}, {"visualReserve", 1 << 30},
    };
    for (const Case& c : cases) {
        ordered_json game = SmallGame();
        // An event has to exist, because eventReserve is only taken into account when there are
        // events.
        game["tables"]["Event.dat"] = ordered_json::array({{{"kind", 0}}});
        game["system"][c.field] = c.value;
        EXPECT_EQ(LoadGame(game), 0) << c.field << " " << c.value;
        EXPECT_EQ(GetButton(0), nullptr);
    }
    // The Event.dat of the loop is still in the folder, since WriteGame overwrites files but
    // deletes none. It does no harm here, as no eventReserve is set.
    ordered_json game = SmallGame();
    game["system"]["voiceSwitchCount"] = 2;  // as many as there are characters
    EXPECT_EQ(LoadGame(game), 1);
}

TEST_F(GameDataTest, UpdateArchivesAndFoldersOverrideTheConfiguration) {
    WriteGame(SmallGame());
    // "Update2" as a folder stands in for a missing "Update2.pac" and wins over "Config".
    ordered_json update = {{"tables", {{"Visual.dat", ordered_json::array({{{"image", "new.png"}}})}}}};
    WriteGame(update, "Update2");
    // "Update.pac" holds a BGM.dat of its own.
    gamedata::Members members;
    std::string error;
    // Three records, two of them empty, make the count differ from the two in "Config", so the
    // check shows which file was read.
    ordered_json music = {
        {"tables",
         {{"BGM.dat",
           ordered_json::array({{{"file", "pac.ogg"}}, ordered_json::object(), ordered_json::object()})}}}};
    ASSERT_TRUE(gamedata::BuildMembers(music.dump(), members, error)) << error;
    std::vector<pac::Member> pacMembers = {
        {"BGM.dat", std::vector<uint8_t>(members["BGM.dat"].begin(), members["BGM.dat"].end())}};
    pac::Options options;
    // Writes the member compressed, so the load has to unpack it and does not merely copy its
    // bytes.
    options.mode = pac::MODE_HUFFMAN;
    ASSERT_TRUE(pac::WriteArchive(dir_.file("Update.pac"), pacMembers, options, &error)) << error;

    ASSERT_EQ(LoadGameData(), 1);
    EXPECT_EQ(g_system.bgmCount, 3);
    EXPECT_STREQ(g_bgmTable[0].file, "pac.ogg");
    EXPECT_EQ(g_system.visualCount, 1);
    EXPECT_STREQ(g_visualTable[0].image, "new.png");
    // Overriding works file by file: neither update source has a Char.dat, so the characters still
    // come from "Config".
    EXPECT_EQ(g_system.charCount, 2);
}

TEST_F(GameDataTest, FreeingIsSafeAfterAPartialLoadAndTwice) {
    WriteGame(SmallGame());
    RemoveMember("ConfigString.dat");
    EXPECT_EQ(LoadGameData(), 0);
    // A failed load does not clean up after itself. The music table read before the missing
    // ConfigString.dat is still there, and the caller has to free it.
    EXPECT_NE(g_bgmTable, nullptr);
    FreeGameData();
    // The second call must find nothing left to release, which holds because the first one resets
    // the pointers to null. TearDown relies on this too, as it frees once more.
    FreeGameData();
    EXPECT_EQ(g_bgmTable, nullptr);
    EXPECT_EQ(g_charTable, nullptr);
    EXPECT_EQ(g_buttonTable, nullptr);
    EXPECT_EQ(g_flags, nullptr);
    EXPECT_EQ(g_tableRecords[TABLE_BGM], 0);
}

TEST_F(GameDataTest, TheWeekdayRule) {
    ASSERT_EQ(LoadGame(SmallGame()), 1);  // newYearWeekday 2, no leap year
    EXPECT_EQ(GetWeekday(3, 1), 5);       // (2 + 1 + 59 - 1) mod 7
    EXPECT_EQ(GetWeekday(1, 1), 2);
    EXPECT_EQ(GetWeekday(1, 8), 2);
    // GetWeekday reads g_system at each call, so the change works without a new load. The leap day
    // moves dates from March on: (2 + 1 + 60 - 1) mod 7 = 6. 29 February itself gives (2 + 29 + 31
    // - 1) mod 7 = 5.
    g_system.leapYear = 1;
    EXPECT_EQ(GetWeekday(3, 1), 6);
    EXPECT_EQ(GetWeekday(2, 29), 5);
    // Months outside the year are taken as the nearest one.
    EXPECT_EQ(GetWeekday(0, 1), GetWeekday(1, 1));
    EXPECT_EQ(GetWeekday(-5, 3), GetWeekday(1, 3));
    EXPECT_EQ(GetWeekday(13, 1), GetWeekday(12, 1));
    EXPECT_EQ(GetWeekday(1000, 1), GetWeekday(12, 1));
    // A day value from a save never leaves 0..6.
    EXPECT_GE(GetWeekday(1, -100), 0);
    // A plain remainder would not be enough for these two: day -100 makes the sum -99, whose
    // remainder in C++ is -1, and the largest int overflows as soon as the new year's weekday is
    // added.
    EXPECT_LE(GetWeekday(1, 0x7FFFFFFF), 6);
}

}  // namespace
