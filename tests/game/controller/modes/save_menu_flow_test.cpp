// Saving and loading through the save menu on a started game, frame by frame with the player's
// input: F5 and F6 open the panels, a panel asks through the confirmation window, yes writes or loads
// the slot; the panels re-render after a save and when the list scrolls; a save that cannot be written
// leaves the panel, the badge and the header as they were; a torn save lists as empty; each question's
// check box switches off that question and no other, asked as the controller asks it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/zeral.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/check_window.h"
#include "menu/save_menu.h"
#include "menu/scroll_bar.h"
#include "menu/title_bar.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"
#include "tests/game/controller/main/test_game.h"
#include "tools/ani/ani_writer.h"
#include "tools/script/script_asm.h"

namespace {

// The test game with a message window, the panels' texts and ten panel lines.
std::string Description() {
    std::string d = gametest::DefaultDescription();
    const std::string anchor = "\"titleScript\": \"Start.bin\"";
    d.replace(d.find(anchor), anchor.size(),
              anchor + R"(, "titleEntry": 0, "barSize": 40, "messageWindowX": 20, "messageWindowY": 340,
    "messageTextX": 20, "messageTextY": 20, "messageTextWidth": 560, "messageIndent": 12,
    "messageLineBytes": 512, "slotCounterPos": 60, "slotTextPos": 150, "slotDatePos": 400,
    "fontPresets": [24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14, 24, 24, 0, 14,
      12, 12, 0, 0, 20, 20, 0, 0, 24, 24, 0, 14, 14, 14, 0, 2, 14, 14, 0, 2, 14, 14, 0, 2, 14, 14, 0, 2,
      14, 14, 0, 2, 14, 14, 0, 2, 24, 24, 0, 14])");
    std::string buttons = "\"Button.dat\": [";
    for (int i = 0; i < 10; ++i)
        buttons += std::string(i ? ", " : "") + "{\"id\": " + std::to_string(13 + i) +
                   ", \"y\": " + std::to_string(35 + 36 * i) + "}";
    buttons += "]";
    d.replace(d.find("\"Button.dat\": []"), std::strlen("\"Button.dat\": []"), buttons);
    return d;
}

const char kTwoMessages[] =
    "entry 0\nblock\ncall 17\ncall 162 0\n"
    "call 164 0, -1, \"\", \"The first message.\"\n"
    "block\ncall 164 0, -1, \"\", \"The second one.\"\n"
    "block\ncall 163\nend\n";

struct Input {
    uint8_t left = 0, right = 0;
    int trigger = 0;
    int pressedKey = -1;
};

std::vector<uint32_t> Pixels(CSurface* surface) {
    std::vector<uint32_t> out;
    if (!surface || !surface->Lock()) return out;
    for (int y = 0; y < surface->GetHeight(); ++y)
        for (int x = 0; x < surface->GetWidth(); ++x)
            out.push_back(surface->GetPixels()[y * surface->GetPitch() + x]);
    surface->Unlock();
    return out;
}

class SaveMenuFlowTest : public ::testing::Test {
protected:
    void Start() {
        scriptasm::Program program;
        std::string error;
        ASSERT_TRUE(scriptasm::Assemble(kTwoMessages, program, &error)) << error;
        const std::vector<uint8_t> bytes = scriptasm::Encode(program);
        game.firstScript.assign(bytes.begin(), bytes.end());
        game.description = Description();
        // Panels as wide as the screen, for their texts.
        ani::Anime panel;
        panel.sheet = "SavePanel.bmp";
        panel.sprites.push_back(ani::Sprite{0, 0, 640, 36, 0, 0, 0});
        panel.animations = {{ani::Frame{0, 1}}, {ani::Frame{0, 1}}};
        std::vector<uint8_t> panelAni;
        ASSERT_TRUE(ani::BuildAni(panel, ani::FAULT_NONE, panelAni, &error)) << error;
        game.missingMembers = {"SaveMenu.ani"};
        game.systemMembers = {{"SaveMenu.ani", panelAni},
                              {"SavePanel.bmp", ani::EncodeBmp(ani::GridSheet(1, 1, 640, 36))}};
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        ASSERT_EQ(app.Init(""), 1);
        ClearInputSnapshot();
        g_ignoreInput = 0;
        g_mouseActive = 0;
        g_config.showInfoMessages = 1;
        g_config.instantWindows = 0;
        main = g_main;
        ASSERT_TRUE(RunToRevealed());
    }
    void TearDown() override {
        app.ExitInstance();
        FreeGameData();
        g_messageText = g_messageWindow = g_nameWindow = g_nameText = g_face = g_dayWindow = nullptr;
        g_popup = g_infoMessage = g_voice = g_messageBox = nullptr;
        for (CObject*& line : g_messageLines)
            line = nullptr;
        ClearInputSnapshot();
        g_ignoreInput = 0;
        g_mode = GMODE_PLAY;
    }
    void Frame(const Input& in = {}) {
        const bool discard = g_ignoreInput != 0;
        g_ignoreInput = 0;
        g_trigger = g_hold = 0;
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        g_mouseLeft = g_mouseRight = g_mouseMiddle = 0;
        g_mouseActive = 0;
        if (!discard) {
            g_mouseLeft = in.left;
            g_mouseRight = in.right;
            g_trigger = in.trigger;
            if (in.pressedKey >= 0) g_keyPressed[in.pressedKey] = g_keyDown[in.pressedKey] = 0x80;
        }
        main->Update();
        main->Draw();
    }
    bool RunUntil(int mode, int limit = 300) {
        for (int i = 0; i < limit && g_mode != mode; ++i)
            Frame();
        return g_mode == mode;
    }
    bool RunToRevealed() {
        for (int i = 0; i < 600; ++i) {
            CString* text = static_cast<CString*>(g_messageText);
            if (text && text->IsRevealDone() && g_wait == SWAIT_CLICK) return true;
            Frame();
        }
        return false;
    }
    std::string Shown() {
        CString* text = static_cast<CString*>(g_messageText);
        return text ? text->Source() : "";
    }
    CSaveMenu* Panel(int i) { return dynamic_cast<CSaveMenu*>(g_buttonObjects[13 + i]); }
    // The menu opened by its key and every panel in place.
    void OpenMenu(int key) {
        Frame(Input{0, 0, 0, key});
        ASSERT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
        ASSERT_TRUE(RunUntil(GMODE_SAVEMENU));
    }
    // The keyboard's focus on the panel and the decide key, then the window's yes by the decide key
    // once it has faded in.
    void ChoosePanelAndAnswerYes(int i) {
        if (main->focus != Panel(i)) main->FocusButton(13 + i);
        Frame(Input{0, 0, INPUT_DECIDE});
        ASSERT_NE(g_checkWindow, nullptr);
        // It joins the scene at the end of the next update, then fades in over six.
        for (int f = 0; f <= CCheckWindow::STEPS; ++f)
            Frame();
        ASSERT_EQ(g_checkWindow->state, CCheckWindow::SHOWN);
        Frame(Input{0, 0, INPUT_DECIDE});
        ASSERT_EQ(g_checkWindow, nullptr);
        EXPECT_EQ(g_checkAnswer, 1);
    }
    std::string InfoText() {
        CInfoMessage* info = static_cast<CInfoMessage*>(g_infoMessage);
        return info && info->text ? info->text->Source() : "";
    }

    gametest::TestGame game;
    CZeral app;
    CMain* main = nullptr;
};

TEST_F(SaveMenuFlowTest, ASaveThroughThePanelsLoadsBackThroughThem) {
    Start();
    ASSERT_EQ(Shown(), "The first message.");
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(Panel(i), nullptr) << i;
    const std::vector<uint32_t> emptyPanel = Pixels(Panel(0)->image);

    OpenMenu(DIK_F5);
    // The menu's scroll bar over the 109 slots, the save title and the keyboard's focus on panel 1.
    ASSERT_NE(g_scrollBar, nullptr);
    EXPECT_EQ(g_buttonObjects[0], g_scrollBar);
    EXPECT_EQ(g_scrollBar->page, 10);
    EXPECT_EQ(g_scrollBar->total, SAVE_SLOTS);
    ASSERT_NE(g_titleBar, nullptr);
    EXPECT_EQ(g_titleBar->animeRow, 0);
    EXPECT_EQ(main->focus, Panel(0));

    ChoosePanelAndAnswerYes(0);
    EXPECT_EQ(g_mode, GMODE_SAVEMENU);
    char path[32];
    ASSERT_TRUE(SavePath(0, path, sizeof path));
    EXPECT_TRUE(platform::FileExists(platform::HostPath(path)));
    EXPECT_FALSE(SaveSlotEmpty(g_saveHeaders[0]));
    EXPECT_EQ(g_config.lastSavedSlot, 0);
    EXPECT_NE(Pixels(Panel(0)->image), emptyPanel) << "the saved slot's texts";
    Frame();
    EXPECT_NE(Panel(0)->newIcon, nullptr);

    // Out of the menu by the right button, on to the second message.
    Frame(Input{0, MOUSE_PRESSED});
    EXPECT_EQ(g_mode, GMODE_SAVEMENU_CLOSING);
    EXPECT_EQ(g_scrollBar, nullptr);
    EXPECT_EQ(g_titleBar, nullptr);
    ASSERT_TRUE(RunUntil(GMODE_PLAY));
    for (int i = 0; i < 100 && Shown() != "The second one."; ++i)
        Frame(Input{MOUSE_PRESSED});
    ASSERT_TRUE(RunToRevealed());
    ASSERT_EQ(Shown(), "The second one.");

    OpenMenu(DIK_F6);
    EXPECT_EQ(main->saveMenuLoad, 1);
    EXPECT_EQ(g_titleBar->animeRow, 1);
    ChoosePanelAndAnswerYes(0);
    EXPECT_EQ(g_mode, GMODE_LOADING);
    ASSERT_TRUE(RunUntil(GMODE_PLAY, 600));
    ASSERT_TRUE(RunToRevealed());
    EXPECT_EQ(Shown(), "The first message.");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Panel(i)->state, CSaveMenu::COLLAPSED);
}

TEST_F(SaveMenuFlowTest, TheCheckBoxSwitchesOffTheQuestionItWasAskedFor) {
    Start();
    ASSERT_EQ(main->SaveGame(0), 1);  // a slot to load
    int32_t ConfigBlock::*const switches[] = {&ConfigBlock::askSaveInMenu,   &ConfigBlock::askLoadInMenu,
                                              &ConfigBlock::askQuickSave,    &ConfigBlock::askQuickLoad,
                                              &ConfigBlock::askBackToChoice, &ConfigBlock::askSkipToChoice,
                                              &ConfigBlock::askTitle,        &ConfigBlock::askQuit};
    struct Case {
        const char* what;
        int menuKey;  // the menu the question is asked in (its key), or -1 in play
        std::function<void()> ask;
        int askingMode, afterMode;
        int32_t ConfigBlock::*question;
    };
    const auto panel = [this](const Input& in) {
        return [this, in] {
            main->FocusButton(13);
            Frame(in);
        };
    };
    const auto command = [this](int id) { return [this, id] { main->ExecuteCommand(id); }; };
    const Case cases[] = {
        {"saving from play", -1, panel(Input{0, 0, INPUT_DECIDE}), GMODE_SLOT_CONFIRM, GMODE_PLAY,
         &ConfigBlock::askQuickSave},
        {"loading from play", -1, panel(Input{0, 0, INPUT_CANCEL}), GMODE_SLOT_CONFIRM, GMODE_PLAY,
         &ConfigBlock::askQuickLoad},
        {"going back to the previous choice", -1,
         [this] {
             main->PushHistory(&g_gameState);
             main->ExecuteCommand(4);
         },
         GMODE_BACK_CONFIRM, GMODE_PLAY, &ConfigBlock::askBackToChoice},
        {"skipping to the next choice", -1,
         [this] {
             g_extraScene = 1;  // every text of a scene of the extra mode counts as read
             main->ExecuteCommand(8);
             g_extraScene = 0;
         },
         GMODE_SKIPCHOICE_CONFIRM, GMODE_PLAY, &ConfigBlock::askSkipToChoice},
        {"saving in the save menu", DIK_F5, panel(Input{0, 0, INPUT_DECIDE}), GMODE_SAVEMENU_CONFIRM,
         GMODE_SAVEMENU, &ConfigBlock::askSaveInMenu},
        {"returning to the title from the menu", DIK_F5, command(25), GMODE_TITLE_CONFIRM, GMODE_SAVEMENU,
         &ConfigBlock::askTitle},
        {"quitting from the menu", DIK_F5, command(26), GMODE_QUIT_CONFIRM, GMODE_SAVEMENU,
         &ConfigBlock::askQuit},
        {"loading in the load menu", DIK_F6, panel(Input{0, 0, INPUT_DECIDE}), GMODE_SAVEMENU_CONFIRM,
         GMODE_SAVEMENU, &ConfigBlock::askLoadInMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto s : switches)
            g_config.*s = 1;
        if (c.menuKey >= 0) OpenMenu(c.menuKey);
        c.ask();
        ASSERT_EQ(g_mode, c.askingMode);
        ASSERT_NE(g_checkWindow, nullptr);
        for (int f = 0; f <= CCheckWindow::STEPS; ++f)
            Frame();
        ASSERT_EQ(g_checkWindow->state, CCheckWindow::SHOWN);
        // Down to the check box, ticked by the decide key: that question only is off.
        Frame(Input{0, 0, INPUT_DOWN});
        Frame(Input{0, 0, INPUT_DECIDE});
        for (auto s : switches)
            EXPECT_EQ(g_config.*s, s == c.question ? 0 : 1);
        ASSERT_NE(g_checkWindow, nullptr) << "the window stays";
        Frame(Input{0, 0, INPUT_CANCEL});
        EXPECT_EQ(g_checkWindow, nullptr);
        EXPECT_EQ(g_checkAnswer, 0);
        EXPECT_TRUE(RunUntil(c.afterMode));
        for (auto s : switches)
            EXPECT_EQ(g_config.*s, s == c.question ? 0 : 1) << "after the answer";
        if (c.menuKey >= 0) {
            Frame(Input{0, MOUSE_PRESSED});
            ASSERT_TRUE(RunUntil(GMODE_PLAY));
        }
        main->ClearFocus();
    }
}

TEST_F(SaveMenuFlowTest, AFailedSaveKeepsThePanelTheBadgeAndTheHeader) {
    Start();
    OpenMenu(DIK_F5);
    const std::vector<uint32_t> before = Pixels(Panel(2)->image);
    // A folder where the slot's file would go: the write cannot replace it.
    char path[32];
    ASSERT_TRUE(SavePath(2, path, sizeof path));
    ASSERT_TRUE(platform::MakeFolder(platform::HostPath(path)));
    ChoosePanelAndAnswerYes(2);
    EXPECT_EQ(g_mode, GMODE_SAVEMENU);
    EXPECT_TRUE(SaveSlotEmpty(g_saveHeaders[2]));
    EXPECT_EQ(g_config.lastSavedSlot, -1);
    EXPECT_EQ(Pixels(Panel(2)->image), before);
    char failed[128];
    std::snprintf(failed, sizeof failed, GetEdition().Text(TEXT_SAVE_FAILED), 3);
    EXPECT_EQ(InfoText(), failed);
    Frame();
    EXPECT_EQ(Panel(2)->newIcon, nullptr);
}

// A save made through the menu, then bits flipped inside its game state: the slot still lists, and
// the load is refused as a file that cannot be loaded (the status line; stderr names the file and
// why), with the file left byte for byte as it was. Once the file has gone, the same panel says that
// nothing is saved there.
TEST_F(SaveMenuFlowTest, ADamagedSaveThatStillListsSaysItCannotBeLoaded) {
    Start();
    OpenMenu(DIK_F5);
    ChoosePanelAndAnswerYes(0);
    ASSERT_EQ(g_mode, GMODE_SAVEMENU);
    Frame(Input{0, MOUSE_PRESSED});
    ASSERT_TRUE(RunUntil(GMODE_PLAY));

    char path[32];
    ASSERT_TRUE(SavePath(0, path, sizeof path));
    const std::string host = platform::HostPath(path);
    std::string bytes = testsupport::ReadFile(host);
    ASSERT_GT(bytes.size(), size_t{SAVE_STATE_OFFSET + 40});
    // The start of the coded state (after its size word), where its code tree is.
    for (size_t i = SAVE_STATE_OFFSET + 4; i < SAVE_STATE_OFFSET + 36; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    ASSERT_TRUE(testsupport::WriteFile(host, bytes));
    main->LoadSaveHeaders();
    ASSERT_FALSE(SaveSlotEmpty(g_saveHeaders[0])) << "the damaged file still lists";

    struct Case {
        const char* what;
        bool present;
        int text;
        std::string log;
    } cases[] = {
        {"damaged", true, TEXT_LOAD_FAILED, "load: \"Save\\Save001.dat\" is not loaded: its game state "},
        {"gone", false, TEXT_SLOT_EMPTY, "load: \"Save\\Save001.dat\" is not loaded: it is not found; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.present) {
            ASSERT_TRUE(platform::RemoveFile(host));
        }
        OpenMenu(DIK_F6);
        ASSERT_EQ(main->saveMenuLoad, 1);
        testing::internal::CaptureStderr();
        ChoosePanelAndAnswerYes(0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_mode, GMODE_SAVEMENU) << "the menu stays open";
        char text[128];
        std::snprintf(text, sizeof text, GetEdition().Text(c.text), 1);
        EXPECT_EQ(InfoText(), text);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        if (c.present) {
            EXPECT_EQ(testsupport::ReadFile(host), bytes) << "the damaged file is left as it was";
        }
        Frame(Input{0, MOUSE_PRESSED});
        ASSERT_TRUE(RunUntil(GMODE_PLAY));
    }
}

TEST_F(SaveMenuFlowTest, ScrollingCopiesTheNeighboursAndATornSaveListsAsEmpty) {
    Start();
    ASSERT_EQ(main->SaveGame(1), 1);
    for (int i = 0; i < 10; ++i)
        Panel(i)->RenderSlot(0);
    const std::vector<uint32_t> saved = Pixels(Panel(1)->image);
    const std::vector<uint32_t> empty = Pixels(Panel(0)->image);
    ASSERT_NE(saved, empty);

    // One line down: each panel takes its lower neighbour's picture, the last one renders slot 10.
    g_config.savePage = 1;
    main->RefreshSaveSlots(1);
    EXPECT_EQ(Pixels(Panel(0)->image), saved);
    EXPECT_EQ(Pixels(Panel(9)->image), empty);
    // And back up.
    g_config.savePage = 0;
    main->RefreshSaveSlots(-1);
    EXPECT_EQ(Pixels(Panel(1)->image), saved);
    EXPECT_EQ(Pixels(Panel(0)->image), empty);

    // The file cut short: at the next reading of the headers the slot is empty.
    char path[32];
    ASSERT_TRUE(SavePath(1, path, sizeof path));
    const std::string host = platform::HostPath(path);
    const std::string bytes = testsupport::ReadFile(host);
    ASSERT_GT(bytes.size(), 7u);
    ASSERT_TRUE(testsupport::WriteFile(host, bytes.substr(0, bytes.size() - 7)));
    main->LoadSaveHeaders();
    Panel(1)->RenderSlot(0);
    EXPECT_EQ(Pixels(Panel(1)->image), empty);
}

// Closing the settings after a text colour changed recolours the message on the screen and renders
// the panels' summaries again in the new colour; after no such change neither is drawn again.
TEST_F(SaveMenuFlowTest, ClosingTheSettingsRedrawsTheTextsAndPanelsOnlyAfterAColourChange) {
    Start();
    ASSERT_EQ(main->SaveGame(0), 1);
    Panel(0)->RenderSlot(0);
    CString* text = static_cast<CString*>(g_messageText);
    ASSERT_TRUE(text && !text->chars.empty());
    const int speaker = text->owner;
    ASSERT_TRUE(speaker >= 0 && speaker < g_system.charCount);
    const uint32_t oldColour = static_cast<uint32_t>(g_charColours[speaker]) & 0xFFFFFF;
    const uint32_t newColour = 0xFF2000;
    ASSERT_NE(oldColour, newColour);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a text colour changed" : "nothing changed");
        main->OpenConfigMenu();
        // What a colour slider leaves behind.
        if (changed) {
            g_charColours[speaker] = static_cast<int32_t>(newColour);
            main->configChanged = 1;
        }
        for (int i = 0; i < 10; ++i)
            Panel(i)->cacheValid = 1;
        const std::vector<uint32_t> panel = Pixels(Panel(0)->image);
        const int version = text->surfaceVersion;
        main->CloseConfigMenu();
        for (const CChar* glyph : text->chars)
            EXPECT_EQ(glyph->colour, changed ? newColour : oldColour);
        EXPECT_EQ(text->surfaceVersion != version, changed) << "the message drawn again";
        EXPECT_EQ(Pixels(Panel(0)->image) != panel, changed) << "the summary in its speaker's new colour";
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Panel(i)->cacheValid, changed ? 0 : 1) << "panel " << i;
        for (int i = 0; i < 10; ++i)
            Frame();
    }
}

TEST_F(SaveMenuFlowTest, TheAutoSavePanelsFollowTheHistoryAsItMovesUp) {
    Start();
    g_config.savePage = SAVE_AUTO_FIRST;
    for (int i = 0; i < 10; ++i)
        Panel(i)->RenderSlot(0);
    const std::vector<uint32_t> empty = Pixels(Panel(0)->image);
    ASSERT_EQ(main->AutoSave(), 1);
    const std::vector<uint32_t> first = Pixels(Panel(0)->image);
    EXPECT_NE(first, empty) << "the newest auto-save";
    EXPECT_EQ(Pixels(Panel(1)->image), empty);
    // A second one: the first moves to the next panel.
    ASSERT_EQ(main->AutoSave(), 1);
    EXPECT_EQ(Pixels(Panel(1)->image), first);
    EXPECT_EQ(Pixels(Panel(2)->image), empty);
}

}  // namespace
