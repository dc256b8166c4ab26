// The list screens on a started game, as the controller opens, scrolls and closes them: the event
// chart opened with the mouse starts at the group's row less 225 pixels (kept within the chart), from
// the keyboard at the first button of the group's first event (or where it was when that event has no
// button); the wheel, the page keys, the scroll bar's page clicks and its thumb move the settings, the
// chart, the backlog and a gallery each by its own step; the backlog's page keys move its selection;
// and a voice that speaks fades when the save menu, the settings or the chart opens.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/backlog.h"
#include "menu/config_menu.h"
#include "menu/event_sheet.h"
#include "menu/scroll_bar.h"
#include "menu/title_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "tests/game/controller/main/test_game.h"
#include "tests/support/script_args.h"
#include "tools/ani/ani_writer.h"

namespace {

// Sixty picture groups of visual 0: twelve rows of five, four on a page.
std::string CgGroups() {
    std::string groups = "[";
    for (int g = 0; g < 60; ++g)
        groups += std::string(g ? ", " : "") + "{\"visual\": [0]}";
    return groups + "]";
}

// The settings: four pictures of 300 pixels. A chart of two pictures of 500 pixels; three buttons for the
// events 0, 2 and 2 at y 40, 800 and 900; group 0 at y 100 (its first event 0), group 1 at y 700 (event 2),
// group 2 at y 300 (event 1, not met).
std::string Description() {
    std::string d = gametest::DefaultDescription();
    const std::string anchor = "\"titleScript\": \"Start.bin\"";
    d.replace(d.find(anchor), anchor.size(), anchor + R"(, "barSize": 40)");
    const std::string tables = "\"Button.dat\": []";
    d.replace(d.find(tables), tables.size(), R"("Event.dat": [{"title": "A"}, {"title": "B"}, {"title": "C"}],
    "EventGroup.dat": [{"values": [100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                       {"values": [700, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                       {"values": [300, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}],
    "EventSheet.dat": [{"event": 0, "cellState1": 0, "cellOther": 1, "x": 20, "y": 40},
                       {"event": 2, "cellState1": 0, "cellOther": 1, "x": 20, "y": 800},
                       {"event": 2, "cellState1": 0, "cellOther": 1, "x": 200, "y": 900}],
    "CGMode.dat": )" + CgGroups() + R"(,
    "Button.dat": [])");
    return d;
}

class ListScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.description = Description();
        std::string error;
        ani::Anime anime;
        anime.sheet = "EventSheetButtons.bmp";
        anime.sprites = {ani::Sprite{0, 0, 16, 16, 0, 0, 0}, ani::Sprite{16, 0, 16, 16, 0, 0, 0}};
        anime.animations = {{ani::Frame{0, 1}}, {ani::Frame{1, 1}}};
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ani::BuildAni(anime, ani::FAULT_NONE, bytes, &error)) << error;
        game.systemMembers = {{"EventSheetButton.ani", bytes},
                              {"EventSheetButtons.bmp", ani::EncodeBmp(ani::GridSheet(2, 1, 16, 16))},
                              {"EventSheet01.png", ani::EncodeBmp(ani::GridSheet(1, 1, 600, 500))},
                              {"EventSheet02.png", ani::EncodeBmp(ani::GridSheet(1, 1, 600, 500))},
                              {"EventSheetCursor.bmp", ani::EncodeBmp(ani::GridSheet(1, 1, 600, 4))}};
        for (int k = 1; k <= 4; ++k)
            game.systemMembers.push_back(
                {"ConfigMenu0" + std::to_string(k) + ".png", ani::EncodeBmp(ani::GridSheet(1, 1, 600, 300))});
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        ASSERT_NE(g_eventSheet, nullptr);
        g_eventStates[0] = 1;
        g_eventStates[2] = 2;
        g_main->Update();
    }
    void TearDown() override {
        app.ExitInstance();
        FreeGameData();
    }
    CEventSheet* Sheet() const { return static_cast<CEventSheet*>(g_eventSheet); }
    int Base() const { return g_system.eventSheetButtonBase; }

    gametest::TestGame game;
    CZeral app;
};

TEST_F(ListScreensTest, TheMouseStartsAtTheGroupsRowAndTheKeyboardAtItsFirstButton) {
    EXPECT_EQ(Sheet()->pageHeight, 1000);
    const struct {
        int mouse, group, scrollBefore;
        int scroll, focus;  // focus: the record whose button is focused, -1 none
    } cases[] = {
        {1, 1, 0, 475, -1},     // 700 - 225
        {1, 0, 300, 0, -1},     // 100 - 225, kept at the top
        {0, 1, 0, 580, 1},      // button 1 at 800, shown 220 below the top
        {0, 0, 300, 0, 0},      // button 0 at 40
        {0, 2, 123, 123, -1},   // event 1 has no button: the scroll stays
        {0, 2, 5000, 630, -1},  // a scroll beyond the chart (a damaged file) is held at its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.mouse << " group " << c.group);
        g_mouseActive = c.mouse;
        g_config.eventSheetScroll = c.scrollBefore;
        g_main->OpenEventSheet(c.group);
        ASSERT_NE(g_scrollBar, nullptr);
        EXPECT_EQ(g_buttonObjects[0], g_scrollBar);
        EXPECT_NE(g_titleBar, nullptr);
        EXPECT_EQ(g_config.eventSheetScroll, c.scroll);
        EXPECT_EQ(g_scrollBar->position, c.scroll);
        EXPECT_EQ(g_scrollBar->page, 480 - 40 - 70);
        EXPECT_EQ(Sheet()->y, 35 - c.scroll);
        EXPECT_EQ(Sheet()->group, c.group);
        EXPECT_EQ(g_main->focus, c.focus < 0 ? nullptr : g_buttonObjects[Base() + c.focus]);
        if (c.focus >= 0) {
            EXPECT_EQ(g_config.focusEventSheet, Base() + c.focus);
            // An event open to the player (state 1) shows its chip below a button in the upper part
            // of the screen; one in another state shows none.
            CObject* button = g_buttonObjects[Base() + c.focus];
            const int event = g_eventSheetTable[c.focus].event;
            ASSERT_EQ(g_popup != nullptr, g_eventStates[event] == 1);
            if (g_popup) {
                EXPECT_EQ(g_popup->id, event);
                EXPECT_EQ(g_popup->x, button->GetX() + 85);
                EXPECT_EQ(g_popup->y, button->GetY() + 40);
            }
        }
        g_main->CloseEventSheet();
        EXPECT_EQ(g_scrollBar, nullptr);
        EXPECT_EQ(g_buttonObjects[0], nullptr);
        EXPECT_EQ(g_titleBar, nullptr);
        EXPECT_EQ(g_main->focus, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g_buttonObjects[Base() + i], nullptr);
        for (int i = 0; i < 20; ++i)
            g_main->Update();
        EXPECT_EQ(Sheet()->state, CEventSheet::CLOSED);
    }
}

// ---- Scrolling

// The input of one update on the open list; each kind names what the player did.
enum Scroll { WHEEL_UP, WHEEL_DOWN, PAGE_KEY_UP, PAGE_KEY_DOWN, CLICK_ABOVE_THUMB, CLICK_BELOW_THUMB };

struct ListScreen {
    const char* name;
    std::function<void()> open, close;
    std::function<void(int)> place;         // the list put at a position, as a scroll leaves it
    std::function<int()> shown;             // the position the list itself shows
    std::vector<std::array<int, 3>> steps;  // {Scroll, position before, position after}
};

TEST_F(ListScreensTest, TheWheelPageKeysPageClicksAndThumbMoveEachListByItsOwnStep) {
    CMain* main = g_main;
    g_mouseActive = 1;  // nothing takes the keyboard's focus on opening
    for (int i = 0; i < 100; ++i)
        main->AddBacklog(0, -1, "a line");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ClearInputSnapshot();
            main->Update();
        }
    };
    auto bar = [] { return g_scrollBar; };
    CConfigMenu* settings = static_cast<CConfigMenu*>(g_configMenu);
    CBackLogManager* backlog = nullptr;
    int backlogBase = 0;  // the newest entry's y plus the position: the same wherever the list stands
    auto newest = [&] { return backlog->Entry(0)->y; };
    auto scrollTo = [&](int position, int& scroll, CObject* screen) {
        bar()->SetScrollPos(position);
        scroll = bar()->position;
        screen->Refresh();
    };
    // The settings: 1200 pixels, 370 a page. The chart: 1000. The backlog: its entries, 480 a page (the
    // screen). The pictures: twelve rows, four a page.
    const std::vector<ListScreen> screens = {
        {"settings",
         [&] {
             main->OpenConfigMenu();
             g_mode = GMODE_CONFIG;
         },
         [&] { main->CloseConfigMenu(); },
         [&](int p) { scrollTo(p, g_config.configScroll, settings); },
         [&] {
             EXPECT_EQ(settings->y, 35 - g_config.configScroll);
             return g_config.configScroll;
         },
         {{WHEEL_UP, 450, 370},
          {WHEEL_DOWN, 450, 530},
          {WHEEL_UP, 0, 0},
          {WHEEL_DOWN, 830, 830},
          {PAGE_KEY_UP, 450, 50},
          {PAGE_KEY_DOWN, 450, 820},
          {CLICK_ABOVE_THUMB, 450, 50},
          {CLICK_BELOW_THUMB, 450, 820},
          {PAGE_KEY_DOWN, 700, 830}}},
        {"event chart",
         [&] {
             main->OpenEventSheet(0);
             g_mode = GMODE_EVENTSHEET;
         },
         [&] { main->CloseEventSheet(); },
         [&](int p) { scrollTo(p, g_config.eventSheetScroll, Sheet()); },
         [&] {
             EXPECT_EQ(Sheet()->y, 35 - g_config.eventSheetScroll);
             return g_config.eventSheetScroll;
         },
         {{WHEEL_UP, 300, 220},
          {WHEEL_DOWN, 300, 380},
          {PAGE_KEY_UP, 500, 100},
          {PAGE_KEY_DOWN, 200, 570},
          {CLICK_ABOVE_THUMB, 500, 100},
          {CLICK_BELOW_THUMB, 200, 570},
          {PAGE_KEY_UP, 300, 0}}},
        {"backlog",
         [&] {
             OpenBacklogScreen();
             backlog = static_cast<CBackLogManager*>(g_backlogManager);
             g_mode = GMODE_BACKLOG;
         },
         [&] {
             g_backlogManager->Close();
             g_backlogManager = nullptr;
             g_mode = GMODE_PLAY;
         },
         [&](int p) {
             const int old = bar()->position;
             bar()->SetScrollPos(p);
             BacklogMoveEntries(old - bar()->position);
             backlogBase = newest() + bar()->position;
         },
         [&] { return backlogBase - newest(); },
         {{WHEEL_UP, 1000, 920},
          {WHEEL_DOWN, 1000, 1080},
          {WHEEL_UP, 0, 0},
          {CLICK_ABOVE_THUMB, 1000, 520},
          {CLICK_BELOW_THUMB, 1000, 1480}}},
        {"picture gallery",
         [&] {
             const ScriptArgs none = testsupport::MakeScriptArgs({});
             main->Dispatch(5, &none);
             frames(8);
         },
         [&] {
             g_extraMode->Close();
             frames(40);
         },
         [&](int p) {
             bar()->SetScrollPos(p);
             ExtraRefreshItems();
         },
         [&] { return g_config.cgGalleryPage; },
         {{WHEEL_UP, 5, 4},
          {WHEEL_DOWN, 5, 6},
          {WHEEL_DOWN, 8, 8},
          {PAGE_KEY_UP, 5, 1},
          {PAGE_KEY_DOWN, 2, 6},
          {CLICK_ABOVE_THUMB, 5, 1},
          {CLICK_BELOW_THUMB, 2, 6}}},
    };
    for (const ListScreen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        ASSERT_NE(bar(), nullptr);
        for (const auto& [scroll, before, after] : screen.steps) {
            SCOPED_TRACE(testing::Message() << "input " << scroll << " from " << before);
            screen.place(before);
            ASSERT_EQ(bar()->position, before);
            bar()->Update();  // the thumb where the position puts it
            ClearInputSnapshot();
            if (scroll == WHEEL_UP || scroll == WHEEL_DOWN) {
                g_wheel = scroll == WHEEL_UP ? 120 : -120;
                main->HandleInput();
            } else if (scroll == PAGE_KEY_UP || scroll == PAGE_KEY_DOWN) {
                g_keyPressed[scroll == PAGE_KEY_UP ? DIK_PRIOR : DIK_NEXT] = 1;
                main->HandleInput();
            } else {
                g_mouseY = scroll == CLICK_ABOVE_THUMB ? bar()->thumbTop - 1 : bar()->thumbBottom + 1;
                main->ExecuteCommand(0);
            }
            EXPECT_EQ(bar()->position, after);
            EXPECT_EQ(screen.shown(), after);
        }
        // The thumb dragged a tenth of the track down moves the list a tenth of its length, and the
        // list follows every update of the drag.
        const int start = screen.steps.front()[1];
        screen.place(start);
        bar()->Update();
        ClearInputSnapshot();
        g_mouseY = (bar()->thumbTop + bar()->thumbBottom) / 2;
        main->ExecuteCommand(0);
        ASSERT_EQ(main->scrollDrag, 1);
        g_mouseLeft = MOUSE_HELD;
        g_mouseY += bar()->trackHeight / 10;
        main->HandleInput();
        const int dragged = start + bar()->trackHeight / 10 * bar()->total / bar()->trackHeight;
        EXPECT_GT(dragged, start);
        EXPECT_EQ(bar()->position, dragged);
        EXPECT_EQ(screen.shown(), dragged);
        g_mouseLeft = 0;
        main->HandleInput();
        EXPECT_EQ(main->scrollDrag, 0);
        ClearInputSnapshot();
        screen.close();
        g_mode = GMODE_PLAY;
        frames(20);
    }
}

// The page keys move the backlog's selection four entries older (Page Up) or newer (Page Down),
// within the list.
TEST_F(ListScreensTest, ThePageKeysMoveTheBacklogsSelectionByFourEntries) {
    CMain* main = g_main;
    for (int i = 0; i < 10; ++i)
        main->AddBacklog(0, -1, "a line");
    g_mouseActive = 0;  // from the keys: the newest entry is selected
    OpenBacklogScreen();
    g_mode = GMODE_BACKLOG;
    CBackLogManager* backlog = static_cast<CBackLogManager*>(g_backlogManager);
    ASSERT_EQ(backlog->selected, backlog->Entry(0));
    const struct {
        int key, selected;
    } presses[] = {{DIK_PRIOR, 4}, {DIK_PRIOR, 8}, {DIK_PRIOR, 9},
                   {DIK_NEXT, 5},  {DIK_NEXT, 1},  {DIK_NEXT, 0}};
    for (const auto& p : presses) {
        ClearInputSnapshot();
        g_keyPressed[p.key] = 1;
        main->HandleInput();
        EXPECT_EQ(backlog->selectedIndex, p.selected);
        EXPECT_EQ(backlog->selected, backlog->Entry(p.selected));
    }
    ClearInputSnapshot();
    g_backlogManager->Close();
    g_backlogManager = nullptr;
    g_mode = GMODE_PLAY;
}

// ---- The voice

// A voice speaking when the save menu, the settings or the event chart opens fades out over 20
// hundredths of a second (12 frames); one speaking when the backlog opens goes on, so that the player
// still hears it there.
TEST_F(ListScreensTest, AVoiceFadesWhenTheSaveMenuTheSettingsOrTheChartOpens) {
    CMain* main = g_main;
    main->AddBacklog(0, -1, "a line");
    g_mouseActive = 1;
    const struct {
        const char* name;
        std::function<void()> open, close;
        bool fades;
    } screens[] = {
        {"save menu", [&] { main->OpenSaveMenu(0); }, [&] { main->CloseSaveMenu(); }, true},
        {"load menu", [&] { main->OpenSaveMenu(1); }, [&] { main->CloseSaveMenu(); }, true},
        {"settings", [&] { main->OpenConfigMenu(); }, [&] { main->CloseConfigMenu(); }, true},
        {"event chart", [&] { main->OpenEventSheet(1); }, [&] { main->CloseEventSheet(); }, true},
        {"backlog", [&] { OpenBacklogScreen(); },
         [&] {
             g_backlogManager->Close();
             g_backlogManager = nullptr;
         },
         false},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        ObjectParams p;
        p.word[9] = 100;
        CVoice* voice = static_cast<CVoice*>(AddObject(new CVoice, &p));
        ASSERT_EQ(g_voice, voice);
        screen.open();
        if (screen.fades) {
            EXPECT_EQ(g_voice, nullptr);
            EXPECT_EQ(voice->state, VOICE_FADING_OUT);
            EXPECT_EQ(voice->fadeFrames, 12);
        } else {
            EXPECT_EQ(g_voice, voice);
            EXPECT_EQ(voice->state, VOICE_PLAYING);
        }
        screen.close();
        voice->Kill();
        for (int i = 0; i < 20; ++i) {
            ClearInputSnapshot();
            main->Update();
        }
    }
}

}  // namespace
