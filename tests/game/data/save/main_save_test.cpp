// The controller's saves: a slot's file and header, the auto-save history, what the player is told,
// and failed writes that leave every old file and header as it was.

#include <memory>
#include <string>
#include <vector>

#include "game/data/edition.h"
#include "game/script/waits.h"
#include "tests/game/data/save/save_test_support.h"

namespace {

using savetest::Messages;
using savetest::SaveFolderTest;

// The id a test gives each save, kept in the first game variable.
int SavedId(int slot) {
    std::unique_ptr<SaveContents> contents = ReadSave(slot);
    return contents ? contents->state.vars[0] : -1;
}

class MainSaveTest : public SaveFolderTest {
protected:
    int AutoSaveWithId(int id) {
        g_gameState.vars[0] = id;
        return main_.AutoSave();
    }
    CMain main_;
};

TEST_F(MainSaveTest, SlotFileAndHeaderFollowAWrittenSave) {
    g_gameState.vars[0] = 7;
    g_gameState.month = 3;
    g_gameState.day = 14;
    g_gameState.event = -1;
    std::strcpy(g_gameState.saveTitle, "title");
    g_wait = SWAIT_CLICK;
    ASSERT_EQ(main_.ConfirmSave(3), 1);
    EXPECT_TRUE(Exists(4));
    EXPECT_EQ(SavedId(3), 7);
    const SaveHeader& h = g_saveHeaders[3];
    EXPECT_FALSE(SaveSlotEmpty(h));
    EXPECT_EQ(h.gameMonth, 3);
    EXPECT_EQ(h.gameDay, 14);
    EXPECT_STREQ(h.summary, "title");
    EXPECT_GE(h.savedAt[0], 2000);
    EXPECT_EQ(g_config.lastSavedSlot, 3);
    ASSERT_EQ(Messages().size(), 1u);
    char text[64];
    std::snprintf(text, sizeof text, GetEdition().Text(TEXT_SAVED_SLOT), 4);
    EXPECT_EQ(Messages()[0].text, text);
    EXPECT_EQ(Messages()[0].isError, 0);
    // The wait is stored with the state; the header on disk is the one in memory.
    std::unique_ptr<SaveContents> contents = ReadSave(3);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->state.savedWait, SWAIT_CLICK);
    EXPECT_EQ(std::memcmp(&contents->header, &h, sizeof h), 0);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(MainSaveTest, SavesCarryTheSnapshotsOldestFirst) {
    for (int i = 0; i < 4; ++i) {
        g_gameState.vars[0] = 100 + i;
        PushHistory(&g_gameState);
    }
    g_gameState.vars[0] = 1;
    ASSERT_EQ(main_.SaveGame(0), 1);
    std::unique_ptr<SaveContents> contents = ReadSave(0);
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->snapshotCount, 3);
    EXPECT_EQ(contents->snapshots[0].vars[0], 101);
    EXPECT_EQ(contents->snapshots[2].vars[0], 103);
}

TEST_F(MainSaveTest, FailedSaveKeepsFileHeaderAndLastSlotAndSaysSo) {
    g_gameState.vars[0] = 1;
    ASSERT_EQ(main_.ConfirmSave(5), 1);
    std::string before = Bytes(6);
    std::unique_ptr<SaveHeader> header(new SaveHeader(g_saveHeaders[5]));
    g_config.lastSavedSlot = 2;
    Messages().clear();
    {
        // Too small a file size for any save: every write fails.
        testsupport::FileSizeLimit limit(1000);
        g_gameState.vars[0] = 2;
        std::strcpy(g_gameState.saveTitle, "changed");
        EXPECT_EQ(main_.ConfirmSave(5), 0);
    }
    EXPECT_EQ(Bytes(6), before);
    EXPECT_EQ(std::memcmp(header.get(), &g_saveHeaders[5], sizeof *header), 0);
    EXPECT_EQ(g_config.lastSavedSlot, 2);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].isError, 1);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(MainSaveTest, ElevenAutoSavesKeepTheTenNewest) {
    for (int id = 1; id <= 11; ++id) {
        ASSERT_EQ(AutoSaveWithId(id), 1);
        ASSERT_EQ(Messages().back().text, GetEdition().Text(TEXT_AUTOSAVED));
    }
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot) {
        EXPECT_EQ(SavedId(slot), 11 - (slot - SAVE_AUTO_FIRST)) << slot;
        EXPECT_FALSE(SaveSlotEmpty(g_saveHeaders[slot]));
    }
    EXPECT_FALSE(Exists(99));
    EXPECT_FALSE(Exists(110));
    EXPECT_TRUE(Strays().empty());
    // The headers in memory are those the files hold.
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot) {
        std::unique_ptr<SaveContents> contents = ReadSave(slot);
        ASSERT_NE(contents, nullptr);
        EXPECT_EQ(std::memcmp(&contents->header, &g_saveHeaders[slot], sizeof(SaveHeader)), 0) << slot;
    }
    // The start-up read gives the same headers.
    std::vector<SaveHeader> kept(g_saveHeaders + SAVE_AUTO_FIRST, g_saveHeaders + SAVE_SLOTS);
    ReadSaveHeaders();
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
        EXPECT_EQ(std::memcmp(&kept[slot - SAVE_AUTO_FIRST], &g_saveHeaders[slot], sizeof(SaveHeader)), 0);
}

TEST_F(MainSaveTest, FailedAutoSaveLeavesTheHistoryAsItWas) {
    for (int id = 1; id <= 10; ++id)
        ASSERT_EQ(AutoSaveWithId(id), 1);
    std::vector<std::string> files;
    for (int n = 100; n <= 109; ++n)
        files.push_back(Bytes(n));
    std::vector<SaveHeader> headers(g_saveHeaders + SAVE_AUTO_FIRST, g_saveHeaders + SAVE_SLOTS);
    Messages().clear();
    {
        testsupport::FileSizeLimit limit(1000);
        EXPECT_EQ(AutoSaveWithId(11), 0);
    }
    for (int n = 100; n <= 109; ++n)
        EXPECT_EQ(Bytes(n), files[n - 100]) << n;
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
        EXPECT_EQ(std::memcmp(&headers[slot - SAVE_AUTO_FIRST], &g_saveHeaders[slot], sizeof(SaveHeader)), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].isError, 1);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(MainSaveTest, AGapInTheHistoryMovesUpAsAGap) {
    for (int id = 1; id <= 3; ++id)
        ASSERT_EQ(AutoSaveWithId(id), 1);
    // Files 100 (3), 101 (2), 102 (1); 101 goes missing behind the program's back.
    ASSERT_TRUE(platform::RemoveFile(SaveFile(101)));
    ASSERT_EQ(AutoSaveWithId(4), 1);
    EXPECT_EQ(SavedId(99), 4);
    EXPECT_EQ(SavedId(100), 3);
    EXPECT_FALSE(Exists(102));
    EXPECT_TRUE(SaveSlotEmpty(g_saveHeaders[101]));
    EXPECT_EQ(SavedId(102), 1);
}

TEST_F(MainSaveTest, StartUpReadsEveryHeader) {
    g_gameState.vars[0] = 1;
    ASSERT_EQ(main_.SaveGame(0), 1);
    ASSERT_EQ(main_.SaveGame(108), 1);
    for (SaveHeader& h : g_saveHeaders)
        ClearSaveHeader(h);
    ASSERT_EQ(main_.LoadSaveHeaders(), 1);
    for (int slot = 0; slot < SAVE_SLOTS; ++slot)
        EXPECT_EQ(SaveSlotEmpty(g_saveHeaders[slot]), slot != 0 && slot != 108) << slot;
}

TEST_F(MainSaveTest, AutoSaveRequestOutsideFastForwardAndExtraScenes) {
    main_.CmdRequestAutoSave();
    EXPECT_EQ(main_.autoSaveRequest, 1);
    main_.autoSaveRequest = 0;
    g_headless = 1;
    main_.CmdRequestAutoSave();
    g_headless = 0;
    EXPECT_EQ(main_.autoSaveRequest, 0);
    g_extraScene = 1;
    main_.CmdRequestAutoSave();
    g_extraScene = 0;
    EXPECT_EQ(main_.autoSaveRequest, 0);
}

}  // namespace
