// The controller's saves: a slot's file and header, the auto-save history, what the player is told,
// and failed writes that leave every old file and header as it was.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/edition.h"
#include "game/script/waits.h"
#include "scene/core/scene.h"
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

// At a choice the click has ended the message: the block still records it, but the screen shows the
// options, and they are the summary, with the default speaker's colour.
TEST_F(MainSaveTest, ASaveAtAChoiceSumsUpItsOptionsNotTheLastMessage) {
    ASSERT_EQ(g_messageText, nullptr);
    g_gameState.speaker = 1;
    std::strcpy(g_gameState.messageText, "The message before the choice.");
    std::strcpy(g_gameState.choiceTexts[0], "Stars");
    std::strcpy(g_gameState.choiceTexts[1], "Moon");
    g_wait = SWAIT_CHOICE_MENU;
    ASSERT_EQ(main_.AutoSave(), 1);
    const Edition& e = GetEdition();
    const std::string open = e.Char(CHAR_LENTICULAR_OPEN), close = e.Char(CHAR_LENTICULAR_CLOSE);
    const SaveHeader& h = g_saveHeaders[SAVE_AUTO_FIRST];
    EXPECT_EQ(std::string(h.summary), open + "Stars" + close + open + "Moon" + close);
    EXPECT_EQ(h.saveSpeaker, g_system.defaultSpeaker);
    // Without a choice either, the save title.
    std::strcpy(g_gameState.saveTitle, "chapter");
    g_wait = SWAIT_CLICK;
    ASSERT_EQ(main_.SaveGame(0), 1);
    EXPECT_STREQ(g_saveHeaders[0].summary, "chapter");
    EXPECT_EQ(g_saveHeaders[0].saveSpeaker, g_system.defaultSpeaker);
    g_wait = SWAIT_RUN;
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
    testing::internal::CaptureStderr();
    {
        // Too small a file size for any save: every write fails.
        testsupport::FileSizeLimit limit(1000);
        g_gameState.vars[0] = 2;
        std::strcpy(g_gameState.saveTitle, "changed");
        EXPECT_EQ(main_.ConfirmSave(5), 0);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "save: cannot write \"Save\\Save006.dat\" at \"" + SaveFile(6) +
                       "\" (File too large); the previous file is kept\n");
    EXPECT_EQ(Bytes(6), before);
    EXPECT_EQ(std::memcmp(header.get(), &g_saveHeaders[5], sizeof *header), 0);
    EXPECT_EQ(g_config.lastSavedSlot, 2);
    // The player is told in the edition's words (the log has the file and the reason).
    ASSERT_EQ(Messages().size(), 1u);
    char text[128];
    std::snprintf(text, sizeof text, GetEdition().Text(TEXT_SAVE_FAILED), 6);
    EXPECT_EQ(Messages()[0].text, text);
    EXPECT_EQ(Messages()[0].isError, 1);
    EXPECT_TRUE(Strays().empty());
}

// A slot that held no file holds none after a failed save; the log says nothing was written there.
TEST_F(MainSaveTest, AFailedFirstSaveOfASlotSaysNothingWasWritten) {
    ASSERT_FALSE(Exists(7));
    testing::internal::CaptureStderr();
    {
        testsupport::FileSizeLimit limit(1000);
        EXPECT_EQ(main_.ConfirmSave(6), 0);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "save: cannot write \"Save\\Save007.dat\" at \"" + SaveFile(7) +
                       "\" (File too large); nothing was written\n");
    EXPECT_FALSE(Exists(7));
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

// A slot whose saves keep failing is said once on stderr until a save of it succeeds, and the next
// failure again; the player is told on screen each time. The same for the auto-save's newest file.
TEST_F(MainSaveTest, ASlotThatKeepsFailingIsSaidOnceUntilASaveOfItSucceeds) {
    const struct {
        const char* name;
        int number;
        std::function<int()> save;
    } cases[] = {
        {"Save\\Save009.dat", 9, [this] { return main_.ConfirmSave(8); }},
        {"Save\\Save100.dat", 100, [this] { return main_.AutoSave(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        auto save = [&c](bool fails) {
            std::unique_ptr<testsupport::FileSizeLimit> limit;
            if (fails) limit = std::make_unique<testsupport::FileSizeLimit>(1000);
            return c.save();
        };
        const std::string line = "save: cannot write \"" + std::string(c.name) + "\" at \"" +
                                 SaveFile(c.number) + "\" (File too large); ";
        testing::internal::CaptureStderr();
        EXPECT_EQ(save(true), 0);
        EXPECT_EQ(save(true), 0);
        EXPECT_EQ(save(true), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "nothing was written\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(save(false), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(save(true), 0);
        EXPECT_EQ(save(true), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "the previous file is kept\n");
        int failed = 0;
        for (const auto& message : Messages())
            failed += message.isError;
        EXPECT_EQ(failed, 5);
        EXPECT_EQ(Messages().size(), 6u);
    }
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
    EXPECT_EQ(Messages()[0].text, GetEdition().Text(TEXT_AUTOSAVE_FAILED));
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

// The files a kill leaves when the history's shift has made its first `renames` moves (the newest
// save still under its temporary name): the oldest slot's file is replaced first, then each file moves
// up one slot.
void KillShiftAfter(int renames, const std::function<std::string(int)>& slotFile) {
    for (int slot = SAVE_AUTO_LAST; slot > SAVE_AUTO_LAST - renames; --slot)
        ASSERT_TRUE(platform::RenameFile(slotFile(slot - 1), slotFile(slot))) << slot;
}

// The ids of the history's slots, newest first, -1 for a slot without a file.
std::vector<int> History() {
    std::vector<int> ids;
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
        ids.push_back(SavedId(slot));
    return ids;
}

TEST_F(MainSaveTest, AStartAfterAKillInTheHistoryShiftClosesTheHole) {
    for (int id = 1; id <= 10; ++id)
        ASSERT_EQ(AutoSaveWithId(id), 1);
    std::vector<std::string> files;
    for (int n = 100; n <= 109; ++n)
        files.push_back(Bytes(n));
    const auto file = [this](int slot) { return SaveFile(slot + 1); };
    // A kill before the first move, after each of the nine, and (9) just before the newest arrives.
    for (int renames = 0; renames <= SAVE_AUTO_LAST - SAVE_AUTO_FIRST; ++renames) {
        SCOPED_TRACE(renames);
        for (int n = 100; n <= 109; ++n)
            ASSERT_TRUE(testsupport::WriteFile(SaveFile(n), files[n - 100]));
        KillShiftAfter(renames, file);
        ASSERT_EQ(main_.LoadSaveHeaders(), 1);
        // Newest first with no hole; only the oldest is gone, and only once a move has replaced it.
        std::vector<int> expect = {10, 9, 8, 7, 6, 5, 4, 3, 2, renames ? -1 : 1};
        EXPECT_EQ(History(), expect);
        for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot) {
            std::unique_ptr<SaveContents> contents = ReadSave(slot);
            EXPECT_EQ(SaveSlotEmpty(g_saveHeaders[slot]), contents == nullptr) << slot;
            if (contents) {
                EXPECT_EQ(std::memcmp(&contents->header, &g_saveHeaders[slot], sizeof(SaveHeader)), 0)
                    << slot;
            }
        }
        EXPECT_TRUE(Strays().empty());
    }
    // Kills one after another, each followed by a start: the history stays whole and in order, and the
    // next auto-save that is not killed fills it again.
    for (int renames = 0; renames <= SAVE_AUTO_LAST - SAVE_AUTO_FIRST; ++renames) {
        KillShiftAfter(renames, file);
        ASSERT_EQ(main_.LoadSaveHeaders(), 1);
    }
    EXPECT_EQ(History(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, -1}));
    ASSERT_EQ(AutoSaveWithId(11), 1);
    EXPECT_EQ(History(), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST_F(MainSaveTest, StartUpReadsEveryHeader) {
    g_gameState.vars[0] = 1;
    ASSERT_EQ(main_.SaveGame(0), 1);
    ASSERT_EQ(main_.SaveGame(98), 1);
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
        ASSERT_EQ(main_.SaveGame(slot), 1);
    for (SaveHeader& h : g_saveHeaders)
        ClearSaveHeader(h);
    ASSERT_EQ(main_.LoadSaveHeaders(), 1);
    for (int slot = 0; slot < SAVE_SLOTS; ++slot)
        EXPECT_EQ(SaveSlotEmpty(g_saveHeaders[slot]), slot != 0 && slot < 98) << slot;
    // A history that lacks its newer saves moves down: the one file left is the newest.
    for (int slot = SAVE_AUTO_FIRST; slot < SAVE_AUTO_LAST; ++slot)
        ASSERT_TRUE(platform::RemoveFile(SaveFile(slot + 1)));
    ASSERT_EQ(main_.LoadSaveHeaders(), 1);
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
        EXPECT_EQ(SaveSlotEmpty(g_saveHeaders[slot]), slot != SAVE_AUTO_FIRST) << slot;
    EXPECT_TRUE(Exists(100));
    EXPECT_FALSE(Exists(109));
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
