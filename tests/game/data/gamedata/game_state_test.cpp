/*
 * Checks the game state block and the read marks kept in Save/Script.dat. The state tests change
 * fields of a block, then look at the validation's answer or at the snapshot list. The read mark
 * tests load a script's node, save flags into it, and then examine the file or a second CReadMarks
 * that knows only what the file holds. The small game loaded during set-up matters to the
 * validation, because its record counts decide which indexes are in range. The last tests use
 * damaged or unwritable files and expect the old bytes to survive.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "tests/game/data/gamedata/game_fixture.h"

namespace {

using nlohmann::ordered_json;

class GameStateTest : public GameFolderTest {
protected:
    // The base class comes first because dir_ belongs to it. A failed load ends SetUp at once, and
    // the test body is then skipped, so no test runs without the game's tables.
    void SetUp() override {
        GameFolderTest::SetUp();
        ASSERT_EQ(LoadGame(SmallGame()), 1);
        platform::MakeFolder(dir_.file("Save"));
    }
    // The snapshot list is global, so it is freed here; otherwise one test's snapshots would still
    // be there for the next.
    void TearDown() override {
        FreeSnapshots();
        GameFolderTest::TearDown();
    }
};

TEST_F(GameStateTest, ComputeWeekdayStoresTheWeekday) {
    g_gameState.month = 3;
    g_gameState.day = 1;
    ComputeWeekday(g_gameState);
    EXPECT_EQ(g_gameState.weekday, 5);
}

// Each case starts from a reset block and spoils one thing, so spoiled fields don't pile up from
// case to case. An open text is one filled to its last byte, which leaves no room for the
// terminating zero.
TEST_F(GameStateTest, ValidationRefusesEveryIndexOutOfRangeAndEveryOpenText) {
    struct Case {
        const char* what;
        std::function<void(GameState&)> spoil;
    };
    // The index cases sit just outside the small game's tables. It has two visuals, two music
    // records and two characters, so 2 is the first bad index for those, and it has no events, so
    // even event 0 is refused. Stand 1 is refused while stand 0 passes below.
    const Case cases[] = {
        {"script name", [](GameState& s) { std::memset(s.scriptName, 'a', sizeof s.scriptName); }},
        {"message", [](GameState& s) { std::memset(s.messageText, 'a', sizeof s.messageText); }},
        {"speaker name", [](GameState& s) { std::memset(s.speakerName, 'a', sizeof s.speakerName); }},
        {"save title", [](GameState& s) { std::memset(s.saveTitle, 'a', sizeof s.saveTitle); }},
        {"call stack script", [](GameState& s) { std::memset(s.callStackScripts[15], 'a', 64); }},
        {"choice text", [](GameState& s) { std::memset(s.choiceTexts[3], 'a', 64); }},
        {"sound name", [](GameState& s) { std::memset(s.seNames[0], 'a', 64); }},
        {"object name", [](GameState& s) { std::memset(s.objects[999].name, 'a', 32); }},
        {"set name", [](GameState& s) { std::memset(s.objectSets[0].name, 'a', 32); }},
        {"preload name", [](GameState& s) { std::memset(s.preloads[7].name, 'a', 32); }},
        {"overlay name", [](GameState& s) { std::memset(s.overlays[15].name, 'a', 32); }},
        {"backlog text", [](GameState& s) { std::memset(s.backlog[0].text, 'a', 1024); }},
        {"backlog speaker",
         [](GameState& s) { std::strcpy(s.backlog[0].text, "x"), s.backlog[0].speaker = 2; }},
        {"backlog stand", [](GameState& s) { std::strcpy(s.backlog[0].text, "x"), s.backlog[0].stand = 1; }},
        {"stand record", [](GameState& s) { s.standRecords[32] = 1; }},
        {"stand record below -1", [](GameState& s) { s.standRecords[0] = -2; }},
        {"call depth", [](GameState& s) { s.callDepth = 16; }},
        {"call depth below", [](GameState& s) { s.callDepth = -2; }},
        {"visual", [](GameState& s) { s.visual = 2; }},
        {"music A", [](GameState& s) { s.bgmA = 2; }},
        {"music B", [](GameState& s) { s.bgmB = -7; }},
        {"event", [](GameState& s) { s.event = 0; }},
        {"speaker", [](GameState& s) { s.speaker = 2; }},
        {"face", [](GameState& s) { s.faceStand = 1; }},
        {"preload kind", [](GameState& s) { s.preloads[0].preloadKind = 5; }},
        {"preload visual",
         [](GameState& s) { s.preloads[0].preloadKind = PRELOAD_VISUAL, s.preloads[0].preloadValue = 2; }},
        {"preload stand",
         [](GameState& s) { s.preloads[0].preloadKind = PRELOAD_STAND, s.preloads[0].preloadValue = -1; }},
        {"month", [](GameState& s) { s.month = 13; }},
        {"weekday", [](GameState& s) { s.weekday = 7; }},
        {"window type", [](GameState& s) { s.windowType = -2; }},
        {"current block", [](GameState& s) { s.currentBlock = -2; }},
    };
    // The block holds at least a thousand objects with 32-byte names besides the backlog texts, so
    // it is kept on the heap and reused for every case.
    auto state = std::make_unique<GameState>();
    for (const Case& c : cases) {
        ResetGameStateBlock(*state);
        c.spoil(*state);
        EXPECT_EQ(ValidateGameState(*state), 0) << c.what;
    }
    // In range: the last records of each table, and backlog records after the first empty one.
    ResetGameStateBlock(*state);
    // Here 0 is a valid stand, stored in the last place of the table. The spoiled case put 1 in
    // the same place, so the two together pin down the limit of the value, not of the position.
    state->standRecords[32] = 0;
    state->visual = 1;
    state->bgmA = 1;
    state->speaker = 1;
    state->callDepth = 15;
    // The kind decides which table the value is checked against: as a visual, 1 is the last valid
    // index and 2 is refused above.
    state->preloads[0].preloadKind = PRELOAD_VISUAL;
    state->preloads[0].preloadValue = 1;
    // 99 would be refused in a record that is checked, but record 0 has no text, and that ends the
    // check. This is why the spoiling cases for the backlog speaker and stand first put "x" into
    // record 0.
    state->backlog[1].speaker = 99;
    state->month = 12;
    state->day = 31;
    EXPECT_EQ(ValidateGameState(*state), 1);
}

// The same block is pushed four times with a different number in it. The entries can only differ
// if PushHistory stores a copy rather than the pointer.
TEST_F(GameStateTest, OnlyTheLastThreeSnapshotsRemain) {
    auto state = std::make_unique<GameState>();
    ResetGameStateBlock(*state);
    for (int i = 0; i < 4; ++i) {
        state->vars[0] = i;
        PushHistory(state.get());
    }
    // Pushing 0, 1, 2, 3 with room for three drops the 0. What remains is 1, 2, 3 with the oldest
    // at index 0, so index 2 and GetLast are the same entry.
    ASSERT_EQ(g_snapshotList->GetCount(), 3);
    EXPECT_EQ(static_cast<GameState*>(g_snapshotList->GetAt(0))->vars[0], 1);
    EXPECT_EQ(static_cast<GameState*>(g_snapshotList->GetAt(2))->vars[0], 3);
    EXPECT_EQ(std::memcmp(g_snapshotList->GetLast(), state.get(), sizeof(GameState)), 0);
    // Clearing empties the list but leaves the list object usable, as the count is read from it
    // afterwards.
    ClearSnapshots();
    EXPECT_EQ(g_snapshotList->GetCount(), 0);
}

class ReadMarksTest : public GameStateTest {
protected:
    std::string ScriptFile() { return testsupport::ReadFile(dir_.file("Save/Script.dat")); }
};

// The first object is destroyed before the second is made, so whatever the second one reports has
// come through Script.dat.
TEST_F(ReadMarksTest, MarksAndChoicesSurviveARestart) {
    {
        CReadMarks marks;
        ReadMarkNode* node = marks.LoadReadMarks("a.bin", 4);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->markCount, 4);
        EXPECT_EQ(node->marks[3], 0);
        // The flags of a choice run from 0 to 15. Both ends are set here, and the indexes just
        // beyond them must leave nothing behind.
        marks.SetChoiceFlag(2, 15);
        marks.SetChoiceFlag(2, 0);
        marks.SetChoiceFlag(2, 16);  // refused
        marks.SetChoiceFlag(2, -1);  // refused
        const int32_t machine[4] = {1, 0, 1, 1};
        EXPECT_EQ(marks.SaveReadMarks("a.bin", machine, 4), 1);
        marks.LoadReadMarks("b.bin", 2);
        const int32_t other[2] = {0, 1};
        EXPECT_EQ(marks.SaveReadMarks("b.bin", other, 2), 1);
    }
    CReadMarks marks;
    ReadMarkNode* node = marks.LoadReadMarks("a.bin", 4);
    ASSERT_EQ(node->markCount, 4);
    EXPECT_EQ(node->marks[0], 1);
    EXPECT_EQ(node->marks[1], 0);
    EXPECT_EQ(marks.IsMarked(3), 1);
    EXPECT_EQ(marks.GetChoiceFlag(2, 15), 1);
    EXPECT_EQ(marks.GetChoiceFlag(2, 0), 1);
    EXPECT_EQ(marks.GetChoiceFlag(2, 1), 0);
    EXPECT_EQ(marks.GetChoiceFlag(2, 16), 0);
    EXPECT_EQ(marks.GetChoiceFlag(3, 0), 0);
    // The second object never loads b.bin, yet has its node: reading the file brings in every
    // stored script, in the order they were first saved.
    ASSERT_EQ(marks.readMarks->GetCount(), 2);
    EXPECT_EQ(static_cast<ReadMarkNode*>(marks.readMarks->GetAt(1))->marks[1], 1);
}

TEST_F(ReadMarksTest, MarksOfScriptsNotLoadedAreWrittenBackUnchanged) {
    {
        CReadMarks marks;
        marks.LoadReadMarks("a.bin", 3);
        marks.SetChoiceFlag(1, 4);
        const int32_t a[3] = {1, 1, 0};
        marks.SaveReadMarks("a.bin", a, 3);
        marks.LoadReadMarks("b.bin", 1);
        const int32_t b[1] = {1};
        marks.SaveReadMarks("b.bin", b, 1);
    }
    // Bytes are compared instead of nodes, so a changed order, a lost choice or a different
    // padding would show as well.
    const std::string before = ScriptFile();
    CReadMarks marks;
    // Only b.bin is loaded, but saving rewrites the whole file. The marks and the choice of a.bin
    // must therefore be carried over from what was read.
    marks.LoadReadMarks("b.bin", 1);
    const int32_t b[1] = {1};
    marks.SaveReadMarks("b.bin", b, 1);
    EXPECT_EQ(ScriptFile(), before);
    // The file is a version word followed by the nodes. A node has a 64-byte name, a mark count,
    // one word per mark, a choice count and 68 bytes per choice. That makes 4 + 152 for a.bin with
    // three marks and one choice + 76 for b.bin with one mark, 232 in all.
    EXPECT_EQ(before.size(), 4u + (64 + 4 + 12 + 4 + 68) + (64 + 4 + 4 + 4));
}

TEST_F(ReadMarksTest, AScriptThatChangedStartsUnreadAndForgetsItsChoices) {
    {
        CReadMarks marks;
        marks.LoadReadMarks("a.bin", 3);
        marks.SetChoiceFlag(0, 1);
        const int32_t a[3] = {1, 1, 1};
        marks.SaveReadMarks("a.bin", a, 3);
    }
    CReadMarks marks;
    // The file has three marks for this name and the script now asks for five. The differing count
    // is what shows that the script changed, and old marks could then belong to other places in
    // it.
    ReadMarkNode* node = marks.LoadReadMarks("a.bin", 5);
    ASSERT_EQ(node->markCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(node->marks[i], 0);
    EXPECT_EQ(marks.GetChoiceFlag(0, 1), 0);
    EXPECT_EQ(node->choiceMarks->GetCount(), 0);
}

TEST_F(ReadMarksTest, CopyingTheMachineFlagsTakesTheSmallerCount) {
    CReadMarks marks;
    marks.LoadReadMarks("a.bin", 2);
    // The node has room for two marks, so copying all eight flags would write past its end. The
    // other way round, below, copying four from a single flag would read past the array.
    const int32_t many[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(marks.SaveReadMarks("a.bin", many, 8), 1);
    EXPECT_EQ(marks.IsMarked(1), 1);
    EXPECT_EQ(marks.IsMarked(2), 0);
    marks.LoadReadMarks("b.bin", 4);
    const int32_t few[1] = {1};
    EXPECT_EQ(marks.SaveReadMarks("b.bin", few, 1), 1);
    EXPECT_EQ(marks.IsMarked(0), 1);
    EXPECT_EQ(marks.IsMarked(3), 0);
    // No script loaded: nothing is written.
    platform::RemoveFile(dir_.file("Save/Script.dat"));
    EXPECT_EQ(marks.SaveReadMarks("", few, 1), 0);
    EXPECT_FALSE(platform::FileExists(dir_.file("Save/Script.dat")));
}

TEST_F(ReadMarksTest, DamagedFilesKeepWhatReadsWholeAndNothingMore) {
    // Lowest byte first, so 100 becomes 64 00 00 00 in hex.
    auto word = [](uint32_t v) {
        std::string s(4, '\0');
        for (int k = 0; k < 4; ++k)
            s[k] = static_cast<char>(v >> (8 * k));
        return s;
    };
    // The name may have at most 64 bytes, or the padding length would wrap round. A name of
    // exactly 64 gets no zero at all. At most 16 marks are written whatever n claims, and no
    // choices follow m, so a count can promise more than the bytes hold.
    auto node = [&word](const std::string& name, uint32_t n, uint32_t m) {
        std::string s = name + std::string(64 - name.size(), '\0');
        s += word(n);
        for (uint32_t i = 0; i < n && i < 16; ++i)
            s += word(1);
        s += word(m);
        return s;
    };
    std::string good = word(100) + node("a.bin", 2, 0);
    std::string wideName;  // 64 bytes of one double-byte character, no terminator
    for (int i = 0; i < 32; ++i)
        wideName += "\x82\xA0";
    struct Case {
        const char* what;
        std::string bytes;
        int nodes;
        bool damaged;  // kept as "Save\Script.dat.bad" before anything writes over it
    };
    // Reading stops at the first node that is not whole and keeps those before it. A count of
    // 0x40000000 marks needs 2^32 bytes, which is 0 in 32-bit arithmetic, so a size check done
    // that way would let it through. A name without a terminator is no damage, since the node
    // still has its full length.
    const Case cases[] = {
        {"another version", word(99) + node("a.bin", 2, 0), 0, true},
        {"mark count past the end", good + node("b.bin", 0x40000000, 0), 1, true},
        {"choice count past the end", good + node("b.bin", 1, 3), 1, true},
        // 20 bytes hold five words but not one 68-byte choice mark.
        {"a choice mark cut short", good + node("b.bin", 1, 1) + std::string(20, '\x01'), 1, true},
        {"cut inside a name", good + std::string(20, 'x'), 1, true},
        {"cut before the choice count", good + node("b.bin", 2, 0).substr(0, 64 + 4 + 8), 1, true},
        {"a name without terminator", word(100) + node(std::string(64, 'n'), 1, 0), 1, false},
        {"a double-byte name without terminator", word(100) + node(wideName, 1, 0), 1, false},
        {"no nodes", word(100), 0, false},
        {"empty", "", 0, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Script.dat"), c.bytes));
        // A file kept aside by the case before would otherwise count for this one.
        platform::RemoveFile(dir_.file("Save/Script.dat.bad"));
        CReadMarks marks;
        testing::internal::CaptureStderr();
        marks.LoadReadMarks("zzz.bin", 1);
        std::string log = testing::internal::GetCapturedStderr();
        // The extra node is the one LoadReadMarks adds for zzz.bin, which no case has in its file.
        EXPECT_EQ(marks.readMarks->GetCount(), c.nodes + 1) << c.what;
        for (void* p = marks.readMarks->GetFirst(); p; p = marks.readMarks->GetNext()) {
            const char* name = static_cast<ReadMarkNode*>(p)->name;
            EXPECT_LT(std::strlen(name), 64u) << c.what;
            // Never half a character at the end.
            for (size_t i = 0; name[i]; ++i) {
                // Bytes are walked by character: a lead byte takes the next byte with it. Cutting
                // the 64-byte name to 63 bytes would split its last pair, which the check below
                // catches.
                if (!platform::IsLeadByte(static_cast<unsigned char>(name[i]))) continue;
                EXPECT_NE(name[i + 1], '\0') << c.what << ": a lead byte alone at " << i;
                if (!name[i + 1]) break;
                ++i;
            }
        }
        EXPECT_EQ(platform::FileExists(dir_.file("Save/Script.dat.bad")), c.damaged) << c.what;
        if (c.damaged) {
            EXPECT_EQ(testsupport::ReadFile(dir_.file("Save/Script.dat.bad")), c.bytes) << c.what;
            EXPECT_NE(log.find("kept as \"Save\\Script.dat.bad\""), std::string::npos) << c.what << log;
        }
        // The next write keeps what read whole; the rest stays in the kept file.
        const int32_t read[1] = {1};
        EXPECT_EQ(marks.SaveReadMarks("zzz.bin", read, 1), 1) << c.what;
    }
}

TEST_F(ReadMarksTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    // The length is given because the zero bytes would end the literal after its first byte. The
    // version is the accepted one, but the name stops after 5 of its 64 bytes.
    const std::string damaged = std::string("\x64\0\0\0", 4) + "a.bin";
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Script.dat"), damaged));
    // A folder with a file in it occupies the name, so the damaged file cannot be moved there.
    ASSERT_TRUE(platform::MakeFolder(dir_.file("Save/Script.dat.bad")));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("Save/Script.dat.bad/inside"), "x"));
    CReadMarks marks;
    testing::internal::CaptureStderr();
    marks.LoadReadMarks("a.bin", 2);
    const int32_t read[2] = {1, 1};
    // The second attempt shows that the refusal lasts and is not used up by the first.
    EXPECT_EQ(marks.SaveReadMarks("a.bin", read, 2), 0);
    EXPECT_EQ(marks.SaveReadMarks("a.bin", read, 2), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ScriptFile(), damaged);
    EXPECT_NE(log.find("cannot be kept as \"Save\\Script.dat.bad\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Save\\Script.dat\" is not written"), std::string::npos) << log;
    // Another file is written as usual.
    EXPECT_EQ(marks.SaveReadMarks("a.bin", read, 2, "Save\\Other.dat"), 1);
}

TEST_F(ReadMarksTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    {
        CReadMarks marks;
        marks.LoadReadMarks("a.bin", 2);
        const int32_t read[2] = {1, 0};
        ASSERT_EQ(marks.SaveReadMarks("a.bin", read, 2), 1);
    }
    const std::string old = ScriptFile();
    CReadMarks marks;
    marks.LoadReadMarks("a.bin", 2);
    const int32_t read[2] = {1, 1};
    testing::internal::CaptureStderr();
    int result;
    {
        // The file needs 84 bytes (4 + 64 + 4 + 8 + 4), so a limit of 40 stops the write inside
        // the name. The new marks differ from the old ones, so an unchanged file proves that
        // nothing was replaced.
        testsupport::FileSizeLimit limit(40);
        result = marks.SaveReadMarks("a.bin", read, 2);
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("cannot write \"Save\\Script.dat\""), std::string::npos) << log;
    EXPECT_EQ(ScriptFile(), old);
}

}  // namespace
