// The confirmation window: every question's answer by keys, clicks and the pointer with its switch on
// and off as a table (a click acting on the button it is made on, even in the update the pointer gets
// there), the check box changing only its own question's switch, and the fade in and out
// around the answer.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "menu/button.h"
#include "menu/check_window.h"
#include "scene/core/input_poll.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

// Plays the confirmation window through whole questions: Ask creates it with a question type,
// Frame feeds it one update of input, and the outcome is read from g_checkAnswer, g_checkWindow,
// the switches in g_config and the object count of the window's layer. An answer clears
// g_checkWindow and drops the buttons at once, while the window object stays in its layer until it
// has faded out. Input counts only after the fade in, so a test first lets CCheckWindow::STEPS
// updates pass. The globals outlast a question and are set afresh between rows.
constexpr int WX = 50, WY = 40;
// Where the pointer stands on each button (the entries' offsets from the window, plus one).
constexpr int YES_X = WX + 11, YES_Y = WY + 11, NO_X = WX + 41, NO_Y = WY + 11, BOX_X = WX + 11,
              BOX_Y = WY + 31;

struct Press {
    int trigger = 0;
    uint8_t left = 0, right = 0;
    int mouseActive = 0;
    int mx = 0, my = 0;
};
Press Key(int trigger) {
    return Press{trigger};
}
Press Point(int mx, int my, uint8_t left = 0) {
    return Press{0, left, 0, 1, mx, my};
}

class CheckWindowTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        WritePng("CheckWindow06.png", Sheet(60, 50, 0xFF4080C0));
        Mount();
        Entry(BUTTON_CHECK_YES, BTN_CHECKWINDOW, 10, 10);
        Entry(BUTTON_CHECK_NO, BTN_CHECKWINDOW, 40, 10);
        Entry(BUTTON_CHECK_DONT_ASK, BTN_CHECKWINDOW, 10, 30);
        g_system.checkWindowX = WX;
        g_system.checkWindowY = WY;
        g_config = ConfigBlock{};
        AllAsk(1);
        g_mode = GMODE_PLAY;
        g_mouseActive = 0;
        controller = FakeController{};
        g_controller = &controller;
    }
    void TearDown() override {
        ClearInputSnapshot();
        g_checkWindow = nullptr;
        MenuTest::TearDown();
    }
    // Covers eight questions. The table test sums the same eight switches, so a new one has to
    // join both lists and raise the 7 expected there.
    static void AllAsk(int on) {
        for (int32_t* s : {&g_config.askSaveInMenu, &g_config.askLoadInMenu, &g_config.askQuickSave,
                           &g_config.askQuickLoad, &g_config.askBackToChoice, &g_config.askSkipToChoice,
                           &g_config.askTitle, &g_config.askQuit})
            *s = on;
    }
    // The window is handed to the object manager, which removes it after the fade out, so the
    // returned pointer may be read only while the layer still counts it. With the switch off, the
    // question is already answered when this returns.
    CObject* Ask(int type) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = type;
        CObject* window = g_objectManager->AddObject(new CCheckWindow, &p);
        Settle();
        return window;
    }
    void Frame(const Press& press) {
        g_trigger = press.trigger;
        g_mouseLeft = press.left;
        g_mouseRight = press.right;
        g_mouseActive = press.mouseActive;
        g_mouseX = press.mx;
        g_mouseY = press.my;
        Step();
        // The press lasts one update, so plain Steps that follow see no key or button. The
        // pointer's place and g_mouseActive stay as they are until the next Frame.
        g_trigger = 0;
        g_mouseLeft = g_mouseRight = 0;
    }

    FakeController controller;
};

TEST_F(CheckWindowTest, EveryQuestionIsAnsweredByItsKeysClicksAndSwitch) {
    struct Row {
        const char* name;
        int type;
        int mode;
        int32_t ConfigBlock::*ask;  // the switch of the question in that mode
        int on;
        std::vector<Press> presses;  // the window stays open until the last one
        int answer;
        int switchAfter;
    };
    // The box goes back to the button it was entered from. In the quick save row Down goes from
    // yes to the box, Decide turns the switch to 0, Left changes nothing, Down returns to yes,
    // Right moves to no and Decide answers 0. In the last row the pointer first rests on no
    // button, so neither the click nor the Decide after it answers; the click on yes does.
    const Row rows[] = {
        {"quit, switched off: yes at once", 5, GMODE_PLAY, &ConfigBlock::askQuit, 0, {}, 1, 0},
        {"title, switched off", 4, GMODE_PLAY, &ConfigBlock::askTitle, 0, {}, 1, 0},
        {"back to a choice, switched off", 2, GMODE_PLAY, &ConfigBlock::askBackToChoice, 0, {}, 1, 0},
        {"skip to a choice, switched off", 3, GMODE_PLAY, &ConfigBlock::askSkipToChoice, 0, {}, 1, 0},
        {"save in the menu, switched off", 0, GMODE_SAVEMENU, &ConfigBlock::askSaveInMenu, 0, {}, 1, 0},
        {"load from play, switched off", 1, GMODE_PLAY, &ConfigBlock::askQuickLoad, 0, {}, 1, 0},
        {"quit: the keyboard starts on yes",
         5,
         GMODE_PLAY,
         &ConfigBlock::askQuit,
         1,
         {Key(INPUT_DECIDE)},
         1,
         1},
        {"title: the cancel key is no", 4, GMODE_PLAY, &ConfigBlock::askTitle, 1, {Key(INPUT_CANCEL)}, 0, 1},
        {"back: the right button is no",
         2,
         GMODE_PLAY,
         &ConfigBlock::askBackToChoice,
         1,
         {Press{0, 0, MOUSE_PRESSED}},
         0,
         1},
        {"skip: right moves to no",
         3,
         GMODE_PLAY,
         &ConfigBlock::askSkipToChoice,
         1,
         {Key(INPUT_RIGHT), Key(INPUT_DECIDE)},
         0,
         1},
        {"save in the menu: the box, then yes",
         0,
         GMODE_SAVEMENU,
         &ConfigBlock::askSaveInMenu,
         1,
         {Key(INPUT_DOWN), Key(INPUT_DECIDE), Key(INPUT_UP), Key(INPUT_DECIDE)},
         1,
         0},
        {"quick save: the box, left and right do nothing there, then no",
         0,
         GMODE_PLAY,
         &ConfigBlock::askQuickSave,
         1,
         {Key(INPUT_DOWN), Key(INPUT_DECIDE), Key(INPUT_LEFT), Key(INPUT_DOWN), Key(INPUT_RIGHT),
          Key(INPUT_DECIDE)},
         0,
         0},
        {"quick load: the box ticked twice is on again",
         1,
         GMODE_PLAY,
         &ConfigBlock::askQuickLoad,
         1,
         {Key(INPUT_DOWN), Key(INPUT_DECIDE), Key(INPUT_DECIDE), Key(INPUT_UP), Key(INPUT_DECIDE)},
         1,
         1},
        {"load in the menu: the pointer on no, the box, and down goes back to no",
         1,
         GMODE_SAVEMENU,
         &ConfigBlock::askLoadInMenu,
         1,
         {Point(NO_X, NO_Y), Point(BOX_X, BOX_Y), Point(BOX_X, BOX_Y, MOUSE_PRESSED), Key(INPUT_DOWN),
          Key(INPUT_DECIDE)},
         0,
         0},
        {"yes by a click in the update the pointer gets there",
         5,
         GMODE_PLAY,
         &ConfigBlock::askQuit,
         1,
         {Point(YES_X, YES_Y, MOUSE_PRESSED)},
         1,
         1},
        {"a click on yes while the keys rest on no is a yes",
         4,
         GMODE_PLAY,
         &ConfigBlock::askTitle,
         1,
         {Key(INPUT_RIGHT), Point(YES_X, YES_Y, MOUSE_PRESSED)},
         1,
         1},
        {"no by a click in its update",
         2,
         GMODE_PLAY,
         &ConfigBlock::askBackToChoice,
         1,
         {Point(NO_X, NO_Y, MOUSE_PRESSED)},
         0,
         1},
        {"the box by a click in its update, then yes by the keys",
         3,
         GMODE_PLAY,
         &ConfigBlock::askSkipToChoice,
         1,
         {Point(BOX_X, BOX_Y, MOUSE_PRESSED), Key(INPUT_UP), Key(INPUT_DECIDE)},
         1,
         0},
        {"a click away from the buttons answers nothing; then yes by the pointer",
         5,
         GMODE_PLAY,
         &ConfigBlock::askQuit,
         1,
         {Point(0, 0), Point(0, 0, MOUSE_PRESSED), Key(INPUT_DECIDE), Point(YES_X, YES_Y),
          Point(YES_X, YES_Y, MOUSE_PRESSED)},
         1,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AllAsk(1);
        g_config.*row.ask = row.on;
        g_mode = row.mode;
        // A row ending on a click leaves this at 1 and the pointer on a button; the next question
        // has to open without it.
        g_mouseActive = 0;
        // -1 is neither yes nor no, so the answer of the row before cannot pass for this one's.
        g_checkAnswer = -1;
        CObject* window = Ask(row.type);
        EXPECT_EQ(GetButton(BUTTON_CHECK_DONT_ASK)->target, &(g_config.*row.ask))
            << "the box shows its switch";
        // A switched-off question answers yes as it is created, makes no buttons and has no fade:
        // one Step empties the layer. These rows have no presses, so the rest of the loop is
        // skipped.
        if (!row.on) {
            EXPECT_EQ(g_checkAnswer, 1);
            EXPECT_EQ(g_checkWindow, nullptr);
            EXPECT_EQ(objects[BUTTON_CHECK_YES], nullptr) << "nothing shows";
            Step();
            EXPECT_EQ(g_objectManager->GetLayer(CCheckWindow::LAYER)->GetCount(), 0);
            continue;
        }
        ASSERT_EQ(g_checkWindow, window);
        // The keyboard starts on yes, so if one of these presses counted, the window would be
        // answered before the row's own presses begin.
        for (int i = 0; i < CCheckWindow::STEPS; ++i)
            Frame(Key(INPUT_DECIDE));  // the fade in takes no answer
        EXPECT_EQ(window->alpha, 256);
        for (size_t i = 0; i < row.presses.size(); ++i) {
            ASSERT_EQ(g_checkWindow, window) << "answered before press " << i;
            Frame(row.presses[i]);
        }
        EXPECT_EQ(g_checkWindow, nullptr);
        EXPECT_EQ(g_checkAnswer, row.answer);
        EXPECT_EQ(g_config.*row.ask, row.switchAfter);
        // Only the question's own switch changed.
        int others = 0;
        for (int32_t ConfigBlock::*s :
             {&ConfigBlock::askSaveInMenu, &ConfigBlock::askLoadInMenu, &ConfigBlock::askQuickSave,
              &ConfigBlock::askQuickLoad, &ConfigBlock::askBackToChoice, &ConfigBlock::askSkipToChoice,
              &ConfigBlock::askTitle, &ConfigBlock::askQuit})
            if (s != row.ask) others += g_config.*s;
        // Eight switches were on and the question's own is left out, so seven ones remain; a stray
        // change of one other switch to 0 would give 6.
        EXPECT_EQ(others, 7);
        // The buttons go in the answering update, not with the fade, so none is left to press
        // while the window closes.
        for (int id : {BUTTON_CHECK_YES, BUTTON_CHECK_NO, BUTTON_CHECK_DONT_ASK})
            EXPECT_EQ(objects[size_t(id)], nullptr) << id;
        // The fade out: six updates, then it is gone.
        for (int i = 0; i < CCheckWindow::STEPS; ++i) {
            EXPECT_EQ(g_objectManager->GetLayer(CCheckWindow::LAYER)->GetCount(), 1);
            Step();
        }
        EXPECT_EQ(g_objectManager->GetLayer(CCheckWindow::LAYER)->GetCount(), 0);
    }
}

// The window eases in over six updates (alpha 256 x 6, 11, 15, 18, 20, 21 of 21) taking no answer,
// answers once shown, and eases out over six more, its answer already given, before it is gone.
TEST_F(CheckWindowTest, TheWindowEasesInAndOutOverSixUpdatesEach) {
    CObject* window = Ask(5);
    ASSERT_EQ(g_checkWindow, window);
    EXPECT_EQ(window->alpha, 0);
    // The steps shrink from 6 to 1 twenty-firsts, and the fraction is dropped: 256 x 6 / 21 is 73,
    // 256 x 11 / 21 is 134.
    for (int alpha : {73, 134, 182, 219, 243, 256}) {
        Frame(Key(INPUT_DECIDE));
        EXPECT_EQ(window->alpha, alpha);
        EXPECT_EQ(g_checkWindow, window) << "answered while appearing";
    }
    EXPECT_EQ(window->state, CCheckWindow::SHOWN);
    Frame(Key(INPUT_DECIDE));
    EXPECT_EQ(g_checkWindow, nullptr);
    EXPECT_EQ(g_checkAnswer, 1);
    EXPECT_EQ(window->state, CCheckWindow::CLOSING);
    // The answering update changes the state but not yet the alpha, which moves from the next
    // update on.
    EXPECT_EQ(window->alpha, 256);
    // Closing takes the same shrinking steps down from full, leaving 15, 10, 6, 3, 1 and then 0 of
    // 21: 256 x 15 / 21 is 182, 256 x 10 / 21 is 121. It is not the opening played backwards,
    // which would begin with 243 and 219.
    for (int alpha : {182, 121, 73, 36, 12}) {
        Frame(Key(INPUT_DECIDE));
        EXPECT_EQ(window->alpha, alpha);
    }
    EXPECT_EQ(g_objectManager->GetLayer(CCheckWindow::LAYER)->GetCount(), 1);
    Step();
    EXPECT_EQ(g_objectManager->GetLayer(CCheckWindow::LAYER)->GetCount(), 0);
}

TEST_F(CheckWindowTest, ATickedQuestionIsNotAskedAgain) {
    Ask(4);
    for (int i = 0; i < CCheckWindow::STEPS; ++i)
        Step();
    Frame(Key(INPUT_DOWN));
    Frame(Key(INPUT_DECIDE));
    Frame(Key(INPUT_UP));
    Frame(Key(INPUT_DECIDE));
    ASSERT_EQ(g_checkAnswer, 1);
    EXPECT_EQ(g_config.askTitle, 0);
    // Set back to 0 so that the 1 below can come only from the second question. The first window
    // is still fading out at that point, as no update has passed since its answer, and must not
    // keep the second from being answered at once.
    g_checkAnswer = 0;
    Ask(4);
    EXPECT_EQ(g_checkAnswer, 1);
    EXPECT_EQ(g_checkWindow, nullptr);
}

}  // namespace
}  // namespace menutest
