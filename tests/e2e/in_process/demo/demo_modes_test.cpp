// The demo game run headless in the player's own frame with the player's default keys: the right
// button hides the message window and a click brings it back over the same message, and Shift starts
// auto mode, which pages through the demo's messages without a click (the first once the guide's
// voice has ended) up to its choice. The control bar's skip button skips up to the choice and no
// further. F7 opens the settings and the wheel the backlog (its entries over the scene darkened), each
// closed again by the right button.

#include <cstring>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/main_window.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "menu/backlog.h"
#include "menu/config_menu.h"
#include "menu/control_bar.h"
#include "menu/slider.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "tests/e2e/in_process/demo/demo_game.h"

namespace {

class DemoModesTest : public DemoGame {
protected:
    // One frame; the input reaches the update unless the previous frame asked the poll to drop it.
    void Frame(uint8_t left = 0, uint8_t right = 0, int key = -1) {
        const bool drop = g_ignoreInput != 0;
        g_ignoreInput = 0;
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        g_mouseLeft = drop ? 0 : left;
        g_mouseRight = drop ? 0 : right;
        if (key >= 0 && !drop) g_keyPressed[key] = g_keyDown[key] = 0x80;
        g_main->Update();
        g_main->Draw();
    }
    bool RunToRevealed(int limit) {
        for (int i = 0; i < limit; ++i) {
            CString* text = static_cast<CString*>(g_messageText);
            if (text && text->IsRevealDone()) return true;
            Frame();
        }
        return false;
    }
};

TEST_F(DemoModesTest, TheWindowHidesAndAutoModePagesOnUpToTheChoice) {
    ASSERT_TRUE(RunToRevealed(3000));
    EXPECT_EQ(g_inScenario, 1) << "the demo's story proper has begun";
    CObject* first = g_messageText;

    Frame(0, MOUSE_PRESSED);  // the right button
    EXPECT_EQ(g_mode, GMODE_WINDOW_HIDDEN);
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_NE(g_messageWindow, nullptr);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_HIDDEN);
    Frame(MOUSE_PRESSED);  // a click brings it back
    for (int i = 0; i < 60 && g_mode != GMODE_PLAY; ++i)
        Frame();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_messageWindow->state, CObject::EASE_SHOWN);
    EXPECT_EQ(g_messageText, first) << "the same message is still up";

    // At its fastest auto mode turns a shown page in its next frame, unless the page's voice still
    // speaks: the voice button speaks the guide's line again as auto mode starts, however long the
    // frames so far have taken, and a page turned while it speaks leaves it playing on, so that it shows.
    g_config.autoSpeed = SPEED_MAX;
    g_config.stopVoiceOnAdvance = 0;
    g_main->ExecuteCommand(BUTTON_REPLAY_VOICE);
    ASSERT_NE(g_voice, nullptr) << "the voice button speaks the guide's line again";
    Frame(0, 0, DIK_LSHIFT);  // Shift: auto mode
    ASSERT_EQ(g_mode, GMODE_AUTO);
    int messages = 0;
    CObject* last = first;
    auto frame = [&] {
        Frame();
        if (!g_messageText || g_messageText == last) return;
        if (last == first) {
            EXPECT_EQ(g_voice, nullptr) << "the first page turned while the guide still spoke";
        }
        last = g_messageText;
        ++messages;
    };
    // The first page waits for the guide's voice, which plays in real time; the reveals and auto
    // mode's count go by frames.
    const bool chose = testsupport::FramesUntil([] { return g_selectMenu != nullptr; }, frame, 6000, 120);
    EXPECT_EQ(messages, 2) << "the second and the third message came by themselves";
    ASSERT_TRUE(chose) << "and after the third the choice";
    EXPECT_EQ(g_mode, GMODE_PLAY) << "the choice is answered in play";
    EXPECT_EQ(g_main->returnMode, GMODE_AUTO) << "auto mode goes on after it";
}

TEST_F(DemoModesTest, TheControlBarsSkipButtonSkipsUpToTheChoiceAndNoFurther) {
    ASSERT_TRUE(RunToRevealed(3000));
    g_config.skipReadOnly = 0;  // every text may be skipped, read or not
    // The pointer in the bottom band brings the bar up; the skip button is entry 7 of the bar.
    ASSERT_NE(g_controlBar, nullptr);
    const ButtonEntry* skip = GetButton(7);
    ASSERT_NE(skip, nullptr);
    g_mouseX = g_system.controlBarX + skip->x + 20;
    g_mouseY = g_system.screenHeight - g_system.barSize + skip->y + 20;
    for (int i = 0; i < 20 && g_controlBar->y > g_system.screenHeight - g_system.barSize; ++i)
        Frame();
    ASSERT_EQ(g_controlBar->y, g_system.screenHeight - g_system.barSize) << "the bar is up";
    Frame(MOUSE_PRESSED);
    ASSERT_EQ(g_mode, GMODE_SKIP) << "the skip button starts skipping";

    for (int i = 0; i < 3000 && !g_selectMenu; ++i)
        Frame();
    CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
    ASSERT_NE(menu, nullptr) << "the skip reaches the choice";
    EXPECT_EQ(g_mode, GMODE_PLAY);
    for (int i = 0; i < 120 && menu->state != CSelectMenuManager::CHOOSING; ++i)
        Frame();
    ASSERT_EQ(menu->state, CSelectMenuManager::CHOOSING);
    auto press = [this](int trigger) {
        g_trigger = trigger;
        Frame();
        g_trigger = 0;
    };
    if (!menu->hovered) press(INPUT_DOWN);
    ASSERT_NE(menu->hovered, nullptr);
    press(INPUT_DECIDE);
    EXPECT_EQ(g_selectMenu, nullptr) << "the choice is answered";

    // The answer's message comes and waits for the player: the skip ended at the choice.
    CObject* answer = nullptr;
    for (int i = 0; i < 600 && !answer; ++i) {
        Frame();
        CString* text = static_cast<CString*>(g_messageText);
        if (text && text->IsRevealDone()) answer = g_messageText;
    }
    ASSERT_NE(answer, nullptr);
    for (int i = 0; i < 240; ++i)
        Frame();
    EXPECT_EQ(g_messageText, answer) << "the answer's message is still up";
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_main->returnMode, GMODE_PLAY);
}

TEST_F(DemoModesTest, F7OpensTheSettingsAndTheWheelTheBacklog) {
    ASSERT_TRUE(RunToRevealed(3000));
    CObject* first = g_messageText;
    auto backToPlay = [this] {
        Frame(0, MOUSE_PRESSED);
        for (int i = 0; i < 120 && g_mode != GMODE_PLAY; ++i)
            Frame();
        EXPECT_EQ(g_mode, GMODE_PLAY);
    };

    Frame(0, 0, DIK_F7);
    EXPECT_EQ(g_mode, GMODE_CONFIG_OPENING);
    for (int i = 0; i < 30 && g_mode != GMODE_CONFIG; ++i)
        Frame();
    ASSERT_EQ(g_mode, GMODE_CONFIG);
    CConfigMenu* menu = dynamic_cast<CConfigMenu*>(g_configMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->state, CConfigMenu::OPEN);
    EXPECT_EQ(menu->TotalHeight(), 4 * 240) << "the demo's four pages";
    EXPECT_NE(dynamic_cast<CSlider*>(g_buttonObjects[93]), nullptr) << "the text speed's slider";
    ASSERT_NE(menu->Label(0), nullptr);
    EXPECT_NE(menu->Label(0)->image, nullptr) << "the font's label";
    platform::RemoveFile("Save/Config.dat");
    backToPlay();
    EXPECT_TRUE(platform::FileExists("Save/Config.dat")) << "closing the settings writes them";
    EXPECT_EQ(g_buttonObjects[93], nullptr);

    g_wheelRaw = 120;  // away from the player
    Frame();
    g_wheelRaw = 0;
    ASSERT_EQ(g_mode, GMODE_BACKLOG);
    CBackLogManager* backlog = dynamic_cast<CBackLogManager*>(g_backlogManager);
    ASSERT_NE(backlog, nullptr);
    EXPECT_EQ(backlog->EntryCount(), g_backlogList->GetCount());
    EXPECT_GE(backlog->EntryCount(), 1);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(backlog->state, CBackLogManager::OPEN);
    // The newest entry shows the scene behind it darkened by the backlog's tile: beside its text, well
    // inside its edges, every pixel is at most two thirds as bright as the scene drawn there alone.
    CBackLog* newest = backlog->Entry(0);
    ASSERT_NE(newest, nullptr);
    CSurface* scene =
        g_surfaceManager->Create(g_frameSurface->GetWidth(), g_frameSurface->GetHeight(), SK_RENDERTEXTURE);
    ASSERT_NE(scene, nullptr);
    g_objectManager->RenderScene(scene, 0, 0, 1, 0);
    int compared = 0;
    for (int y = newest->y + 8; y < newest->y + newest->height - 8; y += 4)
        for (int x = 720; x < 745; x += 4) {
            const uint32_t shown = g_frameSurface->GetPixel(x, y), behind = scene->GetPixel(x, y);
            const int lit = int((shown >> 16 & 0xFF) + (shown >> 8 & 0xFF) + (shown & 0xFF));
            const int bare = int((behind >> 16 & 0xFF) + (behind >> 8 & 0xFF) + (behind & 0xFF));
            EXPECT_LE(3 * lit, 2 * bare) << x << ", " << y;
            ++compared;
        }
    g_surfaceManager->Release(scene);
    EXPECT_GT(compared, 10);
    backToPlay();
    EXPECT_EQ(g_backlogManager, nullptr);
    EXPECT_EQ(g_messageText, first) << "the same message is still up";
}

}  // namespace
