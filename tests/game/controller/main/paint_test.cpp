// The main window's paint request draws and shows the game's frame only while the controller has its
// drawing and its scene and no movie plays over the window; its wheel notches add up until the next
// input poll takes them.

#include <gtest/gtest.h>

#include <string>

#include "engine/draw/draw.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/zeral.h"
#include "game/data/game_data.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "tests/game/controller/main/test_game.h"

namespace {

TEST(MainWindow, APaintDrawsOnlyWithTheSceneAndTheWheelsNotchesAddUp) {
    gametest::TestGame game;
    std::string error;
    ASSERT_TRUE(game.Build(&error)) << error;
    ASSERT_EQ(LoadGameData(), 1);
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    ASSERT_NE(g_mainWindow, nullptr);
    CObject movie;
    struct Case {
        const char* name;
        bool draw, scene, moviePlays;
        int drawn;
    };
    const Case cases[] = {
        {"everything there: the frame is drawn", true, true, false, 1},
        {"no drawing back-end yet", false, true, false, 0},
        {"no object manager yet", true, false, false, 0},
        {"a movie plays over the window", true, true, true, 0},
    };
    CDraw* draw = g_draw;
    CObjectManager* manager = g_objectManager;
    for (const Case& c : cases) {
        g_draw = c.draw ? draw : nullptr;
        g_objectManager = c.scene ? manager : nullptr;
        g_movie = c.moviePlays ? &movie : nullptr;
        g_main->frameDrawn = 0;
        g_mainWindow->OnPaint();
        EXPECT_EQ(g_main->frameDrawn, c.drawn) << c.name;
    }
    g_draw = draw;
    g_objectManager = manager;
    g_movie = nullptr;

    // Two notches away from the player and one toward, before one frame: one step away is left.
    g_wheelRaw = 0;
    for (unsigned delta : {120u, 120u, 0xFF88u})
        g_mainWindow->OnMouseWheel(delta);
    EXPECT_EQ(g_wheelRaw, 120);
    g_main->UpdateMouseActivity();
    EXPECT_EQ(g_wheel, 120);
    EXPECT_EQ(g_wheelRaw, 0) << "the poll took them";
    app.ExitInstance();
    FreeGameData();
}

}  // namespace
