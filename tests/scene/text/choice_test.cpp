// The choices run by the controller's own frame over compiled scripts: the text menu and the choice
// among script pictures answered with the mouse, the keys and the pad through the input devices, the
// answers in the result variable, the taken options, the backlog line, the pointer's events in the
// script's handler, and the choice commands live and fast-forwarded.

#include <unistd.h>

#include <cstring>
#include <functional>

#include "engine/file/pack.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/controller/script.h"
#include "game/data/edition.h"
#include "game/data/read_marks.h"
#include "game/script/decode.h"
#include "platform/file.h"
#include "scene/script_object/script_object.h"
#include "scene/text/select.h"
#include "tests/scene/text/text_fixture.h"
#include "tests/support/fake_input.h"
#include "tests/support/test_support.h"
#include "tools/script/script_asm.h"

namespace texttest {
namespace {

const int kResult = 50;

// Three options in slots 0, 2 and 5; once answered the script marks variable 51.
const char kMenuScript[] =
    "entry 0\nblock 0\ncall 94 0, \"AAAA\"\ncall 94 2, \"BB\"\ncall 94 5, \"CCCCCC\"\ncall 95\n"
    "block 1\ncall 168 51, 7\nend\n";

// Three rectangles as buttons (the middle one disabled) and a handler (entry 9) that copies the event
// and the picture's id into variables 70 and 71.
const char kButtonScript[] =
    "entry 0\nblock 0\n"
    "call 49 1, 100, 100, 140, 140, 255, 0, 0, 0\n"
    "call 49 2, 200, 100, 240, 140, 0, 255, 0, 0\n"
    "call 49 3, 300, 100, 340, 140, 0, 0, 255, 0\n"
    "call 66 1, 1, 1, 0, 0\ncall 66 2, 1, 0, 0, 0\ncall 66 3, 1, 1, 0, 0\n"
    "block 1\ncall 96 9, 1\n"
    "block 2\ncall 168 51, 7\nend\n"
    "entry 9\n"
    "load 70\npush_arg 0\ncall 169 900\npush_arg 0\nsys 168 2\n"
    "load 71\npush_arg 0\ncall 169 901\npush_arg 0\nsys 168 2\nend\n";

class ChoiceTest : public TextTest {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
        ASSERT_TRUE(platform::MakeFolder(dir.file("Scripts")));
        TextTest::SetUp();
        g_system.choiceResultVar = kResult;
        for (int i = 0; i < 8; ++i)
            g_system.argVars[i] = 900 + i;
        g_system.highlightColour[0] = g_system.highlightColour[1] = g_system.highlightColour[2] = 255;
        g_inScenario = 0;
        main = new CMain;
        InstallController(main);
        main->script = new CScript;
        main->readMarks = new CReadMarks;
        g_backlogList = new CList;
        ClearInputSnapshot();
        devices.joystickCount = 1;
        ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    }
    void TearDown() override {
        delete main;  // the script, the read marks, the manager and its objects, the backlog
        InstallController(nullptr);
        delete g_systemPack;
        g_systemPack = nullptr;
        g_selectMenu = g_selectButtons = nullptr;
        for (CObject*& s : g_scriptObjects)
            s = nullptr;
        ClearInputSnapshot();
        g_inScenario = 0;
        TextTest::TearDown();
        platform::SetWorkingFolder(oldFolder);
    }
    void Start(const char* source) {
        scriptasm::Program program;
        std::string error;
        ASSERT_TRUE(scriptasm::Assemble(source, program, &error)) << error;
        std::vector<uint8_t> bytes = scriptasm::Encode(program);
        ASSERT_TRUE(
            testsupport::WriteFile(dir.file("Scripts/a.bin"), std::string(bytes.begin(), bytes.end())));
        delete g_systemPack;
        g_systemPack = new CPack;
        ASSERT_EQ(g_systemPack->Init(), 1);
        ASSERT_EQ(g_systemPack->AddDirectory("Scripts"), 1);
        main->LoadScript("a.bin", 0);
        g_wait = SWAIT_RUN;
    }

public:
    // One poll of the devices and one update of the controller.
    void Frame() {
        PollInputFrom(&input, true, &ignore, false);
        main->Update();
    }
    // Holds a key, a pad button or a pad direction for one frame and lets it go in the next.
    void Key(uint8_t key) {
        devices.Press(key);
        Frame();
        devices.Lift(key);
        Frame();
    }
    void PadButton(int button) {
        devices.joystick.buttons[button] = 0x80;
        Frame();
        devices.joystick.buttons[button] = 0;
        Frame();
    }
    void PadAxis(int x, int y) {
        devices.joystick.x = x;
        devices.joystick.y = y;
        Frame();
        devices.joystick.x = devices.joystick.y = 0;
        Frame();
    }
    void Point(int x, int y) {
        devices.mouse.x = x;
        devices.mouse.y = y;
        Frame();
    }
    void Click(int x, int y) {
        Point(x, y);
        devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
        Frame();
        devices.mouse.buttons = 0;
        Frame();
    }
    // The pointer moves there and the button goes down in one poll (a tap, a remote desktop), and
    // comes up in the next.
    void Tap(int x, int y) {
        devices.mouse.x = x;
        devices.mouse.y = y;
        devices.mouse.buttons = platform::MOUSEBUTTON_LEFT;
        Frame();
        devices.mouse.buttons = 0;
        Frame();
    }
    // Frames until every item of the menu has come in (the menu takes input from then on).
    // The mouse counts as in use, so that the keys start from an unhovered menu.
    CSelectMenuManager* RunToMenu() {
        g_mouseActive = 1;
        for (int i = 0; i < 200; ++i) {
            Frame();
            CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
            if (menu && menu->state == 1) return menu;
        }
        return nullptr;
    }
    CSelectButtonManager* RunToButtons() {
        for (int i = 0; i < 10 && !g_selectButtons; ++i)
            Frame();
        return dynamic_cast<CSelectButtonManager*>(g_selectButtons);
    }
    int Var(int i) const { return g_gameState.vars[i]; }

protected:
    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    testsupport::FakeInputDevices devices;
    CInput input;
    int ignore = 0;
};

TEST_F(ChoiceTest, TheMouseTheKeysAndThePadAnswerTheMenuIntoTheResultVariable) {
    struct Case {
        const char* name;
        std::function<void(ChoiceTest&, CSelectMenuManager*)> input;
        int answer;
    };
    const Case cases[] = {
        {"pointer on the second option, click",
         [](ChoiceTest& t, CSelectMenuManager* m) { t.Click(m->items[2]->x + 5, m->items[2]->y + 5); }, 2},
        {"a tap on the last option: the move and the press in one poll",
         [](ChoiceTest& t, CSelectMenuManager* m) { t.Tap(m->items[5]->x + 5, m->items[5]->y + 5); }, 5},
        {"a tap on the second option while the keys rest on the first",
         [](ChoiceTest& t, CSelectMenuManager* m) {
             t.Key(DIK_DOWN);
             t.Tap(m->items[2]->x + 5, m->items[2]->y + 5);
         },
         2},
        {"down three times, enter",
         [](ChoiceTest& t, CSelectMenuManager*) {
             for (int i = 0; i < 3; ++i)
                 t.Key(DIK_DOWN);
             t.Key(DIK_RETURN);
         },
         5},
        {"up, up past the first wraps to the last, the decide key of the map",
         [](ChoiceTest& t, CSelectMenuManager*) {
             t.Key(DIK_UP);
             t.Key(DIK_UP);
             t.Key(DIK_Z);
         },
         5},
        {"down past the last wraps to the first, space",
         [](ChoiceTest& t, CSelectMenuManager*) {
             for (int i = 0; i < 4; ++i)
                 t.Key(DIK_DOWN);
             t.Key(DIK_SPACE);
         },
         0},
        {"pad down twice, pad button A",
         [](ChoiceTest& t, CSelectMenuManager*) {
             t.PadAxis(0, 1000);
             t.PadAxis(0, 1000);
             t.PadButton(0);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameStateBlock(g_gameState);
        Start(kMenuScript);
        g_gameState.vars[kResult] = -9;
        devices.mouse.x = 790;  // away from the items
        devices.mouse.y = 590;
        CSelectMenuManager* menu = RunToMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
        c.input(*this, menu);
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(g_selectMenu, nullptr);
        EXPECT_EQ(Var(kResult), c.answer);
        EXPECT_EQ(Var(51), 7);  // the script went on after the menu
        EXPECT_EQ(g_gameState.choiceTexts[0][0], '\0');
        Frames(40);  // the closing items go
    }
}

TEST_F(ChoiceTest, NoInputChoosesBeforeEveryItemHasComeInNorAClickBesideTheItems) {
    Start(kMenuScript);
    Frame();
    CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
    ASSERT_NE(menu, nullptr);
    // The first item shows at once, the others wait 4 and 10 frames more.
    Key(DIK_RETURN);
    Click(menu->items[0]->x + 5, menu->items[0]->y + 5);
    EXPECT_EQ(g_selectMenu, menu);
    ASSERT_EQ(RunToMenu(), menu);
    Click(10, 10);
    Click(menu->items[0]->x - 1, menu->items[0]->y + 5);
    EXPECT_EQ(g_selectMenu, menu);
    EXPECT_EQ(menu->hovered, nullptr);
}

TEST_F(ChoiceTest, TheMenuTakesInputFromTheFrameAfterItBecomesReady) {
    g_mode = GMODE_PLAY;
    g_mouseActive = 0;  // the first item is hovered from the start
    g_gameState.vars[kResult] = -5;
    std::strcpy(g_gameState.choiceTexts[0], "AAAA");
    std::strcpy(g_gameState.choiceTexts[1], "BB");
    CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->hovered, menu->items[0]);
    // Decide held in every frame: the frame in which the last item has come in only readies the menu.
    for (int i = 0; i < 100 && g_selectMenu == menu && menu->state == CSelectMenuManager::WAITING; ++i) {
        g_trigger = INPUT_DECIDE;
        Frames(1);
    }
    EXPECT_EQ(Var(kResult), -5);
    ASSERT_EQ(g_selectMenu, menu);
    ASSERT_EQ(menu->state, CSelectMenuManager::CHOOSING);
    g_trigger = INPUT_DECIDE;
    Frames(1);
    g_trigger = 0;
    EXPECT_EQ(g_selectMenu, nullptr);
    EXPECT_EQ(Var(kResult), 0);
}

TEST_F(ChoiceTest, ItemsKeepTheirSlotsInACentredColumnAndWaitBySlot) {
    struct Case {
        bool window;
        int ys[3];
    };
    for (const Case& c : {Case{false, {210, 260, 310}}, Case{true, {110, 160, 210}}}) {
        CObject window;
        g_messageWindow = c.window ? &window : nullptr;
        std::strcpy(g_gameState.choiceTexts[0], "AAAA");
        std::strcpy(g_gameState.choiceTexts[2], "BB");
        std::strcpy(g_gameState.choiceTexts[5], "CCCCCC");
        CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
        g_messageWindow = nullptr;
        ASSERT_NE(menu, nullptr);
        const int slots[3] = {0, 2, 5};
        for (int k = 0; k < 3; ++k) {
            CSelectMenu* item = menu->items[slots[k]];
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->y, c.ys[k]);
            EXPECT_EQ(item->x, 250);
            EXPECT_EQ(item->width, 300);
            EXPECT_EQ(item->value, 2 * slots[k]);  // frames it waits before it comes in
        }
        EXPECT_EQ(menu->items[1], nullptr);
        menu->Kill();
        Frames(1);
    }
    // A 40-byte option widens every item to 420.
    std::memset(g_gameState.choiceTexts[1], 'W', 40);
    CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
    EXPECT_EQ(menu->items[0]->width, 420);
    EXPECT_EQ(menu->items[1]->x, 190);
    menu->Kill();
    Frames(1);
    // No option at all: nothing to choose, the menu goes at once and the wait ends.
    std::memset(g_gameState.choiceTexts, 0, sizeof g_gameState.choiceTexts);
    OpenChoiceMenu();
    EXPECT_EQ(g_selectMenu, nullptr);
}

TEST_F(ChoiceTest, AFullLengthOptionStaysOnItsOwnLine) {
    // 63 bytes: 31 full-width characters and one half-width, in the choices' 24-pixel glyphs.
    std::string longest;
    for (int i = 0; i < 31; ++i)
        longest += SJ_A;
    longest += "A";
    ASSERT_EQ(longest.size(), 63u);
    std::strcpy(g_gameState.choiceTexts[0], longest.c_str());
    std::strcpy(g_gameState.choiceTexts[1], "BB");
    CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 10; ++i)
        Frames(1);
    CString* text = dynamic_cast<CString*>(menu->items[0]->textObject);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Chars().size(), 32u);
    for (const CChar* glyph : text->Chars()) {
        EXPECT_EQ(glyph->line, 0);
        EXPECT_EQ(glyph->y, text->Chars()[0]->y);
    }
    EXPECT_EQ(text->Chars().back()->x, text->x + 31 * 24);
    // It ends above the next option.
    EXPECT_LE(text->y + text->GetBottom(), menu->items[1]->y);
    menu->Kill();
    Frames(1);
}

TEST_F(ChoiceTest, TheChosenOptionIsMarkedTakenAtItsBlockAndTheBacklogShowsTheMenu) {
    Start(kMenuScript);
    CSelectMenuManager* menu = RunToMenu();
    ASSERT_NE(menu, nullptr);
    for (int slot : {0, 2, 5})
        EXPECT_EQ(menu->items[slot]->taken, 0);
    Key(DIK_DOWN);
    Key(DIK_DOWN);
    Key(DIK_RETURN);
    Frames(40);
    // The backlog line: the menu's title, each option after a full-width space or the pointer.
    const Edition& e = GetEdition();
    const std::string want = std::string(e.Text(TEXT_BACKLOG_CHOICE)) + e.Char(CHAR_FULL_SPACE) + "AAAA@n" +
                             e.Char(CHAR_POINTER) + "BB@n" + e.Char(CHAR_FULL_SPACE) + "CCCCCC@n";
    ASSERT_GT(g_backlogList->GetCount(), 0);
    BacklogRecord* last = static_cast<BacklogRecord*>(g_backlogList->GetLast());
    EXPECT_EQ(std::string(last->text), want);
    EXPECT_EQ(last->speaker, -1);
    EXPECT_EQ(last->stand, -1);

    // The same choice again: the option taken there shows as taken, in white; the others in yellow.
    Start(kMenuScript);
    menu = RunToMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items[0]->taken, 0);
    EXPECT_EQ(menu->items[2]->taken, 1);
    EXPECT_EQ(menu->items[5]->taken, 0);
    EXPECT_EQ(static_cast<CString*>(menu->items[2]->textObject)->colour, 0xFFFFFFu);
    EXPECT_EQ(static_cast<CString*>(menu->items[0]->textObject)->colour, 0xFFFF00u);
}

TEST_F(ChoiceTest, TheHoveredItemGlowsAndPulses) {
    g_config.instantSlides = 1;
    std::strcpy(g_gameState.choiceTexts[0], "AAAA");
    std::strcpy(g_gameState.choiceTexts[1], "BB");
    g_mouseActive = 1;
    CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
    Frames(20);
    ASSERT_EQ(menu->state, 1);
    g_mouseActive = 0;                  // the keys move the cursor; the pointer no longer counts
    EXPECT_EQ(menu->MoveCursor(8), 1);  // the last one
    CSelectMenu* lit = menu->items[1];
    CSelectMenu* plain = menu->items[0];
    Frames(6);  // up to the full glow in steps of 32
    EXPECT_EQ(lit->value, 192);
    EXPECT_EQ(lit->glow, 0xC0C0C0u);
    EXPECT_EQ(plain->glow, 0u);
    CMemorySurface target;
    ASSERT_TRUE(target.Create(800, 600, SK_TEXTURE));
    lit->Draw(&target);
    plain->Draw(&target);
    const uint32_t a = target.GetPixel(lit->x + 2, lit->y + 30) & 0xFFFFFF;
    const uint32_t b = target.GetPixel(plain->x + 2, plain->y + 30) & 0xFFFFFF;
    EXPECT_GT(a & 0xFF, b & 0xFF);
    EXPECT_GT((a >> 16) & 0xFF, (b >> 16) & 0xFF);
    // The pulse: down to no glow and back over 96 frames.
    Frames(48);
    EXPECT_EQ(lit->glow, 0u);
    Frames(48);
    EXPECT_EQ(lit->glow, 0xC0C0C0u);
    menu->OnMouseLeave();
    Frames(6);
    EXPECT_EQ(lit->glow, 0u);
}

TEST_F(ChoiceTest, SixteenLongOptionsFillTheBacklogRecordOnACharacterBoundary) {
    std::string option;
    for (int i = 0; i < 31; ++i)
        option += SJ_A;  // 62 bytes
    for (auto& text : g_gameState.choiceTexts)
        std::memcpy(text, option.data(), option.size());
    CSelectMenuManager* menu = static_cast<CSelectMenuManager*>(OpenChoiceMenu());
    ASSERT_NE(menu, nullptr);
    menu->Close();
    BacklogRecord* last = static_cast<BacklogRecord*>(g_backlogList->GetLast());
    const size_t length = std::strlen(last->text);
    EXPECT_LE(length, 1023u);
    EXPECT_GT(length, 1000u);
    // Whole characters only: the text ends after a whole pair or an ASCII byte.
    size_t i = 0;
    while (i < length)
        i += platform::IsLeadByte(static_cast<uint8_t>(last->text[i])) ? 2 : 1;
    EXPECT_EQ(i, length);
    EXPECT_EQ(g_selectMenu, nullptr);
}

TEST_F(ChoiceTest, PictureChoiceWithTheMouseReportsEnterLeaveAndTheChoiceToTheScript) {
    Start(kButtonScript);
    Point(5, 5);  // the mouse is in use: nothing is hovered at the start
    CSelectButtonManager* buttons = RunToButtons();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_BUTTONS);
    g_gameState.vars[70] = g_gameState.vars[71] = -5;
    Point(110, 110);
    EXPECT_EQ(Var(70), 0);
    EXPECT_EQ(Var(71), 1);
    Point(150, 110);  // between the pictures
    EXPECT_EQ(Var(70), 1);
    EXPECT_EQ(Var(71), 1);
    EXPECT_EQ(buttons->Hovered(), nullptr);
    // The disabled one refuses the click and the choice goes on.
    Click(210, 110);
    EXPECT_EQ(g_selectButtons, buttons);
    EXPECT_EQ(Var(71), 2);
    Click(310, 139);
    EXPECT_EQ(Var(kResult), 3);
    EXPECT_EQ(Var(70), 2);  // the handler saw the choice of picture 3
    EXPECT_EQ(Var(71), 3);
    Frame();
    EXPECT_EQ(g_selectButtons, nullptr);
    EXPECT_EQ(Var(51), 7);  // the script went on after the choice's command, not after the next
}

TEST_F(ChoiceTest, ATapChoosesThePictureItIsMadeOn) {
    Start(kButtonScript);
    Point(150, 110);  // between the pictures: nothing is hovered
    CSelectButtonManager* buttons = RunToButtons();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->Hovered(), nullptr);
    // The pointer reaches picture 3 and presses in the same poll.
    Tap(310, 139);
    EXPECT_EQ(Var(kResult), 3);
    Frame();
    EXPECT_EQ(g_selectButtons, nullptr);
}

TEST_F(ChoiceTest, PictureChoiceWithTheKeysAndThePad) {
    struct Case {
        const char* name;
        std::function<void(ChoiceTest&)> input;
        int answer;
        int lastEvent;
    };
    const Case cases[] = {
        {"right onto the disabled one, right, right wraps to the leftmost, enter",
         [](ChoiceTest& t) {
             t.Key(DIK_RIGHT);
             t.Key(DIK_RIGHT);
             t.Key(DIK_RIGHT);
             t.Key(DIK_RETURN);
         },
         1, 2},
        {"left from the first wraps to the rightmost, pad button A",
         [](ChoiceTest& t) {
             t.Key(DIK_LEFT);
             t.PadButton(0);
         },
         3, 2},
        {"pad right three times wraps to the leftmost, pad left wraps to the rightmost, enter",
         [](ChoiceTest& t) {
             for (int i = 0; i < 3; ++i)
                 t.PadAxis(1000, 0);
             t.PadAxis(-1000, 0);
             t.Key(DIK_RETURN);
         },
         3, 2},
        {"escape cancels", [](ChoiceTest& t) { t.Key(DIK_ESCAPE); }, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameStateBlock(g_gameState);
        Start(kButtonScript);
        g_mouseActive = 0;
        CSelectButtonManager* buttons = RunToButtons();
        ASSERT_NE(buttons, nullptr);
        // Without the mouse the first picture is hovered at once and the script hears of it.
        EXPECT_EQ(buttons->Hovered(), g_scriptObjects[1]);
        EXPECT_EQ(Var(70), 0);
        EXPECT_EQ(Var(71), 1);
        c.input(*this);
        Frame();
        EXPECT_EQ(g_selectButtons, nullptr);
        EXPECT_EQ(Var(kResult), c.answer);
        EXPECT_EQ(Var(70), c.lastEvent);
        EXPECT_EQ(Var(51), 7);
        for (int slot = 1; slot <= 3; ++slot)
            if (g_scriptObjects[slot]) g_scriptObjects[slot]->Kill();
        Frames(1);
    }
}

TEST_F(ChoiceTest, WithoutAHandlerTheCommandAfterThePictureChoiceStillRuns) {
    Start(
        "entry 0\nblock 0\ncall 49 1, 100, 100, 140, 140, 255, 0, 0, 0\ncall 66 1, 1, 1, 0, 0\n"
        "block 1\ncall 96 -1, 0\ncall 168 51, 7\nend\n");
    g_mouseActive = 0;
    ASSERT_NE(RunToButtons(), nullptr);
    Key(DIK_RETURN);
    Frame();
    EXPECT_EQ(Var(kResult), 1);
    EXPECT_EQ(Var(51), 7);
}

TEST_F(ChoiceTest, AResultVariableOutsideTheVariablesIsNotWritten) {
    g_system.choiceResultVar = GS_VARS;
    Start(kMenuScript);
    ASSERT_NE(RunToMenu(), nullptr);
    Key(DIK_DOWN);
    Key(DIK_RETURN);
    Frame();
    EXPECT_EQ(g_selectMenu, nullptr);
    EXPECT_EQ(Var(51), 7);  // the choice was made and the script went on
}

TEST_F(ChoiceTest, InsideTheStoryThePicturesCannotBeCancelled) {
    g_inScenario = 1;
    Start(kButtonScript);
    CSelectButtonManager* buttons = RunToButtons();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->cancelAllowed, 0);
    Key(DIK_ESCAPE);
    EXPECT_EQ(g_selectButtons, buttons);
}

TEST_F(ChoiceTest, MovesBetweenPicturesFollowTheNearestRowOrColumn) {
    CScriptObject pictures[4];
    const int at[4][2] = {{100, 100}, {60, 90}, {60, 300}, {20, 100}};
    for (int i = 0; i < 4; ++i) {
        pictures[i].x = at[i][0] << 8;
        pictures[i].y = at[i][1] << 8;
        pictures[i].selectable = 1;
        pictures[i].id = 10 + i;
        g_scriptObjects[10 + i] = &pictures[i];
    }
    g_mouseActive = 0;
    CSelectButtonManager* buttons = static_cast<CSelectButtonManager*>(OpenChoiceButtons());
    ASSERT_EQ(buttons->Hovered(), &pictures[0]);
    EXPECT_EQ(buttons->MoveCursor(3), 0);  // nothing to the right
    EXPECT_EQ(buttons->Hovered(), nullptr);
    EXPECT_EQ(buttons->MoveCursor(0), 1);  // back to the cursor's picture
    EXPECT_EQ(buttons->MoveCursor(1), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[1]);  // (60, 90): nearest column, then nearest row
    EXPECT_EQ(buttons->MoveCursor(4), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[0]);  // (100, 100) lies below (60, 90) before (60, 300)
    EXPECT_EQ(buttons->MoveCursor(7), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[0]);  // the rightmost
    EXPECT_EQ(buttons->MoveCursor(5), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[3]);  // the leftmost
    EXPECT_EQ(buttons->MoveCursor(8), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[2]);  // the lowest
    // A picture the script deletes is forgotten, never used after it went.
    g_scriptObjects[12] = nullptr;
    EXPECT_EQ(buttons->Hovered(), nullptr);
    EXPECT_EQ(buttons->MoveCursor(6), 1);
    EXPECT_EQ(buttons->Hovered(), &pictures[1]);  // the topmost left
    buttons->Kill();
    Frames(1);
    for (int i = 0; i < 4; ++i)
        g_scriptObjects[10 + i] = nullptr;
    // Without a picture to offer nothing is hovered and no move finds one.
    buttons = static_cast<CSelectButtonManager*>(OpenChoiceButtons());
    for (int direction = 0; direction <= 8; ++direction)
        EXPECT_EQ(buttons->MoveCursor(direction), 0) << direction;
    buttons->Kill();
    Frames(1);
}

TEST_F(ChoiceTest, ChoiceCommandsLiveAndFastForwardedRecordTheSameGameState) {
    struct Case {
        int id;
        bool autoSaveRequest;
        bool autoSaves;
    };
    const Case cases[] = {{95, false, true}, {96, false, false}, {96, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GameState* states[2] = {new GameState, new GameState};
        for (int live = 0; live < 2; ++live) {
            platform::RemoveFile(dir.file("Save/Save100.dat"));
            ResetGameStateBlock(g_gameState);
            g_wait = SWAIT_RUN;
            g_mode = GMODE_AUTO;
            g_headless = live ? 0 : 1;
            main->autoSaveRequest = c.autoSaveRequest ? 1 : 0;
            ScriptArgs args{};
            args.count = 2;
            args.value[0] = 1;
            args.text[1] = "option";
            main->Dispatch(94, &args);
            args.value[0] = 9;
            args.value[1] = 1;
            args.text[1] = nullptr;
            main->Dispatch(c.id, &args);
            g_headless = 0;
            EXPECT_EQ(g_wait, c.id == 95 ? SWAIT_CHOICE_MENU : SWAIT_CHOICE_BUTTONS);
            EXPECT_EQ(platform::FileExists(dir.file("Save/Save100.dat")), live && c.autoSaves);
            EXPECT_EQ(g_mode, live ? GMODE_PLAY : GMODE_AUTO);
            if (live) {
                EXPECT_EQ(main->returnMode, GMODE_AUTO);
                EXPECT_EQ(main->autoSaveRequest, 0);
                EXPECT_NE(c.id == 95 ? g_selectMenu : g_selectButtons, nullptr);
            } else {
                EXPECT_EQ(g_selectMenu, nullptr);
                EXPECT_EQ(g_selectButtons, nullptr);
            }
            main->RefreshGameState();
            std::memcpy(states[live], &g_gameState, sizeof g_gameState);
            if (g_selectMenu) g_selectMenu->Kill();
            if (g_selectButtons) g_selectButtons->Kill();
            Frames(1);
        }
        EXPECT_EQ(std::memcmp(states[0], states[1], sizeof(GameState)), 0);
        delete states[0];
        delete states[1];
    }
    g_mode = GMODE_PLAY;
}

TEST_F(ChoiceTest, ARestoredGameGetsItsChoiceBack) {
    std::strcpy(g_gameState.choiceTexts[3], "BB");
    g_wait = SWAIT_CLICK;
    EXPECT_EQ(RestoreChoice(), 0);
    g_wait = SWAIT_CHOICE_MENU;
    EXPECT_EQ(RestoreChoice(), 1);
    CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->items[3], nullptr);
    EXPECT_EQ(RestoreChoice(), 0);                                     // there is one already
    EXPECT_FALSE(platform::FileExists(dir.file("Save/Save100.dat")));  // no auto-save of its own
    g_wait = SWAIT_CHOICE_BUTTONS;
    EXPECT_EQ(RestoreChoice(), 1);
    EXPECT_NE(g_selectButtons, nullptr);
}

}  // namespace
}  // namespace texttest
