// A script picture under the pointer: its hit test follows the synthetic mouse position, and entering
// and leaving it run the script's event handler with event 0 and 1 and the picture's id.
#include "engine/draw/memory_surface.h"
#include "scene/core/input_poll.h"
#include "scene/script_object/script_object.h"
#include "tests/game/controller/commands/command_fixture.h"

namespace commandtest {
namespace {

TEST_F(CommandTest, ScriptPictureUnderThePointerRunsTheEventHandler) {
    WriteScript("a.bin", "entry 0\nblock\ncall 168 1\nend\nentry 9\nend\n");
    Start("a.bin");
    g_gameState.choiceHandlerLabel = 9;
    CMemorySurface picture;
    ASSERT_TRUE(picture.Create(10, 10, SK_TEXTURE));
    CScriptObject object;
    object.image = &picture;
    object.id = 4;
    object.x = 20 << 8;
    object.y = 30 << 8;
    bool inside = false;
    // The hover of one frame, as the choice among pictures follows the pointer.
    auto frame = [&](int mx, int my) {
        g_mouseX = mx;
        g_mouseY = my;
        bool now = object.HitTest(g_mouseX, g_mouseY) != 0;
        if (now && !inside) object.OnMouseEnter();
        if (!now && inside) object.OnMouseLeave();
        inside = now;
    };
    g_gameState.vars[900] = g_gameState.vars[901] = -7;
    frame(19, 35);
    EXPECT_EQ(g_gameState.vars[900], -7);  // one pixel left of the picture
    frame(20, 30);
    EXPECT_EQ(g_gameState.vars[900], 0);
    EXPECT_EQ(g_gameState.vars[901], 4);
    frame(29, 39);
    frame(30, 39);  // right edge is outside
    EXPECT_EQ(g_gameState.vars[900], 1);
    EXPECT_EQ(g_gameState.vars[901], 4);
    object.image = nullptr;
    g_mouseX = g_mouseY = 0;
}

}  // namespace
}  // namespace commandtest
