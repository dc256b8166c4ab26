// The input of one update on a started game: the order of the dispatch as a table (each row one
// step, with the input of every later step present as well, which must not act), the focus and its
// pop-ups, the navigation by the direction keys, the drags and the key assignment.

#include "tests/game/controller/input/input_fixture.h"

#include <array>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "menu/save_info.h"
#include "menu/scroll_bar.h"
#include "platform/input.h"
#include "tests/support/fake_input.h"

namespace {

using inputtest::InputTest;
using inputtest::Probe;
using inputtest::ProbeButton;
using inputtest::ProbeSlider;

// ---- The order of the dispatch

struct Step {
    const char* name;
    std::function<void()> state;  // the state and the input of the row
    std::function<void()> check;  // what the step did, and that the later steps did not act
};

TEST_F(InputTest, TheDispatchRunsItsStepsInOrderAndStopsAtTheFirstThatActs) {
    // The buttons of the rows: a control-bar button focused by the rows that need a focus, a save
    // panel, and a control-bar button under the pointer that the last step would focus.
    const int focused = 6;  // the auto mode's button
    const int pointed = 3;
    ProbeButton* focusButton = nullptr;
    ProbeButton* pointer = nullptr;
    auto focusOn = [&](int id) { main->focus = Live(id); };
    // Every row also presses F5 and puts the pointer on a button: neither may act after the row's
    // step has.
    auto laterInput = [&] {
        g_keyPressed[DIK_F5] = 1;
        g_mouseActive = 1;
        pointer->hit = 1;
    };
    // A press of a mouse button acts where it is made: the rows of the presses put the pointer on the
    // button they press (and F5 down, which must not act either).
    auto pressOn = [&](int id) {
        g_keyPressed[DIK_F5] = 1;
        g_mouseActive = 1;
        static_cast<ProbeButton*>(Live(id))->hit = 1;
    };
    auto laterStepsIdle = [&] {
        EXPECT_NE(g_mode, GMODE_SAVEMENU_OPENING) << "F5 ran";
        EXPECT_NE(main->focus, pointer) << "the pointer's focus ran";
    };
    const std::vector<Step> steps = {
        {"1 the scroll-bar drag (no list on the screen: it ends); nothing else this update",
         [&] {
             main->scrollDrag = 1;
             focusOn(focused);
             g_mouseLeft = MOUSE_PRESSED;  // a press, not held: step 6 would start auto mode
             laterInput();
         },
         [&] {
             EXPECT_EQ(main->scrollDrag, 0);
             EXPECT_EQ(g_mode, GMODE_PLAY) << "the click on the focus ran";
             laterStepsIdle();
         }},
        {"2 the slider drag ends once the focus is no slider",
         [&] {
             main->sliderDrag = 1;
             focusOn(focused);
             g_trigger = INPUT_UP;
             laterInput();
         },
         [&] {
             EXPECT_EQ(main->sliderDrag, 0);
             EXPECT_EQ(main->focus, focusButton) << "the up key ran";
             laterStepsIdle();
         }},
        {"3 the key assignment waits; every update discards the input",
         [&] {
             main->keyAssign = 1;
             focusOn(123);
             g_mouseLeft = MOUSE_PRESSED;
             laterInput();
         },
         [&] {
             EXPECT_EQ(main->keyAssign, 2) << "nothing held: on to waiting for the key";
             EXPECT_EQ(g_ignoreInput, 1);
             laterStepsIdle();
         }},
        {"4 the wheel scrolls and the dispatch goes on to the keys",
         [&] {
             focusOn(14);  // a panel beside the save bar
             g_config.savePage = 6;
             g_wheel = 120;
             g_trigger = INPUT_DOWN;
             laterInput();
         },
         [&] {
             EXPECT_EQ(g_config.savePage, 4) << "two slots up";
             // The wheel dropped the panel's focus; the down key then reached the control bar.
             EXPECT_EQ(main->focus, Live(g_config.focusControlBar));
             laterStepsIdle();
         }},
        {"5 a direction key moves the focus and the click waits",
         [&] {
             focusOn(focused);
             g_trigger = INPUT_UP;
             g_mouseLeft = MOUSE_PRESSED;
             laterInput();
         },
         [&] {
             EXPECT_EQ(main->focus, nullptr) << "up from the control bar leaves it";
             EXPECT_EQ(g_mode, GMODE_PLAY) << "the click ran";
             laterStepsIdle();
         }},
        {"6 the left button runs the focused button's action",
         [&] {
             focusOn(focused);
             g_mouseLeft = MOUSE_PRESSED;
             g_mouseRight = MOUSE_PRESSED;
             pressOn(focused);
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_AUTO);
             EXPECT_EQ(main->focus, nullptr) << "the auto mode's action drops the focus";
             laterStepsIdle();
         }},
        {"6 the decide key runs the focused button's action wherever the pointer rests",
         [&] {
             focusOn(focused);
             g_trigger = INPUT_DECIDE;
             laterInput();
             g_mouseActive = 0;  // a key makes the mouse idle
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_AUTO);
             laterStepsIdle();
         }},
        {"6 a press in the update the pointer reaches a button runs that button",
         [&] {
             g_mouseLeft = MOUSE_PRESSED;
             pressOn(focused);
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_AUTO);
             laterStepsIdle();
         }},
        {"6 a press away from every button runs nothing and drops the focus",
         [&] {
             focusOn(focused);
             g_mouseLeft = MOUSE_PRESSED;
             g_mouseActive = 1;
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_PLAY);
             EXPECT_EQ(main->focus, nullptr);
         }},
        {"6 a focus whose masks do not allow it passes the decide key on",
         [&] {
             focusOn(focused);
             g_mode = GMODE_SKIP;  // the control bar acts in play only
             g_trigger = INPUT_DECIDE | INPUT_CANCEL;
             laterInput();
             g_mouseActive = 0;
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_SKIP);
             EXPECT_EQ(main->focus, nullptr) << "step 7: cancel on a control-bar button leaves the bar";
             laterStepsIdle();
         }},
        {"7 the right button on a control-bar button does nothing, and still ends the input",
         [&] {
             focusOn(focused);
             g_mouseRight = MOUSE_PRESSED;
             pressOn(focused);
         },
         [&] {
             EXPECT_EQ(main->focus, focusButton);
             laterStepsIdle();
         }},
        {"8 the middle button on a panel toggles its mark",
         [&] {
             focusOn(14);
             g_config.savePage = 0;
             g_config.slotMarks[1] = 0;
             g_mouseMiddle = MOUSE_PRESSED;
             pressOn(14);
         },
         [&] {
             EXPECT_EQ(g_config.slotMarks[1], 1);
             laterStepsIdle();
         }},
        {"9 the hide action hides the window",
         [&] {
             main->actionBits = ACTION_HIDE;
             g_keyPressed[DIK_PRIOR] = 1;
             laterInput();
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
             EXPECT_EQ(g_ignoreInput, 1);
             laterStepsIdle();
         }},
        {"9 the auto action starts auto mode",
         [&] {
             main->actionBits = ACTION_AUTO;
             main->autoCounter = 40;
             laterInput();
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_AUTO);
             EXPECT_EQ(main->autoCounter, 0);
             EXPECT_NE(main->focus, pointer);
         }},
        {"9 F5 opens the save menu",
         [&] {
             g_keyPressed[DIK_PRIOR] = 1;  // a page key would move the save list
             laterInput();
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
             EXPECT_NE(main->focus, pointer);
         }},
        {"10 a page key in the save menu moves to the remembered save button",
         [&] {
             g_mode = GMODE_SAVEMENU;
             g_config.focusSave = 14;
             g_keyPressed[DIK_PRIOR] = 1;
             g_mouseActive = 1;
             pointer->hit = 1;
         },
         [&] {
             EXPECT_EQ(main->focus, Live(14));
             EXPECT_NE(main->focus, pointer) << "the pointer's focus ran";
         }},
        {"10 without a page key the pointer's focus follows",
         [&] {
             g_mouseActive = 1;
             pointer->hit = 1;
         },
         [&] { EXPECT_EQ(main->focus, pointer); }},
        {"11 the lowest allowed id under the pointer takes the focus",
         [&] {
             g_mouseActive = 1;
             pointer->hit = 1;
             static_cast<ProbeButton*>(Live(2))->hit = 1;  // a lower id: it wins
         },
         [&] { EXPECT_EQ(main->focus, Live(2)); }},
        {"11 a button the masks do not allow is passed over",
         [&] {
             g_mouseActive = 1;
             pointer->hit = 1;
             static_cast<ProbeButton*>(Live(13))->hit = 1;  // a panel: not in the skip mode's masks
             g_mode = GMODE_SKIP;
         },
         [&] { EXPECT_EQ(main->focus, nullptr); }},
        {"11 nothing under the pointer drops the focus",
         [&] {
             focusOn(focused);
             g_mouseActive = 1;
         },
         [&] { EXPECT_EQ(main->focus, nullptr); }},
        {"11 ... unless a confirmation window is open",
         [&] {
             focusOn(focused);
             g_mouseActive = 1;
             static Probe window;
             g_checkWindow = &window;
         },
         [&] { EXPECT_EQ(main->focus, focusButton); }},
        {"11 an idle mouse gives no focus", [&] { pointer->hit = 1; },
         [&] { EXPECT_EQ(main->focus, nullptr); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int id = 0; id < g_system.buttonCount; ++id)
            g_buttonObjects[id] = nullptr;
        probes.clear();
        g_config.focusControlBar = 2;
        for (int id : {2, 13, 14, 123})
            Put(id);
        focusButton = Put(focused);
        pointer = Put(pointed);
        main->CloseHelpChip();
        Reset();
        step.state();
        main->HandleInput();
        step.check();
        g_objectManager->FlushPending();
        main->ShowMessageLayer();
    }
}

// ---- The focus

TEST_F(InputTest, AFocusOnAnIdWithoutALiveButtonChangesNothing) {
    ProbeButton* button = Put(5);
    main->FocusButton(5);
    ASSERT_EQ(main->focus, button);
    for (int id : {-1, 4, g_system.buttonCount, 1 << 30}) {
        SCOPED_TRACE(id);
        main->FocusButton(id);
        EXPECT_EQ(main->focus, button);
        EXPECT_EQ(button->leaves, 0);
    }
    // A remembered focus read from a file that names no live button, on a bar that has none either:
    // the key does nothing.
    g_buttonObjects[5] = nullptr;
    g_config.focusControlBar = 9;
    main->focus = nullptr;
    main->NavigateVertical(1);
    EXPECT_EQ(main->focus, nullptr);
}

TEST_F(InputTest, TheFocusLightsTheButtonOpensItsChipAndIsRemembered) {
    // Where a chip follows the screen: the bars' chips keep their distance from its bottom edge, the
    // save chip its distance from the right edge.
    enum { FIXED, BOTTOM, RIGHT };
    struct Case {
        const char* name;
        int id;
        int mode;
        int y;  // the button's; every one stands at x 100
        int32_t ConfigBlock::*remembered;
        int chipX, chipY;  // on an 800 x 600 screen; chipX -1: no chip
        int saveSlot;      // the save chip's slot; -1: a help chip
        int follows;
    };
    // Every button shows a picture of 40 x 20, the sliders have a track of 320; the help is 4 bytes.
    g_config.savePage = 30;
    const Case cases[] = {
        {"control bar", 3, GMODE_PLAY, 500, &ConfigBlock::focusControlBar, 120, 552, -1, BOTTOM},
        {"system bar", 26, GMODE_SAVEMENU, 500, &ConfigBlock::focusSystemBar, 120, 552, -1, BOTTOM},
        {"auto-mode bar", 29, GMODE_AUTO, 500, &ConfigBlock::focusAutoModeBar, 120, 552, -1, BOTTOM},
        {"auto-mode bar's slider", 30, GMODE_AUTO, 500, &ConfigBlock::focusAutoModeBar, 180, 552, -1, BOTTOM},
        {"save bar: left of the column by the help's length", 24, GMODE_PLAY, 500, &ConfigBlock::focusSave,
         (252 - 4) * 3, 510, -1, FIXED},
        {"tab bar", 32, GMODE_CONFIG, 500, &ConfigBlock::focusTabBar, 120, 578, -1, BOTTOM},
        {"sound bar", 41, GMODE_CG_GALLERY, 500, &ConfigBlock::focusSoundBar, 120, 552, -1, BOTTOM},
        {"extra-mode bar", 46, GMODE_CG_GALLERY, 500, &ConfigBlock::focusExtraModeBar, 120, 40, -1, FIXED},
        {"settings button from y 280: above it", 60, GMODE_CONFIG, 280, &ConfigBlock::focusConfig, 100, 256,
         -1, FIXED},
        {"settings button high: below it", 60, GMODE_CONFIG, 100, &ConfigBlock::focusConfig, 100, 124, -1,
         FIXED},
        {"settings slider low", 93, GMODE_CONFIG, 500, &ConfigBlock::focusConfig, 260, 476, -1, FIXED},
        {"settings slider high", 93, GMODE_CONFIG, 279, &ConfigBlock::focusConfig, 260, 303, -1, FIXED},
        {"save menu, a panel of the upper half: below it", 14, GMODE_SAVEMENU, 100, &ConfigBlock::focusSave,
         604, 100 + 20 + 70, 31, RIGHT},
        {"save menu, a panel of the lower half: above it", 19, GMODE_SAVEMENU, 400, &ConfigBlock::focusSave,
         604, 400 - 70, 36, RIGHT},
        {"a panel beside the save bar: on its middle", 14, GMODE_PLAY, 100, &ConfigBlock::focusSave, 604, 110,
         31, RIGHT},
        {"scroll bar", 0, GMODE_SAVEMENU, 500, nullptr, -1, -1, -1, FIXED},
    };
    // The screen the layout is drawn for, the test game's own and two more.
    const struct { int width, height; } screens[] = {{800, 600}, {640, 480}, {1280, 720}};
    const int gameWidth = g_system.screenWidth, gameHeight = g_system.screenHeight;
    CSurface* picture = g_surfaceManager->Create(40, 20, SK_TEXTURE);
    ASSERT_NE(picture, nullptr);
    for (const auto& screen : screens)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << screen.width << " x " << screen.height);
            g_system.screenWidth = screen.width;
            g_system.screenHeight = screen.height;
            g_mode = c.mode;
            const int kind = GetButton(c.id)->kind;
            const bool slider = kind == BTN_AUTOSLIDER || kind == BTN_CONFIGSLIDER;
            CButton* button = nullptr;
            if (slider) {
                probes.emplace_back(new ProbeSlider(100, 320, 32));
                button = static_cast<CButton*>(probes.back().get());
                g_buttonObjects[c.id] = button;
            } else {
                button = Put(c.id);
            }
            button->y = c.y;
            button->image = picture;
            std::strcpy(g_buttonTable[c.id].help, "help");
            main->FocusButton(c.id);
            EXPECT_EQ(main->focus, button);
            if (c.remembered) {
                EXPECT_EQ(g_config.*c.remembered, c.id);
            }
            if (c.chipX == -1) {
                EXPECT_EQ(g_popup, nullptr);
            } else {
                ASSERT_NE(g_popup, nullptr);
                EXPECT_EQ(g_popup->x, c.chipX + (c.follows == RIGHT ? screen.width - 800 : 0));
                EXPECT_EQ(g_popup->y, c.chipY + (c.follows == BOTTOM ? screen.height - 600 : 0));
                EXPECT_EQ(dynamic_cast<CSaveInfo*>(g_popup) != nullptr, c.saveSlot >= 0);
                if (c.saveSlot >= 0) {
                    EXPECT_EQ(g_popup->id, c.saveSlot);
                }
            }
            main->ClearFocus();
            EXPECT_EQ(g_popup, nullptr);
            button->image = nullptr;
            g_objectManager->FlushPending();
        }
    g_system.screenWidth = gameWidth;
    g_system.screenHeight = gameHeight;
    g_surfaceManager->Release(picture);
    // The focus lights the button and the leaving puts it out.
    ProbeButton* lit = Put(3);
    main->FocusButton(3);
    EXPECT_EQ(lit->enters, 1);
    main->ClearFocus();
    EXPECT_EQ(lit->leaves, 1);
}

// ---- Navigation

TEST_F(InputTest, TheSaveMenuAndTheSaveBarNavigateAsTheirRingsAndPages) {
    for (int id = 12; id <= 27; ++id)
        Put(id);
    struct Case {
        const char* name;
        int mode;
        int from;
        int page;
        int down;
        int focus;  // expected
        int pageAfter;
    };
    const Case cases[] = {
        {"panel 13 up scrolls by one and keeps the focus", GMODE_SAVEMENU, 13, 5, 0, 13, 4},
        {"panel 13 up on the first page: the system bar", GMODE_SAVEMENU, 13, 0, 0, 27, 0},
        {"panel 22 down scrolls by one", GMODE_SAVEMENU, 22, 5, 1, 22, 6},
        {"panel 22 down on the last page: the system bar", GMODE_SAVEMENU, 22, 99, 1, 27, 99},
        {"the up arrow up: the system bar", GMODE_SAVEMENU, 12, 5, 0, 27, 5},
        {"panel 15 up", GMODE_SAVEMENU, 15, 5, 0, 14, 5},
        {"the system bar down: the first page, panel 13", GMODE_SAVEMENU, 26, 40, 1, 13, 0},
        {"the system bar up: the last page, panel 22", GMODE_SAVEMENU, 26, 40, 0, 22, 99},
        {"outside the menu up from 12 wraps to 24", GMODE_PLAY, 12, 0, 0, 24, 0},
        {"outside the menu down from 24 wraps to 12", GMODE_PLAY, 24, 0, 1, 12, 0},
        {"outside the menu down from 17", GMODE_PLAY, 17, 0, 1, 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_mode = c.mode;
        g_config.savePage = c.page;
        g_config.focusSystemBar = 27;
        main->FocusButton(c.from);
        main->NavigateVertical(c.down);
        EXPECT_EQ(main->focus, Live(c.focus));
        EXPECT_EQ(g_config.savePage, c.pageAfter);
        main->ClearFocus();
    }
    // Left and right in the menu turn ten slots, within 0 .. 99, and keep the focus.
    g_mode = GMODE_SAVEMENU;
    for (auto [page, direction, after] : {std::tuple{5, 2, 0}, {0, 2, 0}, {95, 3, 99}, {40, 3, 50}}) {
        g_config.savePage = page;
        main->FocusButton(16);
        main->NavigateHorizontal(direction);
        EXPECT_EQ(g_config.savePage, after) << page;
        EXPECT_EQ(main->focus, Live(16));
    }
}

TEST_F(InputTest, TheBarsRingsAndTheSettingsRows) {
    for (int id = 1; id <= 11; ++id)
        Put(id);
    for (int id = 25; id <= 30; ++id)
        Put(id);
    // A settings page: two rows of three, a row of one, and the system bar's buttons.
    const int rows[][3] = {{52, 0, 0},    {53, 100, 0},  {54, 200, 0}, {55, 10, 40},
                           {56, 110, 40}, {57, 190, 40}, {58, 150, 80}};
    for (const auto& r : rows)
        Put(r[0], 0, 0, r[1], r[2]);
    g_config.focusSystemBar = 26;
    struct Case {
        const char* name;
        int mode;
        int from;
        int direction;  // 0 up, 1 down, 2 left, 3 right
        int focus;
    };
    const Case cases[] = {
        {"control bar right from 11 wraps to 1", GMODE_PLAY, 11, 3, 1},
        {"control bar left from 1 wraps to 11", GMODE_PLAY, 1, 2, 11},
        {"control bar right", GMODE_PLAY, 4, 3, 5},
        {"system bar right from 27 wraps to 25", GMODE_CONFIG, 27, 3, 25},
        {"auto-mode bar left from 28 wraps to 30", GMODE_AUTO, 28, 2, 30},
        {"settings: down to the nearest in the next row", GMODE_CONFIG, 54, 1, 57},
        {"settings: up to the nearest in the row above", GMODE_CONFIG, 56, 0, 53},
        {"settings: on equal distance the lower id", GMODE_CONFIG, 58, 0, 56},
        {"settings: down from the lowest row: the system bar", GMODE_CONFIG, 58, 1, 26},
        {"settings: left at the row's left end wraps to its right end", GMODE_CONFIG, 55, 2, 57},
        {"settings: right at the row's right end wraps to its left end", GMODE_CONFIG, 54, 3, 52},
        {"settings: a row of one stays", GMODE_CONFIG, 58, 3, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_mode = c.mode;
        g_config.focusSystemBar = 26;
        main->FocusButton(c.from);
        Navigate(c.direction);
        EXPECT_EQ(main->focus, Live(c.focus));
        main->ClearFocus();
    }
    // The system bar of the settings: down to 52 and up to 144 (none here: nothing changes).
    g_mode = GMODE_CONFIG;
    main->FocusButton(26);
    main->NavigateVertical(1);
    EXPECT_EQ(main->focus, Live(52));
    main->FocusButton(26);
    main->NavigateVertical(0);
    EXPECT_EQ(main->focus, Live(26));
    // The keys do nothing while a confirmation window is open or the window is hidden.
    static Probe window;
    g_checkWindow = &window;
    main->NavigateVertical(1);
    EXPECT_EQ(main->focus, Live(26));
    g_checkWindow = nullptr;
}

TEST_F(InputTest, TheKeysPassOverTheIdsABarMadeNoControlFor) {
    // Entries without an animation leave their ids empty: the rings go round the controls there are,
    // and a bar whose remembered button is one of the empty ids takes its first control.
    for (int id : {2, 4, 6, 11, 12, 24, 25, 27, 28, 30})
        Put(id);
    struct Case {
        const char* name;
        int mode;
        int from;        // -1: no focus, the remembered id below
        int remembered;  // for the bar the key reaches
        int direction;   // 0 up, 1 down, 2 left, 3 right
        int focus;
    };
    const Case cases[] = {
        {"control bar right from 2 passes over 3", GMODE_PLAY, 2, 0, 3, 4},
        {"control bar right from 6 passes over 7 .. 10", GMODE_PLAY, 6, 0, 3, 11},
        {"control bar left from 2 wraps past 1 to 11", GMODE_PLAY, 2, 0, 2, 11},
        {"control bar right from 11 wraps past 1 to 2", GMODE_PLAY, 11, 0, 3, 2},
        {"auto-mode bar right from 28 passes over 29", GMODE_AUTO, 28, 0, 3, 30},
        {"system bar left from 25 wraps past 26 to 27", GMODE_CONFIG, 25, 0, 2, 27},
        {"save bar down from 12 passes over the panels and 23", GMODE_PLAY, 12, 0, 1, 24},
        {"save bar up from 12 wraps to 24", GMODE_PLAY, 12, 0, 0, 24},
        {"down in play reaches the control bar's first control", GMODE_PLAY, -1, 3, 1, 2},
        {"down in the auto mode reaches its bar's first control", GMODE_AUTO, -1, 29, 1, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_mode = c.mode;
        g_config.focusControlBar = g_config.focusAutoModeBar = c.remembered;
        if (c.from >= 0) main->FocusButton(c.from);
        Navigate(c.direction);
        EXPECT_EQ(main->focus, Live(c.focus));
        main->ClearFocus();
    }
    // The settings' lowest row goes down to the system bar's remembered button, or its first control.
    Put(52, 0, 0, 0, 0);
    g_mode = GMODE_CONFIG;
    for (auto [remembered, focus] : {std::pair{27, 27}, {26, 25}}) {
        g_config.focusSystemBar = remembered;
        main->FocusButton(52);
        main->NavigateVertical(1);
        EXPECT_EQ(main->focus, Live(focus)) << remembered;
        main->ClearFocus();
    }
}

// With nothing focused, any of the four keys in the save menu, the settings and the event chart goes
// back to the control the list remembers, scrolled into view; the save bar's pin is read as the first
// panel.
TEST_F(InputTest, WithoutAFocusEveryKeyInAListGoesBackToItsRememberedControl) {
    for (int id = 12; id <= 24; ++id)
        Put(id);
    Put(55, 100, 500, 0, 500);
    Put(60, 100, 500, 0, 700);
    // The list's bar: 2000 pixels of list, 300 in view.
    CScrollBar bar;
    bar.total = 2000;
    bar.page = 300;
    g_scrollBar = &bar;
    struct Case {
        const char* name;
        int mode;
        int32_t ConfigBlock::*remembered;
        int from;
        int focus;  // -1: none
        int32_t ConfigBlock::*scroll;
        int scrolled;  // the control's offset less 220
    };
    const Case cases[] = {
        {"save menu: the remembered panel", GMODE_SAVEMENU, &ConfigBlock::focusSave, 16, 16, nullptr, 0},
        {"save menu: the pin is read as the first panel", GMODE_SAVEMENU, &ConfigBlock::focusSave, 24, 13,
         nullptr, 0},
        {"settings: the remembered control", GMODE_CONFIG, &ConfigBlock::focusConfig, 55, 55,
         &ConfigBlock::configScroll, 280},
        {"event chart: the remembered button", GMODE_EVENTSHEET, &ConfigBlock::focusEventSheet, 60, 60,
         &ConfigBlock::eventSheetScroll, 480},
        {"event chart: a remembered button not on the screen", GMODE_EVENTSHEET,
         &ConfigBlock::focusEventSheet, 61, -1, &ConfigBlock::eventSheetScroll, 0},
    };
    for (const Case& c : cases) {
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(testing::Message() << c.name << ", direction " << direction);
            Reset();
            g_mode = c.mode;
            g_config.*c.remembered = c.from;
            g_config.configScroll = g_config.eventSheetScroll = 0;
            bar.position = 0;
            Navigate(direction);
            EXPECT_EQ(main->focus, c.focus < 0 ? nullptr : Live(c.focus));
            EXPECT_EQ(g_config.*c.remembered, c.focus < 0 ? c.from : c.focus);
            if (c.scroll) {
                EXPECT_EQ(g_config.*c.scroll, c.scrolled);
            }
            main->ClearFocus();
        }
    }
    g_scrollBar = nullptr;
}

TEST_F(InputTest, ReadingTheKeysReachTheControlBarAndTheWheelTheBacklog) {
    Put(2);
    main->AddBacklog(0, -1, "a line");
    g_wait = SWAIT_CLICK;
    // Down from reading: the remembered control-bar button.
    g_config.focusControlBar = 2;
    main->NavigateVertical(1);
    EXPECT_EQ(main->focus, Live(2));
    main->ClearFocus();
    // A wheel step down does nothing, a step up opens the backlog with the mode to return to.
    EXPECT_EQ(main->ScrollDown(), 1);
    EXPECT_EQ(g_mode, GMODE_PLAY);
    g_mode = GMODE_AUTO;
    main->ScrollUp();
    EXPECT_EQ(g_mode, GMODE_BACKLOG);
    EXPECT_EQ(main->returnMode, GMODE_AUTO);
    // The save list: a wheel step is two slots, refused at the ends.
    g_mode = GMODE_SAVEMENU;
    g_config.savePage = 1;
    EXPECT_EQ(main->ScrollUp(), 1);
    EXPECT_EQ(g_config.savePage, 0);
    EXPECT_EQ(main->ScrollUp(), 0);
    g_config.savePage = 98;
    EXPECT_EQ(main->ScrollDown(), 1);
    EXPECT_EQ(g_config.savePage, 99);
    EXPECT_EQ(main->ScrollDown(), 0);
    // Page keys in the save menu turn ten.
    g_config.savePage = 50;
    main->PageUp();
    EXPECT_EQ(g_config.savePage, 40);
    main->PageDown();
    main->PageDown();
    EXPECT_EQ(g_config.savePage, 60);
    // With no list on the screen the backlog and the galleries do not scroll.
    for (int mode : {GMODE_BACKLOG, GMODE_CG_GALLERY}) {
        g_mode = mode;
        EXPECT_EQ(main->ScrollUp(), 0);
        EXPECT_EQ(main->ScrollDown(), 0);
    }
}

// ---- Drags, clicks and the key assignment

TEST_F(InputTest, ASliderFollowsThePointerAndTheKeysAndStoresItsSetting) {
    const int id = 30;  // the auto-mode bar's speed
    probes.emplace_back(new ProbeSlider(100, 320, 32));
    g_buttonObjects[id] = probes.back().get();
    CSlider* slider = static_cast<CSlider*>(Live(id));
    main->focus = slider;
    g_config.autoSpeed = 0;
    main->sliderDrag = 1;
    g_mouseLeft = MOUSE_HELD;
    g_mouseX = 260;  // the middle of the track
    main->HandleInput();
    EXPECT_EQ(slider->value, 16);
    EXPECT_EQ(g_config.autoSpeed, 16);
    g_mouseLeft = 0;
    main->HandleInput();
    EXPECT_EQ(main->sliderDrag, 0);
    EXPECT_EQ(g_config.autoSpeed, 16);
    // By the keys while decide is held, clamped to the maximum.
    main->sliderDrag = 2;
    slider->SetValue(32);
    g_hold = INPUT_DECIDE;
    g_trigger = INPUT_RIGHT;
    main->HandleInput();
    EXPECT_EQ(slider->value, 32);
    g_trigger = INPUT_LEFT;
    main->HandleInput();
    EXPECT_EQ(g_config.autoSpeed, 31);
    g_hold = g_trigger = 0;
    main->HandleInput();
    EXPECT_EQ(main->sliderDrag, 0);
}

TEST_F(InputTest, AssigningTheCancelKeyToDecideSwapsTheTwo) {
    Put(123);
    main->focus = Live(123);
    g_config.keyMap[4] = DIK_Z;  // decide
    g_config.keyMap[5] = DIK_X;  // cancel
    main->keyAssign = 1;
    g_keyDown[DIK_A] = 0x80;  // still held from the press that armed it
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 1);
    g_keyDown[DIK_A] = 0;
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 2);
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 2) << "no key yet";
    g_keyDown[DIK_X] = 0x80;
    main->HandleInput();
    EXPECT_EQ(g_config.keyMap[4], DIK_X);
    EXPECT_EQ(g_config.keyMap[5], DIK_Z);
    EXPECT_EQ(main->keyAssign, 3);
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 3) << "until the key is let go";
    g_keyDown[DIK_X] = 0;
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 0);
    // Esc cancels the wait and changes nothing.
    main->keyAssign = 2;
    g_keyDown[DIK_ESCAPE] = 0x80;
    main->HandleInput();
    EXPECT_EQ(main->keyAssign, 3);
    EXPECT_EQ(g_config.keyMap[4], DIK_X);
}

// Each of the six assignments, keyboard (123..125) and controller (126..128), through its prompt: the
// key or button another function uses is swapped with it, whichever function that is, and the right
// button cancels with both maps kept.
TEST_F(InputTest, EachAssignmentTakesTheKeyOrButtonOfAnyFunctionAndTheRightButtonCancels) {
    testsupport::FakeInputDevices devices;
    devices.joystickCount = 1;
    CInput input;
    // The game's own input comes back however the test ends.
    struct GameInput {
        CInput* const input = g_input;
        CDInput* const devices = g_directInput;
        ~GameInput() {
            g_input = input;
            g_directInput = devices;
        }
    } gameInput;
    ASSERT_EQ(input.Init(nullptr, nullptr, nullptr, 0, nullptr, &devices), 1);
    ASSERT_NE(input.GetJoystick(), nullptr);
    g_input = &input;
    enum { KEY, PAD, RIGHT_BUTTON };
    struct Case {
        const char* name;
        int id;
        int by;                             // KEY, PAD or RIGHT_BUTTON
        int press;                          // the key code or the controller button
        std::array<uint8_t, 3> keys, pads;  // the maps of decide, cancel and third afterwards
    };
    const std::array<uint8_t, 3> keys = {DIK_Z, DIK_X, DIK_C}, pads = {0, 1, 2};
    const Case cases[] = {
        {"decide takes the third function's key", 123, KEY, DIK_C, {DIK_C, DIK_X, DIK_Z}, pads},
        {"the third function takes decide's key", 125, KEY, DIK_Z, {DIK_C, DIK_X, DIK_Z}, pads},
        {"cancel takes the third function's key", 124, KEY, DIK_C, {DIK_Z, DIK_C, DIK_X}, pads},
        {"decide takes a free key", 123, KEY, DIK_A, {DIK_A, DIK_X, DIK_C}, pads},
        {"decide takes the third function's button", 126, PAD, 2, keys, {2, 1, 0}},
        {"the third function takes decide's button", 128, PAD, 0, keys, {2, 1, 0}},
        {"cancel takes the third function's button", 127, PAD, 2, keys, {0, 2, 1}},
        {"the third function takes a free button", 128, PAD, 7, keys, {0, 1, 7}},
        {"the right button cancels a key", 124, RIGHT_BUTTON, 0, keys, pads},
        {"the right button cancels a button", 127, RIGHT_BUTTON, 0, keys, pads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int f = 0; f < 3; ++f) {
            g_config.keyMap[4 + f] = keys[f];
            g_config.padMap[f] = pads[f];
        }
        main->focus = Put(c.id);
        main->ExecuteCommand(c.id);
        ASSERT_EQ(main->keyAssign, 1);
        ASSERT_NE(g_messageBox, nullptr);
        input.Update();
        main->HandleInput();
        ASSERT_EQ(main->keyAssign, 2);
        if (c.by == KEY) g_keyDown[c.press] = 0x80;
        if (c.by == PAD) devices.joystick.buttons[c.press] = 0x80;
        if (c.by == RIGHT_BUTTON) devices.mouse.buttons = platform::MOUSEBUTTON_RIGHT;
        input.Update();
        main->HandleInput();
        EXPECT_EQ(main->keyAssign, 3);
        EXPECT_EQ(g_messageBox, nullptr) << "the prompt has gone";
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(g_config.keyMap[4 + f], c.keys[f]) << "key of function " << f;
            EXPECT_EQ(g_config.padMap[f], c.pads[f]) << "button of function " << f;
        }
        // Everything let go: the assignment is over.
        g_keyDown[c.press] = 0;
        devices.joystick = {};
        devices.mouse = {};
        input.Update();
        main->HandleInput();
        EXPECT_EQ(main->keyAssign, 0);
        main->focus = nullptr;
        g_objectManager->FlushPending();
    }
}

TEST_F(InputTest, TheRightButtonOnAnEmptyPanelInPlayRefusesTheLoad) {
    Put(15);
    for (SaveHeader& header : g_saveHeaders)
        ClearSaveHeader(header);
    struct Case {
        int page;
        std::string text;
    };
    char manual[128], automatic[128];
    std::snprintf(manual, sizeof manual, GetEdition().Text(TEXT_SLOT_EMPTY), 13);
    std::snprintf(automatic, sizeof automatic, GetEdition().Text(TEXT_AUTO_SLOT_EMPTY), 3);
    for (const Case& c : {Case{10, manual}, Case{99, automatic}}) {
        g_config.savePage = c.page;
        main->OnRightClick(15);
        EXPECT_EQ(main->loadSlot, c.page + 2);
        EXPECT_EQ(InfoText(), c.text);
        EXPECT_EQ(g_mode, GMODE_PLAY);
        g_objectManager->FlushPending();
    }
    // The middle button toggles the panel's mark 0 -> 1 -> 0, and turns the list by ten on the arrows.
    g_config.savePage = 0;
    g_config.slotMarks[2] = 0;
    main->OnMiddleClick(15);
    EXPECT_EQ(g_config.slotMarks[2], 1);
    main->OnMiddleClick(15);
    EXPECT_EQ(g_config.slotMarks[2], 0);
    main->OnMiddleClick(23);
    EXPECT_EQ(g_config.savePage, 10);
    main->OnMiddleClick(12);
    main->OnMiddleClick(12);
    EXPECT_EQ(g_config.savePage, 0);
}

}  // namespace
