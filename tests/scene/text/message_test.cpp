// The message commands through the dispatcher, headless (what GameState and the backlog record) and
// drawn (the message layer's objects and pixels), the click and auto advance, the window states.

#include <unistd.h>

#include <cstring>

#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/controller/main_window.h"
#include "game/script/decode.h"
#include "platform/file.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"
#include "tests/scene/text/text_fixture.h"
#include "tests/support/script_args.h"
#include "tests/support/test_support.h"

namespace texttest {
namespace {

class MessageTest : public TextTest {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        TextTest::SetUp();
        main = new CMain;
        InstallController(main);
        g_backlogList = new CList;
        g_system.charCount = 2;
        g_charColours = colours;
        g_system.nameWindowX = 50;
        g_system.nameWindowY = 360;
        g_config.instantWindows = 0;
    }
    void TearDown() override {
        g_charColours = nullptr;  // the test's own array
        // The controller's shutdown takes the manager, the caches and the backlog down with it; its
        // files go into the scratch folder.
        delete main;
        InstallController(nullptr);
        TextTest::TearDown();
        platform::SetWorkingFolder(oldFolder);
    }
    // Dispatches command id with integer and string arguments in their positions.
    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        const ScriptArgs args = testsupport::MakeScriptArgs(values, texts);
        return main->Dispatch(id, &args);
    }
    std::vector<BacklogRecord> Backlog() {
        std::vector<BacklogRecord> out;
        for (void* p = g_backlogList->GetFirst(); p; p = g_backlogList->GetNext())
            out.push_back(*static_cast<BacklogRecord*>(p));
        return out;
    }
    // One frame of the controller's message display and the scene objects.
    void Frame() {
        main->UpdateMessage();
        Frames(1);
        g_mouseLeft = 0;
        g_ignoreInput = 0;
    }
    void Click() {
        g_mouseLeft = MOUSE_PRESSED;
        Frame();
    }

    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    int32_t colours[2] = {0xFFFFFF, 0x00FF00};
};

TEST_F(MessageTest, HeadlessMessagesRecordGameStateAndTheBacklog) {
    g_headless = 1;
    Call(164, {1, -1, 0, 0}, {nullptr, nullptr, "Ann", SJ_A SJ_I});
    Call(164, {0, -1, 0, 0}, {nullptr, nullptr, "", SJ_KAN});
    g_gameState.backlogNoStand = 1;
    g_standTable = nullptr;  // no stand records: the index is refused by the table check
    Call(165, {0}, {SJ_A});
    g_headless = 0;
    std::vector<BacklogRecord> log = Backlog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].speaker, 1);
    EXPECT_STREQ(log[0].text,
                 "\x81\x79"
                 "Ann"
                 "\x81\x7A"
                 "@n" SJ_A SJ_I);
    EXPECT_STREQ(log[1].text, SJ_KAN SJ_A);  // 165 continues the newest record
    EXPECT_STREQ(g_gameState.messageText, SJ_KAN SJ_A);
    EXPECT_STREQ(g_gameState.speakerName, "");
    EXPECT_EQ(g_gameState.speaker, 0);
    EXPECT_EQ(g_wait, SWAIT_RUN);  // no wait while fast-forwarding
    EXPECT_EQ(g_messageText, nullptr);
    EXPECT_EQ(g_objectManager->GetPending()->GetCount(), 0);
}

TEST_F(MessageTest, AMessageWithAStandOutsideTheTableShowsItsTextWithoutAFace) {
    StandRecord stands[2] = {};
    g_standTable = stands;
    g_tableRecords[TABLE_STAND] = 2;
    testing::internal::CaptureStderr();
    Call(164, {1, 2, 0, 0}, {nullptr, nullptr, "", SJ_A SJ_I});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("command 164"), std::string::npos) << said;
    ASSERT_NE(g_messageText, nullptr);
    EXPECT_EQ(g_face, nullptr);
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    std::vector<BacklogRecord> log = Backlog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].stand, -1);
    EXPECT_STREQ(log[0].text, SJ_A SJ_I);
    g_standTable = nullptr;
    g_tableRecords[TABLE_STAND] = 0;
}

TEST_F(MessageTest, FixedFieldsAndTheBacklogTakeWhatFitsOnACharacterBoundary) {
    // 1,023 bytes of the record: a text of 700 double-byte characters keeps 511 of them whole.
    std::string longText;
    for (int i = 0; i < 700; ++i)
        longText += SJ_A;
    g_headless = 1;
    Call(164, {0, -1, 0, 0}, {nullptr, nullptr, "", longText.c_str()});
    Call(165, {0}, {longText.c_str()});
    Call(94, {3, 0}, {nullptr, longText.c_str()});
    g_headless = 0;
    std::vector<BacklogRecord> log = Backlog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(std::strlen(log[0].text), 1022u);
    EXPECT_EQ(std::strlen(g_gameState.messageText), 1022u);
    EXPECT_EQ(std::strlen(g_gameState.choiceTexts[3]), 62u);
    // The 101st record drops the oldest.
    for (int i = 0; i < 101; ++i)
        main->AddBacklog(i, -1, "x");
    log = Backlog();
    ASSERT_EQ(log.size(), 100u);
    EXPECT_EQ(log[0].speaker, 1);
}

TEST_F(MessageTest, AMessageShowsInTheWindowAndTheClicksEndIt) {
    Call(162, {0});
    EXPECT_EQ(g_gameState.windowType, 0);
    EXPECT_EQ(g_wait, SWAIT_WINDOW_OPEN);
    ASSERT_NE(g_messageWindow, nullptr);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    Call(164, {1, -1, 0, 0}, {nullptr, nullptr, "Ann", SJ_A SJ_I SJ_KAN});
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    ASSERT_NE(g_messageText, nullptr);
    ASSERT_NE(g_nameText, nullptr);
    ASSERT_NE(g_nameWindow, nullptr);
    CString* text = static_cast<CString*>(g_messageText);
    EXPECT_EQ(text->x, 50 + 30);
    EXPECT_EQ(text->y, 400 + 20);
    EXPECT_EQ(text->colour, 0x00FF00u);  // the speaker's colour
    Frame();
    EXPECT_FALSE(text->IsRevealDone());
    Click();  // completes the reveal
    EXPECT_TRUE(text->IsRevealDone());
    EXPECT_EQ(g_messageText, text);
    Frame();
    // A rule under the one line.
    EXPECT_NE(g_messageLines[0], nullptr);
    EXPECT_EQ(g_messageLines[1], nullptr);

    // The text is drawn where it lies, inside the window, and nowhere else.
    for (int i = 0; i < 8; ++i)
        Frame();
    CMemorySurface frame;
    ASSERT_TRUE(frame.Create(800, 600, SK_TEXTURE));
    g_objectManager->DrawAll(&frame);
    int inside = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint32_t p = frame.GetPixel(x, y);
            if ((p & 0xFF00) < 0xB000) continue;  // the green of the text and the name
            const bool inText = x >= 80 && x < 80 + 600 && y >= 420 && y < 420 + 12 + 24 + 2;
            const bool inName = y >= 350 && y < 400;
            ++(inText || inName ? inside : outside);
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);

    Click();  // ends the message
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(g_messageText, nullptr);
    EXPECT_EQ(g_nameText, nullptr);
    EXPECT_NE(g_nameWindow, nullptr);  // the plate stays until the next message or the window closes
    Call(163, {});
    EXPECT_EQ(g_wait, SWAIT_WINDOW_CLOSE);
    EXPECT_EQ(g_gameState.windowType, -1);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(g_messageWindow, nullptr);
}

TEST_F(MessageTest, ANewFaceChangesTheSpeakersOtherStandsToItsCostume) {
    // Two records of one character, and one of another; slot 21 shows the first, slot 2 the other.
    StandRecord records[3] = {};
    records[2].character = 1;
    g_standTable = records;
    g_system.standCount = 3;
    g_tableRecords[TABLE_STAND] = 3;
    auto enter = [](int slot, int record) {
        ObjectParams params;
        params.word[1] = slot;
        params.word[9] = record;
        CStand* stand = new CStand;
        g_objectManager->AddObject(stand, &params);
        g_gameState.standRecords[slot] = record;
        return stand;
    };
    CStand* first = enter(21, 0);
    CStand* other = enter(2, 2);
    Call(162, {0});
    Frames(12);

    // No background shown by a transition: the picture is made anew in its slot, finished at once.
    Call(164, {0, 1, 0, 0}, {nullptr, nullptr, "", SJ_A});
    Frames(1);
    ASSERT_NE(g_stands[21], nullptr);
    EXPECT_NE(g_stands[21], first);
    CStand* remade = static_cast<CStand*>(g_stands[21]);
    EXPECT_EQ(remade->id, 1);
    EXPECT_EQ(remade->state, STAND_IDLE);
    EXPECT_EQ(g_gameState.standRecords[21], 1);
    EXPECT_EQ(g_stands[2], other);  // another character's picture stays
    EXPECT_EQ(g_gameState.standRecords[2], 2);
    ASSERT_NE(g_face, nullptr);
    EXPECT_EQ(g_face->id, 1);

    // Over a background that a transition has shown, the same picture cross-fades to the costume.
    CVisual visual;
    visual.revealed = 1;
    g_visual = &visual;
    g_gameState.screenFilled = 0;
    Call(164, {0, 0, 0, 0}, {nullptr, nullptr, "", SJ_I});
    EXPECT_EQ(g_stands[21], remade);
    EXPECT_EQ(remade->id, 0);
    EXPECT_EQ(remade->state, STAND_CROSSFADE);
    EXPECT_EQ(g_gameState.standRecords[21], 0);
    // The same face again changes nothing.
    Call(164, {0, 0, 0, 0}, {nullptr, nullptr, "", SJ_KAN});
    EXPECT_EQ(g_gameState.standRecords[21], 0);
    g_visual = nullptr;
    g_standTable = nullptr;
    g_tableRecords[TABLE_STAND] = 0;
}

TEST_F(MessageTest, AutoModeEndsAMessageAfterItsTime) {
    g_config.instantWindows = 1;
    Call(162, {0});
    Frame();
    std::string twenty;
    for (int i = 0; i < 10; ++i)
        twenty += SJ_A;  // ten glyphs: 20 page characters
    Call(164, {0, -1, 0, 0}, {nullptr, nullptr, "", twenty.c_str()});
    CString* text = static_cast<CString*>(g_messageText);
    g_mode = GMODE_AUTO;
    int revealed = 0, ended = 0;
    for (int frame = 1; frame <= 400 && !ended; ++frame) {
        Frame();
        if (!revealed && text->IsRevealDone()) revealed = frame;
        if (!g_messageText) ended = frame;
    }
    // (20 + 100) x (32 - 16) / 20 + 1 = 97 frames after the one in which the reveal was done.
    EXPECT_EQ(ended - revealed, 97);
    g_mode = GMODE_PLAY;
}

TEST_F(MessageTest, WindowsOpenAtOnceWhenInstantAndHidingSwallowsTheClick) {
    g_config.instantWindows = 1;
    Call(162, {1});
    ASSERT_NE(g_messageWindow, nullptr);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    Call(164, {0, -1, 0, 0}, {nullptr, nullptr, "Ann", SJ_A});
    EXPECT_EQ(g_nameWindow, nullptr);  // a window of type 1 has no name plate
    g_ignoreInput = 0;
    main->HideMessageLayer();
    EXPECT_EQ(g_ignoreInput, 1);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_HIDDEN);
    main->ShowMessageLayer();
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    g_config.instantWindows = 0;
    g_skip = 1;
    main->CloseMessageWindow();
    Frames(1);
    EXPECT_EQ(g_messageWindow, nullptr);  // while skipping a window closes by killing itself
    g_skip = 0;
}

TEST_F(MessageTest, RulesExistForTheFirstEightLinesOnly) {
    g_config.instantWindows = 1;
    Call(162, {0});
    Frame();
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += SJ_A "@n";
    Call(164, {0, -1, 0, 0}, {nullptr, nullptr, "", lines.c_str()});
    static_cast<CString*>(g_messageText)->FinishAll();
    Frame();
    for (int i = 0; i < MESSAGE_LINES; ++i)
        EXPECT_NE(g_messageLines[i], nullptr) << i;
    EXPECT_EQ(main->messageLineCount, MESSAGE_LINES);
    Frames(3);
}

TEST_F(MessageTest, ChoiceCommandsRecordAndMakeTheirChoices) {
    g_headless = 1;
    Call(94, {2, 0}, {nullptr, "Left"});
    Call(96, {77, 1});
    EXPECT_EQ(g_wait, SWAIT_CHOICE_BUTTONS);
    Call(95, {});
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    g_headless = 0;
    EXPECT_STREQ(g_gameState.choiceTexts[2], "Left");
    EXPECT_EQ(g_gameState.choiceHandlerLabel, 77);
    EXPECT_EQ(g_gameState.choiceCancel, 1);
    EXPECT_EQ(g_selectMenu, nullptr);  // fast-forwarding makes no menu
    Call(95, {});
    EXPECT_NE(g_selectMenu, nullptr);
    Call(96, {77, 1});
    EXPECT_NE(g_selectButtons, nullptr);
}

TEST_F(MessageTest, StatusMessageAndMessageBox) {
    Call(31, {0, 1}, {"Saved"});
    ASSERT_NE(g_infoMessage, nullptr);
    CObject* info = g_infoMessage;
    EXPECT_EQ(static_cast<CInfoMessage*>(info)->width, 5 * 7 + 12);
    int frames = 0;
    while (!info->dead && frames < 400) {
        g_objectManager->FlushPending();
        g_objectManager->UpdateAll();
        ++frames;
    }
    EXPECT_EQ(frames, 6 + 128 + 6);
    EXPECT_EQ(g_infoMessage, nullptr);
    Frames(1);
    Call(21, {0}, {"Box"});
    EXPECT_EQ(g_wait, SWAIT_MESSAGE_BOX);
    EXPECT_NE(g_messageBox, nullptr);
}

}  // namespace
}  // namespace texttest
