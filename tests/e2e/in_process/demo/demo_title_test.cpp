// The demo's title run headless in the player's own frame: its menu of five (a choice among script
// pictures, which writes no auto-save), whose new game starts the story from a fresh game, whose load
// menu, settings and extra mode come back to the menu when they close, and whose last option quits
// through the exit picture.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "menu/exit_picture.h"
#include "menu/save_info.h"
#include "menu/save_menu.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/script_object.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "tests/e2e/in_process/demo/demo_game.h"
#include "tests/support/demo_title.h"
#include "tests/support/test_support.h"
#include "tools/pictures/pictures.h"

namespace {

// The quoted text of each line of a demo script that starts with prefix, in the game's code page.
std::vector<std::string> TextsOf(const char* script, const std::string& prefix) {
    std::istringstream source(testsupport::ReadFile(testsupport::SourcePath(script)));
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(source, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const size_t end = line.rfind('"');
        const size_t start = line.rfind('"', end - 1);
        texts.push_back(platform::FromUtf8(line.substr(start + 1, end - start - 1)));
    }
    return texts;
}

class DemoTitleTest : public DemoGame {
protected:
    void SetUp() override { StartAtTitle(); }
    void Frame(int trigger = 0, bool right = false) {
        g_trigger = trigger;
        g_mouseRight = right ? MOUSE_PRESSED : 0;
        g_main->Update();
        g_main->Draw();
        g_trigger = 0;
        g_mouseRight = 0;
    }
    CSelectButtonManager* RunToMenu(int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (CSelectButtonManager* menu = testsupport::TitleMenuIn()) return menu;
            Frame();
        }
        return testsupport::TitleMenuIn();
    }
    // The script pictures of the title's options among the objects the frame draws.
    static int TitlePicturesLeft() {
        int n = 0;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            CList* objects = g_objectManager->GetLayer(layer);
            for (int i = 0; objects && i < objects->GetCount(); ++i) {
                const CScriptObject* o =
                    dynamic_cast<CScriptObject*>(static_cast<CObject*>(objects->GetAt(i)));
                n += o && o->id >= testsupport::kTitleFirstOption &&
                     o->id < testsupport::kTitleFirstOption + testsupport::kTitleOptions;
            }
        }
        return n;
    }
    // Right of the load menu's panels, where the options' column reached past them, the frame shows
    // the dawn as it is drawn, outside the chip of a focused panel.
    void ExpectTheDawnBesideThePanels() {
        CSaveMenu* panel = dynamic_cast<CSaveMenu*>(g_buttonObjects[CSaveMenu::FIRST_ID]);
        ASSERT_NE(panel, nullptr);
        const CSaveInfo* chip = dynamic_cast<CSaveInfo*>(g_popup);
        ASSERT_TRUE(g_frameSurface->Lock() && g_frameSurface->GetPixels());
        const uint32_t* pixels = g_frameSurface->GetPixels();
        const int stride = g_frameSurface->GetBufferWidth();
        int differ = 0, seen = 0;
        for (int y = 160; y < 400; ++y)
            for (int x = panel->GetX() + panel->panelWidth + 2; x < 550; ++x) {
                if (chip && x >= chip->left - 4 && x < chip->right + 4 && y >= chip->top - 4 &&
                    y < chip->bottom + 4)
                    continue;
                uint32_t dawn = 0;
                pictures::PicturePixel("dawn", x, y, 800, 600, &dawn);
                ++seen;
                differ += (pixels[y * stride + x] & 0xFFFFFFu) != (dawn & 0xFFFFFFu);
            }
        g_frameSurface->Unlock();
        EXPECT_GT(seen, 3000);
        EXPECT_EQ(differ, 0) << "of " << seen << " pixels beside the panels";
    }
    // Takes option n of the title's menu with the keys.
    void Choose(int n) {
        ASSERT_TRUE(testsupport::TakeTitleOption([this](int trigger) { Frame(trigger); }, n));
    }
};

TEST_F(DemoTitleTest, ItsMenuOffersFiveAndTheNewGameStartsTheStory) {
    CSelectButtonManager* menu = RunToMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(g_inScenario, 0) << "the title is no part of the story";
    // Five pictures one under the other, the first lit (the keys' cursor starts on it).
    for (int i = 0; i < testsupport::kTitleOptions; ++i) {
        const CScriptObject* option = testsupport::TitleOption(i);
        ASSERT_NE(option, nullptr) << i;
        char name[32];
        std::snprintf(name, sizeof name, "TitleMenu%02d.png", i + 1);
        EXPECT_STREQ(g_gameState.objects[option->id].name, name);
        EXPECT_EQ(option->y >> 8, 160 + 50 * i);
    }
    EXPECT_EQ(menu->Hovered(), testsupport::TitleOption(0));
    EXPECT_EQ(testsupport::TitleOption(5), nullptr);

    Choose(0);
    for (int i = 0; i < 600 && std::strcmp(g_gameState.scriptName, "Start.bin") != 0; ++i)
        Frame();
    EXPECT_STREQ(g_gameState.scriptName, "Start.bin");
    EXPECT_EQ(g_inScenario, 1);
    // A fresh game: the title's choice has left nothing in the backlog or the answer's variable.
    EXPECT_EQ(g_backlogList->GetCount(), 0);
    EXPECT_EQ(g_gameState.vars[g_system.choiceResultVar], 0);
    // The story's first message comes with the guide's voice.
    for (int i = 0; i < 3000 && !g_messageText; ++i)
        Frame();
    ASSERT_NE(g_messageText, nullptr);
    EXPECT_EQ(g_gameState.messageText, TextsOf("demo/scripts/Start.s", "call 164 ").front());
}

// The title's menu, opened again after each screen, writes nothing into the auto-save history: the
// game folder holds no save file after the visits. While a screen is open, the options are gone: none
// shows beside the load menu's panels or through them.
TEST_F(DemoTitleTest, TheLoadMenuTheSettingsAndTheExtraModeComeBackToTheMenuWithoutAnAutoSave) {
    ASSERT_NE(RunToMenu(), nullptr);
    const struct {
        int option;
        int wait;  // what the script waits for while the screen is up
        int open;  // the mode once it is open; 0 for a screen that goes at once
    } cases[] = {
        {1, SWAIT_SAVEMENU, GMODE_SAVEMENU},
        {2, SWAIT_CONFIG, GMODE_CONFIG},
        {3, SWAIT_EXTRA_MODE, GMODE_CG_GALLERY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Choose(c.option);
        if (c.open) {
            for (int i = 0; i < 600 && g_mode != c.open; ++i)
                Frame();
            ASSERT_EQ(g_mode, c.open);
            EXPECT_EQ(g_wait, c.wait);
            for (int i = 0; i < 60; ++i)
                Frame();
            EXPECT_EQ(TitlePicturesLeft(), 0) << "the title's options are still on the screen";
            if (c.open == GMODE_SAVEMENU) ExpectTheDawnBesideThePanels();
            Frame(0, true);  // the right button closes the screen
        }
        ASSERT_NE(RunToMenu(600), nullptr) << "back at the title's menu";
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_STREQ(g_gameState.scriptName, "Title.bin");
    }
    for (int number = 1; number <= 109; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "Save/Save%03d.dat", number);
        EXPECT_FALSE(platform::FileExists(dir.file("demo/") + name)) << name;
    }
}

// The exit picture is "Exit.png" (demo/build.sh: 300 x 120), at rest in the bottom-right corner
// CExit::MARGIN pixels from either edge, drawn whole: each pixel the picture's own, as the system bar's
// quit leaves it (the bars' test).
TEST_F(DemoTitleTest, QuitFadesTheTitleOutAndEndsBehindTheExitPicture) {
    const int w = 300, h = 120;
    const int left = g_system.screenWidth - w - CExit::MARGIN,
              top = g_system.screenHeight - h - CExit::MARGIN;
    // The frame's pixels of the picture's resting place that differ from the picture.
    auto unlike = [&] {
        int n = 0;
        if (!g_frameSurface->Lock() || !g_frameSurface->GetPixels()) return -1;
        const uint32_t* pixels = g_frameSurface->GetPixels();
        const int stride = g_frameSurface->GetBufferWidth();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t picture = 0;
                pictures::PicturePixel("exit", x, y, w, h, &picture);
                n += (pixels[(top + y) * stride + left + x] & 0xFFFFFFu) != (picture & 0xFFFFFFu);
            }
        g_frameSurface->Unlock();
        return n;
    };
    ASSERT_NE(RunToMenu(), nullptr);
    platform::WindowEvent event;
    while (platform::PollEvent(event)) {
    }
    Choose(4);
    bool quit = false, pictured = false;
    int sliding = 0, resting = 0;  // frames drawn with the picture on its way in, and whole at rest
    for (int i = 0; i < 3000 && !quit; ++i) {
        Frame();
        if (g_mode == GMODE_EXITING || g_mode == GMODE_QUITTING) {
            EXPECT_EQ(g_wait, SWAIT_IDLE);
            pictured = pictured || g_objectManager->GetLayer(CExit::LAYER)->GetCount() > 0;
        }
        while (platform::PollEvent(event))
            quit = quit || event.kind == platform::WindowEvent::QUIT;
        const CExit* exit = nullptr;
        CList* layer = g_objectManager->GetLayer(CExit::LAYER);
        for (int k = 0; layer && k < layer->GetCount() && !exit; ++k)
            exit = dynamic_cast<CExit*>(static_cast<CObject*>(layer->GetAt(k)));
        if (!exit) continue;
        const int differ = unlike();
        if (exit->state == CExit::ARRIVING && exit->Left() > left && differ > 0) ++sliding;
        if (exit->state == CExit::ARRIVED) {
            EXPECT_EQ(differ, 0) << "the exit picture at rest, frame " << i;
            resting += differ == 0;
        }
    }
    EXPECT_TRUE(pictured) << "the exit picture is shown";
    EXPECT_GT(sliding, CExit::STEPS / 2) << "the exit picture slides in";
    EXPECT_GT(resting, 0) << "the exit picture rests in its corner before the game ends";
    EXPECT_TRUE(quit) << "and the game ends";
}

}  // namespace
