// The game-flow, variable, flag, gallery and exit commands through the dispatcher, live and
// fast-forwarded: each as a row of arguments, the state before, the state after and whether
// "Save\Config.dat" was written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/controller/debug_format.h"
#include "game/controller/main.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "menu/exit_picture.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/visual/mouse_cursor.h"
#include "tests/support/fake_clock.h"
#include "tests/support/reset_globals.h"
#include "tests/support/script_args.h"
#include "tests/support/test_support.h"
#include "tools/game_data/gamedata_tool.h"

namespace {

// Two pictures, two tracks, two replay scenes, three events in two groups; the standing pictures of
// character 9 are records 5, 6 and 7, and character 4 has the last record.
const char kGame[] = R"({
  "codepage": 932,
  "system": {"appName": "ZeralFlowTest", "caption": "Flow test", "screenWidth": 640, "screenHeight": 480,
             "firstScript": "Start.bin"},
  "tables": {
    "BGM.dat": [{"file": "Bgm01.wav"}, {"file": "Bgm02.wav"}],
    "ReplayMode.dat": [{"visual": [0]}, {"visual": [1]}],
    "Visual.dat": [{"image": "Bg01.bmp"}, {"image": "Bg02.bmp"}],
    "Stand.dat": [{"character": 1}, {"character": 1}, {"character": 2}, {"character": 3}, {"character": 3},
                  {"character": 9}, {"character": 9}, {"character": 9}, {"character": 4}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Event.dat": [{"title": "One", "value": 11, "chars": [3, 4, -1]},
                  {"title": "Two", "value": 22, "chars": [5, 6, 7, 8, 9, 10, 11, 12]},
                  {"title": "Three", "value": 33, "chars": [-1]}],
    "EventGroup.dat": [{"values": [100, 0, 1]}, {"values": [300, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21]}],
    "Button.dat": []
  }
})";

// Answers the script runner's question whether there was a click: SetUp points the clicked probe
// at it, and the timed waits set it to 1 for the one frame of a case's click.
int s_clicked = 0;

// Gives each test a temporary working folder with the tables of kGame written to "Config", an
// empty "Save", and a controller with no script loaded. Tests reach commands through Call, which
// goes by the dispatcher, and then look at the globals, the posted quit messages, the recorded
// boxes and whether the configuration file exists. The globals are shared by the whole process, so
// SetUp and TearDown both reset them.
class FlowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        // The folder is remembered before it is changed, because TearDown has to return to it.
        // Paths such as "Save\Config.dat" are relative, so from here on they land in the temporary
        // folder.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        // The reset comes before anything is loaded; later it would wipe the tables and settings
        // that the next steps put in place.
        testsupport::ResetAllGlobals();
        platform::MakeFolder(dir.file("Save"));
        platform::MakeFolder(dir.file("Config"));
        gamedata::Members members;
        std::string error;
        // The JSON of kGame is built into the table files the game reads, one member for each file
        // name, so the tests use the real loader and its table sizes: two pictures, two tracks,
        // two replay scenes and three events.
        ASSERT_TRUE(gamedata::BuildMembers(kGame, members, error)) << error;
        for (const auto& m : members)
            testsupport::WriteFile(dir.file("Config/" + m.first), m.second);
        // Needs the working folder and the files under "Config" from the steps above; the
        // commands' range checks depend on the counts read here.
        ASSERT_EQ(LoadGameData(), 1);
        SetConfigDefaults();
        g_config.systemVoiceChar = -1;
        ResetGameStateBlock(g_gameState);
        // A running script in play mode is the starting point: a command that opens a menu or
        // waits shows itself by moving g_wait or g_mode away from these values.
        g_wait = SWAIT_RUN;
        g_mode = GMODE_PLAY;
        s_clicked = 0;
        main = new CMain;
        InstallController(main);
        InstallRunnerProbes();
        // Replaces one probe after the whole set is installed, so clicks come from the test while
        // the other probes stay as installed.
        g_waitProbes.clicked = [] { return s_clicked; };
        main->readMarks = new CReadMarks;
        main->script = new CScript;  // nothing loaded: once a wait ends the runner idles
        // Held by the controller but not handed to the object manager, so KillEverything does not
        // reach it and TearDown deletes it by hand.
        main->cursor = new CMouseCursor;
        g_backlogList = new CList;
        g_snapshotList = new CList;
        g_objectManager = new CObjectManager(nullptr, 640, 480);
        // Message boxes are recorded and answered with OK at once, so no test stops to wait for a
        // person. The hook captures this fixture, which is why TearDown removes it first.
        platform::SetBoxHook([this](const platform::BoxRequest& box) {
            boxes.push_back(box);
            return platform::ANSWER_OK;
        });
        // Window events left by earlier work are thrown away, since a stray quit message would be
        // counted as one of the exit command's.
        DrainEvents();
    }
    // Takes things down in the order of their dependence: the snapshots and backlog entries are
    // cleared while their lists and the controller still exist, then the lists and the cursor go,
    // then the controller, and the globals are reset last.
    void TearDown() override {
        platform::SetBoxHook(nullptr);
        DrainEvents();
        ClearSnapshots();
        delete g_snapshotList;
        g_snapshotList = nullptr;
        main->ClearBacklog();
        delete g_backlogList;
        g_backlogList = nullptr;
        delete main->cursor;
        main->cursor = nullptr;
        // The globals are set to null or reset only after this, because the controller's
        // destructor still works on what they point to.
        delete main;  // the objects, the script and the game data
        InstallController(nullptr);
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }
    // Runs one command as the script would, through the dispatcher's own checks, and returns what
    // the script would find in register A. The texts are passed as bare pointers, so the strings
    // behind them have to live until the call returns.
    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        const ScriptArgs args = testsupport::MakeScriptArgs(values, texts);
        return main->Dispatch(id, &args);
    }
    // Plays one frame of the scene. A newly added object stays pending until the flush, so a test
    // that counts a layer's objects has to call this first, as the row for the exit picture does.
    void Objects() {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    // Empties the scene between rows. The first flush moves pending objects into their layers,
    // where the walk can find them; without it an object added by the last command would survive
    // into the next row.
    void KillEverything() {
        g_objectManager->FlushPending();
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            for (void* p = g_objectManager->GetLayer(layer)->GetFirst(); p;
                 p = g_objectManager->GetLayer(layer)->GetNext())
                static_cast<CObject*>(p)->Kill();
        // The killed objects are removed here, after the walk over the layers has finished, so the
        // lists do not change while they are being stepped through.
        Objects();
    }
    // The quit messages posted since the last look.
    int DrainEvents() {
        // Reads the queue until it is empty and drops events of other kinds, so a second call
        // straight after the first gives 0.
        int quits = 0;
        platform::WindowEvent event;
        while (platform::PollEvent(event))
            if (event.kind == platform::WindowEvent::QUIT) ++quits;
        return quits;
    }
    // Only tells that the file exists, not when it was written. A test has to call ForgetConfig
    // just before the command for the answer to mean that this command wrote it.
    bool ConfigWritten() { return platform::FileExists(dir.file("Save/Config.dat")); }
    void ForgetConfig() { platform::RemoveFile(dir.file("Save/Config.dat")); }

    // Keeps the time fixed for the life of the fixture, so the rows of command 41 can compare the
    // variables with localTime exactly.
    testsupport::ScopedFakeClock clock;
    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    // The boxes the hook has seen, in order of appearance; the row loop clears them, so a row can
    // expect exactly one.
    std::vector<platform::BoxRequest> boxes;
};

CMouseCursor* Cursor() {
    return static_cast<CMouseCursor*>(g_main->cursor);
}

// One call of a command with its surroundings. The row loop runs before, makes the call, compares
// the result and the file, and then runs after; an empty function is skipped.
struct Row {
    const char* what;
    int id;
    std::vector<int> values;
    std::vector<const char*> texts;
    // Whether the call is made with g_headless at 1, that is while fast-forwarding. It is in force
    // for the command only, not for before.
    bool headless;
    std::function<void()> before;  // on top of a fresh game; may be empty
    std::function<void()> after;   // the state the command leaves
    int result;                    // what it returns into register A
    bool writes;                   // "Save\Config.dat" is written
};

// Runs the whole table in one fixture, so the loop at the end brings the state back to a fresh
// game before each row. The lambdas capture by reference and are used only inside this test, while
// the locals they refer to are alive.
TEST_F(FlowCommands, EveryCommandAsARow) {
    GameState& gs = g_gameState;
    // The lead byte of the double-byte character is byte 127 and its second byte is 128. A cut at
    // 127 bytes would keep half a character, so the row for the long title expects just the 126
    // letters.
    const std::string longTitle = std::string(126, 'a') + "\x82\xA0" + "tail";  // a character over byte 127
    // The extra mode opened on the command's own gallery, the script waiting until it has gone.
    auto gallery = [](int mode) {
        // The mode is captured by value because the returned function runs long after gallery has
        // returned.
        return [mode] {
            EXPECT_EQ(g_wait, SWAIT_EXTRA_MODE);
            ASSERT_NE(g_extraMode, nullptr);
            EXPECT_EQ(g_extraMode->id, mode);
        };
    };
    const Row rows[] = {
        // New game, the menus, the galleries and exit.
        {"0 new game",
         0,
         {},
         {},
         false,
         [&] {
             // Dirties the four things a new game has to clear: a variable, the current event, the
             // backlog and the snapshot history. Without this the checks below would pass on a
             // command that did nothing.
             gs.vars[5] = 7;
             gs.event = 2;
             main->AddBacklog(0, -1, "before");
             PushHistory(&gs);
         },
         [&] {
             EXPECT_EQ(gs.vars[5], 0);
             // -1 stands for no event, since 0 is the first record of the event table.
             EXPECT_EQ(gs.event, -1);
             EXPECT_EQ(g_backlogList->GetCount(), 0);
             EXPECT_EQ(g_snapshotList->GetCount(), 0);
         },
         0,
         false},
        {"1 save menu",
         1,
         {},
         {},
         false,
         nullptr,
         [&] {
             // Commands 1 and 2 open the same menu and differ only in this value, 0 for saving and
             // 1 for loading. The loop sets it to -1 first, so neither can pass by a leftover.
             EXPECT_EQ(main->saveMenuLoad, 0);
             EXPECT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
             EXPECT_EQ(g_wait, SWAIT_SAVEMENU);
         },
         0,
         false},
        {"1 save menu, fast-forwarding",
         1,
         {},
         {},
         true,
         nullptr,
         [&] {
             // The same outcome as in the live row: a menu needs the player, so fast-forwarding
             // does not skip it.
             EXPECT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
             EXPECT_EQ(g_wait, SWAIT_SAVEMENU);
         },
         0,
         false},
        {"2 load menu",
         2,
         {},
         {},
         false,
         nullptr,
         [&] {
             EXPECT_EQ(main->saveMenuLoad, 1);
             EXPECT_EQ(g_mode, GMODE_SAVEMENU_OPENING);
             EXPECT_EQ(g_wait, SWAIT_SAVEMENU);
         },
         0,
         false},
        {"3 settings",
         3,
         {},
         {},
         true,
         nullptr,
         [&] {
             EXPECT_EQ(g_mode, GMODE_CONFIG_OPENING);
             EXPECT_EQ(g_wait, SWAIT_CONFIG);
         },
         0,
         false},
        {"4 event chart",
         4,
         {1},
         {},
         false,
         nullptr,
         [&] {
             EXPECT_EQ(g_mode, GMODE_EVENTSHEET_OPENING);
             EXPECT_EQ(g_wait, SWAIT_EVENTSHEET);
         },
         0,
         false},
        {"4 event chart of a group outside the table",
         4,
         {2},
         {},
         false,
         nullptr,
         [&] {
             // The data has groups 0 and 1, so 2 is the first number outside. No chart opens and
             // the script is not left waiting for one that would never close.
             EXPECT_EQ(g_mode, GMODE_PLAY);
             EXPECT_EQ(g_wait, SWAIT_RUN);
         },
         0,
         false},
        {"5 picture gallery", 5, {}, {}, false, nullptr, gallery(GMODE_CG_GALLERY), 0, false},
        {"6 music gallery", 6, {}, {}, true, nullptr, gallery(GMODE_MUSIC_GALLERY), 0, false},
        {"7 replay gallery", 7, {}, {}, false, nullptr, gallery(GMODE_REPLAY_GALLERY), 0, false},
        {"8 event gallery", 8, {}, {}, false, nullptr, gallery(GMODE_EVENT_GALLERY), 0, false},
        {"9 exit at once",
         9,
         {0},
         {},
         false,
         nullptr,
         [&] {
             // DrainEvents empties the queue as it counts, so this proves exactly one quit
             // message.
             EXPECT_EQ(DrainEvents(), 1);
             EXPECT_EQ(g_mode, GMODE_PLAY);
         },
         0,
         false},
        {"9 exit with the picture: the script stops first",
         9,
         {1},
         {},
         true,
         nullptr,
         [&] {
             // With the picture no quit message is posted yet. The mode changes and the script is
             // stopped, and the picture object is only pending until Objects puts it into its
             // layer.
             EXPECT_EQ(DrainEvents(), 0);
             EXPECT_EQ(g_mode, GMODE_EXITING);
             EXPECT_EQ(g_wait, SWAIT_IDLE);
             Objects();
             ASSERT_EQ(g_objectManager->GetLayer(CExit::LAYER)->GetCount(), 1);
         },
         0,
         false},
        {"12 movie, fast-forwarding",
         12,
         {0, 100, 0},
         {"Missing.mpg"},
         true,
         nullptr,
         [&] {
             // No file of this name is in the folder; fast-forwarding leaves no movie object and
             // no wait, so the script goes straight on.
             EXPECT_EQ(g_movie, nullptr);
             EXPECT_EQ(g_wait, SWAIT_RUN);
         },
         0,
         false},

        // Waits, story switches and requests.
        {"13 wait of 100",
         13,
         {100, 1},
         {},
         false,
         nullptr,
         [&] {
             // Times are converted to frames at 60 for every 100, so 100 gives 60.
             EXPECT_EQ(main->timerFrames, 60);
             EXPECT_EQ(main->timerClickMode, 1);
             EXPECT_EQ(g_wait, SWAIT_TIMER);
             EXPECT_EQ(main->autoCounter, 0);
         },
         0,
         false},
        {"13 wait of 1 is a frame",
         13,
         {1, 0},
         {},
         false,
         [&] { main->autoCounter = 9; },
         [&] {
             // At the rate of 60 frames for 100, a time of 1 would be 0.6 of a frame; the command
             // makes it one whole frame, because 0 in timerFrames means a wait without a time
             // limit. The counter set to 9 beforehand shows that a wait also restarts auto mode's
             // count.
             EXPECT_EQ(main->timerFrames, 1);
             EXPECT_EQ(main->autoCounter, 0);
         },
         0,
         false},
        {"13 wait without end: skipping ends it",
         13,
         {0, 2},
         {},
         false,
         nullptr,
         [&] {
             EXPECT_EQ(main->timerFrames, 0);
             // The script asked for mode 2, which neither a click nor skipping ends. Without a
             // time that could never finish, so the command stores mode 1, which skipping ends.
             EXPECT_EQ(main->timerClickMode, 1);
             EXPECT_EQ(g_wait, SWAIT_TIMER);
         },
         0,
         false},
        {"13 wait, fast-forwarding",
         13,
         {100, 0},
         {},
         true,
         nullptr,
         [&] {
             // No timer is started, so a fast-forward does not spend frames on the script's
             // pauses.
             EXPECT_EQ(main->timerFrames, 0);
             EXPECT_EQ(g_wait, SWAIT_RUN);
         },
         0,
         false},
        {"15 show the pointer", 15, {}, {}, false, nullptr, [&] { EXPECT_EQ(Cursor()->shown, 1); }, 0, false},
        {"16 hide the pointer",
         16,
         {},
         {},
         true,
         [&] { Cursor()->Show(); },
         [&] { EXPECT_EQ(Cursor()->shown, 0); },
         0,
         false},
        {"17 enter the story", 17, {}, {}, false, nullptr, [&] { EXPECT_EQ(g_inScenario, 1); }, 0, false},
        {"18 leave the story",
         18,
         {},
         {},
         true,
         [&] { g_inScenario = 1; },
         [&] { EXPECT_EQ(g_inScenario, 0); },
         0,
         false},
        {"33 auto mode cancelled",
         33,
         {},
         {},
         false,
         [&] {
             // Auto mode is put both in the current mode and in the one to return to; if only the
             // first were cancelled, auto mode would come back after the next menu.
             g_mode = GMODE_AUTO;
             main->returnMode = GMODE_AUTO;
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_PLAY);
             EXPECT_EQ(main->returnMode, GMODE_PLAY);
         },
         0,
         false},
        {"33 leaves a menu alone",
         33,
         {},
         {},
         false,
         [&] {
             // With a menu on screen neither value may change: the backlog stays open, and
             // skipping is still what it returns to.
             g_mode = GMODE_BACKLOG;
             main->returnMode = GMODE_SKIP;
         },
         [&] {
             EXPECT_EQ(g_mode, GMODE_BACKLOG);
             EXPECT_EQ(main->returnMode, GMODE_SKIP);
         },
         0,
         false},
        {"34 ends a fast-forward as a forced stop",
         34,
         {},
         {},
         true,
         nullptr,
         [&] {
             // The command itself turns fast-forwarding off, and -3 in loadSlot is the mark of the
             // forced stop. The row loop makes an exception for command 34 so that this check sees
             // the value the command left.
             EXPECT_EQ(g_headless, 0);
             EXPECT_EQ(main->loadSlot, -3);
         },
         0,
         false},
        {"34 outside a fast-forward",
         34,
         {},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(main->loadSlot, 0); },
         0,
         false},
        {"35 click-jump off",
         35,
         {},
         {},
         false,
         [&] { gs.clickJump = 1; },
         [&] { EXPECT_EQ(gs.clickJump, 0); },
         0,
         false},
        {"36 click-jump on",
         36,
         {12},
         {},
         true,
         nullptr,
         [&] {
             EXPECT_EQ(gs.clickJump, 1);
             EXPECT_EQ(gs.clickJumpLabel, 12);
         },
         0,
         false},
        {"37 skipping allowed",
         37,
         {},
         {},
         false,
         [&] { gs.noSkip = 1; },
         [&] { EXPECT_EQ(gs.noSkip, 0); },
         0,
         false},
        {"38 skipping forbidden", 38, {}, {}, true, nullptr, [&] { EXPECT_EQ(gs.noSkip, 1); }, 0, false},
        {"39 auto-save asked for",
         39,
         {},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(main->autoSaveRequest, 1); },
         0,
         false},
        {"39 fast-forwarding",
         39,
         {},
         {},
         true,
         nullptr,
         [&] { EXPECT_EQ(main->autoSaveRequest, 0); },
         0,
         false},
        {"39 in an extra scene",
         39,
         {},
         {},
         false,
         [&] { g_extraScene = 1; },
         [&] { EXPECT_EQ(main->autoSaveRequest, 0); },
         0,
         false},
        {"45 faces shown",
         45,
         {},
         {},
         false,
         [&] { gs.backlogNoStand = 1; },
         [&] { EXPECT_EQ(gs.backlogNoStand, 0); },
         0,
         false},
        {"46 faces hidden", 46, {}, {}, true, nullptr, [&] { EXPECT_EQ(gs.backlogNoStand, 1); }, 0, false},

        // Event, date and save title.
        {"22 a new event becomes known",
         22,
         {1},
         {},
         false,
         nullptr,
         [&] {
             // Meeting an unknown event takes its state from 0 to 2, which is a change in the
             // settings file and so is written at once.
             EXPECT_EQ(gs.event, 1);
             EXPECT_EQ(g_eventStates[1], 2);
         },
         0,
         true},
        {"22 a seen event keeps its state",
         22,
         {1},
         {},
         true,
         [&] { g_eventStates[1] = 1; },
         [&] {
             // A state other than 0 is kept: 1 is not raised to 2, and as nothing changed the file
             // is not written. The current event is set all the same.
             EXPECT_EQ(gs.event, 1);
             EXPECT_EQ(g_eventStates[1], 1);
         },
         0,
         false},
        {"22 an event outside the table",
         22,
         {3},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(gs.event, -1); },
         0,
         false},
        {"22 no event: the save slots show none again",
         22,
         {-1},
         {},
         false,
         [&] { gs.event = 2; },
         [&] {
             // -1 is accepted as "no event", unlike 3, which is outside the table and ignored. It
             // must not be used as an index, so the three states are checked to be untouched.
             EXPECT_EQ(gs.event, -1);
             EXPECT_EQ(g_eventStates[0] + g_eventStates[1] + g_eventStates[2], 0);
         },
         0,
         false},
        {"26 date",
         26,
         {2, 29},
         {},
         false,
         [&] { main->OpenDayWindow(); },
         [&] {
             EXPECT_EQ(gs.month, 2);
             EXPECT_EQ(gs.day, 29);
             // The expected weekday is worked out on a copy of the state. Its weekday is spoiled
             // with -1 first, so ComputeWeekday has to produce the value and a stale one cannot
             // make the comparison pass.
             GameState copy = gs;
             copy.weekday = -1;
             ComputeWeekday(copy);
             EXPECT_EQ(gs.weekday, copy.weekday);
         },
         0,
         false},
        {"27 day window",
         27,
         {},
         {},
         false,
         nullptr,
         [&] {
             // The flag in the game state and the window on screen are separate: live, the command
             // sets both.
             EXPECT_EQ(gs.dayWindowShown, 1);
             EXPECT_NE(g_dayWindow, nullptr);
         },
         0,
         false},
        {"27 day window, fast-forwarding",
         27,
         {},
         {},
         true,
         nullptr,
         [&] {
             // While fast-forwarding only the flag is set and no window object is made; the flag
             // is what records that one should be shown.
             EXPECT_EQ(gs.dayWindowShown, 1);
             EXPECT_EQ(g_dayWindow, nullptr);
         },
         0,
         false},
        {"28 no day window",
         28,
         {},
         {},
         false,
         [&] {
             // Both halves are set up, the flag and the real window, so that the row can see which
             // of them the command takes away.
             gs.dayWindowShown = 1;
             main->OpenDayWindow();
         },
         [&] {
             EXPECT_EQ(gs.dayWindowShown, 0);
             EXPECT_EQ(g_dayWindow, nullptr);
         },
         0,
         false},
        {"28 no day window, fast-forwarding",
         28,
         {},
         {},
         true,
         [&] {
             gs.dayWindowShown = 1;
             main->OpenDayWindow();
         },
         [&] {
             // The mirror of command 27: fast-forwarding clears the flag and leaves the existing
             // window object alone.
             EXPECT_EQ(gs.dayWindowShown, 0);
             EXPECT_NE(g_dayWindow, nullptr);
         },
         0,
         false},
        {"32 save title",
         32,
         {0},
         {"Chapter 1"},
         true,
         nullptr,
         [&] { EXPECT_STREQ(gs.saveTitle, "Chapter 1"); },
         0,
         false},
        {"32 a long save title is cut before a character",
         32,
         {0},
         {longTitle.c_str()},
         false,
         nullptr,
         [&] { EXPECT_EQ(std::string(gs.saveTitle), std::string(126, 'a')); },
         0,
         false},

        // Variables, flags and queries.
        {"168 set a variable",
         168,
         {999, -5},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(gs.vars[999], -5); },
         0,
         false},
        {"168 a variable outside", 168, {1000, 5}, {}, false, nullptr, nullptr, 0, false},
        {"169 get a variable", 169, {3}, {}, true, [&] { gs.vars[3] = 77; }, nullptr, 77, false},
        {"169 a variable outside", 169, {-1}, {}, false, nullptr, nullptr, 0, false},
        {"170 a flag changes",
         170,
         {999, 3},
         {},
         true,
         nullptr,
         [&] { EXPECT_EQ(g_flags[999], 3); },
         0,
         true},
        {"170 a flag keeps its value",
         170,
         {4, 3},
         {},
         false,
         [&] { g_flags[4] = 3; },
         [&] { EXPECT_EQ(g_flags[4], 3); },
         0,
         false},
        {"170 a flag outside", 170, {1000, 3}, {}, false, nullptr, nullptr, 0, false},
        {"171 get a flag", 171, {4}, {}, false, [&] { g_flags[4] = 8; }, nullptr, 8, false},
        {"171 a flag outside", 171, {1000}, {}, false, nullptr, nullptr, 0, false},
        {"172 a picture seen", 172, {1, 1}, {}, false, nullptr, [&] { EXPECT_EQ(g_cgSeen[1], 1); }, 0, true},
        {"172 a picture already seen", 172, {1, 1}, {}, false, [&] { g_cgSeen[1] = 1; }, nullptr, 0, false},
        {"172 a picture outside", 172, {2, 1}, {}, false, nullptr, nullptr, 0, false},
        {"173 get a picture", 173, {1}, {}, true, [&] { g_cgSeen[1] = 1; }, nullptr, 1, false},
        {"173 a picture outside", 173, {2}, {}, false, nullptr, nullptr, 0, false},
        {"174 a track heard", 174, {0, 1}, {}, false, nullptr, [&] { EXPECT_EQ(g_bgmHeard[0], 1); }, 0, true},
        {"174 a track unheard again",
         174,
         {0, 0},
         {},
         false,
         [&] { g_bgmHeard[0] = 1; },
         [&] { EXPECT_EQ(g_bgmHeard[0], 0); },
         0,
         true},
        {"175 get a track", 175, {1}, {}, false, [&] { g_bgmHeard[1] = 1; }, nullptr, 1, false},
        {"175 a track outside", 175, {2}, {}, false, nullptr, nullptr, 0, false},
        {"176 a scene replayed",
         176,
         {1, 1},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(g_replaySeen[1], 1); },
         0,
         true},
        {"176 a scene outside", 176, {2, 1}, {}, false, nullptr, nullptr, 0, false},
        {"177 get a scene", 177, {1}, {}, false, [&] { g_replaySeen[1] = 1; }, nullptr, 1, false},
        {"178 an event's state",
         178,
         {2, 1},
         {},
         true,
         nullptr,
         [&] { EXPECT_EQ(g_eventStates[2], 1); },
         0,
         true},
        {"178 the same state", 178, {2, 0}, {}, false, nullptr, nullptr, 0, false},
        {"178 an event outside", 178, {3, 1}, {}, false, nullptr, nullptr, 0, false},
        {"179 get an event's state", 179, {2}, {}, false, [&] { g_eventStates[2] = 2; }, nullptr, 2, false},
        {"179 an event outside", 179, {-1}, {}, false, nullptr, nullptr, 0, false},
        {"11 random within its range", 11, {1}, {}, false, nullptr, nullptr, 0, false},
        {"11 random without a range", 11, {0}, {}, false, nullptr, nullptr, 0, false},
        {"11 random of a negative range", 11, {-7}, {}, true, nullptr, nullptr, 0, false},
        {"23 a group's value", 23, {1, 0}, {}, false, nullptr, nullptr, 2, false},
        {"23 a group's last value", 23, {1, 15}, {}, false, nullptr, nullptr, 21, false},
        {"23 a value outside", 23, {1, 16}, {}, false, nullptr, nullptr, 0, false},
        {"23 a group outside", 23, {2, 0}, {}, false, nullptr, nullptr, 0, false},
        {"24 an event's value", 24, {2}, {}, true, nullptr, nullptr, 33, false},
        {"24 an event outside", 24, {3}, {}, false, nullptr, nullptr, 0, false},
        {"25 an event's character", 25, {1, 7}, {}, false, nullptr, nullptr, 12, false},
        {"25 the end of its characters", 25, {0, 2}, {}, false, nullptr, nullptr, -1, false},
        {"25 a character outside", 25, {1, 8}, {}, false, nullptr, nullptr, 0, false},
        {"40 first record of a character", 40, {9, 0}, {}, false, nullptr, nullptr, 5, false},
        {"40 last record of a character", 40, {9, 1}, {}, false, nullptr, nullptr, 7, false},
        {"40 last record of the first character", 40, {1, 1}, {}, false, nullptr, nullptr, 1, false},
        {"40 a run to the end of the table", 40, {4, 1}, {}, false, nullptr, nullptr, 8, false},
        {"40 a key no record has, first", 40, {42, 0}, {}, false, nullptr, nullptr, 0, false},
        {"40 a key no record has, last", 40, {42, 1}, {}, true, nullptr, nullptr, 8, false},
        {"41 the clock into variables",
         41,
         {10, 11, 12, -1, 14, 15},
         {},
         false,
         [&] { gs.vars[13] = 99; },
         [&] {
             // The six arguments name the variables for the parts of the time in order. A negative
             // number skips just its own part, so variable 13 keeps its 99. A number past the end
             // is different: in the next row 1000 in the second place leaves variable 10 unwritten
             // as well.
             const platform::LocalTime& t = clock.localTime;
             EXPECT_EQ(gs.vars[10], t.year);
             EXPECT_EQ(gs.vars[11], t.month);
             EXPECT_EQ(gs.vars[12], t.day);
             EXPECT_EQ(gs.vars[13], 99) << "a negative number is skipped";
             EXPECT_EQ(gs.vars[14], t.minute);
             EXPECT_EQ(gs.vars[15], t.second);
         },
         0,
         false},
        {"41 a variable outside",
         41,
         {10, 1000, 12, 13, 14, 15},
         {},
         false,
         nullptr,
         [&] { EXPECT_EQ(gs.vars[10], 0); },
         0,
         false},
        {"42 debug message",
         42,
         {0, 3, -4, 255},
         {"n=%d m=%i x=%02X"},
         true,
         nullptr,
         [&] {
             // The first argument is not a value of the format: the values start at the second, so
             // %d takes 3, %i takes -4 and %02X turns 255 into FF.
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].rawText, "n=3 m=-4 x=FF");
             EXPECT_EQ(boxes[0].rawCaption, "Flow test");
             EXPECT_FALSE(boxes[0].owned);
         },
         0,
         false},
        {"42 a format that is no integer's is shown as it is",
         42,
         {0, 3},
         {"%s and %d"},
         false,
         nullptr,
         [&] {
             // One conversion that does not take an integer makes the whole format plain text, so
             // the %d beside it is not replaced either.
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].rawText, "%s and %d");
         },
         0,
         false},
        {"43 not in a replay", 43, {}, {}, false, [&] { g_replayScene = 2; }, nullptr, 0, false},
        {"43 in a replay",
         43,
         {},
         {},
         false,
         [&] {
             // A replay needs the extra scene to be on and a replay scene chosen. The row above
             // sets only g_replayScene, and the answer there is 0.
             g_extraScene = 1;
             g_replayScene = 0;
             g_eventScene = -1;
         },
         nullptr,
         1,
         false},
        {"44 in a replay",
         44,
         {},
         {},
         false,
         [&] {
             // The same state that command 43 answers with 1; command 44 asks about an event scene
             // and has to tell the two apart.
             g_extraScene = 1;
             g_replayScene = 0;
             g_eventScene = -1;
         },
         nullptr,
         0,
         false},
        {"44 in an event",
         44,
         {},
         {},
         true,
         [&] {
             // The reverse of the replay's state: no replay scene and an event chosen.
             g_extraScene = 1;
             g_replayScene = -1;
             g_eventScene = 1;
         },
         nullptr,
         1,
         false},
    };
    // The order within a row matters: reset, before, removal of the file, the call, the checks,
    // and after last, since it may drain events or play a frame.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh game under each row; the persistent arrays and the pointer as a new process has them.
        ResetGameStateBlock(gs);
        // These values lie outside the game state block, so resetting the block does not reach
        // them and they are set one by one.
        g_wait = SWAIT_RUN;
        g_mode = GMODE_PLAY;
        g_inScenario = 0;
        g_extraScene = 0;
        // -1 means neither a replay nor an event, as 0 would already name the first scene.
        g_replayScene = g_eventScene = -1;
        main->returnMode = GMODE_PLAY;
        main->loadSlot = main->autoCounter = main->timerFrames = main->timerClickMode = 0;
        main->autoSaveRequest = 0;
        // A value that neither the save menu (0) nor the load menu (1) leaves, so both have to
        // store their own.
        main->saveMenuLoad = -1;
        Cursor()->Hide();
        for (int i = 0; i < FLAG_COUNT; ++i)
            g_flags[i] = 0;
        // Two entries are enough because the tables have two pictures, two tracks and two replay
        // scenes.
        for (int32_t* array : {g_cgSeen, g_bgmHeard, g_replaySeen})
            array[0] = array[1] = 0;
        g_eventStates[0] = g_eventStates[1] = g_eventStates[2] = 0;
        // Comes before KillEverything, while the window's object still exists for the controller
        // to close.
        main->CloseDayWindow();
        KillEverything();
        boxes.clear();
        DrainEvents();
        // Runs while g_headless is still 0, so a window opened here is really made; the
        // fast-forwarding row of command 28 depends on that.
        if (row.before) row.before();
        // Done after before and directly ahead of the call, so a file found afterwards can only
        // come from the command itself.
        ForgetConfig();
        g_headless = row.headless ? 1 : 0;
        // Rows with an index outside a table make the dispatcher report it on stderr; the text is
        // taken in and dropped here, and another test checks its wording.
        testing::internal::CaptureStderr();
        const int result = Call(row.id, row.values, row.texts);
        testing::internal::GetCapturedStderr();
        // Back to live before the checks, so that after can play a frame normally. Command 34 is
        // left as it is, because what it did to g_headless is the thing to check.
        g_headless = row.id == 34 ? g_headless : 0;
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(ConfigWritten(), row.writes);
        if (row.after) row.after();
        g_headless = 0;
    }
}

// The table of rows can only hold ranges with a fixed answer, such as 1, where every remainder is
// 0. Here 50 draws within 6 are compared with the generator's own numbers.
TEST_F(FlowCommands, RandomIsTheGeneratorsNumberWithinItsRange) {
    platform::SeedRandom(1234);
    std::vector<int> want;
    for (int i = 0; i < 50; ++i)
        want.push_back(platform::Random() % 6);
    // The same seed starts the same sequence again. The lists agree only if the command draws
    // exactly one number for each call; an extra draw would shift all that follow.
    platform::SeedRandom(1234);
    std::vector<int> got;
    for (int i = 0; i < 50; ++i)
        got.push_back(Call(11, {6}));
    EXPECT_EQ(got, want);
}

// The variable commands at their bounds, as the script calls them and at each command's own row (its
// guard behind the dispatcher's check): the first and the last variable are written and read, and the
// numbers just outside, -1 and GS_VARS, touch nothing, the game state's fields on either side of the
// variables included (a write one past the end lands inside the game state, where the address
// sanitizer does not see it).
TEST_F(FlowCommands, TheVariableCommandsReachTheLastVariableAndNoFurther) {
    // These two assertions pin the layout the test relies on. If a field were put between the
    // variables and their neighbours, the marks would no longer lie where a write one step outside
    // lands, and the build stops instead of the test passing for nothing.
    static_assert(
        offsetof(GameState, vars) == offsetof(GameState, standOffsetY) + sizeof(GameState::standOffsetY),
        "the field before the variables");
    static_assert(offsetof(GameState, savedWait) == offsetof(GameState, vars) + sizeof(GameState::vars),
                  "the field after the variables");
    GameState& gs = g_gameState;
    const platform::LocalTime& t = clock.localTime;
    // Each call: count arguments, the variable's number at varAt, the others all `other`.
    struct Command {
        const char* name;
        // For command 168 the other argument is the value to store, 77. For command 41 the others
        // are -1, so only the part of the time under test is written.
        int id, count, varAt, other;
        int written;  // what the command leaves in the variable; for the query, what it answers
    };
    // Command 169 answers with 55 only because the loop puts 55 into the variable first. Command
    // 41 is tried at its first and its sixth argument, so the check is seen to cover both ends of
    // its list.
    const Command commands[] = {
        {"168 set", 168, 2, 0, 77, 77},
        {"169 get", 169, 1, 0, 0, 55},
        {"41 the clock, the year", 41, 6, 0, -1, t.year},
        {"41 the clock, the second", 41, 6, 5, -1, t.second},
    };
    // Two different marks, laid in the fields on either side of the variables before the call and
    // looked for after it.
    const int kBefore = 0x5EB0, kAfter = 0x5EAF;
    for (const Command& command : commands) {
        const CommandInfo* row = FindCommand(command.id);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->handler, nullptr);
        // The braces turn GS_VARS into an int, because the list needs one type for its four
        // numbers. With 1000 variables they are 0, 999, -1 and 1000.
        for (int var : {0, GS_VARS - 1, -1, int{GS_VARS}}) {
            // The two routes test two guards: through Call the dispatcher's check stops a bad
            // index first, so the handler's own guard is reached only by calling it directly.
            for (const bool atTheRow : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << command.name << ", variable " << var
                             << (atTheRow ? ", at the command's row" : ", as the script calls it"));
                const bool inside = var >= 0 && var < GS_VARS;
                ResetGameStateBlock(gs);
                // The marks are laid after the reset, which would otherwise overwrite them.
                gs.standOffsetY[GS_STANDS - 1] = kBefore;
                gs.savedWait = kAfter;
                // Only an inside number is prepared; filling the variable at -1 or 1000 would make
                // the test itself write over a neighbouring field.
                if (row->query && inside) gs.vars[var] = command.written;
                // For the clock's second and variable 999 this gives -1, -1, -1, -1, -1, 999: the
                // others first, then the number under test in its place.
                std::vector<int> values(size_t(command.count), command.other);
                values[size_t(command.varAt)] = var;
                int result;
                if (atTheRow) {
                    // Builds by hand what the dispatcher would pass on. The call is zeroed first,
                    // so values beyond count are 0, and the text pointers lead to the shared
                    // string buffers though these commands take no text.
                    CommandCall call = {};
                    call.id = command.id;
                    call.count = static_cast<int>(values.size());
                    for (size_t i = 0; i < values.size(); ++i)
                        call.value[i] = values[i];
                    for (int i = 0; i < COMMAND_STRING_BUFFERS; ++i)
                        call.text[i] = g_commandStrings[i];
                    result = row->handler(*main, call);
                } else {
                    testing::internal::CaptureStderr();
                    result = Call(command.id, values);
                    testing::internal::GetCapturedStderr();
                }
                if (row->query) {
                    // A query outside the variables answers 0. The 55 of the query's row cannot be
                    // mistaken for that.
                    EXPECT_EQ(result, inside ? command.written : 0);
                } else if (inside) {
                    EXPECT_EQ(gs.vars[var], command.written);
                }
                EXPECT_EQ(gs.standOffsetY[GS_STANDS - 1], kBefore) << "the field before the variables";
                EXPECT_EQ(gs.savedWait, kAfter) << "the field after the variables";
                int changed = 0;
                // Counts the variables other than the one named that are no longer 0 after the
                // reset. With a number outside, i never equals var, so the whole array has to be
                // 0.
                for (int i = 0; i < GS_VARS; ++i)
                    changed += i != var && gs.vars[i] != 0;
                EXPECT_EQ(changed, 0) << "another variable was written";
            }
        }
    }
}

// The report is made once for each command, not once for each bad index: 1000 and 2000 for command
// 168 give one line, with the first number, and command 171 has a line of its own.
TEST_F(FlowCommands, AnIndexOutsideNamesItsCommandOnce) {
    testing::internal::CaptureStderr();
    Call(168, {1000, 1});
    Call(168, {2000, 1});
    Call(171, {-3});
    Call(171, {1000});
    // A good index after two bad ones still works and adds nothing to the log; the report is
    // silenced, not the command.
    Call(168, {5, 1});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "command 168 (CMain::CmdSetVar): argument 0, index 1000, is outside its table; the command is "
              "ignored\n"
              "command 171 (CMain::CmdGetFlag): argument 0, index -3, is outside its table; the command is "
              "ignored\n");
    EXPECT_EQ(g_gameState.vars[5], 1);
}

// Sends a value through each kind of persistent array, clears the memory and loads the file, so
// what is read back can only have come from the commands' own writes.
TEST_F(FlowCommands, PersistentArraysAreWrittenToTheConfiguration) {
    Call(170, {12, 5});
    Call(172, {1, 1});
    Call(174, {1, 1});
    Call(176, {0, 1});
    Call(178, {2, 1});
    // Meeting event 0 sets its state to 2, so the file has to hold this beside the 1 that command
    // 178 gave event 2.
    Call(22, {0});
    for (int32_t* array : {g_cgSeen, g_bgmHeard, g_replaySeen})
        array[0] = array[1] = 0;
    g_flags[12] = 0;
    g_eventStates[0] = g_eventStates[2] = 0;
    // The working folder is still the test's own, so this reads the file left by the last of the
    // six calls, which has to hold the changes of the earlier ones too.
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_flags[12], 5);
    EXPECT_EQ(g_cgSeen[1], 1);
    EXPECT_EQ(g_bgmHeard[1], 1);
    EXPECT_EQ(g_replaySeen[0], 1);
    EXPECT_EQ(g_eventStates[2], 1);
    EXPECT_EQ(g_eventStates[0], 2);
    // The entries no command touched. A value loaded into the wrong array or one place off would
    // make the sum differ from 0.
    EXPECT_EQ(g_cgSeen[0] + g_bgmHeard[0] + g_replaySeen[1] + g_eventStates[1], 0);
}

// A picture unlocked, a track first heard, an event met or a flag that lasts, while "Save\Config.dat"
// cannot be written (its place is taken by a folder that is not empty, so the write's last step fails,
// as on a full disk): each is said on screen in the edition's language, once; the same call again
// changes nothing and says nothing. The log names the file once for them all.
std::vector<std::pair<std::string, int>> g_notices;
TEST_F(FlowCommands, WhatBecomesKnownWhileTheSettingsCannotBeWrittenIsSaidOnScreen) {
    // The function captures nothing, so it stores the notices in the variable outside the test; it
    // is taken out again at the end.
    SetSaveMessageRecorder([](const char* text, int isError) { g_notices.push_back({text, isError}); });
    ASSERT_TRUE(platform::MakeFolder(dir.file("Save/Config.dat")));
    ASSERT_TRUE(testsupport::WriteFile(dir.file("Save/Config.dat/inside"), "x"));
    // Exactly one notice, marked as an error with 1. Comparing whole lists also catches a second
    // notice for the same change.
    const std::vector<std::pair<std::string, int>> once = {{GetEdition().Text(TEXT_CONFIG_SAVE_FAILED), 1}};
    const struct {
        const char* what;
        int id;
        std::vector<int> values;
        // Whether the change was made in memory. A failed write must not undo it: the picture or
        // track stays known in the running game.
        std::function<bool()> known;
    } rows[] = {
        {"99 a background shown for the first time", 99, {1, 0, 0, 0, 0}, [] { return g_cgSeen[1] == 1; }},
        {"172 a picture unlocked", 172, {0, 1}, [] { return g_cgSeen[0] == 1; }},
        {"193 a track first heard", 193, {1, 100, 0}, [] { return g_bgmHeard[1] == 1; }},
        {"194 a second track first heard", 194, {0, 100, 0}, [] { return g_bgmHeard[0] == 1; }},
        {"174 a track marked heard", 174, {0, 1}, [] { return g_bgmHeard[0] == 1; }},
        {"22 an event met", 22, {2}, [] { return g_eventStates[2] == 2; }},
        {"178 an event's state", 178, {1, 1}, [] { return g_eventStates[1] == 1; }},
        {"176 a scene replayed", 176, {1, 1}, [] { return g_replaySeen[1] == 1; }},
        {"170 a flag that lasts", 170, {3, 1}, [] { return g_flags[3] == 1; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (int32_t* array : {g_cgSeen, g_bgmHeard, g_replaySeen})
            array[0] = array[1] = 0;
        g_eventStates[0] = g_eventStates[1] = g_eventStates[2] = 0;
        g_flags[3] = 0;
        // No track is current when a row starts, so the two music rows do not depend on what an
        // earlier one played.
        g_gameState.bgmA = g_gameState.bgmB = -1;
        g_notices.clear();
        testing::internal::CaptureStderr();
        Call(row.id, row.values);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(row.known());
        EXPECT_EQ(g_notices, once);
        // The log names the file at its first failure only, while its writes keep failing.
        EXPECT_EQ(log.find("Config.dat") != std::string::npos, &row == &rows[0]) << log;
        g_notices.clear();
        testing::internal::CaptureStderr();
        // The same call with the state it left behind: nothing changes, so no write is tried and
        // no notice appears, although the file still cannot be written.
        Call(row.id, row.values);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_notices.empty()) << "nothing new is known";
        // Removes what the commands put on screen, such as the background of command 99, before
        // the next row.
        KillEverything();
    }
    SetSaveMessageRecorder(nullptr);
}

// Command 13 through the runner: the frames its wait lasts under clicks, skipping and auto mode.
TEST_F(FlowCommands, TimedWaitsEndByTimeClickSkipOrAutoMode) {
    // Auto mode's time follows the speed setting, in whole numbers with the multiplication first:
    // a speed of 12 would give 20 * 150 / 20 + 1 = 151 frames.
    const int autoFrames = (32 - g_config.autoSpeed) * 150 / 20 + 1;
    const struct Case {
        const char* what;
        int time, clickMode;
        int clickAt, skipAt;  // the frame of the click or of skipping, -1 none
        bool autoMode;
        int frames;  // the frame whose test ends the wait, -1 none within 2000
    } cases[] = {
        {"1 is a frame", 1, 1, -1, -1, false, 1},
        {"100 is 60 frames", 100, 0, -1, -1, false, 60},
        {"a click ends mode 0", 100, 0, 5, -1, false, 5},
        {"a click does not end mode 1", 100, 1, 5, -1, false, 60},
        {"skipping ends mode 1", 100, 1, -1, 7, false, 7},
        {"neither ends mode 2", 100, 2, 5, 7, false, 60},
        {"no time, mode 0: a click", 0, 0, 9, -1, false, 9},
        {"no time, mode 0: auto mode's time", 0, 0, -1, -1, true, autoFrames},
        {"no time, mode 0: skipping", -5, 0, -1, 4, false, 4},
        {"no time, mode 1: no click", 0, 1, 9, -1, false, -1},
        {"no time, mode 1: skipping", 0, 1, 9, 30, false, 30},
        {"no time, mode 2: skipping", 0, 2, 9, 30, false, 30},
        {"no time, mode 2: nothing else", 0, 2, 9, -1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case expected never to end leaves its timer running, so the wait is put back before
        // the next one.
        g_wait = SWAIT_RUN;
        g_mode = c.autoMode ? GMODE_AUTO : GMODE_PLAY;
        testing::internal::CaptureStderr();
        Call(13, {c.time, c.clickMode});
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(g_wait, SWAIT_TIMER);
        int ended = -1;
        // Frames are counted from 1, so a wait of 60 ends in the 60th call. The limit of 2000
        // stands for "never" and lies above auto mode's longest time here, 241 frames at speed 0.
        for (int frame = 1; frame <= 2000 && ended < 0; ++frame) {
            // A click lasts one frame, while skipping, once begun, stays on to the end of the
            // case.
            s_clicked = frame == c.clickAt;
            // The second test is needed because -1 means no skipping, and any frame number is
            // greater than -1.
            g_skip = frame >= c.skipAt && c.skipAt >= 0;
            main->UpdateScript();
            // No script is loaded, so when the timer ends there is nothing that could start
            // another wait and hide the end.
            if (g_wait != SWAIT_TIMER) ended = frame;
        }
        s_clicked = 0;
        g_skip = 0;
        EXPECT_EQ(ended, c.frames);
    }
    g_mode = GMODE_PLAY;
}

// Three waits that no click can end, with time 0 or below and mode 1 or 2, give a single line in
// the log.
TEST_F(FlowCommands, AWaitWithoutEndIsSaidOnce) {
    testing::internal::CaptureStderr();
    Call(13, {0, 2});
    Call(13, {-1, 2});
    Call(13, {0, 1});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        said,
        "command 13 (CMain::CmdWait): a wait without time that no click ends has no end; skipping ends it\n");
}

// Needs no fixture, as the formatter works only on its arguments. It returns 1 when the
// conversions were carried out and 0 when the format was copied as it stands.
TEST(DebugFormat, IntegerConversionsOnlyWithinTheBuffer) {
    // Chosen to show the conversions' edges: -2 becomes FFFFFFFE under %X, 255 becomes -1 under
    // %hhd as a signed byte, and 65 is the letter A under %c.
    const int values[DEBUG_FORMAT_VALUES] = {1, -2, 255, 65, 5, 6, 7, 8};
    const std::string nine = "%d%d%d%d%d%d%d%d%d";
    const struct Case {
        const char* format;
        // With a result of 0 this is the format itself, since one conversion that is not accepted
        // leaves the whole text unformatted.
        const char* text;
        int formatted;
    } cases[] = {
        {"plain", "plain", 1},
        {"%d %i %u", "1 -2 255", 1},
        {"%x %X %o %c", "1 FFFFFFFE 377 A", 1},
        {"%5d|%-4d|%+d|%05d", "    1|-2  |+255|00065", 1},
        {"%ld %hd %hhd %.3d", "1 -2 -1 065", 1},
        {"100%% %d", "100% 1", 1},
        {"%d%d%d%d%d%d%d%d", "1-2255655678", 1},
        {nine.c_str(), nine.c_str(), 0},  // a ninth conversion has no value
        {"%s", "%s", 0},
        {"%d %f", "%d %f", 0},
        {"%n", "%n", 0},
        {"%*d", "%*d", 0},
        {"%lld", "%lld", 0},
        {"%1$d", "%1$d", 0},
        {"%p", "%p", 0},
        {"ends with %", "ends with %", 0},
        {"%99999d", "%99999d", 0},
    };
    for (const Case& c : cases) {
        char out[DEBUG_TEXT_SIZE];
        EXPECT_EQ(FormatDebugText(out, sizeof out, c.format, values), c.formatted) << c.format;
        EXPECT_STREQ(out, c.text) << c.format;
    }
    // A result longer than the buffer is cut, never through a double-byte character.
    char out[DEBUG_TEXT_SIZE];
    const int wide[DEBUG_FORMAT_VALUES] = {7, 7, 7, 7, 7, 7, 7, 7};
    // Each conversion makes 999 spaces and a 7, 8000 characters in all. The buffer keeps 1023 and
    // the closing zero: 999 spaces, the 7 and 23 spaces of the second number. The result is still
    // 1, as being cut is not a failure.
    EXPECT_EQ(FormatDebugText(out, sizeof out, "%1000d%1000d%1000d%1000d%1000d%1000d%1000d%1000d", wide), 1);
    EXPECT_EQ(std::string(out), std::string(999, ' ') + "7" + std::string(23, ' '));
    // After 1022 letters one byte is left before the closing zero. The double-byte character needs
    // two, so it is dropped whole and the number after it is lost too.
    const std::string kana = std::string(1022, 'k') + "\x82\xA0%d";
    EXPECT_EQ(FormatDebugText(out, sizeof out, kana.c_str(), values), 1);
    EXPECT_EQ(std::string(out), std::string(1022, 'k'));
    // A plain text that is too long is cut the same way.
    const std::string longPlain = std::string(1022, 'p') + "\x82\xA0%s";
    // The %s makes this format one to copy as it stands, hence the 0, but the copy keeps to the
    // same limit and ends at 1022 letters.
    EXPECT_EQ(FormatDebugText(out, sizeof out, longPlain.c_str(), values), 0);
    EXPECT_EQ(std::string(out), std::string(1022, 'p'));
}

}  // namespace
