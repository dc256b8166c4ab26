// The controller's side of the game state: its reset, the snapshot of the live block and the chosen
// options of the running script's current block.

#include <cstring>
#include <memory>

#include "engine/util/list.h"
#include "game/data/save_file.h"
#include "tests/game/controller/commands/command_fixture.h"

namespace commandtest {
namespace {

int WaitForClick(CMain& main, const CommandCall& call) {
    Record(main, call);
    g_wait = SWAIT_CLICK;
    return 0;
}

// Block 0 is read and left; the script waits inside block 1.
const char kScript[] = "entry 0\nblock\ncall 168 1\nblock\ncall 200\ncall 168 2\nend\n";

class MainStateTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_system.screenWidth = 800;
        g_system.screenHeight = 600;
        Stand(168, Record);
        Stand(200, WaitForClick);
        WriteScript("a.bin", kScript);
        Start("a.bin");
        Frame();
        ASSERT_EQ(g_wait, SWAIT_CLICK);
        ASSERT_EQ(main->script->GetCurrentBlock(), 1);
    }
    void TearDown() override {
        FreeSnapshots();
        if (g_backlogList) {
            for (void* p = g_backlogList->GetFirst(); p; p = g_backlogList->GetFirst()) {
                g_backlogList->Remove(p);
                delete static_cast<BacklogRecord*>(p);
            }
            delete g_backlogList;
            g_backlogList = nullptr;
        }
        CommandTest::TearDown();
    }
};

TEST_F(MainStateTest, AResetWritesTheReadMarksAndCalmsTheLiveGame) {
    platform::RemoveFile(dir.file("Save/Script.dat"));
    g_gameState.vars[0] = 9;
    g_gameState.zoomX = 100;
    main->effects.quakeAmplitude = 5;
    main->effects.zoomX = main->effects.zoomToX = 100;
    main->effects.zoomCentreX = 3;
    main->effects.afterimageLevel = 10;
    main->effects.panX = 40;
    main->waitBgmPosition = 7;
    main->autoSaveRequest = 1;
    main->clickSkip = 1;
    g_extraScene = 1;

    EXPECT_EQ(main->ResetGameState(), 1);

    // What was read before the reset is in the file.
    CReadMarks stored;
    ReadMarkNode* node = stored.LoadReadMarks("a.bin", main->script->GetBlockCount());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->marks[0], 1);
    // The block is fresh but still names the script.
    EXPECT_EQ(g_gameState.vars[0], 0);
    EXPECT_EQ(g_gameState.zoomX, 256);
    EXPECT_STREQ(g_gameState.scriptName, "a.bin");
    // The live effects are neutral, and nothing waits for music or an auto-save.
    EXPECT_EQ(main->effects.quakeAmplitude, 0);
    EXPECT_EQ(main->effects.zoomX, 256);
    EXPECT_EQ(main->effects.zoomToX, 256);
    EXPECT_EQ(main->effects.zoomCentreX, 400);
    EXPECT_EQ(main->effects.zoomCentreY, 300);
    EXPECT_EQ(main->effects.afterimageLevel, 256);
    EXPECT_EQ(main->effects.panX, 0);
    EXPECT_EQ(main->waitBgmPosition, 0);
    EXPECT_EQ(main->autoSaveRequest, 0);
    EXPECT_EQ(main->clickSkip, 0);
    EXPECT_EQ(g_extraScene, 0);
}

// A game played a while by real commands (variables set, a call made, its arguments passed, a wait
// left open), then reset: the block is the one a new game of the same script starts with, except the
// script's name and label, which the reset keeps; it saves and loads as that block; and the script run
// again from it does exactly what it did from a new game.
TEST_F(CommandTest, AResetGameIsANewGameOfTheSameScript) {
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    Stand(200, SetWait<SWAIT_CLICK>);
    WriteScript("a.bin",
                "entry 0\nblock\ncall 168 1, 11\n"
                "block\ncall 184 5, 31, 32, 33, 34, 35, 36, 37, 38\ncall 168 2, 12\nend\n"
                "entry 5\nblock\ncall 168 3, 13\ncall 200\ncall 185\n");
    ResetGameStateBlock(g_gameState);
    Start("a.bin");
    const auto fresh = std::make_unique<GameState>(g_gameState);
    Frame();
    ASSERT_EQ(g_wait, SWAIT_CLICK);
    const auto played = std::make_unique<GameState>(g_gameState);
    ASSERT_NE(std::memcmp(played.get(), fresh.get(), sizeof(GameState)), 0);
    const std::vector<int> firstRun = SeenIds();

    EXPECT_EQ(main->ResetGameState(), 1);

    // The script's name and label stay, as the reset promises; the rest is a new game's block.
    EXPECT_STREQ(g_gameState.scriptName, played->scriptName);
    EXPECT_EQ(g_gameState.currentLabel, played->currentLabel);
    auto expected = std::make_unique<GameState>(*fresh);
    std::memcpy(expected->scriptName, played->scriptName, sizeof expected->scriptName);
    expected->currentLabel = played->currentLabel;
    EXPECT_EQ(std::memcmp(&g_gameState, expected.get(), sizeof(GameState)), 0);
    EXPECT_EQ(ValidateGameState(g_gameState), 1);

    // Saved and loaded, it is that block still.
    SaveHeader header = {};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(EncodeSave(header, g_gameState, nullptr, 0, bytes), 1);
    auto loaded = std::make_unique<SaveContents>();
    ASSERT_EQ(DecodeSave(bytes.data(), bytes.size(), *loaded), 1);
    EXPECT_EQ(std::memcmp(&loaded->state, expected.get(), sizeof(GameState)), 0);

    // Played again from the start, the script calls the same commands and leaves the same block.
    g_seen.clear();
    Start("a.bin");
    Frame();
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    EXPECT_EQ(SeenIds(), firstRun);
    EXPECT_EQ(std::memcmp(&g_gameState, played.get(), sizeof(GameState)), 0);
}

TEST_F(MainStateTest, ASnapshotOfTheLiveBlockTakesTheWaitTheBlockAndTheBacklog) {
    g_backlogList = new CList;
    for (const char* text : {"first", "second"}) {
        BacklogRecord* record = new BacklogRecord();
        record->speaker = 1;
        record->stand = -1;
        std::strcpy(record->text, text);
        g_backlogList->AddTail(record);
    }
    // Left over from an earlier, longer backlog.
    std::strcpy(g_gameState.backlog[2].text, "old");
    g_gameState.savedWait = 0;
    g_gameState.currentBlock = -1;

    main->PushHistory(&g_gameState);
    ASSERT_EQ(g_snapshotList->GetCount(), 1);
    const GameState* snapshot = static_cast<const GameState*>(g_snapshotList->GetLast());
    EXPECT_EQ(snapshot->savedWait, SWAIT_CLICK);
    EXPECT_EQ(snapshot->currentBlock, 1);
    EXPECT_STREQ(snapshot->backlog[0].text, "first");
    EXPECT_STREQ(snapshot->backlog[1].text, "second");
    EXPECT_EQ(snapshot->backlog[1].speaker, 1);
    EXPECT_EQ(snapshot->backlog[2].text[0], '\0');
    EXPECT_EQ(std::memcmp(snapshot, &g_gameState, sizeof(GameState)), 0);

    // A block that is not the live one is copied as it is.
    auto other = std::make_unique<GameState>();
    ResetGameStateBlock(*other);
    other->savedWait = SWAIT_TIMER;
    main->PushHistory(other.get());
    ASSERT_EQ(g_snapshotList->GetCount(), 2);
    snapshot = static_cast<const GameState*>(g_snapshotList->GetLast());
    EXPECT_EQ(snapshot->savedWait, SWAIT_TIMER);
    EXPECT_EQ(snapshot->currentBlock, -1);
    EXPECT_EQ(snapshot->backlog[0].text[0], '\0');
}

TEST_F(MainStateTest, ChoicesAreMarkedAtTheCurrentBlockOfTheRunningScript) {
    main->SetChoiceFlag(3);
    main->SetChoiceFlag(16);  // refused
    EXPECT_EQ(main->GetChoiceFlag(3), 1);
    EXPECT_EQ(main->GetChoiceFlag(2), 0);
    EXPECT_EQ(main->GetChoiceFlag(16), 0);
    EXPECT_EQ(main->readMarks->GetChoiceFlag(1, 3), 1);
    EXPECT_EQ(main->readMarks->GetChoiceFlag(0, 3), 0);
    // At another block the slot is free.
    ASSERT_TRUE(main->script->SeekBlock(0));
    EXPECT_EQ(main->GetChoiceFlag(3), 0);
    // And the marks go into the file with the node of the script.
    main->SaveReadMarks();
    CReadMarks stored;
    stored.LoadReadMarks("a.bin", main->script->GetBlockCount());
    EXPECT_EQ(stored.GetChoiceFlag(1, 3), 1);
}

}  // namespace
}  // namespace commandtest
