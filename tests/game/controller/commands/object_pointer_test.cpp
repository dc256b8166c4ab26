// A script picture under the pointer: the choice among pictures hit-tests it at the mouse position of
// each frame's input, and entering and leaving it run the script's event handler with event 0 and 1
// and the picture's id.
#include "engine/draw/memory_surface.h"
#include "scene/core/input_poll.h"
#include "scene/script_object/script_object.h"
#include "scene/text/select.h"
#include "tests/game/controller/commands/command_fixture.h"

namespace commandtest {
namespace {

TEST_F(CommandTest, ScriptPictureUnderThePointerRunsTheEventHandler) {
    WriteScript("a.bin", "entry 0\nblock\ncall 168 1\nend\nentry 9\nend\n");
    Start("a.bin");
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    g_gameState.choiceHandlerLabel = 9;
    CMemorySurface picture;
    ASSERT_TRUE(picture.Create(10, 10, SK_TEXTURE));
    CScriptObject object;
    object.image = &picture;
    object.id = 4;
    object.selectable = 1;
    object.x = 20 << 8;
    object.y = 30 << 8;
    g_scriptObjects[4] = &object;
    // One frame's input as the frame update takes it: the pointer's position, the mouse counted as in
    // use when it moved, then the choice follows it.
    CSelectButtonManager choice;
    auto frame = [&](int mx, int my) {
        g_mouseX = mx;
        g_mouseY = my;
        main->UpdateMouseActivity();
        choice.Update();
    };
    g_gameState.vars[900] = g_gameState.vars[901] = -7;
    // The pointer moves before the choice opens, so that the choice hovers nothing by itself.
    g_mouseX = 19;
    g_mouseY = 35;
    main->UpdateMouseActivity();
    choice.Create(nullptr);
    frame(19, 35);
    EXPECT_EQ(g_gameState.vars[900], -7);  // one pixel left of the picture
    frame(20, 30);
    EXPECT_EQ(g_gameState.vars[900], 0);
    EXPECT_EQ(g_gameState.vars[901], 4);
    EXPECT_EQ(choice.Hovered(), &object);
    g_gameState.vars[900] = -7;
    frame(29, 39);
    EXPECT_EQ(g_gameState.vars[900], -7);  // still inside: no second event
    frame(30, 39);                         // right edge is outside
    EXPECT_EQ(g_gameState.vars[900], 1);
    EXPECT_EQ(g_gameState.vars[901], 4);
    EXPECT_EQ(choice.Hovered(), nullptr);
    choice.Release();
    object.image = nullptr;
    g_scriptObjects[4] = nullptr;
}

}  // namespace
}  // namespace commandtest
