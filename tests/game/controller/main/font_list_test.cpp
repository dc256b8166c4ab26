// The settings' face list is made when it is first asked for, once, and holds what listing the
// installed faces gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "tests/game/controller/main/test_game.h"

namespace {

std::vector<std::string> Names(CList* list) {
    std::vector<std::string> names;
    for (void* p = list->GetFirst(); p; p = list->GetNext())
        names.push_back(static_cast<char*>(p));
    return names;
}

TEST(FontNames, ListedOnFirstNeedAndOnlyOnce) {
    gametest::TestGame game;
    std::string error;
    ASSERT_TRUE(game.Build(&error)) << error;
    ASSERT_EQ(LoadGameData(), 1);
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    // Start-up does not open the faces.
    ASSERT_NE(g_main->fontNames, nullptr);
    EXPECT_EQ(g_main->fontNames->GetCount(), 0);

    CList direct;
    ListFonts(&direct);
    const std::vector<std::string> expected = Names(&direct);
    FreeFontNames(&direct);
    EXPECT_FALSE(expected.empty());  // the setup installs fixed-pitch Japanese faces

    EXPECT_EQ(Names(g_main->FontNames()), expected);
    EXPECT_EQ(g_main->FontNames(), g_main->fontNames);
    EXPECT_EQ(Names(g_main->FontNames()), expected);  // not listed twice
    app.ExitInstance();
    FreeGameData();
}

}  // namespace
