#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/file/huffman.h"
#include "engine/util/list.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/kept_file.h"
#include "game/data/read_marks.h"
#include "tests/game/data/gamedata/game_fixture.h"

namespace {

using nlohmann::ordered_json;

uint32_t WordAt(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
    return v;
}

// The raw sizes of the sections of a configuration file, in file order.
std::vector<uint32_t> SectionSizes(const std::string& file) {
    std::vector<uint32_t> sizes;
    size_t pos = 4;
    while (pos + 8 <= file.size()) {
        sizes.push_back(WordAt(file, pos));
        pos += 8 + WordAt(file, pos + 4);
    }
    return sizes;
}

class ConfigTest : public GameFolderTest {
protected:
    void Start(const ordered_json& game) {
        // Each test is a fresh run: no file left alone, and no failure counted or said, by an earlier one.
        ResetConfigGlobals();
        ResetKeptFileFailures();
        ASSERT_EQ(LoadGame(game), 1);
        platform::MakeFolder(dir_.file("Save"));
    }
    std::string ConfigFile() { return testsupport::ReadFile(dir_.file("Save/Config.dat")); }
};

TEST_F(ConfigTest, AFreshStartHasEveryDefault) {
    Start(SmallGame());
    EXPECT_EQ(LoadConfig(), 0);
    EXPECT_FALSE(platform::FileExists(dir_.file("Save/Config.dat.bad")));
    std::string font;
    ASSERT_TRUE(platform::FromUtf8Exact("IPA\u30b4\u30b7\u30c3\u30af", font));
    EXPECT_EQ(std::string(g_config.fontFace), font);
    const uint8_t keys[8] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x2E, 0};
    EXPECT_EQ(std::memcmp(g_config.keyMap, keys, sizeof keys), 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(g_config.padMap[k], k);
    EXPECT_EQ(g_config.useDirect3D, 1);
    EXPECT_EQ(g_config.windowX, -1);
    EXPECT_EQ(g_config.lastSavedSlot, -1);
    EXPECT_EQ(g_config.systemVoiceChar, -1);
    EXPECT_EQ(g_config.focusConfig, 115);
    EXPECT_EQ(g_config.actionShift, 2);
    EXPECT_EQ(g_config.textSpeed, 16);
    EXPECT_EQ(g_config.bgmVolume, 64);
    EXPECT_EQ(g_voiceSwitches[0], 1);
    EXPECT_EQ(g_voiceSwitches[1], 1);
    // Colour 0 is white (16 x 16 capped at 255), colour 1 all zero gives blue 1, never 0.
    EXPECT_EQ(g_charColours[0], 0xFFFFFF);
    EXPECT_EQ(g_charColours[1], 0x000001);
    EXPECT_EQ(SaveConfig(), 1);
    EXPECT_EQ(WordAt(ConfigFile(), 0), 100u);
}

TEST_F(ConfigTest, TheDefaultFontIsCutOnACharacterBoundary) {
    ordered_json game = SmallGame();
    // Double-byte characters after one ASCII letter fill 31 bytes exactly; after two, the character that
    // would reach byte 32 is left out whole.
    std::string name = "a";
    for (int i = 0; i < 20; ++i)
        name += "\u3042";
    game["system"]["defaultFont"] = name;
    Start(game);
    LoadConfig();
    EXPECT_EQ(std::strlen(g_config.fontFace), 31u);
    game["system"]["defaultFont"] = "a" + name;
    Start(game);
    LoadConfig();
    EXPECT_EQ(std::strlen(g_config.fontFace), 30u);
}

TEST_F(ConfigTest, WrittenReadAndWrittenAgainIsByteIdentical) {
    ordered_json game = SmallGame();
    game["tables"]["Event.dat"] = ordered_json::array({{{"kind", 1}}, {{"kind", 2}}});
    game["system"]["eventReserve"] = 1;
    Start(game);
    LoadConfig();
    g_config.textSpeed = 3;
    g_config.slotMarks[5] = 1;
    g_config.windowX = 120;
    g_flags[999] = 7;
    g_bgmHeard[1] = 1;
    g_cgSeen[0] = 1;
    g_voiceSwitches[1] = 0;
    g_fontColors[2].r = 9;
    g_eventStates[2] = 2;
    ASSERT_EQ(SaveConfig(), 1);
    std::string first = ConfigFile();

    SetConfigDefaults();
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.textSpeed, 3);
    EXPECT_EQ(g_config.slotMarks[5], 1);
    EXPECT_EQ(g_config.windowX, 120);
    EXPECT_EQ(g_flags[999], 7);
    EXPECT_EQ(g_bgmHeard[1], 1);
    EXPECT_EQ(g_cgSeen[0], 1);
    EXPECT_EQ(g_voiceSwitches[1], 0);
    EXPECT_EQ(g_fontColors[2].r, 9);
    EXPECT_EQ(g_eventStates[2], 2);
    ASSERT_EQ(SaveConfig(), 1);
    EXPECT_EQ(ConfigFile(), first);
    // Block, flags, music, pictures, voice switches, colours, font colours, events: no replay section.
    std::vector<uint32_t> sizes = {1368, 4000, 8, 8, 8, 8, 3 * 76, 12};
    EXPECT_EQ(SectionSizes(first), sizes);
}

TEST_F(ConfigTest, AnEmptySectionIsNeitherWrittenNorRead) {
    // No ReplayMode.dat and no reserve: the sections after it must still be found.
    Start(SmallGame());
    LoadConfig();
    g_voiceSwitches[0] = 0;
    g_charColours[1] = 0x123456;
    ASSERT_EQ(SaveConfig(), 1);
    SetConfigDefaults();
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_voiceSwitches[0], 0);
    EXPECT_EQ(g_charColours[1], 0x123456);
}

TEST_F(ConfigTest, RecordsAddedWithinTheReserveKeepTheFileLoading) {
    ordered_json game = SmallGame();
    game["system"]["bgmReserve"] = 3;
    Start(game);
    LoadConfig();
    g_bgmHeard[1] = 1;
    g_voiceSwitches[1] = 0;
    ASSERT_EQ(SaveConfig(), 1);
    // The update brings two more pieces of music and a reserve two smaller.
    game["tables"]["BGM.dat"].push_back({{"file", "bgm03.ogg"}});
    game["tables"]["BGM.dat"].push_back({{"file", "bgm04.ogg"}});
    game["system"]["bgmReserve"] = 1;
    Start(game);
    EXPECT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_bgmHeard[1], 1);
    EXPECT_EQ(g_voiceSwitches[1], 0);
}

TEST_F(ConfigTest, ASectionOfAnotherSizeStopsTheLoadAndKeepsTheFile) {
    Start(SmallGame());
    LoadConfig();
    g_config.textSpeed = 5;
    g_flags[3] = 1;
    g_voiceSwitches[0] = 0;
    ASSERT_EQ(SaveConfig(), 1);
    std::string original = ConfigFile();
    // A third piece of music beyond any reserve.
    ordered_json game = SmallGame();
    game["tables"]["BGM.dat"].push_back({{"file", "bgm03.ogg"}});
    Start(game);
    EXPECT_EQ(LoadConfig(), 0);
    EXPECT_EQ(g_config.textSpeed, 5);  // the sections before the fault stay loaded
    EXPECT_EQ(g_flags[3], 1);
    EXPECT_EQ(g_voiceSwitches[0], 1);  // the rest keep their defaults
    EXPECT_EQ(testsupport::ReadFile(dir_.file("Save/Config.dat.bad")), original);
}

TEST_F(ConfigTest, DamagedFilesGiveDefaultsAndAreKept) {
    Start(SmallGame());
    LoadConfig();
    g_config.textSpeed = 5;
    ASSERT_EQ(SaveConfig(), 1);
    const std::string good = ConfigFile();
    ASSERT_EQ(SectionSizes(good)[0], 1368u);
    const uint32_t firstPacked = WordAt(good, 8);

    auto with = [&good](size_t offset, uint32_t value) {
        std::string bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = static_cast<char>(value >> (8 * k));
        return bytes;
    };
    // The first section's packed bytes cut short, with a packed size that says so; the sections after
    // it are whole and in their place.
    auto shortPacked = [&good, firstPacked](uint32_t cut) {
        std::string bytes = good.substr(0, 8);
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((firstPacked - cut) >> (8 * k));
        bytes += good.substr(12, firstPacked - cut);
        return bytes + good.substr(12 + firstPacked);
    };
    struct Case {
        const char* what;
        std::string bytes;
        int textSpeed;  // after the load
    };
    const Case cases[] = {
        {"packed size shorter than its data", shortPacked(1), 16},
        {"packed size of half its data", shortPacked(firstPacked / 2), 16},
        {"another version", with(0, 101), 16},
        {"empty", "", 16},
        {"only the version", good.substr(0, 4), 16},
        {"cut inside the first section", good.substr(0, 12 + firstPacked / 2), 16},
        {"packed size past the end", with(8, 0x7FFFFFF0), 16},
        {"packed size zero", with(8, 0), 16},
        {"raw size of another size", with(4, 1367), 16},
        {"cut inside a later section", good.substr(0, good.size() - 3), 5},
    };
    for (const Case& c : cases) {
        platform::RemoveFile(dir_.file("Save/Config.dat.bad"));
        ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Config.dat"), c.bytes));
        EXPECT_EQ(LoadConfig(), 0) << c.what;
        EXPECT_EQ(g_config.textSpeed, c.textSpeed) << c.what;
        EXPECT_EQ(testsupport::ReadFile(dir_.file("Save/Config.dat.bad")), c.bytes) << c.what;
    }
}

TEST_F(ConfigTest, ADeviceOnlyBlockGivesOnlyTheDeviceWords) {
    Start(SmallGame());
    LoadConfig();
    g_config.deviceOnly = 1;
    g_config.useDirect3D = 0;
    g_config.fullScreen = 1;
    g_config.firstController = 0;
    g_config.refreshRate = 75;
    g_config.moviesOff = 1;
    g_config.textSpeed = 2;
    g_flags[0] = 9;
    ASSERT_EQ(SaveConfig(), 1);
    SetConfigDefaults();
    g_flags[0] = 0;
    EXPECT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_config.useDirect3D, 0);
    EXPECT_EQ(g_config.fullScreen, 1);
    EXPECT_EQ(g_config.firstController, 0);
    EXPECT_EQ(g_config.refreshRate, 75);
    EXPECT_EQ(g_config.moviesOff, 1);
    EXPECT_EQ(g_config.deviceOnly, 0);
    EXPECT_EQ(g_config.textSpeed, 16);
    EXPECT_EQ(g_flags[0], 0);
}

TEST_F(ConfigTest, LoadedValuesAreBroughtIntoTheirRanges) {
    ordered_json game = SmallGame();
    game["tables"]["SystemVoice.dat"] = ordered_json::array({{{"voiceChar", 4}}});
    Start(game);
    LoadConfig();
    ConfigBlock& c = g_config;
    c.savePage = 500;
    c.lastSavedSlot = 200;
    c.cursorMode = 7;
    c.bgmVolume = 100;
    c.seVolume = -5;
    c.windowOpacity = 65;
    c.textSpeed = 33;
    c.autoSpeed = -1;
    c.glyphDecoration = 3;
    c.focusConfig = 9999;
    c.focusSave = -2;
    c.focusControlBar = g_system.buttonCount;
    c.padMap[1] = 40;
    c.padMap[11] = 31;
    c.slotMarks[3] = 9;
    c.actionCtrl = 3;
    c.configScroll = -8;
    c.systemVoiceChar = 5;
    std::memset(c.fontFace, 'F', sizeof c.fontFace);
    ASSERT_EQ(SaveConfig(), 1);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(c.savePage, 99);  // the last page: its ten panels show slots 99..108
    EXPECT_EQ(c.lastSavedSlot, 108);
    EXPECT_EQ(c.cursorMode, 2);
    EXPECT_EQ(c.bgmVolume, 64);
    EXPECT_EQ(c.seVolume, 0);
    EXPECT_EQ(c.windowOpacity, 64);
    EXPECT_EQ(c.textSpeed, 32);
    EXPECT_EQ(c.autoSpeed, 0);
    EXPECT_EQ(c.glyphDecoration, 2);
    EXPECT_EQ(c.focusConfig, 115);
    EXPECT_EQ(c.focusSave, 13);
    EXPECT_EQ(c.focusControlBar, 2);
    EXPECT_EQ(c.padMap[1], 1);
    EXPECT_EQ(c.padMap[11], 31);
    EXPECT_EQ(c.slotMarks[3], 1);
    EXPECT_EQ(c.actionCtrl, 4);
    EXPECT_EQ(c.configScroll, 0);
    EXPECT_EQ(c.systemVoiceChar, -1);
    EXPECT_EQ(std::strlen(c.fontFace), 31u);
    c.systemVoiceChar = 4;
    ASSERT_EQ(SaveConfig(), 1);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(c.systemVoiceChar, 4);
    // Texts that fill their fields with double-byte characters end on a whole character.
    for (size_t i = 0; i < sizeof c.fontFace; i += 2)
        std::memcpy(c.fontFace + i, "\x82\xA0", 2);
    for (size_t i = 0; i < sizeof g_fontColors[1].name; i += 2)
        std::memcpy(g_fontColors[1].name + i, "\x82\xA0", 2);
    ASSERT_EQ(SaveConfig(), 1);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(std::strlen(c.fontFace), 30u);
    EXPECT_EQ(std::strlen(g_fontColors[1].name), 62u);
}

// A remembered focus is kept only while it names a button of its own group; another kind's id (a
// control-bar button as the settings' focus) goes back to the default, whatever the table's size.
TEST_F(ConfigTest, EachRememberedFocusIsBoundedByItsOwnGroup) {
    ordered_json game = SmallGame();
    game["tables"]["Event.dat"] = ordered_json::array({{{"kind", 1}, {"title", "e"}}});
    game["tables"]["EventSheet.dat"] = ordered_json::array({{{"event", 0}, {"x", 10}, {"y", 20}}});
    Start(game);
    const int colourSlider = g_system.fontColorButtonBase + 1;
    const int chartCell = g_system.eventSheetButtonBase;
    ASSERT_GE(chartCell, BUTTON_FIXED_COUNT);
    const struct {
        const char* name;
        int32_t ConfigBlock::*field;
        int32_t kept;      // a button of the group
        int32_t foreign;   // a button of another group
        int32_t fallback;  // the default
    } cases[] = {
        {"control bar", &ConfigBlock::focusControlBar, 9, 115, 2},
        {"save", &ConfigBlock::focusSave, 24, 5, 13},
        {"save panel", &ConfigBlock::focusSave, 20, 0, 13},
        {"system bar", &ConfigBlock::focusSystemBar, 25, 44, 27},
        {"auto bar", &ConfigBlock::focusAutoModeBar, 30, 31, 29},
        {"tab bar", &ConfigBlock::focusTabBar, 36, 49, 0},
        {"settings", &ConfigBlock::focusConfig, 93, 5, 115},
        {"settings colour", &ConfigBlock::focusConfig, colourSlider, chartCell, 115},
        {"event chart", &ConfigBlock::focusEventSheet, chartCell, colourSlider, 0},
        {"sound bar", &ConfigBlock::focusSoundBar, 43, 46, 40},
        {"extra bar", &ConfigBlock::focusExtraModeBar, 47, 41, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool foreign : {false, true}) {
            LoadConfig();
            g_config.*c.field = foreign ? c.foreign : c.kept;
            ASSERT_EQ(SaveConfig(), 1);
            ASSERT_EQ(LoadConfig(), 1);
            EXPECT_EQ(g_config.*c.field, foreign ? c.fallback : c.kept);
        }
    }
}

TEST_F(ConfigTest, ASectionThatCodesLargerThanTwiceItsSizeIsKept) {
    // The music section of 64 words holding every byte value once: its code tree alone takes more
    // than its 256 bytes, and the whole codes to more than twice its size.
    ordered_json game = SmallGame();
    game["system"]["bgmReserve"] = 62;
    Start(game);
    LoadConfig();
    ASSERT_EQ(g_system.bgmCount, 64);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(g_bgmHeard);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> expected(bytes, bytes + 256);
    ASSERT_EQ(SaveConfig(), 1);
    const std::string file = ConfigFile();
    // Version, then the block and the flags with their sizes: the music section follows.
    size_t at = 4;
    for (int section = 0; section < 2; ++section)
        at += 8 + WordAt(file, at + 4);
    ASSERT_EQ(WordAt(file, at), 256u);
    EXPECT_GT(WordAt(file, at + 4), 512u);
    std::memset(g_bgmHeard, 0, 256);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 256), expected);
    EXPECT_GT(CHuffman::EncodeCapacity(76), 152u);
}

TEST_F(ConfigTest, ColourValuesFromTheFileAreClampedAndResetRestoresTheTable) {
    Start(SmallGame());
    LoadConfig();
    g_fontColors[1].r = 40;
    g_fontColors[1].g = -3;
    ASSERT_EQ(SaveConfig(), 1);
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_fontColors[1].r, 16);
    EXPECT_EQ(g_fontColors[1].g, 0);
    UpdateCharColours(1);
    EXPECT_EQ(g_charColours[1], 0xFF0000);
    g_fontColors[1].g = 1;
    UpdateCharColours(1);
    EXPECT_EQ(g_charColours[1], 0xFF1000);
    ResetFontColour(1);
    EXPECT_EQ(g_fontColors[1].r, 0);
    EXPECT_EQ(g_charColours[1], 0x000001);
    // Out of range: nothing happens.
    UpdateCharColours(3);
    ResetFontColour(-1);
}

TEST_F(ConfigTest, HugeColourValuesOfTheTableGiveFullIntensity) {
    // FontColor.dat is file data: a value far beyond 16 is full intensity, never a wrapped product.
    ordered_json game = SmallGame();
    game["tables"]["FontColor.dat"][0] = {
        {"name", "x"}, {"r", 0x10000000}, {"g", 0x7FFFFFFF}, {"b", -0x7FFFFFFF}};
    Start(game);
    SetConfigDefaults();
    EXPECT_EQ(g_charColours[0], 0xFFFF00);
}

TEST_F(ConfigTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    Start(SmallGame());
    LoadConfig();
    ASSERT_EQ(SaveConfig(), 1);
    const std::string old = ConfigFile();
    g_config.textSpeed = 3;
    // The temporary file is written whole; only the rename over a non-empty folder fails.
    ASSERT_TRUE(platform::MakeFolder(dir_.file("Save/Folder.dat")));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Folder.dat/inside"), "x"));
    struct Case {
        const char* what;
        const char* path;
        bool sizeLimit;       // files limited to a byte less than the old one: the log's line still fits
        const char* outcome;  // the line's end
    };
    ASSERT_GT(old.size(), 300u);
    // Where no file was, nothing was written: no previous file to keep (a folder is none either).
    const Case cases[] = {
        {"no folder", "NoFolder\\Config.dat", false, "; nothing was written\n"},
        {"the commit fails", "Save\\Folder.dat", false, "; nothing was written\n"},
        {"a file-size limit", "Save\\Config.dat", true, " (File too large); the previous file is kept\n"},
        {"a file-size limit, a first write", "Save\\First.dat", true,
         " (File too large); nothing was written\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int result;
        {
            std::unique_ptr<testsupport::FileSizeLimit> limit;
            if (c.sizeLimit) limit = std::make_unique<testsupport::FileSizeLimit>(old.size() - 1);
            result = SaveConfig(c.path);
        }
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << c.what;
        std::string path = c.path;
        // Named by the game's name and where it is on disk.
        std::string onDisk = dir_.file(path);
        std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
        EXPECT_EQ(log.rfind("save: cannot write \"" + path + "\" at \"" + onDisk + "\"", 0), 0u)
            << c.what << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
        const std::string outcome = c.outcome;
        EXPECT_EQ(log.size() >= outcome.size() ? log.substr(log.size() - outcome.size()) : log, outcome)
            << c.what << ": " << log;
    }
    EXPECT_FALSE(platform::FolderExists(dir_.file("NoFolder")));
    EXPECT_FALSE(platform::FileExists(dir_.file("Save/First.dat")));
    EXPECT_EQ(testsupport::ReadFile(dir_.file("Save/Folder.dat/inside")), "x");
    EXPECT_EQ(ConfigFile(), old);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(dir_.file("Save"), entries));
    EXPECT_EQ(entries.size(), 2u) << "no temporary file is left";
}

// A kept file whose writes keep failing is said once, by its name and where it is on disk, until a write
// of it succeeds; the next failure is said again. Every failure counts for the exit status.
TEST_F(ConfigTest, AKeptFileThatKeepsFailingIsSaidOnceUntilAWriteOfItSucceeds) {
    Start(SmallGame());
    LoadConfig();
    CReadMarks marks;
    marks.LoadReadMarks("a.bin", 2, "Blocked\\Script.dat");
    const int32_t read[2] = {1, 0};
    const struct {
        const char* name;
        std::function<int()> write;
    } cases[] = {
        {"Config.dat", [] { return SaveConfig("Blocked\\Config.dat"); }},
        {"Script.dat", [&] { return marks.SaveReadMarks("a.bin", read, 2, "Blocked\\Script.dat"); }},
    };
    const std::string blocked = dir_.file("Blocked");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetKeptFileFailures();
        // A file where the file's folder should be: no write can succeed there, as root either.
        ASSERT_TRUE(testsupport::WriteFile(blocked, "x"));
        const std::string line = "save: cannot write \"Blocked\\" + std::string(c.name) + "\" at \"" +
                                 blocked + "/" + c.name + "\" (Not a directory); nothing was written\n";
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
        EXPECT_EQ(KeptFileFailures(), 3);
        // Mended: written, and nothing said.
        ASSERT_TRUE(platform::RemoveFile(blocked));
        ASSERT_TRUE(platform::MakeFolder(blocked));
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.write(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Broken again: said again.
        ASSERT_TRUE(platform::RemoveFile(blocked + "/" + c.name));
        ASSERT_EQ(rmdir(blocked.c_str()), 0);
        ASSERT_TRUE(testsupport::WriteFile(blocked, "x"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
        EXPECT_EQ(KeptFileFailures(), 5);
        ASSERT_TRUE(platform::RemoveFile(blocked));
    }
}

TEST_F(ConfigTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    Start(SmallGame());
    const std::string damaged = "\x64\0\0\0damaged";
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Config.dat"), damaged));
    // The copy cannot replace a folder that holds something.
    ASSERT_TRUE(platform::MakeFolder(dir_.file("Save/Config.dat.bad")));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Config.dat.bad/inside"), "x"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadConfig(), 0);
    EXPECT_EQ(SaveConfig(), 0);  // the defaults the start-up writes at once
    EXPECT_EQ(SaveConfig(), 0);  // and the shutdown
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ConfigFile(), damaged);
    EXPECT_NE(log.find("cannot be kept as \"Save\\Config.dat.bad\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Save\\Config.dat\" is not written"), std::string::npos) << log;
    EXPECT_EQ(g_config.textSpeed, 16);

    // Once it can be kept, the next start keeps it and writes the defaults.
    platform::RemoveFile(dir_.file("Save/Config.dat.bad/inside"));
    ASSERT_EQ(rmdir(dir_.file("Save/Config.dat.bad").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadConfig(), 0);
    EXPECT_EQ(SaveConfig(), 1);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testsupport::ReadFile(dir_.file("Save/Config.dat.bad")), damaged);
    EXPECT_NE(log.find("kept as \"Save\\Config.dat.bad\""), std::string::npos) << log;
    EXPECT_NE(ConfigFile(), damaged);
}

// A folder where the file should be does not load, and is said at the start as a damaged file that
// cannot be kept aside is: it is left as it is and never written over.
TEST_F(ConfigTest, AFolderInPlaceOfTheFileIsSaidAsADamagedOne) {
    Start(SmallGame());
    ASSERT_TRUE(platform::MakeFolder(dir_.file("Save/Config.dat")));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadConfig(), 0);
    EXPECT_EQ(SaveConfig(), 0);  // the defaults the start-up writes at once
    EXPECT_EQ(SaveConfig(), 0);  // and the shutdown
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "save: \"Save\\Config.dat\" does not load and cannot be kept as \"Save\\Config.dat.bad\" (Is a "
              "directory); it is left as it is\n"
              "save: \"Save\\Config.dat\" is not written: it does not load and could not be kept aside\n");
    EXPECT_TRUE(platform::FolderExists(dir_.file("Save/Config.dat")));
    EXPECT_FALSE(platform::FileExists(dir_.file("Save/Config.dat.bad")));
    EXPECT_EQ(KeptFileFailures(), 2);
    EXPECT_EQ(g_config.textSpeed, 16);
}

// A file that this user cannot read is not a missing one: it is kept as a damaged one that cannot be
// kept aside, and never written over with the defaults. Run by an unprivileged user (root, which reads
// every file, hands the run to a child process of user "nobody").
TEST_F(ConfigTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    Start(SmallGame());
    g_config.textSpeed = 3;
    ASSERT_EQ(SaveConfig(), 1);
    const std::string old = ConfigFile();
    ASSERT_EQ(chmod(dir_.file("Save/Config.dat").c_str(), 0), 0);
    // The folders let the other user in and write there, so that only the file's mode stands in the way.
    for (const char* folder : {"", "Save"})
        ASSERT_EQ(chmod(dir_.file(folder).c_str(), 0777), 0);
    auto run = [] {
        const int loaded = LoadConfig();
        const int first = SaveConfig(), second = SaveConfig();
        return loaded == 0 && first == 0 && second == 0 && KeptFileFailures() == 2 && g_config.textSpeed == 16
                   ? 0
                   : 1;
    };
    testing::internal::CaptureStderr();
    int result = -1;
    if (geteuid() != 0) {
        result = run();
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? run() : 2);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chmod(dir_.file("Save/Config.dat").c_str(), 0600), 0);
    EXPECT_EQ(result, 0) << log;
    EXPECT_EQ(log,
              "save: \"Save\\Config.dat\" does not load and cannot be kept as \"Save\\Config.dat.bad\" "
              "(Permission denied); it is left as it is\n"
              "save: \"Save\\Config.dat\" is not written: it does not load and could not be kept aside\n");
    EXPECT_EQ(ConfigFile(), old);
    EXPECT_FALSE(platform::FileExists(dir_.file("Save/Config.dat.bad")));
}

TEST(FontList, TheFilterKeepsFixedPitchTrueTypeFacesOfTheCharsetWithShortNames) {
    CList names;
    struct Case {
        const char* name;
        int fixed, covers, trueType;
        bool kept;
    };
    const Case cases[] = {
        {"Gothic", 1, 1, 1, true},
        {"@Gothic", 1, 1, 1, false},
        {"Proportional", 0, 1, 1, false},
        {"Latin", 1, 0, 1, false},
        {"Bitmap", 1, 1, 0, false},
        {"abcdefghijklmnopqrstuvwxyz123", 1, 1, 1, true},    // 29 bytes
        {"abcdefghijklmnopqrstuvwxyz1234", 1, 1, 1, false},  // 30 bytes
        {"", 1, 1, 1, false},
    };
    int kept = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(OnEnumFont(&names, {c.name, c.fixed, c.covers, c.trueType}), 1);
        if (c.kept) {
            ++kept;
            ASSERT_EQ(names.GetCount(), kept) << c.name;
            EXPECT_STREQ(static_cast<char*>(names.GetLast()), c.name);
        }
        EXPECT_EQ(names.GetCount(), kept) << c.name;
    }
    FreeFontNames(&names);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST(FontList, TheInstalledJapaneseFacesAreMeasured) {
    // fonts-ipafont-gothic brings one fixed-pitch and one proportional face.
    CList names;
    ListFonts(&names);
    std::string gothic, pgothic;
    ASSERT_TRUE(platform::FromUtf8Exact("IPA\u30b4\u30b7\u30c3\u30af", gothic));
    ASSERT_TRUE(platform::FromUtf8Exact("IPA P\u30b4\u30b7\u30c3\u30af", pgothic));
    bool hasGothic = false, hasProportional = false;
    for (void* p = names.GetFirst(); p; p = names.GetNext()) {
        std::string name = static_cast<char*>(p);
        EXPECT_LT(name.size(), 30u);
        hasGothic = hasGothic || name == gothic;
        hasProportional = hasProportional || name == pgothic || name == "IPAPGothic";
    }
    EXPECT_TRUE(hasGothic);
    EXPECT_FALSE(hasProportional);
    FreeFontNames(&names);
}

TEST(FontList, TheDefaultFaceThatTheAliasTableStandsInForHeadsTheList) {
    const SystemData kept = g_system;
    std::string msGothic;
    ASSERT_TRUE(platform::FromUtf8Exact("\uff2d\uff33 \u30b4\u30b7\u30c3\u30af", msGothic));
    const struct {
        std::string face;
        bool first;
    } cases[] = {{msGothic, true}, {"MS Gothic", true}, {"No Such Face", false}, {"", false}};
    for (const auto& c : cases) {
        platform::CopyText(g_system.defaultFont, sizeof g_system.defaultFont, c.face.c_str());
        CList names;
        ListFonts(&names);
        ASSERT_GT(names.GetCount(), 0);
        int count = 0;
        for (void* p = names.GetFirst(); p; p = names.GetNext())
            count += c.face == static_cast<char*>(p);
        EXPECT_EQ(static_cast<char*>(names.GetFirst()) == c.face, c.first) << c.face;
        EXPECT_EQ(count, c.first ? 1 : 0) << c.face;
        FreeFontNames(&names);
    }
    g_system = kept;
}

}  // namespace
