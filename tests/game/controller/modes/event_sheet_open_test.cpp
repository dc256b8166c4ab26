// The event chart opened and closed by the controller on a started game: with the mouse in use it
// starts at the group's row less 225 pixels (kept within the chart), from the keyboard it scrolls to
// the first button of the group's first event and focuses it, or keeps its scroll when that event has
// no button; closing clears the scroll bar, the title strip and the chart's buttons.

#include <gtest/gtest.h>

#include <string>

#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/event_sheet.h"
#include "menu/scroll_bar.h"
#include "menu/title_bar.h"
#include "scene/core/input_poll.h"
#include "tests/game/controller/main/test_game.h"
#include "tools/ani/ani_writer.h"

namespace {

// A chart of two pictures of 500 pixels; three buttons for the events 0, 2 and 2 at y 40, 800 and 900;
// group 0 at y 100 (its first event 0), group 1 at y 700 (event 2), group 2 at y 300 (event 1, not met).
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
    "Button.dat": [])");
    return d;
}

class EventSheetOpenTest : public ::testing::Test {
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

TEST_F(EventSheetOpenTest, TheMouseStartsAtTheGroupsRowAndTheKeyboardAtItsFirstButton) {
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

}  // namespace
