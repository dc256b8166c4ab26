/*
 * Drives the game's start-up, first frame, window events and shutdown against game data that
 * TestGame builds, and judges them by what they leave behind: recorded step names, message-box
 * requests, stderr text and the controller's globals. Most cases load the data, construct a
 * CZeral, call Init and end with ExitInstance, which is needed after a failed Init too, because
 * the shutdown has to run from wherever the start stopped. A box hook answers in the player's
 * place, so its return value steers whether a start goes on, retries or ends. The steps, the hook
 * and the globals are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anime/anime_manager.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/notice_dialog.h"
#include "game/controller/script.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/decode.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "platform/window.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/visual/mouse_cursor.h"
#include "tests/game/controller/main/test_game.h"
#include "tests/support/script_args.h"

namespace {

// Names of the steps reported so far, in order. Tests clear it again between start-up and shutdown
// so that each half can be compared with its own list.
std::vector<std::string> g_steps;

// The recorder receives nothing but the name, so the list it appends to has to be a global. The
// name is copied into a string, so the pointer need only last for the call.
void Record(const char* name) {
    g_steps.push_back(name);
}

// The vector is compared as a whole, so a missing, extra or swapped step fails the test. "event
// chart, mode icon" is a single step whose name contains a comma.
const std::vector<std::string> kStartup = {
    "timer and random", "defaults",      "save folder",
    "configuration",    "main window",   "rotation tables",
    "archives",         "input",         "sound",
    "drawing",          "managers",      "sound cache",
    "window position",  "show window",   "full screen",
    "loading picture",  "lists",         "system animations",
    "system sounds",    "game state",    "save headers",
    "mouse cursor",     "first script",  "bars",
    "save panels",      "settings menu", "event chart, mode icon",
    "font list",
};

// Expected in full after an early failure as well: a start that stops at "archives", long before
// sound or drawing, still reports these same steps. A new shutdown step therefore has to cope with
// parts that were not built.
const std::vector<std::string> kShutdown = {
    "shutdown: pending objects",
    "shutdown: window position",
    "shutdown: configuration",
    "shutdown: read marks",
    "shutdown: backlog",
    "shutdown: snapshots",
    "shutdown: lists",
    "shutdown: system voice",
    "shutdown: script",
    "shutdown: object manager",
    "shutdown: sound cache",
    "shutdown: animation and picture caches",
    "shutdown: sound",
    "shutdown: drawing",
    "shutdown: main window",
    "shutdown: input",
    "shutdown: archives",
    "shutdown: backlog and snapshot lists",
    "shutdown: main window object",
    "shutdown: rotation tables",
    "shutdown: game data",
};

// Throws away whatever is queued until PollEvent returns false. Events left by an earlier test or
// by window creation would otherwise be taken for the ones a test is about.
void DrainEvents() {
    platform::WindowEvent event;
    while (platform::PollEvent(event)) {
    }
}

// An archive of a header's worth of bytes, whose directory lies past its end.
bool WriteHeaderOnlyArchive(const std::string& path) {
    // The length 8 is given explicitly because the literal holds zero bytes; without it the string
    // would stop after "PAC". With 24 filler bytes the file is 32 bytes long, and four fillers
    // read as an integer give 0x78787878, far beyond that length.
    return testsupport::WriteFile(path, std::string("PAC\0\1\0\0\0", 8) + std::string(24, 'x'));
}

// The lines of a log that name the file, in quotes.
std::string LinesNaming(const std::string& log, const std::string& file) {
    // Returns the matching lines with their newlines, so a caller can compare the result with the
    // exact text expected and catch a second mention. An empty log skips the loop, so size() - 1
    // is not evaluated at zero.
    std::string lines;
    for (size_t start = 0; start < log.size();) {
        // A last line without a newline makes find return npos, which the minimum turns into the
        // last index. For "a\nb" the ends are 1 and 2, giving the lines "a\n" and "b".
        const size_t end = std::min(log.find('\n', start), log.size() - 1);
        const std::string line = log.substr(start, end + 1 - start);
        // The quotes belong to the search, so a longer file name that merely contains this one
        // does not match.
        if (line.find("\"" + file + "\"") != std::string::npos) lines += line;
        start = end + 1;
    }
    return lines;
}

// Isolates the tests from one another's globals. Tests that need game data call Load themselves;
// those that exercise a lone window or controller leave it out.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        SetStepRecorder(Record);
        DrainEvents();
    }
    // Also cleans up after a test that a failed ASSERT ended before ExitInstance. After a normal
    // exit g_main is already null and the delete does nothing.
    void TearDown() override {
        SetStepRecorder(nullptr);
        // The hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook is removed before the remaining clean-up.
        platform::SetBoxHook(nullptr);
        delete g_main;
        InstallController(nullptr);
        FreeGameData();
    }

    // Builds the game and reads its data as the entry does.
    void Load() {
        // Build writes the game that LoadGameData then reads, so the order is fixed. Settings such
        // as firstScript, missing and description have to be made on the game before Load is
        // called.
        std::string error;
        ASSERT_TRUE(game.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
    }

    // A fresh one for each test, since gtest constructs a new fixture every time. It outlives the
    // test body, so its folder can still be examined after the app has shut down.
    gametest::TestGame game;
};

TEST_F(MainTest, StartUpAndShutdownRunInTheirOrderAndWriteTheFiles) {
    game.firstScript = gametest::ScriptCalling({5});
    Load();
    {
        // The inner block destroys the app before the shutdown list is compared, so the checks
        // below it see the state after the destructor too.
        CZeral app;
        ASSERT_EQ(app.Init(""), 1);
        EXPECT_EQ(g_steps, kStartup);
        ASSERT_NE(g_main, nullptr);
        // The first script is loaded but has not run yet: that takes a frame, and Update has not
        // been called.
        EXPECT_EQ(g_wait, SWAIT_RUN);
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_STREQ(g_gameState.scriptName, "Start.bin");
        EXPECT_NE(g_main->modeIcon, nullptr);  // the message icons live from start-up, before any window
        // The game's pointer in the settings' mode; commands 15 and 16 let the script show and hide it.
        ASSERT_NE(g_main->cursor, nullptr);
        EXPECT_EQ(g_main->cursor->id, g_config.cursorMode);
        EXPECT_EQ(g_main->cursor->layer, LAYER_CURSOR);
        EXPECT_EQ(g_main->cursor->shown, 0);
        // Commands 15 and 16 are dispatched directly with an empty argument list, without going
        // through a script.
        const ScriptArgs none = testsupport::MakeScriptArgs({}, {});
        g_main->Dispatch(15, &none);
        EXPECT_EQ(g_main->cursor->shown, 1);
        g_main->Dispatch(16, &none);
        EXPECT_EQ(g_main->cursor->shown, 0);
        EXPECT_EQ(g_messageWindow, nullptr);
        ASSERT_NE(g_mainWindow, nullptr);
        EXPECT_TRUE(g_mainWindow->IsWindow());
        int w = 0, h = 0;
        g_mainWindow->GetWindow()->GetClientSize(w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        // The fifteen system animations, one cache reference each.
        for (int i = 0; i < SYSANIME_COUNT; ++i)
            EXPECT_NE(g_systemAnimes[i], nullptr) << g_systemAnimeNames[i];
        ASSERT_NE(g_animeManager, nullptr);
        // An exact total, so it also fails if start-up keeps a reference to some further animation
        // or takes one of these twice.
        EXPECT_EQ(g_animeManager->GetTotalRefs(), SYSANIME_COUNT);

        // Drops the start-up steps so that the comparison after the block sees the shutdown alone.
        g_steps.clear();
        // Queued before Run so that the loop finds a reason to return.
        platform::PostQuit(0);
        app.Run();
        app.ExitInstance();
        EXPECT_EQ(g_main, nullptr);
    }
    // Compared only now, after both ExitInstance and the destructor: a step run a second time by
    // the destructor would lengthen the list and fail here.
    EXPECT_EQ(g_steps, kShutdown);
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_EQ(g_systemPack, nullptr);
    EXPECT_EQ(g_animeManager, nullptr);
    for (CAnime* anime : g_systemAnimes)
        EXPECT_EQ(anime, nullptr);
    EXPECT_TRUE(platform::FileExists(game.file("Save/Config.dat")));
    EXPECT_TRUE(platform::FileExists(game.file("Save/Script.dat")));
}

TEST_F(MainTest, AMissingSystemAnimationIsNamedAndEndsStartUpThroughTheShutdown) {
    for (const char* member : {"SaveMenu.ani", "NewIcon.ani", "DayWindow.ani"}) {
        SCOPED_TRACE(member);
        // Each round builds its own game, lacking one member; the fixture's game is not built in
        // this test.
        gametest::TestGame broken;
        broken.missingMembers = {member};
        std::string error;
        ASSERT_TRUE(broken.Build(&error)) << error;
        ASSERT_EQ(LoadGameData(), 1);
        // Steps of the previous round's shutdown are still in the list at this point.
        g_steps.clear();
        std::vector<platform::BoxRequest> boxes;
        platform::SetBoxHook([&](const platform::BoxRequest& request) {
            boxes.push_back(request);
            return platform::ANSWER_OK;
        });
        CZeral app;
        EXPECT_EQ(app.Init(""), 0);
        // One box means the start stops at the first animation that fails and does not go on to
        // ask about others.
        ASSERT_EQ(boxes.size(), 1u);
        // "アニメ(<member>)の初期化に失敗しました", over the game's window, with the OK button only.
        EXPECT_EQ(boxes[0].text,
                  "\xE3\x82\xA2\xE3\x83\x8B\xE3\x83\xA1(" + std::string(member) +
                      ")\xE3\x81\xAE\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x81\xAB"
                      "\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F");
        EXPECT_TRUE(boxes[0].owned);
        EXPECT_EQ(boxes[0].type, platform::BOX_OK);
        // The failing step is the last one recorded, so nothing later in the start-up list was
        // begun.
        EXPECT_EQ(g_steps.back(), "system animations");
        g_steps.clear();
        app.ExitInstance();
        EXPECT_EQ(g_steps, kShutdown);
        EXPECT_EQ(g_animeManager, nullptr);
        for (CAnime* anime : g_systemAnimes)
            EXPECT_EQ(anime, nullptr);
        EXPECT_TRUE(platform::FileExists(broken.file("Save/Config.dat")));
        // The hook refers to this round's boxes, which are about to go out of scope.
        platform::SetBoxHook(nullptr);
        // Releases this round's data before the next LoadGameData. TearDown calls it once more, so
        // it has to accept being called with nothing loaded.
        FreeGameData();
    }
}

TEST_F(MainTest, TheFirstFrameRunsTheScriptUntilItEnds) {
    // Commands refused for an index outside its table (this game has no event groups).
    game.firstScript = gametest::ScriptCalling({4, 23, 4});
    Load();
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    // Capturing starts after Init, which keeps start-up messages out of the log examined here.
    testing::internal::CaptureStderr();
    g_main->Update();
    std::string log = testing::internal::GetCapturedStderr();
    // Each refused command says so once, whatever the number of calls.
    EXPECT_NE(log.find("command 4 (CMain::CmdEventSheet)"), std::string::npos) << log;
    EXPECT_NE(log.find("command 23 (CMain::CmdGetEventGroupValue)"), std::string::npos) << log;
    // The first and the last match being at the same position proves there is exactly one; the
    // presence check above rules out that both are npos.
    EXPECT_EQ(log.find("command 4 ("), log.rfind("command 4 ("));
    // A single Update carried the script through its three calls to its end.
    EXPECT_EQ(g_wait, SWAIT_IDLE);
    // The block left at the end is marked read.
    EXPECT_TRUE(g_main->script->IsBlockRead(0));
    app.ExitInstance();
}

TEST_F(MainTest, AFirstScriptThatCannotBeLoadedIsNamedOnStderr) {
    game.description = gametest::DefaultDescription();
    std::string::size_type at = game.description.find("\"Start.bin\"");
    // 11 is the length of "Start.bin" with its two quotes, 9 + 2. The quotes are matched so that
    // only the whole name is replaced; had the name not been found, replace would throw.
    game.description.replace(at, 11, "\"Missing.bin\"");
    Load();
    CZeral app;
    testing::internal::CaptureStderr();
    // Unlike a missing required archive, a missing first script does not fail Init, so the
    // complaint appears only in the captured text.
    ASSERT_EQ(app.Init(""), 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("script: cannot load \"Missing.bin\""), std::string::npos) << log;
    // The game starts blank: the first frame finds the machine empty and the script idle.
    g_main->Update();
    EXPECT_EQ(g_wait, SWAIT_IDLE);
    app.ExitInstance();
}

TEST_F(MainTest, AMissingRequiredArchiveAsksAndCancelEndsStartUpThroughTheShutdown) {
    // Archives are listed by name without the .pac extension.
    game.missing = {"Face"};
    Load();
    std::vector<platform::BoxRequest> boxes;
    platform::SetBoxHook([&](const platform::BoxRequest& request) {
        boxes.push_back(request);
        return platform::ANSWER_CANCEL;
    });
    CZeral app;
    EXPECT_EQ(app.Init(""), 0);
    // Cancel is final: the archive is not asked about a second time.
    ASSERT_EQ(boxes.size(), 1u);
    // The system record's text and caption, shown in UTF-8.
    EXPECT_EQ(boxes[0].text,
              "\xE3\x82\xA2\xE3\x83\xBC\xE3\x82\xAB\xE3\x82\xA4\xE3\x83\x96\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81"
              "\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93");
    EXPECT_EQ(boxes[0].caption, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0");
    EXPECT_TRUE(boxes[0].owned);
    // The mask isolates the icon bits, so this line does not depend on which button flags are
    // combined with them.
    EXPECT_EQ(boxes[0].type & platform::BOX_ICONS, platform::BOX_ICON_WARNING);
    // "archives" is the seventh start-up step, so input, sound and drawing were not reached when
    // the shutdown below runs.
    EXPECT_EQ(g_steps.back(), "archives");
    g_steps.clear();
    app.ExitInstance();
    EXPECT_EQ(g_steps, kShutdown);
    // The configuration is written even though the start was cancelled, since its step comes
    // before the archives.
    EXPECT_TRUE(platform::FileExists(game.file("Save/Config.dat")));
}

// A missing archive is named on stderr once, the required one asked about twice as well as the
// optional one that only leaves the game without its voices; the update archives, missing as a rule,
// are not named.
TEST_F(MainTest, AMissingArchiveIsNamedOnStderrOnceRequiredOrNot) {
    game.missing = {"Face", "Voice"};
    Load();
    int asked = 0;
    platform::SetBoxHook([&](const platform::BoxRequest&) {
        // The first answer is OK, which makes the game look again, and the second is Cancel. The
        // missing archive is thus looked for twice, which is what could name it twice on stderr.
        return ++asked < 2 ? platform::ANSWER_OK : platform::ANSWER_CANCEL;
    });
    testing::internal::CaptureStderr();
    CZeral app;
    EXPECT_EQ(app.Init(""), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, 2);
    // Counts occurrences by searching again one character past each match.
    auto count = [&err](const std::string& what) {
        int n = 0;
        for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\"Face.pac\" is not found"), 1) << err;
    EXPECT_EQ(count("\"Voice.pac\" is not found"), 1) << err;
    EXPECT_EQ(count("Update"), 0) << err;
    // This archive is present; it guards against messages about archives that were found.
    EXPECT_EQ(count("\"Stand.pac\""), 0) << err;
    app.ExitInstance();
}

// A damaged archive is named as such, once, and not as missing as well: the optional one is left out,
// and the required one still asks, again after OK retried it, until Cancel ends the start.
TEST_F(MainTest, ADamagedArchiveIsNamedOnStderrOnceRequiredOrNot) {
    Load();
    // An optional archive that is only a header's worth of bytes and a required one mounted after it,
    // cut short (its directory at the end is gone).
    const std::string visual = game.file("Visual.pac");
    const std::string bytes = testsupport::ReadFile(visual);
    // An unreadable file would come back empty, and cutting that short would test a different kind
    // of damage.
    ASSERT_FALSE(bytes.empty());
    // Keeps the first two thirds: 3000 bytes become 2000. The beginning stays intact while the end
    // is lost.
    ASSERT_TRUE(testsupport::WriteFile(visual, bytes.substr(0, bytes.size() * 2 / 3)));
    ASSERT_TRUE(WriteHeaderOnlyArchive(game.file("Bgm.pac")));
    int asked = 0;
    platform::SetBoxHook([&](const platform::BoxRequest&) {
        return ++asked < 2 ? platform::ANSWER_OK : platform::ANSWER_CANCEL;
    });
    testing::internal::CaptureStderr();
    CZeral app;
    EXPECT_EQ(app.Init(""), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, 2);
    // The comparison covers all lines naming the file, so a repeat after the retry or an added "is
    // not found" line would fail it.
    for (const char* name : {"Bgm.pac", "Visual.pac"})
        EXPECT_EQ(LinesNaming(err, name),
                  "archives: \"" + std::string(name) + "\" is damaged and is not mounted\n")
            << err;
    app.ExitInstance();
}

// An update archive joins every group of archives in turn: a damaged one is named once, and the game
// starts without it.
TEST_F(MainTest, ADamagedUpdateArchiveIsNamedOnStderrOnce) {
    Load();
    // Takes the last update archive of the edition; the table holds names without the extension.
    const std::string name = std::string(GetEdition().updateArchives[EDITION_UPDATE_ARCHIVES - 1]) + ".pac";
    ASSERT_TRUE(WriteHeaderOnlyArchive(game.file(name)));
    int asked = 0;
    platform::SetBoxHook([&](const platform::BoxRequest&) {
        ++asked;
        // Cancel would end the start, so a box raised by mistake shows both in the count and in
        // Init's result.
        return platform::ANSWER_CANCEL;
    });
    testing::internal::CaptureStderr();
    CZeral app;
    EXPECT_EQ(app.Init(""), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, 0);
    const std::string line = "archives: \"" + name + "\" is damaged and is not mounted\n";
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    // The search resumes just past the expected line, so a second mention by a later group of
    // archives is caught.
    EXPECT_EQ(err.find(name, at + line.size()), std::string::npos) << err;
    // The first "damaged" in the log has to be the one inside this line, which rules out an
    // earlier report about another file.
    EXPECT_EQ(err.find("damaged"), at + line.find("damaged")) << err;
    app.ExitInstance();
}

TEST_F(MainTest, OkRetriesTheArchiveInTheProgramFolder) {
    game.missing = {"Stand"};
    Load();
    int asked = 0;
    platform::SetBoxHook([&](const platform::BoxRequest&) {
        // The player puts the archive in place before answering the second time.
        if (++asked == 2) {
            game.missing.clear();
            std::string error;
            // An archive holding one file of one byte is enough here: start-up needs it to be
            // mountable and asks nothing of its contents.
            EXPECT_TRUE(game.WriteArchive("Stand", {{"Readme.txt", {'x'}}}, &error)) << error;
        }
        return platform::ANSWER_OK;
    });
    CZeral app;
    EXPECT_EQ(app.Init(""), 1);
    EXPECT_EQ(asked, 2);
    app.ExitInstance();
}

TEST_F(MainTest, ClosingTheWindowAsksAndNoKeepsTheGame) {
    Load();
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    // Removes what creating the window queued, so that the first event polled after the answer can
    // only stem from the close request.
    DrainEvents();
    struct Case {
        int answer;
        // The refusal comes first because the acceptance posts a quit event.
        bool quits;
    } cases[] = {{platform::ANSWER_NO, false}, {platform::ANSWER_YES, true}};
    for (const Case& c : cases) {
        platform::BoxRequest seen;
        platform::SetBoxHook([&](const platform::BoxRequest& request) {
            seen = request;
            return c.answer;
        });
        // Reset for each case, since a refusal leaves it at 1 and the check below has to see what
        // this answer did.
        g_ignoreInput = 0;
        platform::WindowEvent close;
        close.kind = platform::WindowEvent::CLOSE;
        close.window = g_mainWindow->GetWindow();
        CApp::DispatchEvent(close);
        // rawText is held against the edition's own string, while text below is the same question
        // in UTF-8.
        EXPECT_EQ(seen.rawText, GetEdition().Text(TEXT_CONFIRM_QUIT));
        // "ゲームを終了しますか？" with the game's caption.
        EXPECT_EQ(seen.text,
                  "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3"
                  "\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F");
        EXPECT_EQ(seen.caption, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0");
        // Dismissing the box with Escape counts as No, so the game is kept.
        EXPECT_EQ(seen.escapeAnswer, platform::ANSWER_NO);
        EXPECT_EQ(g_ignoreInput, c.quits ? 0 : 1);
        platform::WindowEvent next;
        // The quit event has to be the very next one. An empty queue makes PollEvent false, and
        // next.kind is then not read.
        bool quit = platform::PollEvent(next) && next.kind == platform::WindowEvent::QUIT;
        EXPECT_EQ(quit, c.quits);
        EXPECT_TRUE(g_mainWindow->IsWindow());  // never destroyed here
    }
    app.ExitInstance();
}

TEST_F(MainTest, WheelAndActivationReachTheGlobals) {
    // A bare window object, with neither data nor app behind it, is enough for handlers that only
    // set globals.
    CMainWindow window;
    // The notch arrives as a 16-bit value that has to be read as signed: 0xFF88 is 65416, and
    // 65416 - 65536 = -120.
    window.OnMouseWheel(0xFF88u);  // one notch toward the player
    EXPECT_EQ(g_wheelRaw, -120);
    // Notches add up, so without this reset the next one would give -120 + 120 = 0.
    g_wheelRaw = 0;  // the next poll took it
    window.OnMouseWheel(120u);
    EXPECT_EQ(g_wheelRaw, 120);
    // Before the drawing back-end exists activation only records itself.
    ASSERT_EQ(g_draw, nullptr);
    g_ignoreInput = 0;
    window.OnActivateApp(0);
    EXPECT_EQ(g_windowActive, 0);
    window.OnActivateApp(1);
    EXPECT_EQ(g_windowActive, 1);
    // With no drawing back-end, coming back does not set the flag; the next test shows the same
    // call with one.
    EXPECT_EQ(g_ignoreInput, 0);
}

TEST_F(MainTest, ComingBackSwallowsTheActivatingClick) {
    Load();
    CZeral app;
    ASSERT_EQ(app.Init(""), 1);
    ASSERT_NE(g_draw, nullptr);
    // Start-up may have changed the flag, so it is cleared to make the effect of each activation
    // visible.
    g_ignoreInput = 0;
    g_mainWindow->OnActivateApp(0);
    EXPECT_EQ(g_windowActive, 0);
    // Losing the activation leaves input alone; only the return sets the flag, and only once
    // g_draw exists.
    EXPECT_EQ(g_ignoreInput, 0);
    g_mainWindow->OnActivateApp(1);
    EXPECT_EQ(g_windowActive, 1);
    EXPECT_EQ(g_ignoreInput, 1);
    app.ExitInstance();
}

TEST_F(MainTest, TheNoticeCanBeDismissedForGood) {
    // Only the check button's answer, its id plus 0x10000, dismisses the notice for good; OK and
    // Cancel both leave it to appear again.
    struct Case {
        int answer;
        int dismissed;
    } cases[] = {{DIALOG_OK, 0}, {DIALOG_CANCEL, 0}, {0x10000 + NOTICE_CHECK_ID, 1}};
    // The base application is enough here: the notice needs no game data and no game window.
    CApp app;
    app.Init("");
    for (const Case& c : cases) {
        platform::BoxRequest seen;
        platform::SetBoxHook([&](const platform::BoxRequest& request) {
            seen = request;
            return c.answer;
        });
        // The configuration is global, so a dismissal from one case would otherwise carry over to
        // the next.
        SetConfigDefaults();
        ASSERT_EQ(g_config.noticeDismissed, 0);
        // Set going in so that the check after the notice can tell a restored value from one left
        // cleared.
        g_config.fullScreen = 1;
        CMain main;
        main.ShowNotice();
        EXPECT_EQ(g_config.noticeDismissed, c.dismissed);
        EXPECT_EQ(g_config.fullScreen, 1);  // restored after the notice
        EXPECT_NE(
            seen.text.find(
                "\xE7\x94\xBB\xE9\x9D\xA2\xE3\x81\xAE\xE6\x8F\x8F\xE7\x94\xBB\xE3\x81\xAB"
                "DirectX\xE3\x82\x92\xE4\xBD\xBF\xE7\x94\xA8\xE3\x81\x99\xE3\x82\x8B\xE8\xA8\xAD\xE5\xAE\x9A"
                "\xE3\x81\xA7\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"),
            std::string::npos);
        // Fatal on a mismatch because the next check indexes the second button.
        ASSERT_EQ(seen.buttons.size(), 2u);
        EXPECT_EQ(
            seen.buttons[1].text,
            "\xE4\xBB\x8A\xE5\xBE\x8C\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\xE3\x83\x89"
            "\xE3\x82\xA6\xE3\x82\x92\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x81\x97\xE3\x81\xAA\xE3\x81\x84");
    }
}

// Refused and locked commands both return 0, so the captured stderr is what tells them apart. It
// is compared in full, which also proves that the locked command 168 printed nothing.
TEST_F(MainTest, DispatchReportsEachCommandOnceAndNothingWhileLocked) {
    CMain main;
    // A variable and a flag outside their arrays: each command is refused and says so once.
    ScriptArgs args{};
    args.count = 1;
    // Far outside both tables, so no variable or flag is actually read.
    args.value[0] = 1000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(main.Dispatch(169, &args), 0);
    // The repeat is refused again but adds no second line.
    EXPECT_EQ(main.Dispatch(169, &args), 0);
    main.dispatchLock = 1;
    EXPECT_EQ(main.Dispatch(168, &args), 0);
    main.dispatchLock = 0;
    // A different command number still gets its own line: reports are limited per command, and the
    // lock has not silenced what follows it.
    EXPECT_EQ(main.Dispatch(171, &args), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "command 169 (CMain::CmdGetVar): argument 0, index 1000, is outside its table; the command is "
              "ignored\n"
              "command 171 (CMain::CmdGetFlag): argument 0, index 1000, is outside its table; the command is "
              "ignored\n");
}

}  // namespace
