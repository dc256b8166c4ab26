// The interface modes on a started game: every move of the mode machine as a table, the button
// actions and shortcuts that start a mode, and, frame by frame with the player's input, auto mode
// paging on, skip mode stopping at unread text and at a choice, and the hidden window coming back.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/main_window.h"
#include "game/controller/script.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/game/controller/main/test_game.h"
#include "tools/script/script_asm.h"

namespace {

// A scene object standing in a slot: it counts what the modes ask of it.
class Probe : public CObject {
public:
    // The start state is a plain number or one of CObject's EASE values. The rows set state again
    // to place the probe in the phase they need.
    explicit Probe(int startState = 0) { state = startState; }
    // The overrides only count and leave state alone, so a probe stays in the phase its row gave
    // it even after the code under test has shown, hidden or closed it. A check can therefore read
    // the number of calls without the phase having moved on.
    void Show() override { ++shows; }
    void Hide() override { ++hides; }
    void Close() override { ++closes; }
    void OnMouseLeave() override { ++leaves; }
    int shows = 0, hides = 0, closes = 0, leaves = 0;
};

// The test game with a message window and its text layout.
std::string Description() {
    // The extra fields are spliced in behind the titleScript entry of the default description.
    // That entry has to be there exactly as spelled in anchor: if find misses it, replace gets
    // npos and throws std::out_of_range.
    std::string d = gametest::DefaultDescription();
    const std::string anchor = "\"titleScript\": \"Start.bin\"";
    d.replace(d.find(anchor), anchor.size(),
              anchor + R"(, "titleEntry": 0, "messageWindowX": 20, "messageWindowY": 340,
    "messageTextX": 20, "messageTextY": 20, "messageTextWidth": 560, "messageIndent": 12,
    "messageLineBytes": 512, "nameWindowX": 20, "nameWindowY": 300, "nameCentreX": 80, "nameCentreY": 16,
    "fontPresets": [24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14,
      12, 12, 0, 0, 20, 20, 0, 0, 24, 24, 0, 14, 14, 14, 0, 2, 14, 14, 0, 2, 14, 14, 0, 2, 14, 14, 0, 2,
      14, 14, 0, 2, 14, 14, 0, 2, 24, 24, 0, 14])");
    return d;
}

// Three messages in blocks 0, 1 and 2, then the window closes.
const char kThreeMessages[] =
    "entry 0\nblock\ncall 17\ncall 162 0\n"
    "call 164 0, -1, \"\", \"The first message.\"\n"
    "block\ncall 164 0, -1, \"\", \"The second one.\"\n"
    "block\ncall 164 0, -1, \"\", \"And the third.\"\n"
    "block\ncall 163\nend\n";

// One frame's input as the poll leaves it.
struct Input {
    // Both buttons take a value such as MOUSE_PRESSED, with 0 for no change. The order left,
    // right, trigger, pressedKey, heldKey matters, because the tests fill the struct by position:
    // Input{0, 0, 0, DIK_F5} is the F5 key going down and nothing else.
    uint8_t left = 0, right = 0;
    int trigger = 0;
    // None is -1 here and not 0, since the value is used as an index into the key arrays and Frame
    // takes anything from 0 up as a key.
    int pressedKey = -1;  // went down this frame
    int heldKey = -1;     // down (held from an earlier frame)
};

// Runs a whole game for one test. A test calls Start with script source first, then drives the
// game with Frame or calls the CMain methods directly, and looks at the global slots and g_mode.
// Those globals outlive the test, so Start sets and TearDown resets what the next test would trip
// over.
class ModesTest : public ::testing::Test {
protected:
    // Assembles the script source, installs it as the game's first script, builds the game's files
    // and then brings the game up: data first, then the application. A failed ASSERT leaves only
    // this method, not the calling test, and main is then still null.
    void Start(const std::string& source) {
        scriptasm::Program program;
        std::string error;
        ASSERT_TRUE(scriptasm::Assemble(source, program, &error)) << error;
        const std::vector<uint8_t> bytes = scriptasm::Encode(program);
        game.firstScript.assign(bytes.begin(), bytes.end());
        game.description = Description();
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        // The input globals may hold a press from an earlier test, which the first Update would
        // otherwise take for the player's.
        ClearInputSnapshot();
        g_wheelRaw = 0;
        g_ignoreInput = 0;
        // The settings that the expectations are worked out from: messages must be on for InfoText
        // to find one, windows must fade for the hiding phase to be seen, and the auto speed of 16
        // goes into the frame count of the auto mode test. Rows that change skipReadOnly set it
        // back through their loop.
        g_config.showInfoMessages = 1;
        g_config.instantWindows = 0;
        g_config.skipReadOnly = 1;
        g_config.autoSpeed = 16;
        // Set last, so a null main tells TearDown that the start did not get through.
        main = g_main;
    }
    // The probes were locals of the test body and are already destroyed when this runs, so a slot
    // that still points to one must be emptied, not closed or deleted. The order is slots first,
    // then the application, then the game data, the reverse of Start.
    void TearDown() override {
        // The stand-ins are not the manager's: out of their slots before the game goes down.
        for (CObject** slot :
             {&g_checkWindow, &g_configMenu, &g_eventSheet, &g_backlogManager, &g_selectMenu, &g_extraMode})
            *slot = nullptr;
        // The slot table itself is tested before it is indexed, so that a start which failed early
        // can be torn down too.
        if (g_buttonObjects)
            for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
                g_buttonObjects[id] = nullptr;
        if (main) {
            // The focus may point to a panel probe as well. The message window is taken out only
            // when it is a probe; a real one stays in its slot for the shutdown to deal with.
            main->focus = nullptr;
            if (fakeWindow) g_messageWindow = nullptr;
        }
        app.ExitInstance();
        FreeGameData();
        // The message layer's slots outlive the objects that the shutdown deleted.
        g_messageText = g_messageWindow = g_nameWindow = g_nameText = g_face = g_dayWindow = nullptr;
        g_popup = g_infoMessage = g_voice = g_messageBox = nullptr;
        for (CObject*& line : g_messageLines)
            line = nullptr;
        ClearInputSnapshot();
        g_ignoreInput = 0;
        // The mode is a global and would carry over: a test that ended in auto mode would start
        // the next one there.
        g_mode = GMODE_PLAY;
    }

    // One frame of the player: what the poll delivers (nothing after a frame that set g_ignoreInput,
    // except the keys held), the update and the drawing.
    void Frame(const Input& in = {}) {
        // Read before it is cleared, because the flag set during one frame applies to the next
        // one. If frame 5 sets it, a press given to frame 6 is lost and one given to frame 7
        // arrives.
        const bool discard = g_ignoreInput != 0;
        g_ignoreInput = 0;
        g_trigger = g_hold = 0;
        // Keys, triggers and buttons are built from zero in each call, so a press lasts exactly
        // one Frame. A key that is to stay down has to be passed as heldKey in every frame of the
        // hold.
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        g_mouseLeft = g_mouseRight = g_mouseMiddle = 0;
        // A held key gets through even when the input is dropped, and it sets just the down array.
        // 0x80 is the bit that DirectInput uses for a key that is down.
        if (in.heldKey >= 0) g_keyDown[in.heldKey] = 0x80;
        if (!discard) {
            g_mouseLeft = in.left;
            g_mouseRight = in.right;
            g_trigger = in.trigger;
            if (in.pressedKey >= 0) {
                // A key that goes down counts as pressed and as down in the same frame, so code
                // that looks at either array sees it.
                g_keyPressed[in.pressedKey] = 1;
                g_keyDown[in.pressedKey] = 0x80;
            }
        }
        main->Update();
        main->Draw();
    }
    // The cast is unchecked. It fits the tests whose script puts up a real message, but must not
    // be used while the mode table has a probe in g_messageText.
    CString* Text() { return static_cast<CString*>(g_messageText); }
    // Frames until the message text is wholly revealed (at most limit).
    bool RunToRevealed(int limit, const Input& in = {}) {
        // The text is looked at before each frame, so a message that is already revealed costs no
        // frame and its wait is not shortened. With no message at all the frames run up to the
        // limit and the result is false.
        for (int i = 0; i < limit; ++i) {
            if (Text() && Text()->IsRevealDone()) return true;
            Frame(in);
        }
        return Text() && Text()->IsRevealDone();
    }
    // The read flags of the script's blocks, as an earlier run left them.
    void ReadBlocks(std::vector<int> flags) {
        // Missing flags are filled up with 0, which means unread, and flags beyond 16 are cut off.
        // ReadBlocks({1, 1}) marks blocks 0 and 1 as read and the rest as unread; ReadBlocks({})
        // makes everything unread.
        flags.resize(16, 0);
        main->script->LoadReadFlags(flags.data(), static_cast<int>(flags.size()));
    }
    std::string TextOf(CObject* text) { return text ? static_cast<CString*>(text)->Source() : ""; }
    // Gives an empty string when there is no message or the message has no text. Comparing with a
    // real text therefore also proves that a message is up.
    std::string InfoText() {
        CInfoMessage* info = static_cast<CInfoMessage*>(g_infoMessage);
        return info && info->text ? info->text->Source() : "";
    }
    // Builds the expected message from the edition's own text, so the tests hold in whatever
    // wording it has. The number is the one the player sees, which for slots is the index plus 1.
    static std::string Formatted(int text, int number) {
        char line[256];
        std::snprintf(line, sizeof line, GetEdition().Text(text), number);
        return line;
    }

    gametest::TestGame game;
    CZeral app;
    CMain* main = nullptr;
    // True while g_messageWindow holds a probe and not a window made by the game. Whoever puts a
    // probe there must set it, because TearDown decides by it whether to empty the slot.
    bool fakeWindow = false;
};

// ---- The mode machine, one move per row

struct Move {
    // A row names a starting mode and a situation, and says which mode a single UpdateMode has to
    // leave behind. The name goes into the failure message, since all rows share the same
    // expectation line.
    const char* name;
    int mode;
    // Runs after the loop's common reset and before the mode is set, so a row states only what
    // differs from a quiet story.
    std::function<void()> setup;
    int expected;
    // Further expectations after the move, looked at while the row's probes are still in their
    // slots. Null means that the mode alone is tested.
    std::function<void()> check = nullptr;
};

// The rows share one running game and their order matters. The save made in slot 2 is loaded again
// by a later row, the row that goes to the title leaves the snapshot list empty for the row that
// goes back without one, and slots 30, 40 and 101 must not be saved by a row placed before those
// that expect them empty.
TEST_F(ModesTest, EveryMoveOfTheModeMachine) {
    Start("entry 0\nblock\ncall 17\nend\n");
    main->Update();  // the script runs to its end
    ASSERT_EQ(g_wait, SWAIT_IDLE);
    ASSERT_EQ(g_inScenario, 1);

    Probe window, text, name, panel, menu, check, choice, backlog, extra;
    // The first rule of the message shares the probe of the text. That is why the row that returns
    // into auto mode expects text.shows to be 2: one call through g_messageText and one through
    // g_messageLines[0].
    CObject* line = &text;
    // Puts the window probe up in the given phase. fakeWindow stays true from the first use until
    // the table is done, even though the loop empties the slot between rows.
    auto shown = [&](int state) {
        window.state = state;
        g_messageWindow = &window;
        fakeWindow = true;
    };
    // One panel, 17, stands for the whole menu and the other slots are empty. The rows use state 2
    // for sliding in, 3 for in place, 4 for sliding out and 0 for gone.
    auto panels = [&](int state) {
        panel.state = state;
        for (int id = BUTTON_FIRST_PANEL; id <= BUTTON_LAST_PANEL; ++id)
            g_buttonObjects[id] = id == 17 ? &panel : nullptr;
    };
    // An answered question looks like this to the mode machine: no check window any more, and the
    // answer in g_checkAnswer. The rows with an open question leave a probe in g_checkWindow
    // instead.
    auto answer = [&](int yes) {
        g_checkWindow = nullptr;
        g_checkAnswer = yes;
    };
    // A running fade, used by the rows in which a mode has to wait for the screen. The loop kills
    // it again before the next row.
    auto transition = [&]() { g_main->FadeOutToBlack(50, 0, 100, 100, 320, 240, 0); };

    // The rows are grouped by mode. Most groups have a row where the mode has to wait, followed by
    // the ways out of it.
    const std::vector<Move> moves = {
        // The hidden window comes back on a press once it has faded; not while it still fades.
        {"hidden: a click while the window still fades", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDING);
             g_mouseLeft = MOUSE_PRESSED;
         },
         GMODE_WINDOW_HIDDEN},
        {"hidden: no press", GMODE_WINDOW_HIDDEN, [&] { shown(CObject::EASE_HIDDEN); }, GMODE_WINDOW_HIDDEN},
        {"hidden: a press the poll is told to drop", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDDEN);
             g_mouseLeft = MOUSE_PRESSED;
             g_ignoreInput = 1;
         },
         GMODE_WINDOW_HIDDEN},
        {"hidden: the left button", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDDEN);
             g_mouseLeft = MOUSE_PRESSED;
         },
         GMODE_WINDOW_RETURN, [&] { EXPECT_EQ(window.shows, 1); }},
        {"hidden: the middle button", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDDEN);
             g_mouseMiddle = MOUSE_PRESSED;
         },
         GMODE_WINDOW_RETURN},
        {"hidden: the third key", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDDEN);
             g_trigger = INPUT_THIRD;
         },
         GMODE_WINDOW_RETURN},
        {"hidden: the hide action", GMODE_WINDOW_HIDDEN,
         [&] {
             shown(CObject::EASE_HIDDEN);
             main->actionBits = ACTION_HIDE;
         },
         GMODE_WINDOW_RETURN},
        {"hidden, no window at all: a key", GMODE_WINDOW_HIDDEN, [&] { g_trigger = INPUT_DECIDE; },
         GMODE_WINDOW_RETURN},
        // The layer reappears, then the reading mode it was left from (play at a choice).
        {"return: the window still appears", GMODE_WINDOW_RETURN, [&] { shown(CObject::EASE_APPEARING); },
         GMODE_WINDOW_RETURN, [&] { EXPECT_EQ(text.shows, 0); }},
        {"return: into auto mode", GMODE_WINDOW_RETURN,
         [&] {
             shown(CObject::EASE_SHOWN);
             g_messageText = &text;
             g_nameText = &name;
             g_messageLines[0] = line;
             // The mode to come back to. In this row it is reached because no choice is open; the
             // next row asks for skip mode with a choice waiting and ends in play.
             main->returnMode = GMODE_AUTO;
         },
         GMODE_AUTO,
         [&] {
             EXPECT_EQ(text.shows, 2);  // the text and its first rule
             EXPECT_EQ(name.shows, 1);
             // The loop's reset does not touch these three slots, so the row has to empty them
             // itself. Otherwise later rows would go on showing the probes and their counts would
             // be off.
             g_messageText = g_nameText = g_messageLines[0] = nullptr;
         }},
        {"return: a choice waits", GMODE_WINDOW_RETURN,
         [&] {
             g_selectMenu = &choice;
             main->returnMode = GMODE_SKIP;
         },
         GMODE_PLAY},
        // A save or load of one slot asked from play.
        {"slot question still open", GMODE_SLOT_CONFIRM, [&] { g_checkWindow = &check; }, GMODE_SLOT_CONFIRM},
        {"slot question: no", GMODE_SLOT_CONFIRM,
         [&] {
             answer(0);
             main->returnMode = GMODE_AUTO;
         },
         GMODE_AUTO},
        {"slot question: no at a choice", GMODE_SLOT_CONFIRM,
         [&] {
             answer(0);
             g_selectMenu = &choice;
             main->returnMode = GMODE_AUTO;
         },
         GMODE_PLAY},
        {"slot question: yes to a load", GMODE_SLOT_CONFIRM,
         [&] {
             // A real save, so that the load has a file to find. The row that loads from the save
             // menu uses this slot again.
             ASSERT_EQ(main->SaveGame(2), 1);
             answer(1);
             main->saveMenuLoad = 1;
             main->loadSlot = 2;
             // The reset leaves the script idle, so the row first makes it wait for a click. Only
             // then does the idle state found afterwards show that the move itself stopped the
             // script.
             g_wait = SWAIT_CLICK;
         },
         GMODE_LOADING,
         [&] {
             EXPECT_EQ(g_wait, SWAIT_IDLE);  // the script stands still while the screen fades
             EXPECT_NE(g_transition, nullptr);
         }},
        {"slot question: yes to a load of an empty slot", GMODE_SLOT_CONFIRM,
         [&] {
             answer(1);
             main->saveMenuLoad = 1;
             // An index that has not been saved. Slots are counted from 0 inside and from 1 for
             // the player, hence 31 in the expected message.
             main->loadSlot = 30;
             main->returnMode = GMODE_AUTO;
             g_wait = SWAIT_CLICK;
         },
         GMODE_AUTO,
         [&] {
             EXPECT_EQ(g_wait, SWAIT_CLICK) << "the game goes on where it was";
             EXPECT_EQ(g_transition, nullptr);
             EXPECT_EQ(InfoText(), Formatted(TEXT_SLOT_EMPTY, 31));
         }},
        {"slot question: yes to a save", GMODE_SLOT_CONFIRM,
         [&] {
             answer(1);
             // With 0 the yes means a save, with 1 a load. Slot index 3 then appears in three
             // forms: as 3 in lastSavedSlot, and as 4 in both the file name Save004.dat and the
             // message.
             main->saveMenuLoad = 0;
             main->loadSlot = 3;
             main->returnMode = GMODE_AUTO;
         },
         GMODE_AUTO,
         [&] {
             EXPECT_TRUE(platform::FileExists(platform::HostPath("Save\\Save004.dat")));
             EXPECT_EQ(g_config.lastSavedSlot, 3);
             EXPECT_EQ(InfoText(), Formatted(TEXT_SAVED_SLOT, 4));
         }},
        // The save and load menu.
        {"save menu: a panel still slides in", GMODE_SAVEMENU_OPENING, [&] { panels(2); },
         GMODE_SAVEMENU_OPENING},
        {"save menu: all panels in place", GMODE_SAVEMENU_OPENING, [&] { panels(3); }, GMODE_SAVEMENU},
        {"save menu open: nothing pressed", GMODE_SAVEMENU, [&] { g_mouseLeft = MOUSE_PRESSED; },
         GMODE_SAVEMENU},
        {"save menu open: clicked away", GMODE_SAVEMENU,
         [&] {
             shown(CObject::EASE_HIDDEN);
             g_mouseRight = MOUSE_PRESSED;
         },
         GMODE_SAVEMENU_CLOSING, [&] { EXPECT_EQ(window.shows, 1); }},
        {"save menu open: cancel", GMODE_SAVEMENU, [&] { g_trigger = INPUT_CANCEL; }, GMODE_SAVEMENU_CLOSING},
        {"save menu closing: a panel still slides", GMODE_SAVEMENU_CLOSING, [&] { panels(4); },
         GMODE_SAVEMENU_CLOSING},
        {"save menu closed, the player's", GMODE_SAVEMENU_CLOSING, [&] { panels(0); }, GMODE_WINDOW_RETURN},
        {"save menu closed, the script's", GMODE_SAVEMENU_CLOSING,
         [&] {
             panels(0);
             // This wait means that the script opened the menu and stands at it. Closing the menu
             // then has to set the script running and go straight to play, while a menu the player
             // opened goes back through GMODE_WINDOW_RETURN. The settings and the event chart
             // follow the same rule with waits of their own.
             g_wait = SWAIT_SAVEMENU;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(g_wait, SWAIT_RUN); }},
        {"save menu question: no", GMODE_SAVEMENU_CONFIRM, [&] { answer(0); }, GMODE_SAVEMENU},
        {"save menu question still open", GMODE_SAVEMENU_CONFIRM, [&] { g_checkWindow = &check; },
         GMODE_SAVEMENU_CONFIRM},
        {"save menu question: yes to a load", GMODE_SAVEMENU_CONFIRM,
         [&] {
             answer(1);
             main->saveMenuLoad = 1;
             // Relies on the save that an earlier row made in slot 2. If that row were moved or
             // removed, this load would be refused.
             main->loadSlot = 2;
         },
         GMODE_LOADING, [&] { EXPECT_EQ(g_wait, SWAIT_IDLE); }},
        {"save menu question: yes to a load of an empty slot", GMODE_SAVEMENU_CONFIRM,
         [&] {
             answer(1);
             main->saveMenuLoad = 1;
             // Auto-saves begin at index 99 and are numbered from 1 for the player, so 101 is the
             // third one: 101 - 98 = 3. By the same count 99 is auto-save 1 and 108 is auto-save
             // 10.
             main->loadSlot = 101;
         },
         GMODE_SAVEMENU, [&] { EXPECT_EQ(InfoText(), Formatted(TEXT_AUTO_SLOT_EMPTY, 3)); }},
        {"save menu question: yes to a save", GMODE_SAVEMENU_CONFIRM,
         [&] {
             answer(1);
             main->saveMenuLoad = 0;
             main->loadSlot = 7;
         },
         GMODE_SAVEMENU, [&] { EXPECT_EQ(g_config.lastSavedSlot, 7); }},
        // Loading, and what the player is told after a load or a jump.
        {"loading: the fade still runs", GMODE_LOADING, transition, GMODE_LOADING},
        {"loading: the window still closes", GMODE_LOADING, [&] { shown(CObject::EASE_CLOSING); },
         GMODE_LOADING},
        {"loading a slot without a save is refused", GMODE_LOADING,
         [&] {
             main->loadSlot = 40;
             // The wait put aside when the script was stopped. A refused load has to put it back,
             // or the script would stand idle for good.
             g_gameState.savedWait = SWAIT_CLICK;
             g_wait = SWAIT_IDLE;
         },
         GMODE_PLAY,
         [&] {
             EXPECT_EQ(g_wait, SWAIT_CLICK);  // the script goes on where it stood
             EXPECT_EQ(InfoText(), Formatted(TEXT_SLOT_EMPTY, 41));
         }},
        {"loaded: the fade-in still runs", GMODE_LOADED, transition, GMODE_LOADED},
        {"loaded: back to the previous choice", GMODE_LOADED, [&] { main->loadSlot = -4; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), GetEdition().Text(TEXT_BACK_TO_CHOICE)); }},
        {"loaded: stopped by the script", GMODE_LOADED, [&] { main->loadSlot = -3; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), GetEdition().Text(TEXT_SKIP_STOPPED)); }},
        {"loaded: stopped at unread text", GMODE_LOADED, [&] { main->loadSlot = -2; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), GetEdition().Text(TEXT_SKIP_UNREAD)); }},
        {"loaded: reached the next choice", GMODE_LOADED,
         [&] {
             // Negative values are not slots but say how a jump ended: -1 at the next choice, -2
             // at unread text, -3 stopped by the script, -4 back at the previous choice. Skip mode
             // is set as the return mode here to show that arriving at a choice resets it to play.
             main->loadSlot = -1;
             main->returnMode = GMODE_SKIP;
         },
         GMODE_PLAY,
         [&] {
             EXPECT_EQ(InfoText(), GetEdition().Text(TEXT_SKIP_REACHED));
             EXPECT_EQ(main->returnMode, GMODE_PLAY);
         }},
        {"loaded: reached the choice of an extra scene", GMODE_LOADED,
         [&] {
             // With an extra mode active the same arrival is silent, so the check asks for no
             // message at all.
             main->loadSlot = -1;
             g_extraMode = &extra;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(g_infoMessage, nullptr); }},
        {"loaded: slot 1", GMODE_LOADED, [&] { main->loadSlot = 0; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), Formatted(TEXT_LOADED_SLOT, 1)); }},
        {"loaded: slot 99", GMODE_LOADED, [&] { main->loadSlot = 98; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), Formatted(TEXT_LOADED_SLOT, 99)); }},
        {"loaded: the newest auto-save", GMODE_LOADED, [&] { main->loadSlot = 99; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), Formatted(TEXT_LOADED_AUTO, 1)); }},
        {"loaded: the oldest auto-save", GMODE_LOADED, [&] { main->loadSlot = 108; }, GMODE_PLAY,
         [&] { EXPECT_EQ(InfoText(), Formatted(TEXT_LOADED_AUTO, 10)); }},
        // The title and the quit.
        {"to the title: the window still closes", GMODE_TO_TITLE, [&] { shown(CObject::EASE_CLOSING); },
         GMODE_TO_TITLE},
        {"to the title", GMODE_TO_TITLE,
         [&] {
             // Backlog, history and a variable are filled first, so that the empty lists and the
             // zero in the check can only come from the return to the title.
             main->AddBacklog(0, -1, "a line");
             PushHistory(&g_gameState);
             g_gameState.vars[5] = 9;
         },
         GMODE_PLAY,
         [&] {
             EXPECT_EQ(g_wait, SWAIT_RUN);
             EXPECT_EQ(g_backlogList->GetCount(), 0);
             EXPECT_EQ(g_snapshotList->GetCount(), 0);
             EXPECT_EQ(g_gameState.vars[5], 0);
             EXPECT_STREQ(g_gameState.scriptName, "Start.bin");
         }},
        {"exiting: the fade still runs", GMODE_EXITING, transition, GMODE_EXITING},
        {"exiting", GMODE_EXITING, [] {}, GMODE_QUITTING},
        // Settings and the event chart.
        {"settings still opening", GMODE_CONFIG_OPENING,
         [&] {
             // The two screens count as open at state 2. State 1 here and state 0 for the event
             // chart both still count as opening.
             menu.state = 1;
             g_configMenu = &menu;
         },
         GMODE_CONFIG_OPENING},
        {"settings open", GMODE_CONFIG_OPENING,
         [&] {
             menu.state = 2;
             g_configMenu = &menu;
         },
         GMODE_CONFIG},
        {"settings: nothing pressed", GMODE_CONFIG, [] {}, GMODE_CONFIG},
        {"settings closed, the player's", GMODE_CONFIG, [&] { g_mouseRight = MOUSE_PRESSED; },
         GMODE_WINDOW_RETURN},
        {"settings closed, the script's", GMODE_CONFIG,
         [&] {
             g_trigger = INPUT_CANCEL;
             g_wait = SWAIT_CONFIG;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(g_wait, SWAIT_RUN); }},
        {"event chart still opening", GMODE_EVENTSHEET_OPENING,
         [&] {
             menu.state = 0;
             g_eventSheet = &menu;
         },
         GMODE_EVENTSHEET_OPENING},
        {"event chart open", GMODE_EVENTSHEET_OPENING,
         [&] {
             menu.state = 2;
             g_eventSheet = &menu;
         },
         GMODE_EVENTSHEET},
        {"event chart closed, the player's", GMODE_EVENTSHEET, [&] { g_trigger = INPUT_CANCEL; },
         GMODE_WINDOW_RETURN},
        {"event chart closed, the script's", GMODE_EVENTSHEET,
         [&] {
             g_mouseRight = MOUSE_PRESSED;
             g_wait = SWAIT_EVENTSHEET;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(g_wait, SWAIT_RUN); }},
        // Auto and skip.
        {"auto: nothing pressed", GMODE_AUTO, [&] { g_mouseLeft = MOUSE_PRESSED; }, GMODE_AUTO},
        {"auto: clicked away", GMODE_AUTO,
         [&] {
             g_mouseRight = MOUSE_PRESSED;
             // Set to auto so that the check shows that leaving the mode also clears the return
             // mode. Otherwise a menu closed later could bring auto mode back.
             main->returnMode = GMODE_AUTO;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(main->returnMode, GMODE_PLAY); }},
        {"auto: the auto action", GMODE_AUTO, [&] { main->actionBits = ACTION_AUTO; }, GMODE_PLAY},
        {"auto: clicked away while a save panel has the focus", GMODE_AUTO,
         [&] {
             panels(3);
             // The focus is on the very panel that stands in slot 17. The right click then belongs
             // to the panel and must not end auto mode.
             main->focus = &panel;
             g_mouseRight = MOUSE_PRESSED;
         },
         GMODE_AUTO},
        {"auto: clicked away while the poll drops the input", GMODE_AUTO,
         [&] {
             g_trigger = INPUT_CANCEL;
             g_ignoreInput = 1;
         },
         GMODE_AUTO},
        {"skip: read text", GMODE_SKIP, [] {}, GMODE_SKIP},
        {"skip: the left button", GMODE_SKIP, [&] { g_mouseLeft = MOUSE_PRESSED; }, GMODE_PLAY,
         [&] { EXPECT_EQ(main->returnMode, GMODE_PLAY); }},
        {"skip: decide", GMODE_SKIP, [&] { g_trigger = INPUT_DECIDE; }, GMODE_PLAY},
        {"skip: a choice menu", GMODE_SKIP, [&] { g_wait = SWAIT_CHOICE_MENU; }, GMODE_PLAY},
        {"skip: a choice of pictures", GMODE_SKIP, [&] { g_wait = SWAIT_CHOICE_BUTTONS; }, GMODE_PLAY},
        {"skip: unread text", GMODE_SKIP, [&] { ReadBlocks({}); }, GMODE_PLAY},
        {"skip everything: unread text", GMODE_SKIP,
         [&] {
             // Takes back the read mark that the reset gives block 0. With skipReadOnly at 1 this
             // ends skip mode; here the switch is off, so the same unread text is passed over.
             ReadBlocks({});
             g_config.skipReadOnly = 0;
         },
         GMODE_SKIP},
        // Back to the previous choice and on to the next one.
        {"back question still open", GMODE_BACK_CONFIRM, [&] { g_checkWindow = &check; }, GMODE_BACK_CONFIRM},
        {"back question: no", GMODE_BACK_CONFIRM, [&] { answer(0); }, GMODE_PLAY},
        {"back question: yes", GMODE_BACK_CONFIRM, [&] { answer(1); }, GMODE_BACK_LOAD,
         [&] { EXPECT_EQ(g_wait, SWAIT_IDLE); }},
        {"back: the fade still runs", GMODE_BACK_LOAD, transition, GMODE_BACK_LOAD},
        {"back without a snapshot", GMODE_BACK_LOAD,
         [&] {
             // Nothing to go back to is handled like a refused load: the script takes up the wait
             // it had before the question stopped it.
             g_gameState.savedWait = SWAIT_CLICK;
             g_wait = SWAIT_IDLE;
         },
         GMODE_PLAY, [&] { EXPECT_EQ(g_wait, SWAIT_CLICK); }},
        {"skip question still open", GMODE_SKIPCHOICE_CONFIRM, [&] { g_checkWindow = &check; },
         GMODE_SKIPCHOICE_CONFIRM},
        {"skip question: no", GMODE_SKIPCHOICE_CONFIRM, [&] { answer(0); }, GMODE_PLAY},
        {"skip question: yes", GMODE_SKIPCHOICE_CONFIRM, [&] { answer(1); }, GMODE_SKIPCHOICE_RUN,
         [&] { EXPECT_EQ(g_wait, SWAIT_IDLE); }},
        {"skip run: the fade still runs", GMODE_SKIPCHOICE_RUN, transition, GMODE_SKIPCHOICE_RUN},
        {"skip run", GMODE_SKIPCHOICE_RUN, [] {}, GMODE_LOADED, [&] { EXPECT_EQ(main->loadSlot, -1); }},
        {"skip run in the event gallery", GMODE_SKIPCHOICE_RUN,
         [&] {
             g_extraMode = &extra;
             // Below 0 the extra scene came from the event gallery, from 0 up it is a scene of the
             // replay gallery. The value picks the gallery to return to, since a skip run in an
             // extra scene does not end in the story.
             g_replayScene = -1;
         },
         GMODE_EVENT_GALLERY},
        {"skip run in the scene gallery", GMODE_SKIPCHOICE_RUN,
         [&] {
             g_extraMode = &extra;
             g_replayScene = 2;
         },
         GMODE_REPLAY_GALLERY},
        // The system bar's questions go back to the screen they were asked from.
        {"title question still open", GMODE_TITLE_CONFIRM, [&] { g_checkWindow = &check; },
         GMODE_TITLE_CONFIRM},
        {"title question: no, in the settings", GMODE_TITLE_CONFIRM,
         [&] {
             // A no leads back to the screen that is still open: the settings if g_configMenu is
             // filled, the event chart if g_eventSheet is. With both empty the save menu is taken,
             // as the later row with nothing but the answer shows.
             answer(0);
             menu.state = 2;
             g_configMenu = &menu;
         },
         GMODE_CONFIG},
        {"title question: no, in the event chart", GMODE_TITLE_CONFIRM,
         [&] {
             answer(0);
             menu.state = 2;
             g_eventSheet = &menu;
         },
         GMODE_EVENTSHEET},
        {"title question: no, in the save menu", GMODE_TITLE_CONFIRM, [&] { answer(0); }, GMODE_SAVEMENU},
        {"title question: yes", GMODE_TITLE_CONFIRM, [&] { answer(1); }, GMODE_TO_TITLE,
         [&] {
             EXPECT_EQ(g_inScenario, 0);
             EXPECT_EQ(g_wait, SWAIT_IDLE);
             EXPECT_NE(g_transition, nullptr);
         }},
        {"quit question: no, in the settings", GMODE_QUIT_CONFIRM,
         [&] {
             answer(0);
             menu.state = 2;
             g_configMenu = &menu;
         },
         GMODE_CONFIG},
        {"quit question: yes", GMODE_QUIT_CONFIRM, [&] { answer(1); }, GMODE_EXITING,
         [&] {
             EXPECT_EQ(g_wait, SWAIT_IDLE);
             // Unlike the way to the title, which sets g_inScenario to 0, quitting leaves the
             // story marked as running while the screen fades.
             EXPECT_EQ(g_inScenario, 1);
             EXPECT_NE(g_transition, nullptr);
         }},
        // The backlog.
        {"backlog: the window still hides", GMODE_BACKLOG,
         [&] {
             shown(CObject::EASE_HIDING);
             g_mouseRight = MOUSE_PRESSED;
         },
         GMODE_BACKLOG},
        {"backlog: nothing pressed", GMODE_BACKLOG, [&] { g_backlogManager = &backlog; }, GMODE_BACKLOG},
        {"backlog closed", GMODE_BACKLOG,
         [&] {
             g_backlogManager = &backlog;
             shown(CObject::EASE_HIDDEN);
             // Both drags are under way when the backlog is closed. The check wants them at 0,
             // because a drag left over would go on without the object it belongs to.
             main->scrollDrag = main->sliderDrag = 1;
             g_trigger = INPUT_CANCEL;
         },
         GMODE_WINDOW_RETURN,
         [&] {
             EXPECT_EQ(backlog.closes, 1);
             EXPECT_EQ(g_backlogManager, nullptr);
             EXPECT_EQ(window.shows, 1);
             EXPECT_EQ(main->scrollDrag + main->sliderDrag, 0);
         }},
        // Modes that their objects drive.
        {"play", GMODE_PLAY, [&] { g_mouseRight = MOUSE_PRESSED; }, GMODE_PLAY},
        {"picture gallery", GMODE_CG_GALLERY, [&] { g_trigger = INPUT_CANCEL; }, GMODE_CG_GALLERY},
        {"picture viewer", GMODE_CG_VIEWER, [&] { g_trigger = INPUT_CANCEL; }, GMODE_CG_VIEWER},
    };

    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // Every row starts from a quiet story with nothing on the screen, its script run to its end
        // (again after the row that went back to the title).
        if (main->script->GetCurrentBlock() < 0) {
            // A negative block means that the script was set back to its start and has not entered
            // a block. It is run to its end again because the skip rows depend on the read flag of
            // the current block.
            g_wait = SWAIT_RUN;
            main->UpdateScript();
        }
        // The fade of the last row is killed before the manager is flushed and cleared of dead
        // objects, so that it is gone when the next row starts. A fade left over would hold the
        // loading and exit modes where they are.
        main->KillTransition();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        // Without this, InfoText could find the message of an earlier row, and a row that expects
        // silence would fail.
        main->CloseInfoMessage();
        ClearInputSnapshot();
        g_ignoreInput = 0;
        main->actionBits = 0;
        main->focus = nullptr;
        main->returnMode = GMODE_PLAY;
        main->loadSlot = 0;
        main->saveMenuLoad = 0;
        g_wait = SWAIT_IDLE;
        g_inScenario = 1;
        g_config.skipReadOnly = 1;
        // The script has the single block 0, so this makes the current text read. Skip mode would
        // otherwise end in each of its rows for the wrong reason.
        ReadBlocks({1});
        g_messageWindow = nullptr;
        g_checkWindow = g_configMenu = g_eventSheet = g_backlogManager = g_selectMenu = g_extraMode = nullptr;
        g_replayScene = -1;
        panels(0);
        // The call above sets the panel's state to 0 but also puts the probe into slot 17. This
        // takes it out again, so rows that do not ask for panels see none.
        g_buttonObjects[17] = nullptr;
        // The probes are shared by all rows, so the counts start from 0 to tell of this row alone.
        for (Probe* p : {&window, &text, &name, &panel, &menu, &check, &choice, &backlog, &extra})
            p->shows = p->hides = p->closes = p->leaves = 0;
        if (move.setup) move.setup();
        if (g_transition) {
            // The fade of a row needs its first update to be under way.
            g_objectManager->FlushPending();
        }
        // Set after the setup, so that nothing a setup calls, such as saving a game or starting a
        // fade, can change the starting mode.
        g_mode = move.mode;
        // One call and no full Update: the row tests a single step of the machine, without the
        // script or the other objects moving.
        main->UpdateMode();
        EXPECT_EQ(g_mode, move.expected);
        if (move.check) move.check();
        g_objectManager->FlushPending();
    }
    // The probes die at the end of this scope. The slot is emptied while they still live, and with
    // the flag down TearDown leaves the slot alone.
    g_messageWindow = nullptr;
    fakeWindow = false;
}

TEST_F(ModesTest, TheQuitIsPostedOnceNoExitVoicePlays) {
    Start("entry 0\nblock\ncall 17\nend\n");
    main->Update();
    // Events queued up while the window was created are drained first, so that a quit found later
    // can only come from the mode.
    platform::WindowEvent event;
    while (platform::PollEvent(event)) {
    }
    // The mode is set directly, without the fade that leads to it. With no exit voice playing, a
    // single step has to post the quit.
    g_mode = GMODE_QUITTING;
    main->UpdateMode();
    bool quit = false;
    while (platform::PollEvent(event))
        quit = quit || event.kind == platform::WindowEvent::QUIT;
    EXPECT_TRUE(quit) << "no system voice plays: the quit message is posted";
}

// ---- What starts a mode

TEST_F(ModesTest, TheButtonActionsStartTheirModesOrRefuse) {
    // Runs the button actions on a message that is fully revealed and waits for a click, the usual
    // state of reading. Each action is judged by the mode it leaves and, if it is refused, by the
    // text shown to the player.
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    ASSERT_EQ(g_wait, SWAIT_CLICK);
    Probe choice;
    // The save menu open at the page that begins with slot first.
    const auto inSaveMenu = [&](int first) {
        // The rows count a panel's slot from the page start, with id 13 as the first panel. On
        // page 90 panel 21 is slot 98, the last manual one, and panel 22 is slot 99, the newest
        // auto-save, so the border runs through the middle of a page.
        g_config.savePage = first;
        main->saveMenuLoad = 0;
        g_mode = GMODE_SAVEMENU;
    };
    struct Action {
        const char* name;
        int id;
        std::function<void()> setup;
        int expected;      // the mode after the action
        // A refused action is recognised by its message as well as by the unchanged mode, because
        // the mode alone would not tell a refusal from a button that does nothing.
        int refusal = -1;  // the refusal's text, -1 none
    };
    // Skip mode and the jump to the next choice differ at unread text: with skipReadOnly off, skip
    // mode starts all the same, but the jump is still refused. Each of the two has rows that pin
    // this down.
    const std::vector<Action> actions = {
        {"hide the window", BUTTON_HIDE_WINDOW, nullptr, GMODE_WINDOW_HIDDEN},
        {"back without a snapshot", BUTTON_BACK_TO_CHOICE, nullptr, GMODE_PLAY, TEXT_NO_EARLIER_CHOICE},
        {"back, the question switched off", BUTTON_BACK_TO_CHOICE,
         [] {
             // A snapshot has to exist, or the action would be refused as in the row before. With
             // the question switched off the action still passes through GMODE_BACK_CONFIRM, where
             // the answer is already yes.
             PushHistory(&g_gameState);
             g_config.askBackToChoice = 0;
         },
         GMODE_BACK_CONFIRM},
        {"backlog", BUTTON_BACKLOG, nullptr, GMODE_BACKLOG},
        {"backlog without records", BUTTON_BACKLOG, [&] { main->ClearBacklog(); }, GMODE_PLAY,
         TEXT_NO_BACKLOG},
        {"auto mode", BUTTON_AUTO, nullptr, GMODE_AUTO},
        {"auto mode at a choice", BUTTON_AUTO, [&] { g_selectMenu = &choice; }, GMODE_PLAY,
         TEXT_NOT_AT_CHOICE},
        {"skip from unread text", BUTTON_SKIP, nullptr, GMODE_PLAY, TEXT_UNREAD_NO_SKIP},
        {"skip from unread text, everything skipped", BUTTON_SKIP, [] { g_config.skipReadOnly = 0; },
         GMODE_SKIP},
        {"skip from read text", BUTTON_SKIP, [&] { ReadBlocks({1}); }, GMODE_SKIP},
        {"skip at a choice", BUTTON_SKIP, [&] { g_selectButtons = &choice; }, GMODE_PLAY, TEXT_NOT_AT_CHOICE},
        {"on to the next choice from unread text", BUTTON_SKIP_TO_CHOICE, [] { g_config.skipReadOnly = 0; },
         GMODE_PLAY, TEXT_UNREAD_NO_SKIP},
        {"on to the next choice", BUTTON_SKIP_TO_CHOICE, [&] { ReadBlocks({1}); }, GMODE_SKIPCHOICE_CONFIRM},
        {"save menu", BUTTON_SAVE_MENU, nullptr, GMODE_SAVEMENU_OPENING},
        {"load menu in a replayed scene", BUTTON_LOAD_MENU,
         [] {
             // Both rows are inside an extra scene and g_replayScene alone decides which refusal
             // is shown: 0 or more is a replayed scene, -1 an event.
             g_extraScene = 1;
             g_replayScene = 0;
         },
         GMODE_PLAY, TEXT_NOT_IN_REPLAY},
        {"load menu in a replayed event", BUTTON_LOAD_MENU,
         [] {
             g_extraScene = 1;
             g_replayScene = -1;
         },
         GMODE_PLAY, TEXT_NOT_IN_EVENT},
        {"settings", BUTTON_CONFIG, nullptr, GMODE_CONFIG_OPENING},
        {"title", BUTTON_TITLE, nullptr, GMODE_TITLE_CONFIRM},
        {"quit", BUTTON_QUIT, nullptr, GMODE_QUIT_CONFIRM},
        {"a save panel beside the bar", 14, [] { g_config.savePage = 0; }, GMODE_SLOT_CONFIRM},
        {"a save panel on an auto-save", 14, [] { g_config.savePage = 99; }, GMODE_PLAY, TEXT_AUTOSAVE_ONLY},
        // The panels of the open save menu: a manual slot asks, an auto-save slot is refused.
        {"the save menu's panel on the last manual slot", 21, [&] { inSaveMenu(90); },
         GMODE_SAVEMENU_CONFIRM},
        {"the save menu's panel on the newest auto-save", 22, [&] { inSaveMenu(90); }, GMODE_SAVEMENU,
         TEXT_AUTOSAVE_ONLY},
        {"the save menu's panel on an auto-save", 14, [&] { inSaveMenu(99); }, GMODE_SAVEMENU,
         TEXT_AUTOSAVE_ONLY},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        main->CloseInfoMessage();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        // The backlog button is refused when there are no records. One row clears them, so a line
        // is added again for the rows behind it.
        if (!g_backlogList->GetCount()) main->AddBacklog(0, -1, "a line");
        ClearSnapshots();
        // Unread text and no snapshots are the starting point of each row. A row that needs read
        // text or an earlier choice has to provide it in its setup, which runs after these lines.
        ReadBlocks({});
        g_config.skipReadOnly = 1;
        g_config.askBackToChoice = 1;
        g_selectMenu = g_selectButtons = nullptr;
        g_extraScene = 0;
        g_mode = GMODE_PLAY;
        main->returnMode = GMODE_PLAY;
        if (action.setup) action.setup();
        main->ExecuteCommand(action.id);
        g_objectManager->FlushPending();
        EXPECT_EQ(g_mode, action.expected);
        if (action.refusal >= 0) {
            EXPECT_EQ(InfoText(), GetEdition().Text(action.refusal));
        }
        // Some actions hide the message layer, such as hiding the window or opening the backlog.
        // It is shown again so that the next row starts from a message on the screen.
        main->ShowMessageLayer();
    }
    // The choice probe ends with this test, and TearDown does not empty g_selectButtons. Both
    // slots are therefore cleared here.
    g_selectMenu = g_selectButtons = nullptr;
    g_extraScene = 0;
    g_config.savePage = 0;
    main->saveMenuLoad = 0;
    g_mode = GMODE_PLAY;

    // The question whose switch is off answers yes without a window; one that is on shows the window
    // and is not answered before the player does.
    if (g_checkWindow) g_checkWindow->Close();  // the questions of the table's rows
    PushHistory(&g_gameState);
    g_config.askBackToChoice = 0;
    // Starts at 0, so that the 1 found below can only have been set by the command.
    g_checkAnswer = 0;
    main->ExecuteCommand(BUTTON_BACK_TO_CHOICE);
    EXPECT_EQ(g_checkAnswer, 1);
    EXPECT_EQ(g_checkWindow, nullptr);
    g_mode = GMODE_PLAY;
    g_config.askBackToChoice = 1;
    // The answer has just become 1 through the switched-off question. It is set back to show that
    // opening the window does not count as an answer.
    g_checkAnswer = 0;
    main->ExecuteCommand(BUTTON_BACK_TO_CHOICE);
    ASSERT_NE(g_checkWindow, nullptr);
    EXPECT_EQ(g_checkAnswer, 0);
    g_checkWindow->Close();
    EXPECT_EQ(g_checkWindow, nullptr);
    g_mode = GMODE_PLAY;

    // The script ends auto and skip mode, and only those.
    for (int mode : {GMODE_AUTO, GMODE_SKIP, GMODE_BACKLOG}) {
        // The backlog serves as the counter-case: the command has to leave its mode alone, while
        // auto and skip mode both fall back to play.
        g_mode = mode;
        main->returnMode = GMODE_SKIP;
        main->CmdCancelAutoSkip();
        EXPECT_EQ(g_mode, mode == GMODE_BACKLOG ? GMODE_BACKLOG : GMODE_PLAY);
    }
    g_mode = GMODE_PLAY;
}

TEST_F(ModesTest, TheShortcutsOfPlay) {
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    struct Shortcut {
        const char* name;
        Input input;
        // Raw wheel movement, positive away from the player. 120 is one notch of a standard wheel
        // on Windows.
        int wheel;
        bool inScenario;
        int expected;
    };
    const Shortcut shortcuts[] = {
        {"the right button hides the window", Input{0, MOUSE_PRESSED}, 0, true, GMODE_WINDOW_HIDDEN},
        {"so does Esc", Input{0, 0, INPUT_CANCEL}, 0, true, GMODE_WINDOW_HIDDEN},
        {"Shift starts auto mode", Input{0, 0, 0, DIK_LSHIFT}, 0, true, GMODE_AUTO},
        {"outside the story nothing", Input{0, MOUSE_PRESSED}, 0, false, GMODE_PLAY},
        {"F5 the save menu", Input{0, 0, 0, DIK_F5}, 0, true, GMODE_SAVEMENU_OPENING},
        {"F6 the load menu", Input{0, 0, 0, DIK_F6}, 0, true, GMODE_SAVEMENU_OPENING},
        {"F7 the settings", Input{0, 0, 0, DIK_F7}, 0, true, GMODE_CONFIG_OPENING},
        {"the wheel away from the player opens the backlog", Input{}, 120, true, GMODE_BACKLOG},
        {"the wheel toward the player does not", Input{}, -120, true, GMODE_PLAY},
        {"the up key opens the backlog", Input{0, 0, INPUT_UP}, 0, true, GMODE_BACKLOG},
    };
    // The message that is up at the start. It has to survive each shortcut and the way back, so
    // the pointer is compared after every row.
    CObject* first = g_messageText;
    for (const Shortcut& shortcut : shortcuts) {
        SCOPED_TRACE(shortcut.name);
        g_inScenario = shortcut.inScenario ? 1 : 0;
        // Frame does not touch the wheel, so it is set directly before the call.
        g_wheelRaw = shortcut.wheel;
        Frame(shortcut.input);
        EXPECT_EQ(g_mode, shortcut.expected);
        // The settings page slides in before the settings take input.
        for (int i = 0; i < 20 && g_mode == GMODE_CONFIG_OPENING; ++i)
            Frame();
        // The settings have to be fully open before the right button can close them, which is why
        // the slide is waited out first.
        if (shortcut.expected == GMODE_CONFIG_OPENING) {
            EXPECT_EQ(g_mode, GMODE_CONFIG);
        }
        // Back to reading for the next row: the right button (cancel) leaves each of these modes.
        for (int i = 0; i < 200 && g_mode != GMODE_PLAY; ++i)
            Frame(Input{0, MOUSE_PRESSED});
        // The loop above stops as soon as play is back. That matters, because another right click
        // in play would hide the window again.
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_EQ(g_messageText, first) << "none of this ends the message";
        // The counters of held keys are cleared, so that the Shift of one row is not taken for a
        // key still held in the next.
        g_ctrlFrames = g_shiftFrames = 0;
    }
    g_inScenario = 1;
}

// ---- Auto, skip and the hidden window, frame by frame

TEST_F(ModesTest, AutoModePagesOnAfterTheConfiguredWait) {
    // Measures in frames how long auto mode leaves a message standing after its reveal, for three
    // messages in a row, and then checks that Shift ends the mode.
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    Frame(Input{0, 0, 0, DIK_LSHIFT});  // Shift: auto mode, counting from this frame on
    ASSERT_EQ(g_mode, GMODE_AUTO);
    bool first = true;
    for (const char* expected : {"The first message.", "The second one.", "And the third."}) {
        SCOPED_TRACE(expected);
        CString* text = Text();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(TextOf(text), expected);
        // A message revealed before auto mode began counts from the frame it began.
        int revealed = first ? -1 : 0, ended = 0;
        first = false;
        // The limit only keeps a stuck auto mode from hanging the test. A message has ended when
        // the slot holds another text or none.
        for (int frame = 1; frame <= 2000 && !ended; ++frame) {
            Frame();
            if (!revealed && text->IsRevealDone()) revealed = frame;
            if (g_messageText != text) ended = frame;
        }
        ASSERT_NE(revealed, 0);
        ASSERT_GT(ended, 0) << "auto mode goes on by itself";
        // (page characters + 100) x (32 - auto speed) / 20 + 1 frames after the reveal is done.
        EXPECT_EQ(ended - revealed, (text->pageChars + 100) * (32 - 16) / 20 + 1);
        EXPECT_EQ(g_mode, GMODE_AUTO);
        // Between two messages the slot can be empty for some frames. The loop also stops when the
        // window is gone, since after the third message the script closes it and no further text
        // comes.
        for (int i = 0; i < 100 && !g_messageText && g_messageWindow; ++i)
            Frame();
    }
    // Shift again ends auto mode.
    Frame(Input{0, 0, 0, DIK_LSHIFT});
    EXPECT_EQ(g_mode, GMODE_PLAY);
    // Ending the mode by hand also clears the return mode, so that closing a menu later does not
    // bring auto mode back.
    EXPECT_EQ(main->returnMode, GMODE_PLAY);
}

TEST_F(ModesTest, SkipModeRunsThroughReadTextAndStopsAtUnreadText) {
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    // The first two messages were read on an earlier run.
    ReadBlocks({1, 1});
    // Block 0, the one on the screen, has just been marked as read. Without that mark the button
    // would be refused, because skipReadOnly is on.
    main->ExecuteCommand(BUTTON_SKIP);  // the control bar's skip button
    ASSERT_EQ(g_mode, GMODE_SKIP);
    int frames = 0;
    while (frames < 200 && g_mode == GMODE_SKIP) {
        Frame();
        ++frames;
    }
    // The reveal and the waiting for clicks are left out while skipping, so two messages pass in a
    // few frames. The bound of 20 is loose but far below the 200 that the loop allows.
    EXPECT_LT(frames, 20) << "skipping runs through read text at once";
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(TextOf(g_messageText), "And the third.");
    // The unread message stays until the player goes on.
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(TextOf(g_messageText), "And the third.");
    // Skip mode has ended and the script waits for a click as in normal reading. The 300 idle
    // frames show that nothing of the skipping is left that would page on.
    EXPECT_EQ(g_wait, SWAIT_CLICK);
}

TEST_F(ModesTest, HoldingCtrlSkipsReadTextOnly) {
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    ReadBlocks({1, 1});
    Input ctrl;
    // Passed as held and not as pressed: the skipping has to work from the key being down, frame
    // after frame, without a new press.
    ctrl.heldKey = DIK_LCONTROL;
    for (int i = 0; i < 200 && TextOf(g_messageText) != "And the third."; ++i)
        Frame(ctrl);
    EXPECT_EQ(TextOf(g_messageText), "And the third.");
    for (int i = 0; i < 200; ++i)
        Frame(ctrl);
    EXPECT_EQ(TextOf(g_messageText), "And the third.") << "unread text stops the skipping";
    // Ctrl skips without going into GMODE_SKIP, so there is no mode to end when the key is let go.
    EXPECT_EQ(g_mode, GMODE_PLAY);
}

TEST_F(ModesTest, SkippingEverythingStopsAtAChoice) {
    // The closing call at the end of the script, 8 characters long, is replaced by two answers and
    // the call that opens the choice. The third message is thus followed by the choice and not by
    // the end of the window.
    Start(std::string(kThreeMessages)
              .replace(std::string(kThreeMessages).find("call 163"), 8,
                       "call 94 0, \"Yes\"\ncall 94 1, \"No\"\ncall 95"));
    ASSERT_TRUE(RunToRevealed(600));
    // No block has been marked as read by the test, so with the switch on the skip button would be
    // refused at once.
    g_config.skipReadOnly = 0;
    main->ExecuteCommand(BUTTON_SKIP);
    ASSERT_EQ(g_mode, GMODE_SKIP);
    for (int i = 0; i < 200 && g_wait != SWAIT_CHOICE_MENU; ++i)
        Frame();
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU) << "unread text is skipped too";
    EXPECT_EQ(g_mode, GMODE_PLAY) << "the choice is answered in play";
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU) << "the choice waits for the player";
    EXPECT_NE(g_selectMenu, nullptr);
    // Checked after a further 100 frames: the skipping must be off for good, or the choice could
    // be hurried past.
    EXPECT_EQ(g_skip, 0);
}

TEST_F(ModesTest, UpAtAnOpenChoiceLeavesTheBacklogClosed) {
    Start(std::string(kThreeMessages)
              .replace(std::string(kThreeMessages).find("call 163"), 8,
                       "call 94 0, \"Yes\"\ncall 94 1, \"No\"\ncall 95"));
    ASSERT_TRUE(RunToRevealed(600));
    // Skipping is only the quick way to the choice here; the test is about the key pressed
    // afterwards.
    g_config.skipReadOnly = 0;
    main->ExecuteCommand(BUTTON_SKIP);
    for (int i = 0; i < 200 && g_wait != SWAIT_CHOICE_MENU; ++i)
        Frame();
    ASSERT_EQ(g_wait, SWAIT_CHOICE_MENU);
    for (int i = 0; i < 100; ++i)
        Frame();
    CObject* menu = g_selectMenu;
    ASSERT_NE(menu, nullptr);
    // With an empty backlog the key would open nothing in any case. The records make sure that the
    // open choice is what keeps it closed.
    ASSERT_GT(g_backlogList->GetCount(), 0);
    ASSERT_EQ(g_mode, GMODE_PLAY);
    // The key belongs to the choice: the backlog it would open from reading stays closed.
    Frame(Input{0, 0, INPUT_UP});
    EXPECT_EQ(g_backlogManager, nullptr);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    // The same menu has to be there still: the key neither answers the choice nor replaces it.
    EXPECT_EQ(g_selectMenu, menu);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
}

// Follows one message through hiding and return with real fades. At both ends a click is given to
// see whose it is: during the fade it is ignored, in the hidden state it only brings the window
// back, and after the return it goes on to the next message.
TEST_F(ModesTest, TheHiddenWindowHidesAndComesBack) {
    Start(kThreeMessages);
    ASSERT_TRUE(RunToRevealed(600));
    CObject* text = g_messageText;
    ASSERT_NE(g_messageWindow, nullptr);
    ASSERT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);

    Frame(Input{0, MOUSE_PRESSED});  // the right button hides the window
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
    // The window is looked at one frame after the click, when its fade is under way. The next
    // press then falls into the fade.
    Frame();
    ASSERT_EQ(g_messageWindow->state, CObject::EASE_HIDING);
    Frame(Input{MOUSE_PRESSED});  // too early: the window still fades out
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
    for (int i = 0; i < 60 && g_messageWindow->state != CObject::EASE_HIDDEN; ++i)
        Frame();
    ASSERT_EQ(g_messageWindow->state, CObject::EASE_HIDDEN);
    // The last character stands for the whole text: the characters have to disappear together with
    // the window behind them.
    EXPECT_FALSE(static_cast<CString*>(text)->Chars().back()->IsShown());
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN) << "the window stays hidden until the player asks";

    Frame(Input{MOUSE_PRESSED});  // the click brings it back and goes no further
    // The click is used up by the return. If it also reached the message, the text pointer
    // compared further down would have changed.
    EXPECT_EQ(g_mode, GMODE_WINDOW_RETURN);
    for (int i = 0; i < 60 && g_mode != GMODE_PLAY; ++i)
        Frame();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    // Some frames more than the mode needs, to give the characters time to show again and a leaked
    // click time to do its harm.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(g_messageText, text) << "hiding and showing the window does not end the message";
    EXPECT_TRUE(static_cast<CString*>(text)->Chars().back()->IsShown());
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    // The counter-check: the same click, given in play, does end the message, so its survival
    // until now was not due to clicks having no effect.
    Frame(Input{MOUSE_PRESSED});
    EXPECT_NE(g_messageText, text) << "the next click goes on";
}

}  // namespace
