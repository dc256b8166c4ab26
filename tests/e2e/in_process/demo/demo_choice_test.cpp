// The demo game run headless in the player's own frame through its choices: the text choice is
// answered with the keys or the mouse, auto-saved as it opened, and the next message is the one of the
// answer; then the star reacts to the pointer through the choice among pictures and is chosen, the
// closing movie plays and the title comes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/script_object.h"
#include "scene/text/char.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tests/support/demo_title.h"
#include "tests/support/test_support.h"

namespace {

// The text of the first message command after the line that starts with marker in the demo script,
// in the game's code page.
std::string MessageAfter(const std::string& marker) {
    std::istringstream script(testsupport::ReadFile(testsupport::SourcePath("demo/scripts/Start.s")));
    std::string line;
    bool seen = false;
    while (std::getline(script, line)) {
        if (line.rfind(marker, 0) == 0) seen = true;
        if (!seen || line.rfind("call 164 ", 0) != 0) continue;
        const size_t end = line.rfind('"');
        const size_t start = line.rfind('"', end - 1);
        return platform::FromUtf8(line.substr(start + 1, end - start - 1));
    }
    return "";
}

class DemoChoiceTest : public demo::DemoRun {
protected:
    // One frame with this frame's input; the input is gone again afterwards.
    void Frame(int trigger = 0, bool click = false) {
        g_trigger = trigger;
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_main->Update();
        g_main->Draw();
        g_trigger = 0;
        g_mouseLeft = 0;
    }
    void Point(int x, int y, bool click = false) {
        g_mouseX = x;
        g_mouseY = y;
        Frame(0, click);
    }
    // Clicks through the three first messages and waits until every choice item has come in.
    CSelectMenuManager* RunToChoice() {
        for (int message = 0; message < 3; ++message) {
            if (!RunToRevealed(3000)) return nullptr;
            Point(5, 5, true);
        }
        for (int i = 0; i < 600; ++i) {
            Frame();
            CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
            if (menu && menu->state == 1) return menu;
        }
        return nullptr;
    }
    // Frames until the open choice is at rest: every item in, no status text, no transition, and a
    // little longer, so that every fade has ended. False when that does not come within limit.
    bool RunToChoiceAtRest(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
            if (menu && menu->state == 1 && g_mode == GMODE_PLAY && !g_infoMessage && !g_transition) {
                for (int k = 0; k < 60; ++k)
                    Frame();
                return true;
            }
        }
        return false;
    }
    // Frames until the message text of the script's next message is fully shown.
    std::string NextMessage() {
        if (!RunToRevealed(3000)) return "(none)";
        return g_gameState.messageText;
    }
};

TEST_F(DemoChoiceTest, TheKeysAnswerTheSecondOptionAndTheChoiceWasAutoSaved) {
    CSelectMenuManager* menu = RunToChoice();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(platform::FileExists(dir.file("demo/Save/Save100.dat")));  // the newest auto-save
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    Frame(INPUT_DOWN);  // nothing hovered yet: the first option
    EXPECT_EQ(menu->hovered, menu->items[0]);
    Frame(INPUT_DOWN);
    EXPECT_EQ(menu->hovered, menu->items[1]);
    Frame(INPUT_DECIDE);
    EXPECT_EQ(g_selectMenu, nullptr);
    EXPECT_EQ(NextMessage(), MessageAfter("skip_if_zero 1"));
    EXPECT_EQ(g_gameState.vars[g_system.choiceResultVar], 1);
    EXPECT_EQ(g_gameState.choiceTexts[0][0], '\0');  // emptied when the menu went
}

// The auto-save made as the choice opened, loaded at that choice, shows the screen the choice showed:
// the same frame, pixel for pixel, once the load's fade-in and its status text are over.
TEST_F(DemoChoiceTest, TheChoiceLoadedFromItsAutoSaveShowsTheFrameItLeft) {
    ASSERT_NE(RunToChoice(), nullptr);
    // The pointer leaves the window: the game's pointer, drawn where the mouse is, is no part of what
    // a save keeps.
    g_mouseX = g_mouseY = -1;
    ASSERT_TRUE(RunToChoiceAtRest(600));
    const std::vector<uint32_t> live = Pixels();
    ASSERT_EQ(g_main->ConfirmLoad(SAVE_AUTO_FIRST), 1);
    bool loading = false;
    for (int i = 0; i < 600 && (!loading || g_mode != GMODE_PLAY); ++i) {
        Frame();
        loading = loading || g_mode == GMODE_LOADED;
    }
    ASSERT_TRUE(loading) << "the save is not loaded";
    ASSERT_TRUE(RunToChoiceAtRest(600));
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    const std::vector<uint32_t> loaded = Pixels();
    ASSERT_EQ(loaded.size(), live.size());
    const int width = g_frameSurface->GetWidth();
    int differ = 0, left = width, top = 1 << 30, right = -1, bottom = -1;
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] == loaded[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++differ;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_EQ(differ, 0) << "the loaded choice differs from the live one in (" << left << ", " << top
                         << ") - (" << right << ", " << bottom << ")";
}

TEST_F(DemoChoiceTest, TheMouseAnswersTheFirstOptionThenTheStarFollowsThePointer) {
    CSelectMenuManager* menu = RunToChoice();
    ASSERT_NE(menu, nullptr);
    CSelectMenu* first = menu->items[0];
    ASSERT_NE(first, nullptr);
    Point(first->x + 20, first->y + 10);
    EXPECT_EQ(menu->hovered, first);
    Point(first->x + 20, first->y + 10, true);
    const std::string answer = NextMessage();
    EXPECT_EQ(answer, MessageAfter("label 1"));
    EXPECT_NE(answer, MessageAfter("skip_if_zero 1"));

    // The next message, then the star is a button: the pointer on it grows it, off it shrinks it.
    Point(5, 5, true);
    ASSERT_TRUE(RunToRevealed(3000));
    Point(5, 5, true);
    for (int i = 0; i < 100 && !g_selectButtons; ++i)
        Frame();
    ASSERT_NE(g_selectButtons, nullptr);
    CScriptObject* star = dynamic_cast<CScriptObject*>(g_scriptObjects[20]);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->zoomTargetX, 256);
    Point(400, 84);
    EXPECT_EQ(star->zoomTargetX, 130 * 256 / 100);
    Point(100, 300);
    EXPECT_EQ(star->zoomTargetX, 256);
    Point(400, 84);
    Point(400, 84, true);
    EXPECT_EQ(g_gameState.vars[g_system.choiceResultVar], 20);
    EXPECT_EQ(NextMessage(), MessageAfter("block 7"));
    EXPECT_EQ(g_scriptObjects[20], nullptr);  // the script deleted it after the choice

    // A click on the last message: the window closes and the closing movie plays until a click.
    Point(5, 5, true);
    for (int i = 0; i < 600 && !g_movie; ++i)
        Frame();
    ASSERT_NE(g_movie, nullptr);
    EXPECT_EQ(g_wait, SWAIT_MOVIE);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_NE(g_movie, nullptr);
    Point(5, 5, true);
    Frame();
    EXPECT_EQ(g_movie, nullptr);

    // The demo ends: the story is left, the scene fades to black and the title's menu comes back,
    // without the guide; the story's two auto-saves (the third message, then the choice) are still
    // the history, the title having written none.
    const std::string choiceSave = testsupport::ReadFile(dir.file("demo/Save/Save100.dat"));
    EXPECT_FALSE(choiceSave.empty());
    CSelectButtonManager* title = nullptr;
    for (int i = 0; i < 1200 && !title; ++i) {
        Frame();
        title = testsupport::TitleMenuIn();
    }
    ASSERT_NE(title, nullptr) << "the title is back after the movie";
    EXPECT_EQ(g_inScenario, 0);
    EXPECT_EQ(g_stands[0], nullptr);
    EXPECT_EQ(testsupport::ReadFile(dir.file("demo/Save/Save100.dat")), choiceSave);
    EXPECT_TRUE(platform::FileExists(dir.file("demo/Save/Save101.dat")));
    EXPECT_FALSE(platform::FileExists(dir.file("demo/Save/Save102.dat")));
    const std::string older = g_saveHeaders[SAVE_AUTO_FIRST + 1].summary;
    EXPECT_GT(older.size(), 100u);
    EXPECT_EQ(MessageAfter("block 2").rfind(older, 0), 0u) << "the older one is the third message's";
}

}  // namespace
