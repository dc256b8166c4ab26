// Every button action of the table, one row per id and case: what it changes, the refusal's status
// text where it refuses, and the sound it ends with.

#include "engine/sound/wave.h"
#include "game/controller/main_window.h"
#include "game/data/read_marks.h"
#include "menu/scroll_bar.h"
#include "platform/display.h"
#include "scene/core/system_sounds.h"
#include "tests/game/controller/input/input_fixture.h"

namespace {

using inputtest::InputTest;
using inputtest::Probe;
using inputtest::ProbeButton;

// The game's window covers the screen, in a display mode or over the desktop.
bool FullScreenShown() {
    // Without a main window the answer is false, and the short circuit keeps GetWindow from being
    // called through a null pointer.
    return g_mainWindow &&
           platform::GetFullScreenKind(g_mainWindow->GetWindow()) != platform::FULLSCREEN_NONE;
}

// Stands in for an open extra mode: Close is overridden to count the calls, so a row can tell that
// the action reached it exactly once.
class ClosingProbe : public CObject {
public:
    void Close() override { ++closes; }
    int closes = 0;
};

class ActionsTest : public InputTest {
protected:
    // The system sound playing after the action, -1 for none.
    int SoundPlayed() {
        // Returns the lowest index that is playing, so a second sound with a higher index would go
        // unnoticed here. Entries without a wave are skipped.
        for (int i = 0; i < SYSTEM_SOUND_COUNT; ++i)
            if (g_systemSounds[i] && g_systemSounds[i]->IsPlaying()) return i;
        return -1;
    }
    // Silences what is still playing from earlier steps, so that a sound found afterwards must
    // come from the action under test.
    void StopSounds() {
        for (CWave* wave : g_systemSounds)
            if (wave) wave->Stop();
    }
};

// One row of the table. Rows fill the fields from the front and leave the rest at their defaults:
// a row that ends with TEXT_NO_VOICE has that refusal, an empty refusalText and sound -2, so it
// expects the edition's text and SYSSE_FAIL. A row that ends with its check expects no text and
// SYSSE_SELECT.
struct Action {
    const char* name;
    int id;
    // Runs after the loop has restored its defaults, so it needs to set just what differs from
    // them. nullptr leaves it empty, and the loop then skips it.
    std::function<void()> setup;
    std::function<void()> check;
    int refusal = -1;  // the status text, -1 none (the sound is then SYSSE_SELECT, else SYSSE_FAIL)
    // For refusals whose text has a number formatted into it, which a text id alone cannot
    // express. It is compared when refusal is negative.
    std::string refusalText = "";
    int sound = -2;  // -2: as the refusal says; else this sound (-1 none)
};

TEST_F(ActionsTest, EveryIdDoesItsActionOrRefusesWithItsText) {
    // The sound checks below dereference this entry, so a missing wave has to end the test here.
    ASSERT_NE(g_systemSounds[SYSSE_SELECT], nullptr);
    // Its address in g_selectMenu or g_selectButtons is what puts a row at a choice. It lives on
    // the stack, as extra does, so the globals must let go of both before the test returns.
    Probe choice;
    ClosingProbe extra;
    // These ids are computed from the bases in g_system, so the rows follow the loaded settings
    // instead of fixed numbers.
    const int fontReset = g_system.fontColorButtonBase + 3;
    const int voiceSwitch = g_system.voiceSwitchButtonBase;
    const int systemVoice = g_system.systemVoiceButtonBase;
    char emptySlot[128], emptyAuto[128];
    // The text counts from one while slots count from zero: the row with page 10 and id 21 loads
    // slot 18, shown as 19. Auto-saves are counted from slot 99, so page 99 and id 16 give slot
    // 102, shown as 4.
    std::snprintf(emptySlot, sizeof emptySlot, GetEdition().Text(TEXT_SLOT_EMPTY), 19);
    std::snprintf(emptyAuto, sizeof emptyAuto, GetEdition().Text(TEXT_AUTO_SLOT_EMPTY), 4);
    // Builds a check for the mode alone. The value is captured by copy because the check runs long
    // after this call has returned.
    auto mode = [](int expected) { return [expected] { EXPECT_EQ(g_mode, expected); }; };
    // Builds a setup that puts the save menu at a page, with load 0 for saving and 1 for loading.
    // Both numbers are captured by copy, since a reference to a parameter would dangle by the time
    // the row runs.
    auto inSaveMenu = [&](int page, int load) {
        return [this, page, load] {
            g_mode = GMODE_SAVEMENU;
            g_config.savePage = page;
            main->saveMenuLoad = load;
        };
    };
    // Ids 13 to 22 are the ten save panels, and the slot is savePage plus the id less 13. At page
    // 90, id 21 is slot 98 and may be saved, while id 22 is slot 99, the first auto-save, and is
    // refused. At page 99, id 14 is slot 100 and is refused for the same reason.
    const std::vector<Action> actions = {
        {"0 the scroll bar without a list", 0, nullptr, mode(GMODE_PLAY)},
        {"1 the control bar's pin", 1, [] { g_config.controlBarPinned = 0; },
         [] { EXPECT_EQ(g_config.controlBarPinned, 1); }},
        {"2 hide the window", 2, nullptr, mode(GMODE_WINDOW_HIDDEN)},
        {"3 replay the voice without a message", 3, nullptr, mode(GMODE_PLAY), TEXT_NO_VOICE},
        {"4 back without a snapshot", 4, nullptr, mode(GMODE_PLAY), TEXT_NO_EARLIER_CHOICE},
        {"4 back, the question switched off", 4,
         [] {
             // The pushed snapshot is what keeps this row from the refusal of the row above. With
             // the question switched off the action still goes to GMODE_BACK_CONFIRM.
             PushHistory(&g_gameState);
             g_config.askBackToChoice = 0;
         },
         mode(GMODE_BACK_CONFIRM)},
        {"5 the backlog without records", 5, nullptr, mode(GMODE_PLAY), TEXT_NO_BACKLOG},
        {"5 the backlog from the auto mode keeps the mode to return to", 5,
         [this] {
             // One record is enough to open the screen; with none the action refuses, as in the
             // row above.
             main->AddBacklog(0, -1, "a line");
             g_mode = GMODE_AUTO;
             // From the pointer: opened from the keys, the screen also selects its newest entry.
             g_mouseActive = 1;
         },
         [this] {
             EXPECT_EQ(g_mode, GMODE_BACKLOG);
             EXPECT_EQ(main->returnMode, GMODE_AUTO);
             EXPECT_NE(g_backlogManager, nullptr);
             // The screen and its scroll bar go again, as the mode's cancel closes them.
             if (g_backlogManager) g_backlogManager->Close();
             // Cleared by hand so that later rows do not reach the closed screen through the
             // global.
             g_backlogManager = nullptr;
             g_mouseActive = 0;
         }},
        {"6 auto mode", 6, nullptr, mode(GMODE_AUTO)},
        {"6 auto mode at a choice", 6, [&] { g_selectMenu = &choice; }, mode(GMODE_PLAY), TEXT_NOT_AT_CHOICE},
        {"7 skip from unread text", 7, nullptr, mode(GMODE_PLAY), TEXT_UNREAD_NO_SKIP},
        {"7 skip from unread text, everything skipped", 7, [] { g_config.skipReadOnly = 0; },
         mode(GMODE_SKIP)},
        {"7 skip from read text", 7,
         [this] {
             // Replaces the unread flags the loop has just loaded, so the skip is accepted
             // although skipReadOnly is still 1.
             std::vector<int> read(16, 1);
             main->script->LoadReadFlags(read.data(), static_cast<int>(read.size()));
         },
         mode(GMODE_SKIP)},
        {"8 on to the next choice from read text asks first", 8,
         [this] {
             // The same read flags as for id 7, but here the action stops at a confirmation
             // instead of starting to skip.
             std::vector<int> read(16, 1);
             main->script->LoadReadFlags(read.data(), static_cast<int>(read.size()));
         },
         mode(GMODE_SKIPCHOICE_CONFIRM)},
        {"7 skip at a choice", 7, [&] { g_selectButtons = &choice; }, mode(GMODE_PLAY), TEXT_NOT_AT_CHOICE},
        {"8 on to the next choice from unread text, whatever the setting", 8,
         [] { g_config.skipReadOnly = 0; }, mode(GMODE_PLAY), TEXT_UNREAD_NO_SKIP},
        {"8 on to the next choice at a choice", 8, [&] { g_selectMenu = &choice; }, mode(GMODE_PLAY),
         TEXT_NOT_AT_CHOICE},
        {"9 the save menu", 9, nullptr, mode(GMODE_SAVEMENU_OPENING)},
        {"9 the save menu in a replayed scene", 9,
         [] {
             g_extraScene = 1;
             // The value picks the refusal: 2 gives the replay text here, and -1 in the next row
             // gives the event text, both with g_extraScene at 1.
             g_replayScene = 2;
         },
         mode(GMODE_PLAY), TEXT_NOT_IN_REPLAY},
        {"10 the load menu in a replayed event", 10,
         [] {
             g_extraScene = 1;
             g_replayScene = -1;
         },
         mode(GMODE_PLAY), TEXT_NOT_IN_EVENT},
        {"10 the load menu", 10, nullptr,
         [this] {
             EXPECT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
             // Ids 9 and 10 lead to the same mode, so this flag is what tells the load menu from
             // the save menu.
             EXPECT_EQ(main->saveMenuLoad, 1);
         }},
        {"11 the settings", 11, nullptr, mode(GMODE_CONFIG_OPENING)},
        {"12 scroll up at the top of the save list", 12, inSaveMenu(0, 0), mode(GMODE_SAVEMENU),
         TEXT_NO_SCROLL},
        {"12 scroll up in the save list", 12, inSaveMenu(7, 0), [] { EXPECT_EQ(g_config.savePage, 5); }},
        {"12 scroll up at the top of the backlog: only the sound", 12,
         [] {
             g_mode = GMODE_BACKLOG;
             // The list on the screen (whichever an earlier row left open) stands at its top.
             if (g_scrollBar) g_scrollBar->SetScrollPos(0);
         },
         mode(GMODE_BACKLOG), -1, "", SYSSE_FAIL},
        {"23 scroll down at the end of the save list", 23, inSaveMenu(99, 0), mode(GMODE_SAVEMENU),
         TEXT_NO_SCROLL},
        {"13 a save panel beside the bar saves", 13, [] { g_config.savePage = 0; }, mode(GMODE_SLOT_CONFIRM)},
        {"14 a save panel beside the bar on an auto-save", 14, [] { g_config.savePage = 99; },
         mode(GMODE_PLAY), TEXT_AUTOSAVE_ONLY},
        {"14 a save panel beside the bar at a choice keeps the choice's mode to return to", 14,
         [&] {
             g_config.savePage = 0;
             g_selectMenu = &choice;
             // Set apart from the mode the action starts in, so an action that overwrote it with
             // GMODE_PLAY would fail the check.
             main->returnMode = GMODE_AUTO;
         },
         [this] {
             EXPECT_EQ(g_mode, GMODE_SLOT_CONFIRM);
             EXPECT_EQ(main->returnMode, GMODE_AUTO);
         }},
        {"22 saving in the menu onto the newest auto-save", 22, inSaveMenu(90, 0), mode(GMODE_SAVEMENU),
         TEXT_AUTOSAVE_ONLY},
        {"21 saving in the menu", 21, inSaveMenu(90, 0), mode(GMODE_SAVEMENU_CONFIRM)},
        {"21 loading an empty slot (slot 18)", 21, inSaveMenu(10, 1), mode(GMODE_SAVEMENU), -1, emptySlot},
        {"16 loading an empty auto-save", 16, inSaveMenu(99, 1), mode(GMODE_SAVEMENU), -1, emptyAuto},
        {"24 the save bar's pin", 24, [] { g_config.saveBarPinned = 1; },
         [] { EXPECT_EQ(g_config.saveBarPinned, 0); }},
        {"25 the title", 25, nullptr, mode(GMODE_TITLE_CONFIRM)},
        {"26 quit", 26, nullptr, mode(GMODE_QUIT_CONFIRM)},
        {"27 close, in play: nothing", 27, nullptr, mode(GMODE_PLAY)},
        {"27 close the save menu", 27, inSaveMenu(0, 0), mode(GMODE_SAVEMENU_CLOSING)},
        {"27 close the settings the script opened", 27,
         [] {
             g_mode = GMODE_CONFIG;
             // The script is waiting for the settings to close. The action must therefore set the
             // wait back to SWAIT_RUN as well as the mode, or the script would stay where it is.
             g_wait = SWAIT_CONFIG;
         },
         [] {
             EXPECT_EQ(g_mode, GMODE_PLAY);
             EXPECT_EQ(g_wait, SWAIT_RUN);
         }},
        {"28 the auto-mode bar's pin", 28, [] { g_config.autoModeBarPinned = 0; },
         [] { EXPECT_EQ(g_config.autoModeBarPinned, 1); }},
        {"29 leave auto mode", 29,
         [this] {
             g_mode = GMODE_AUTO;
             // Both the current mode and the one to return to start as auto, and the check wants
             // both back at play: changing g_mode alone is not enough.
             main->returnMode = GMODE_AUTO;
         },
         [this] {
             EXPECT_EQ(g_mode, GMODE_PLAY);
             EXPECT_EQ(main->returnMode, GMODE_PLAY);
         }},
        {"30 a slider by the pointer", 30, nullptr, [this] { EXPECT_EQ(main->sliderDrag, 1); }},
        {"115 a slider by the decide key", 115, [] { g_trigger = INPUT_DECIDE; },
         [this] { EXPECT_EQ(main->sliderDrag, 2); }},
        {"36 the second save tab starts at slot 24", 36, [] { g_config.savePage = 70; },
         [] { EXPECT_EQ(g_config.savePage, 24); }},
        {"39 the last save tab", 39, nullptr, [] { EXPECT_EQ(g_config.savePage, 99); }},
        {"44 close the extra mode", 44, [&] { g_extraMode = &extra; }, [&] { EXPECT_EQ(extra.closes, 1); }},
        {"45 the gallery already shown: nothing", 45, [] { g_mode = GMODE_CG_GALLERY; },
         mode(GMODE_CG_GALLERY)},
        {"50 the confirmation window's buttons: only the sound", 50, nullptr, mode(GMODE_PLAY)},
        {"57 a choice button stores its value", 58, [] { g_config.barsOnHover = 1; },
         [] { EXPECT_EQ(g_config.barsOnHover, 0); }},
        {"52 full screen switches the display, then stores the setting", 52, [] { g_config.fullScreen = 0; },
         [] {
             EXPECT_EQ(FullScreenShown(), 1);
             EXPECT_EQ(g_config.fullScreen, 1);
         }},
        {"53 the window switches back", 53,
         [] {
             // Switches to full screen if the display is not there yet, so the row does not depend
             // on how the row before left it.
             if (!FullScreenShown()) ToggleFullScreen();
         },
         [] {
             EXPECT_EQ(FullScreenShown(), 0);
             EXPECT_EQ(g_config.fullScreen, 0);
         }},
        {"53 the full-screen button already chosen does not switch again", 53,
         [] { g_config.fullScreen = 0; },
         [] {
             // The window is already shown, so an action that toggled blindly would end in full
             // screen and fail here.
             EXPECT_EQ(FullScreenShown(), 0);
             EXPECT_EQ(g_config.fullScreen, 0);
         }},
        {"110 the text gradient marks the texts for a redraw", 110, [] { g_config.textGradient = 1; },
         [this] {
             EXPECT_EQ(g_config.textGradient, 0);
             EXPECT_EQ(main->configChanged, 1);
         }},
        {"55 a cursor style is stored", 55, [] { g_config.cursorMode = 0; },
         [] { EXPECT_EQ(g_config.cursorMode, 1); }},
        {"68 a check box flips", 68, [] { g_config.soundInBackground = 0; },
         [] { EXPECT_EQ(g_config.soundInBackground, 1); }},
        {"123 the key assignment opens its prompt", 123, nullptr,
         [this] {
             EXPECT_EQ(main->keyAssign, 1);
             // The prompt stays open after the check; the clean-up at the start of the next row
             // closes it.
             EXPECT_NE(g_messageBox, nullptr);
             EXPECT_EQ(g_ignoreInput, 1);
         }},
        {"the font colour's reset", fontReset, [] { g_fontColors[0].r = 3; },
         [this] {
             // The setup's 3 just makes the red value differ from the 16 that the reset must bring
             // back.
             EXPECT_EQ(g_fontColors[0].r, 16);
             EXPECT_EQ(main->configChanged, 1);
         }},
        {"a voice switch flips", voiceSwitch, [] { g_voiceSwitches[0] = 1; },
         [] { EXPECT_EQ(g_voiceSwitches[0], 0); }},
        {"a system voice still locked", systemVoice, [] { g_flags[5] = 0; },
         [] { EXPECT_EQ(g_config.systemVoiceChar, -1); }, TEXT_NEEDS_CLEAR},
        {"a system voice unlocked", systemVoice, [] { g_flags[5] = 1; },
         [] { EXPECT_EQ(g_config.systemVoiceChar, 3); }},
        {"an id outside the table: only the sound", 100000, nullptr, mode(GMODE_PLAY)},
    };
    // Rows share one window and one set of globals, so each starts by undoing what the last one
    // may have left. The order is fixed: clean up, set defaults, run the setup, silence the
    // sounds, execute, then check state, text and sound.
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        Reset();
        if (g_scrollBar) main->CloseSaveMenu();  // a save or load menu an earlier row opened
        // A message left by a refusing row would otherwise be read as the text of this one.
        main->CloseInfoMessage();
        if (g_messageBox) g_messageBox->Close();
        g_messageBox = nullptr;
        if (g_scrollBar) g_scrollBar->Close();  // a menu opened by the row before
        g_scrollBar = nullptr;
        // Comes after the closes above, so that the objects they ended and those still pending are
        // dealt with before the setup runs.
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        main->ClearBacklog();
        ClearSnapshots();
        std::vector<int> unread(16, 0);  // the current text was never read
        main->script->LoadReadFlags(unread.data(), static_cast<int>(unread.size()));
        // With this on, unread text refuses id 7. Rows that want another setting change it in
        // their setup, which runs later.
        g_config.skipReadOnly = 1;
        g_config.askBackToChoice = 1;
        g_config.systemVoiceChar = -1;
        g_selectMenu = g_selectButtons = nullptr;
        g_extraMode = nullptr;
        g_extraScene = 0;
        g_replayScene = -1;
        main->saveMenuLoad = 0;
        main->configChanged = 0;
        extra.closes = 0;
        // The rows that load an empty slot rely on every header being blank.
        for (SaveHeader& header : g_saveHeaders)
            ClearSaveHeader(header);
        if (action.setup) action.setup();
        // Must stand between the setup and the action: a sound from the last row, the clean-up or
        // the setup would otherwise count as this action's.
        StopSounds();
        main->ExecuteCommand(action.id);
        // Lets objects the action has just added take their place before the check looks at the
        // result.
        g_objectManager->FlushPending();
        if (action.check) action.check();
        // Either form of refusal counts. The backlog row at its top has neither, so it expects an
        // empty status text and has to name SYSSE_FAIL itself.
        const bool refused = action.refusal >= 0 || !action.refusalText.empty();
        if (action.refusal >= 0) {
            EXPECT_EQ(InfoText(), GetEdition().Text(action.refusal));
        } else if (!action.refusalText.empty()) {
            EXPECT_EQ(InfoText(), action.refusalText);
        } else {
            EXPECT_EQ(InfoText(), "") << "no status message";
        }
        // An explicit sound wins over the one derived from the refusal. For example, sound -2 with
        // TEXT_NO_SCROLL gives SYSSE_FAIL, and sound -2 without a refusal gives SYSSE_SELECT.
        const int sound = action.sound != -2 ? action.sound : refused ? SYSSE_FAIL : SYSSE_SELECT;
        if (sound < 0) {
            EXPECT_EQ(SoundPlayed(), -1);
        } else {
            EXPECT_TRUE(g_systemSounds[sound]->IsPlaying()) << "sound " << sound;
            // An accepted action must also leave the failure sound silent, which catches one that
            // plays both.
            if (sound == SYSSE_SELECT) {
                EXPECT_FALSE(g_systemSounds[SYSSE_FAIL]->IsPlaying());
            }
        }
        main->ShowMessageLayer();
    }
    // choice and extra are about to go out of scope, so no global may keep their addresses.
    g_extraMode = nullptr;
    g_selectMenu = g_selectButtons = nullptr;
    g_extraScene = 0;
}

TEST_F(ActionsTest, TheScrollBarPagesAboveAndBelowItsThumbAndDragsSilentlyOnIt) {
    // The panels' list of 109 slots as the save menu's bar shows it.
    g_mode = GMODE_SAVEMENU;
    // Words 3 to 6 place the bar from x 600 to 616 and y 40 to 440, so a pointer at x 605 is on
    // it. Words 9 to 11 are the position 40, a page of 10 and the 109 entries; the page is why the
    // clicks below move the list from 40 to 30 and back.
    ObjectParams p;
    p.word[3] = 600, p.word[4] = 40, p.word[5] = 616, p.word[6] = 440;
    p.word[9] = 40, p.word[10] = 10, p.word[11] = 109;
    CScrollBar* bar = static_cast<CScrollBar*>(AddObject(new CScrollBar, &p));
    g_scrollBar = bar;
    g_config.savePage = 40;
    g_mouseX = 605;
    g_mouseY = bar->thumbTop - 5;
    main->ExecuteCommand(0);
    EXPECT_EQ(g_config.savePage, 30) << "above the thumb: a page up";
    // Puts the thumb where the new page belongs, so that the thumbBottom read next matches
    // position 30.
    bar->SetScrollPos(30);
    g_mouseY = bar->thumbBottom + 5;
    main->ExecuteCommand(0);
    EXPECT_EQ(g_config.savePage, 40) << "below: a page down";
    bar->SetScrollPos(40);
    // The two page clicks may still be heard, and the silence of the drag could not be told
    // without stopping them.
    StopSounds();
    // The middle of the thumb is neither above nor below it, so the same id 0 starts a drag
    // instead of paging.
    g_mouseY = (bar->thumbTop + bar->thumbBottom) / 2;
    main->ExecuteCommand(0);
    EXPECT_EQ(main->scrollDrag, 1);
    EXPECT_EQ(SoundPlayed(), -1) << "the drag starts without a sound";
    // The drag follows the pointer while the button is held, and the list with it.
    g_mouseLeft = MOUSE_HELD;
    // Half a track is far enough to move the list whatever the thumb's size. The exact entry
    // depends on the bar's geometry, so the checks ask just for a later page that agrees with the
    // bar.
    g_mouseY += bar->trackHeight / 2;
    main->HandleInput();
    EXPECT_GT(g_config.savePage, 40);
    EXPECT_EQ(g_config.savePage, bar->position);
    // The drag ends when HandleInput sees the button up, not by another command.
    g_mouseLeft = 0;
    main->HandleInput();
    EXPECT_EQ(main->scrollDrag, 0);
    // The global is cleared before the bar is killed, so nothing finds a dying bar through it.
    g_scrollBar = nullptr;
    bar->Kill();
}

TEST_F(ActionsTest, TheFontButtonsWalkTheFaceListBothWays) {
    // This is the list the font commands walk, not a copy, so refilling it decides which faces ids
    // 104 and 105 can choose.
    CList* names = main->FontNames();
    ASSERT_NE(names, nullptr);
    // Empties the list of the installed faces, whose names differ between machines; the list
    // itself stays in use and is filled again below.
    FreeFontNames(names);
    for (const char* face : {"First", "Second", "Third"}) {
        // Each name gets a heap buffer of its own, because the list holds on to it after this loop
        // has ended.
        char* copy = new char[16];
        std::snprintf(copy, 16, "%s", face);
        names->AddTail(copy);
    }
    struct Case {
        const char* current;
        int id;
        const char* chosen;
    };
    // Id 104 steps back and 105 steps forward, and both wrap: back from First gives Third, forward
    // from Third gives First.
    const Case cases[] = {
        {"Second", 104, "First"}, {"Second", 105, "Third"}, {"First", 104, "Third"}, {"Third", 105, "First"}};
    for (const Case& c : cases) {
        // The current face is written afresh for each case, so no case depends on what the one
        // before chose.
        std::snprintf(g_config.fontFace, sizeof g_config.fontFace, "%s", c.current);
        main->ExecuteCommand(c.id);
        EXPECT_STREQ(g_config.fontFace, c.chosen) << c.current << " " << c.id;
    }
    // A face that is not listed gives the default face.
    std::snprintf(g_config.fontFace, sizeof g_config.fontFace, "%s", "Gone");
    main->ExecuteCommand(105);
    EXPECT_EQ(std::string(g_config.fontFace), std::string(g_system.defaultFont));
}

}  // namespace
