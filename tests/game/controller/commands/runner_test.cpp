// The script runner, frame by frame, on compiled scripts: waits, timed waits, jumps, calls and
// returns, read marks, the headless fast-forward and the script's event handler.

#include <cstring>
#include <functional>

#include "scene/core/screen_effects.h"
#include "tests/game/controller/commands/command_fixture.h"

namespace commandtest {
namespace {

// Command numbers the scripts below use through stand-ins of their handlers.
enum {
    SET_VAR = 168,     // recorded
    WAIT_FOR = 200,    // makes the script wait for g_pendingWait
    MESSAGE = 164,     // recorded; waits for a click unless fast-forwarding
    CHOICE = 95,       // recorded; waits for the menu even while fast-forwarding
    END_HEADLESS = 34  // ends the fast-forward
};

int g_pendingWait = SWAIT_RUN;

int WaitFor(CMain& main, const CommandCall& call) {
    Record(main, call);
    g_wait = g_pendingWait;
    return 0;
}

int ChoiceWaits(CMain& main, const CommandCall& call) {
    Record(main, call);
    g_wait = SWAIT_CHOICE_MENU;
    return 0;
}

int EndHeadless(CMain& main, const CommandCall& call) {
    Record(main, call);
    if (g_headless) {
        g_headless = 0;
        main.loadSlot = -3;
    }
    return 0;
}

// The timed wait as its command sets it: time in 1/100 s (at least one frame), click mode.
int TimedWait(CMain& main, const CommandCall& call) {
    Record(main, call);
    main.timerFrames = call.value[0] * 3 / 5;
    if (call.value[0] > 0 && main.timerFrames == 0) main.timerFrames = 1;
    main.timerClickMode = call.value[1];
    main.autoCounter = 0;
    g_wait = SWAIT_TIMER;
    return 0;
}

int ChoiceButtons(CMain& main, const CommandCall& call) {
    Record(main, call);
    g_gameState.choiceHandlerLabel = call.value[0];
    g_wait = SWAIT_CHOICE_BUTTONS;
    return 0;
}

// Probe answers the tests steer.
int g_bgmPlaying = 0, g_bgmPosition = 0, g_musicObjects = 0, g_effectEnded = 0;
int g_textVoice = 0, g_textRevealed = 0;

int BgmPlaying(CObject*) {
    return g_bgmPlaying;
}
int BgmPosition(CObject*) {
    return g_bgmPosition;
}
int MusicObjects() {
    return g_musicObjects;
}
int EffectEndedProbe(int) {
    return g_effectEnded;
}
int TextVoice(CObject*) {
    return g_textVoice;
}
int TextRevealed(CObject*) {
    return g_textRevealed;
}
int Busy(CObject* object, int kind) {
    int bits = static_cast<TestObject*>(object)->busy;
    return kind == TWEEN_ANY ? bits != 0 : (bits >> kind) & 1;
}

class RunnerTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Stand(SET_VAR, Record);
        Stand(WAIT_FOR, WaitFor);
        g_bgmPlaying = g_bgmPosition = g_musicObjects = g_effectEnded = 0;
        g_textVoice = g_textRevealed = 0;
        g_waitProbes.bgmPlaying = BgmPlaying;
        g_waitProbes.bgmPositionMs = BgmPosition;
        g_waitProbes.musicObjects = MusicObjects;
        g_waitProbes.effectEnded = EffectEndedProbe;
        g_waitProbes.textHasVoice = TextVoice;
        g_waitProbes.textRevealDone = TextRevealed;
        g_waitProbes.objectBusy = Busy;
        g_waitProbes.objectSetBusy = Busy;
    }

    TestObject* Place(CObject** slot) {
        objects.push_back(std::make_unique<TestObject>(slot));
        return objects.back().get();
    }

    std::vector<int> SeenValues(int id) {
        std::vector<int> values;
        for (const SeenCall& c : g_seen) {
            if (c.id == id) values.push_back(c.values.empty() ? 0 : c.values[0]);
        }
        return values;
    }
};

TEST_F(RunnerTest, OneFrameRunsEveryCommandUpToTheFirstWait) {
    WriteScript(
        "a.bin",
        "entry 0\nblock\ncall 168 1, 10\ncall 168 2, 20\ncall 168 3, 30\ncall 200\ncall 168 4, 40\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_CLICK;
    TestObject* text = Place(&g_messageText);
    Frame();
    EXPECT_EQ(SeenIds(), (std::vector<int>{168, 168, 168, 200}));
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    Frame();
    EXPECT_EQ(g_seen.size(), 4u) << "the text is still there";
    text->Kill();
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(g_wait, SWAIT_IDLE) << "the script ended";
    Frame();
    EXPECT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

// One wait: what keeps it, and what ends it (the script then runs on in the same frame).
struct WaitCase {
    const char* name;
    int wait;
    std::function<void(RunnerTest&, CMain&)> keep;
    std::function<void(RunnerTest&, CMain&)> end;
};

class WaitTableTest : public RunnerTest {
public:
    TestObject* PlaceIn(CObject** slot) { return Place(slot); }
    std::vector<std::unique_ptr<TestObject>>& Objects() { return objects; }
};

TEST_F(WaitTableTest, EachWaitEndsWhenItsConditionHolds) {
    const std::vector<WaitCase> cases = {
        {"transition", SWAIT_TRANSITION, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_transition->Kill(); }},
        {"stand settles", SWAIT_STAND,
         [](RunnerTest&, CMain& m) {
             m.waitStand = 5;
             g_stands[5]->state = 0;
         },
         [](RunnerTest&, CMain&) { g_stands[5]->state = 1; }},
        {"stand goes", SWAIT_STAND, [](RunnerTest&, CMain& m) { m.waitStand = 5; },
         [](RunnerTest&, CMain&) { g_stands[5]->Kill(); }},
        {"stand gone", SWAIT_STAND_GONE,
         [](RunnerTest&, CMain& m) {
             m.waitStand = 5;
             g_stands[5]->state = 1;
         },
         [](RunnerTest&, CMain&) { g_stands[5]->Kill(); }},
        {"window opens", SWAIT_WINDOW_OPEN, [](RunnerTest&, CMain&) { g_messageWindow->state = 0; },
         [](RunnerTest&, CMain&) { g_messageWindow->state = 1; }},
        {"window closes", SWAIT_WINDOW_CLOSE, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_messageWindow->Kill(); }},
        {"music position", SWAIT_BGM,
         [](RunnerTest&, CMain& m) {
             m.waitBgmPosition = 3000;
             g_bgmPlaying = 1;
             g_bgmPosition = 2999;
         },
         [](RunnerTest&, CMain&) { g_bgmPosition = 3000; }},
        {"music stops before the position", SWAIT_BGM,
         [](RunnerTest&, CMain& m) {
             m.waitBgmPosition = 3000;
             g_bgmPlaying = 1;
         },
         [](RunnerTest&, CMain&) { g_bgmPlaying = 0; }},
        {"music ends", SWAIT_BGM,
         [](RunnerTest&, CMain& m) {
             m.waitBgmPosition = -1;
             g_musicObjects = 1;
         },
         [](RunnerTest&, CMain&) { g_musicObjects = 0; }},
        {"movie ends", SWAIT_MOVIE, [](RunnerTest&, CMain&) {}, [](RunnerTest&, CMain&) { g_movie->Kill(); }},
        {"movie dismissed", SWAIT_MOVIE, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { CommandTest::s_dismissed = 1; }},
        {"quake", SWAIT_QUAKE, [](RunnerTest&, CMain&) {}, [](RunnerTest&, CMain&) { g_effectEnded = 1; }},
        {"wave", SWAIT_SCREEN_WAVE, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_effectEnded = 1; }},
        {"zoom", SWAIT_ZOOM, [](RunnerTest&, CMain&) {}, [](RunnerTest&, CMain&) { g_effectEnded = 1; }},
        {"afterimage", SWAIT_AFTERIMAGE, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_effectEnded = 1; }},
        {"voiced text", SWAIT_TEXT_END, [](RunnerTest&, CMain&) { g_textVoice = 1; },
         [](RunnerTest&, CMain&) { g_voice->Kill(); }},
        {"silent text", SWAIT_TEXT_END, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_textRevealed = 1; }},
        {"text goes", SWAIT_TEXT_END, [](RunnerTest&, CMain&) {},
         [](RunnerTest&, CMain&) { g_messageText->Kill(); }},
        {"message box", SWAIT_MESSAGE_BOX, [](RunnerTest&, CMain&) { CommandTest::s_clicked = 1; },
         [](RunnerTest&, CMain&) { CommandTest::s_dismissed = 1; }},
        {"every script object", SWAIT_OBJECT,
         [](RunnerTest&, CMain& m) {
             m.waitObject = -1;
             m.waitObjectKind = TWEEN_MOVE;
             static_cast<TestObject*>(g_scriptObjects[999])->busy = 1 << TWEEN_MOVE;
             static_cast<TestObject*>(g_scriptObjects[3])->busy = 1 << TWEEN_ZOOM;
         },
         [](RunnerTest&, CMain&) { static_cast<TestObject*>(g_scriptObjects[999])->busy = 0; }},
        {"one script object, any tween", SWAIT_OBJECT,
         [](RunnerTest&, CMain& m) {
             m.waitObject = 3;
             m.waitObjectKind = TWEEN_ANY;
             static_cast<TestObject*>(g_scriptObjects[3])->busy = 1 << TWEEN_FADE;
         },
         [](RunnerTest&, CMain&) { static_cast<TestObject*>(g_scriptObjects[3])->busy = 0; }},
        {"object set", SWAIT_OBJECT_SET,
         [](RunnerTest&, CMain& m) {
             m.waitObject = 42;
             m.waitObjectKind = TWEEN_ROTATE;
             static_cast<TestObject*>(g_objectSets[42])->busy = 1 << TWEEN_ROTATE;
         },
         [](RunnerTest&, CMain&) { g_objectSets[42]->Kill(); }},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 7\nend\n");
        Start("a.bin");
        g_pendingWait = c.wait;
        for (CObject** slot :
             {&g_transition, &g_messageWindow, &g_bgmA, &g_movie, &g_messageText, &g_voice, &g_messageBox,
              &g_stands[5], &g_scriptObjects[3], &g_scriptObjects[999], &g_objectSets[42]})
            PlaceIn(slot);
        CObject* movie = g_movie;
        CObject* box = g_messageBox;
        Frame();
        ASSERT_EQ(SeenIds(), (std::vector<int>{200}));
        ASSERT_EQ(g_wait, c.wait);
        c.keep(*this, *main);
        Frame();
        Frame();
        EXPECT_EQ(SeenIds(), (std::vector<int>{200})) << "still waiting";
        EXPECT_EQ(g_wait, c.wait);
        c.end(*this, *main);
        Frame();
        EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168})) << "the wait ended and the script ran on";
        EXPECT_EQ(g_wait, SWAIT_IDLE);
        if (c.wait == SWAIT_MOVIE) {
            EXPECT_EQ(g_movie, nullptr);
            EXPECT_EQ(static_cast<TestObject*>(movie)->kills, 1);
        }
        if (c.wait == SWAIT_MESSAGE_BOX) {
            EXPECT_EQ(g_messageBox, nullptr);
            EXPECT_EQ(static_cast<TestObject*>(box)->closes, 1) << "the box closes itself";
        }
    }
}

TEST_F(RunnerTest, WaitsWithoutTheirObjectEndAtOnce) {
    // Nothing to wait for: no transition, no stand in the slot, no music in track A, no text.
    const std::vector<std::pair<int, std::function<void(CMain&)>>> cases = {
        {SWAIT_TRANSITION, [](CMain&) {}},
        {SWAIT_STAND, [](CMain& m) { m.waitStand = -1; }},
        {SWAIT_STAND_GONE, [](CMain& m) { m.waitStand = 40; }},
        {SWAIT_WINDOW_CLOSE, [](CMain&) {}},
        {SWAIT_BGM, [](CMain& m) { m.waitBgmPosition = 5000; }},
        {SWAIT_TEXT_END, [](CMain&) {}},
        {SWAIT_CLICK, [](CMain&) {}},
        {SWAIT_MOVIE, [](CMain&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TearDown();
        SetUp();
        WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 7\nend\n");
        Start("a.bin");
        g_pendingWait = c.first;
        c.second(*main);
        Frame();
        ASSERT_EQ(g_wait, c.first);
        Frame();
        EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168}));
    }
}

TEST_F(RunnerTest, WaitsThatOnlyTheirOwnersEnd) {
    for (int wait : {SWAIT_IDLE, SWAIT_TEXT_PAUSE, SWAIT_TEXT_AUTO, SWAIT_VOICE_SYNC, SWAIT_SE,
                     SWAIT_SAVEMENU, SWAIT_CONFIG, SWAIT_EVENTSHEET}) {
        SCOPED_TRACE(wait);
        TearDown();
        SetUp();
        WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 7\nend\n");
        Start("a.bin");
        g_pendingWait = wait;
        s_clicked = s_dismissed = 1;
        g_skip = 1;
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(SeenIds(), (std::vector<int>{200}));
        g_wait = SWAIT_RUN;  // as the menu, the sound or the message display does
        Frame();
        EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168}));
    }
}

TEST(ScreenEffectWaitTest, EachEffectEndsAtItsCounter) {
    ScreenEffects fx{};
    fx.Reset(800, 600);
    for (int wait : {SWAIT_QUAKE, SWAIT_SCREEN_WAVE, SWAIT_ZOOM, SWAIT_AFTERIMAGE, SWAIT_PAN, SWAIT_CLICK})
        EXPECT_EQ(ScreenEffectEnded(fx, wait), 1) << "nothing runs: " << wait;
    fx.quakeAmplitude = 4;
    fx.waveFrames = 10;
    fx.waveCounter = 9;
    fx.zoomTotal = 55;
    fx.zoomCounter = 54;
    fx.afterimageFrames = 30;
    fx.afterimageCounter = 29;
    fx.panTotal = 21;
    fx.panCounter = 20;
    for (int wait : {SWAIT_QUAKE, SWAIT_SCREEN_WAVE, SWAIT_ZOOM, SWAIT_AFTERIMAGE, SWAIT_PAN})
        EXPECT_EQ(ScreenEffectEnded(fx, wait), 0) << wait;
    fx.quakeAmplitude = 0;
    fx.waveCounter = 10;
    fx.zoomCounter = 55;
    fx.afterimageCounter = 30;
    fx.panCounter = 21;
    for (int wait : {SWAIT_QUAKE, SWAIT_SCREEN_WAVE, SWAIT_ZOOM, SWAIT_AFTERIMAGE, SWAIT_PAN})
        EXPECT_EQ(ScreenEffectEnded(fx, wait), 1) << wait;
}

TEST_F(RunnerTest, ObjectWaitKindsWithoutATestEndAtOnce) {
    WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 7\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_OBJECT;
    Place(&g_scriptObjects[0])->busy = 0x7F;
    main->waitObject = 0;
    main->waitObjectKind = TWEEN_WAVE;
    Frame();
    Frame();
    EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168})) << "a raster wave is not waited for";
}

TEST_F(RunnerTest, ChoiceEndsRestoreTheModeAndEmptyTheTexts) {
    WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 1\ncall 200\ncall 168 2\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_CHOICE_MENU;
    TestObject* menu = Place(&g_selectMenu);
    std::strcpy(g_gameState.choiceTexts[3], "yes");
    main->returnMode = GMODE_AUTO;
    Frame();
    Frame();
    EXPECT_EQ(g_seen.size(), 1u);
    menu->Kill();
    g_pendingWait = SWAIT_CHOICE_BUTTONS;
    TestObject* buttons = Place(&g_selectButtons);
    Frame();
    EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168, 200}));
    EXPECT_EQ(g_gameState.choiceTexts[3][0], '\0');
    EXPECT_EQ(g_mode, GMODE_AUTO) << "back to the mode the choice interrupted";
    // The settings may stop auto mode and skipping at a choice; the buttons leave the texts alone.
    std::strcpy(g_gameState.choiceTexts[0], "kept");
    g_config.stopAtChoice = 1;
    main->returnMode = GMODE_SKIP;
    buttons->Kill();
    Frame();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(main->returnMode, GMODE_PLAY);
    EXPECT_STREQ(g_gameState.choiceTexts[0], "kept");
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

TEST_F(RunnerTest, PanWaitsForOneDrawnFrameMore) {
    WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 7\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_PAN;
    Frame();
    Frame();
    EXPECT_EQ(g_wait, SWAIT_PAN);
    g_effectEnded = 1;
    Frame();
    EXPECT_EQ(g_wait, SWAIT_PAN_FRAME);
    EXPECT_EQ(main->frameDrawn, 0);
    EXPECT_EQ(g_seen.size(), 1u) << "nothing runs in the frame the pan ends";
    Frame();
    EXPECT_EQ(g_seen.size(), 1u) << "no frame was drawn yet";
    main->frameDrawn = 1;
    Frame();
    EXPECT_EQ(SeenIds(), (std::vector<int>{200, 168}));
}

TEST_F(RunnerTest, ExtraModeStartsTheChosenScene) {
    WriteScript("a.bin", "entry 0\nblock\ncall 200\ncall 168 1\nend\n");
    WriteScript("ReplayMode.bin", "entry 3\nblock\ncall 168 33\nend\n");
    WriteScript("EventMode.bin", "entry 8\nblock\ncall 168 88\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_EXTRA_MODE;
    TestObject* gallery = Place(&g_extraMode);
    Frame();
    Frame();
    EXPECT_EQ(g_seen.size(), 1u);
    g_extraScene = 1;
    g_replayScene = 3;
    gallery->Kill();
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{33}));
    EXPECT_STREQ(g_gameState.scriptName, "ReplayMode.bin");

    // An event scene: the gallery's record names the entry.
    EventModeRecord records[2] = {{4}, {8}};
    g_eventModeTable = records;
    g_tableRecords[TABLE_EVENTMODE] = 2;
    Start("a.bin");
    g_seen.clear();
    Place(&g_extraMode);
    Frame();
    g_replayScene = -1;
    g_eventScene = 1;
    g_extraMode->Kill();
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{88}));
    // A record outside the table starts nothing; the wait still ends.
    Start("a.bin");
    g_seen.clear();
    Place(&g_extraMode);
    Frame();
    g_eventScene = 2;
    g_extraMode->Kill();
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1}));
    g_eventModeTable = nullptr;
    g_tableRecords[TABLE_EVENTMODE] = 0;
}

class TimerTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Stand(13, TimedWait);
    }
    // Frames until the timed wait (time, click mode) ends, at most limit; input set by steer each frame.
    int FramesUntilDone(int time, int mode, const std::function<void(int)>& steer, int limit = 400) {
        WriteScript("t.bin", "entry 0\nblock\ncall 13 " + std::to_string(time) + ", " + std::to_string(mode) +
                                 "\ncall 168 1\nend\n");
        Start("t.bin");
        g_seen.clear();
        CommandTest::s_clicked = 0;
        g_skip = 0;
        Frame();
        for (int frame = 1; frame <= limit; ++frame) {
            steer(frame);
            Frame();
            if (g_seen.size() == 2) return frame;
        }
        return -1;
    }
};

TEST_F(TimerTest, TimeClicksAndSkipping) {
    auto none = [](int) {};
    EXPECT_EQ(FramesUntilDone(1, 0, none), 1) << "1/100 s still lasts one frame";
    EXPECT_EQ(FramesUntilDone(100, 2, none), 60);
    auto clickAt5 = [](int frame) { CommandTest::s_clicked = frame == 5; };
    EXPECT_EQ(FramesUntilDone(100, 0, clickAt5), 5) << "a click ends it in click mode 0";
    EXPECT_EQ(FramesUntilDone(100, 1, clickAt5), 60) << "only the time in click mode 1";
    auto skipAt7 = [](int frame) { g_skip = frame >= 7; };
    EXPECT_EQ(FramesUntilDone(100, 1, skipAt7), 7) << "skipping ends it";
    EXPECT_EQ(FramesUntilDone(100, 2, skipAt7), 60) << "except in click mode 2";
    EXPECT_EQ(FramesUntilDone(0, 1, skipAt7), 7) << "no time in mode 1: until skipping starts";
    g_skip = 0;
    EXPECT_EQ(FramesUntilDone(0, 2, none, 200), -1) << "no time in mode 2: for ever";
}

TEST_F(TimerTest, AutoModeEndsAnUntimedWaitAfterItsDelay) {
    g_mode = GMODE_AUTO;
    g_config.autoSpeed = 16;
    auto none = [](int) {};
    EXPECT_EQ(FramesUntilDone(0, 0, none), (32 - 16) * 150 / 20 + 1);
    g_config.autoSpeed = 32;
    EXPECT_EQ(FramesUntilDone(0, 0, none), 1);
    g_mode = GMODE_PLAY;
    EXPECT_EQ(FramesUntilDone(0, 0, none, 200), -1) << "outside auto mode only a click ends it";
}

TEST_F(RunnerTest, JumpsWithinAndAcrossFiles) {
    WriteScript("a.bin",
                "entry 0\nblock\ncall 168 1\ncall 182 4\ncall 168 2\nend\n"
                "entry 4\nblock\ncall 168 3\ncall 180 \"b.bin\", 2\ncall 168 4\nend\n");
    WriteScript("b.bin", "entry 1\nblock\ncall 168 20\nend\nentry 2\nblock\ncall 168 21\ncall 182 9\nend\n");
    Start("a.bin");
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 3, 21}))
        << "an entry that is not in the file leaves the machine where it was";
    EXPECT_STREQ(g_gameState.scriptName, "b.bin");
    EXPECT_EQ(g_gameState.currentLabel, 2);
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

TEST_F(RunnerTest, JumpToAnEventScript) {
    EventRecord events[2] = {};
    std::memcpy(events[1].script, "evscript.bin\0", 13);
    events[1].label = 6;
    // A name that fills its whole field has no terminator in the record.
    std::memset(events[0].script, 'x', sizeof events[0].script);
    g_eventTable = events;
    g_tableRecords[TABLE_EVENT] = 2;
    WriteScript("a.bin", "entry 0\nblock\ncall 181 1\nend\n");
    WriteScript("evscript.bin", "entry 6\nblock\ncall 168 6\nend\n");
    Start("a.bin");
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{6}));
    EXPECT_STREQ(g_gameState.scriptName, "evscript.bin");
    // A record out of range is ignored; a script that cannot be loaded leaves the machine empty.
    WriteScript("c.bin", "entry 0\nblock\ncall 181 2\ncall 168 9\ncall 181 0\ncall 168 10\nend\n");
    Start("c.bin");
    testing::internal::CaptureStderr();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{6, 9}));
    EXPECT_EQ(g_wait, SWAIT_IDLE);
    g_eventTable = nullptr;
    g_tableRecords[TABLE_EVENT] = 0;
}

TEST_F(RunnerTest, CallsReturnAfterTheCallingCommand) {
    // Each call stands first in its block, as the script compiler places them.
    WriteScript("a.bin",
                "entry 0\nblock\ncall 168 1\n"
                "block\ncall 184 5, 11, 12, 13, 14, 15, 16, 17, 18\ncall 168 2\n"
                "block\ncall 183 \"b.bin\", 7, 21, 22, 23, 24, 25, 26, 27, 28\ncall 168 3\nend\n"
                "entry 5\nblock\ncall 168 50\ncall 185\n");
    WriteScript("b.bin", "entry 7\nblock\ncall 168 70\ncall 185\n");
    Start("a.bin");
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 50, 2, 70, 3}));
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen[1].callDepth, 0);
    EXPECT_EQ(g_seen[1].scriptName, "a.bin");
    EXPECT_EQ(g_seen[2].callDepth, -1);
    EXPECT_EQ(g_seen[3].callDepth, 0);
    EXPECT_EQ(g_seen[3].scriptName, "b.bin");
    EXPECT_EQ(g_seen[4].scriptName, "a.bin") << "the caller's file is loaded again";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_gameState.vars[900 + i], 21 + i) << "the arguments of the last call";
    EXPECT_EQ(g_gameState.callDepth, -1);
    EXPECT_EQ(g_gameState.callStackLabels[0], -1);
    EXPECT_EQ(g_gameState.callStackBlocks[0], -1);
    EXPECT_EQ(g_gameState.callStackScripts[0][0], '\0');
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

TEST_F(RunnerTest, ASeventeenthCallAndAReturnWithoutCallAreRefused) {
    WriteScript("a.bin",
                "entry 0\nblock\ncall 184 1\nend\n"
                "entry 1\nblock\ncall 168 0\ncall 184 1\ncall 168 99\nend\n");
    Start("a.bin");
    testing::internal::CaptureStderr();
    Frame();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SeenValues(SET_VAR).size(), 17u);
    EXPECT_EQ(SeenValues(SET_VAR).back(), 99) << "the refused call goes on after itself";
    EXPECT_EQ(g_gameState.callDepth, GS_CALL_DEPTH - 1);
    EXPECT_NE(log.find("call refused"), std::string::npos);

    ResetGameStateBlock(g_gameState);
    const int before = g_gameState.callDepth;
    WriteScript("b.bin", "entry 0\nblock\ncall 185\ncall 168 5\nend\n");
    Start("b.bin");
    g_seen.clear();
    testing::internal::CaptureStderr();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{5})) << "the return ends nothing";
    EXPECT_EQ(g_gameState.callDepth, before);
}

TEST_F(RunnerTest, ArgumentVariablesOutsideTheVariablesAreNotWritten) {
    g_system.argVars[0] = GS_VARS;
    g_system.argVars[1] = -1;
    WriteScript("a.bin", "entry 0\nblock\ncall 184 1, 5, 6, 7\nend\nentry 1\nblock\ncall 168 1\nend\n");
    Start("a.bin");
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1}));
    EXPECT_EQ(g_gameState.vars[902], 7);
    EXPECT_EQ(g_gameState.callDepth, 0);
}

TEST_F(RunnerTest, ReadMarksAreSavedBeforeEachFileChange) {
    WriteScript("a.bin",
                "entry 0\nblock\ncall 168 1\nblock\ncall 180 \"b.bin\", 0\nend\n"
                "entry 5\nblock\ncall 168 5\nend\n");
    WriteScript("b.bin", "entry 0\nblock\ncall 168 2\nblock\ncall 180 \"a.bin\", 5\nend\n");
    Start("a.bin");
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 2, 5}));
    EXPECT_STREQ(g_gameState.scriptName, "a.bin");
    EXPECT_TRUE(main->script->IsBlockRead(0)) << "block 0 was left before the jump and comes back read";
    EXPECT_FALSE(main->script->IsBlockRead(1)) << "the jump happened inside block 1";
    main->SaveReadMarks();
    // b.bin's first block was read as well, and is so when b.bin is loaded again.
    main->LoadScript("b.bin", 0);
    EXPECT_TRUE(main->script->IsBlockRead(0));
    EXPECT_FALSE(main->script->IsBlockRead(1));
    EXPECT_EQ(main->IsTextRead(), 0) << "no block entered yet";
}

class SkipTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Stand(MESSAGE, SetWait<SWAIT_CLICK>);
        Stand(CHOICE, ChoiceWaits);
        Stand(END_HEADLESS, EndHeadless);
        Stand(167, SetWait<SWAIT_CLICK>);
        WriteScript("a.bin",
                    "entry 0\n"
                    "block\ncall 164 0, -1, \"\", \"one\"\ncall 167\n"
                    "block\ncall 164 0, -1, \"\", \"two\"\n"
                    "block\ncall 164 0, -1, \"\", \"three\"\n"
                    "block\ncall 95\ncall 168 5\nend\n");
    }
    void MarkRead(int blocks) {
        std::vector<int> flags(static_cast<size_t>(main->script->GetBlockCount()), 0);
        for (int i = 0; i < blocks; ++i)
            flags[static_cast<size_t>(i)] = 1;
        ASSERT_TRUE(main->script->LoadReadFlags(flags.data(), static_cast<int>(flags.size())));
    }
};

TEST_F(SkipTest, StopsAtTheFirstUnreadText) {
    Start("a.bin");
    MarkRead(2);
    std::strcpy(g_gameState.messageText, "old");
    main->SkipToUnread();
    EXPECT_EQ(SeenIds(), (std::vector<int>{164, 164, 164})) << "167 does nothing while fast-forwarding";
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    EXPECT_EQ(main->loadSlot, -2);
    EXPECT_EQ(g_headless, 0);
    EXPECT_EQ(g_gameState.messageText[0], '\0');
    EXPECT_EQ(main->script->GetCurrentBlock(), 2);
}

TEST_F(SkipTest, StopsAtAChoice) {
    Start("a.bin");
    MarkRead(4);
    main->SkipToUnread();
    EXPECT_EQ(SeenIds(), (std::vector<int>{164, 164, 164, 95}));
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    EXPECT_EQ(g_headless, 0);
}

TEST_F(SkipTest, EndsWithTheScriptOrItsOwnCommand) {
    WriteScript("b.bin", "entry 0\nblock\ncall 168 1\nblock\ncall 168 2\nblock\nend\n");
    Start("b.bin");
    MarkRead(3);
    main->SkipToUnread();
    EXPECT_EQ(g_wait, SWAIT_IDLE);
    EXPECT_EQ(g_headless, 0);
    WriteScript("c.bin", "entry 0\nblock\ncall 168 1\ncall 34\ncall 168 2\nend\n");
    Start("c.bin");
    MarkRead(1);
    g_seen.clear();
    main->SkipToUnread();
    EXPECT_EQ(SeenIds(), (std::vector<int>{168, 34}));
    EXPECT_EQ(main->loadSlot, -3);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(g_headless, 0);
}

TEST_F(SkipTest, TextOfAnExtraSceneCountsAsRead) {
    Start("a.bin");
    g_extraScene = 1;
    main->SkipToUnread();
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
}

TEST_F(RunnerTest, ScriptEventRunsTheHandlerAndReturnsToTheCallingBlock) {
    Stand(96, ChoiceButtons);
    WriteScript("a.bin",
                "entry 0\nblock\ncall 168 1\nblock\ncall 96 9, 1\ncall 168 2\nend\n"
                "entry 9\ncall 168 99\ncall 200\nend\n");
    Start("a.bin");
    g_pendingWait = SWAIT_CLICK;  // set inside the handler, and not honoured
    TestObject* buttons = Place(&g_selectButtons);
    Frame();
    EXPECT_EQ(SeenIds(), (std::vector<int>{168, 96}));
    EXPECT_EQ(main->RunScriptEvent(2, 42), 1);
    EXPECT_EQ(g_gameState.vars[900], 2);
    EXPECT_EQ(g_gameState.vars[901], 42);
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 99}));
    EXPECT_EQ(g_wait, SWAIT_CHOICE_BUTTONS);
    EXPECT_EQ(main->script->GetCurrentBlock(), 1);
    // The choice is made: the buttons go and the runner passes over the choice command.
    buttons->Kill();
    main->SkipCommand();
    Frame();
    EXPECT_EQ(SeenValues(SET_VAR), (std::vector<int>{1, 99, 2}));
    EXPECT_EQ(SeenValues(96).size(), 1u) << "the command passed over does not run again";
    EXPECT_EQ(g_wait, SWAIT_IDLE);
}

TEST_F(RunnerTest, ScriptEventWithoutHandlerOnlyWaits) {
    WriteScript("a.bin", "entry 0\nblock\ncall 168 1\nend\n");
    Start("a.bin");
    g_gameState.choiceHandlerLabel = -1;
    int pc = main->script->GetPc();
    EXPECT_EQ(main->RunScriptEvent(0, 5), 1);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_BUTTONS);
    EXPECT_EQ(g_gameState.vars[900], 0);
    EXPECT_EQ(main->script->GetPc(), pc);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(RunnerTest, AScriptThatCannotLoadEndsAtOnce) {
    WriteScript("a.bin", "entry 0\nblock\ncall 180 \"missing.bin\", 0\ncall 168 1\nend\n");
    Start("a.bin");
    testing::internal::CaptureStderr();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_wait, SWAIT_IDLE);
    EXPECT_STREQ(g_gameState.scriptName, "a.bin") << "the name stays as it was";
}

TEST_F(RunnerTest, AScriptThatNeverWaitsDoesNotHoldTheFrame) {
    WriteScript("a.bin", "entry 0\nlabel_a top\ncall 168 1\ngoto_a top\n");
    Start("a.bin");
    Frame();
    EXPECT_GT(g_seen.size(), 1000u);
    EXPECT_EQ(g_wait, SWAIT_RUN) << "the frame ended and the script goes on in the next";
}

// Sets a bound of the runner for one test.
template <class T>
class Bound {
public:
    Bound(T& bound, T value) : m_bound(bound), m_saved(bound) { bound = value; }
    ~Bound() { m_bound = m_saved; }

private:
    T& m_bound;
    T m_saved;
};

// A loop without any command never returns to the runner by itself: each way of running the script
// ends when its work is spent, and the frame goes on.
TEST_F(RunnerTest, ALoopWithoutCommandsCostsOneFramesShare) {
    Bound<uint64_t> run(g_scriptWorkPerRun, 3000000);
    std::string padding;
    for (int i = 0; i < 2000; ++i)
        padding += "nop\n";
    WriteScript("a.bin",
                "entry 0\nblock\nlabel_a 1\ngoto_a 1\n"
                "entry 9\nlabel_a 2\ngoto_a 2\n");
    // The jump searches two thousand instructions before it finds its label.
    WriteScript("b.bin", "entry 0\nblock\n" + padding + "label_a 1\ngoto_a 1\n");
    for (const char* name : {"a.bin", "b.bin"}) {
        SCOPED_TRACE(name);
        Start(name);
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t before = main->script->GetWork();
            Frame();
            EXPECT_EQ(g_wait, SWAIT_RUN) << "the frame ended and the script goes on in the next";
            EXPECT_GE(main->script->GetWork() - before, g_scriptWorkPerFrame);
            EXPECT_LT(main->script->GetWork() - before, 2 * g_scriptWorkPerFrame);
        }
        // The pass over one command never gets to one.
        EXPECT_EQ(main->SkipCommand(), CDecode::RUN_PAUSED);
        EXPECT_EQ(main->dispatchLock, 0);
        // The fast-forward stops as at unread text.
        main->SkipToUnread();
        EXPECT_EQ(g_wait, SWAIT_CLICK);
        EXPECT_EQ(main->loadSlot, -2);
        EXPECT_EQ(g_headless, 0);
    }
    // The event handler returns to the calling block.
    Start("a.bin");
    Frame();
    ASSERT_EQ(main->script->GetCurrentBlock(), 0);
    g_gameState.choiceHandlerLabel = 9;
    EXPECT_EQ(main->RunScriptEvent(0, 3), 1);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_BUTTONS);
    EXPECT_EQ(main->script->GetCurrentBlock(), 0);
}

// A frame's run of the script also ends when its time is spent, however little work each command
// seems to be: here each command takes 30 ms of the clock, and the frame's 100 ms end after the fourth.
TEST_F(RunnerTest, AFrameEndsWhenItsTimeIsSpent) {
    static testsupport::FakeClock* s_clock;
    s_clock = &clock;
    Stand(SET_VAR, [](CMain& main, const CommandCall& call) {
        s_clock->Advance(30);
        return Record(main, call);
    });
    WriteScript("a.bin", "entry 0\nblock\nlabel_a 1\ncall 168 1\ngoto_a 1\n");
    Start("a.bin");
    ASSERT_EQ(g_scriptTimePerFrame, 100u);
    Frame();
    EXPECT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    Frame();
    EXPECT_EQ(g_seen.size(), 8u);
}

// A script that changes files again and again in one frame: its read marks go with it from file to
// file, and "Save\Script.dat" is written once, at the end of the frame.
TEST_F(RunnerTest, ReadMarksAreWrittenOnceAFrame) {
    Bound<int> calls(g_scriptCallsPerFrame, 60);
    static int s_writtenDuringTheFrame;
    s_writtenDuringTheFrame = 0;
    Stand(SET_VAR, [](CMain& main, const CommandCall& call) {
        if (platform::FileExists(platform::HostPath("Save\\Script.dat"))) ++s_writtenDuringTheFrame;
        return Record(main, call);
    });
    WriteScript("a.bin", "entry 0\nblock\ncall 168 1\nblock\ncall 180 \"b.bin\", 0\n");
    WriteScript("b.bin", "entry 0\nblock\ncall 168 2\nblock\ncall 180 \"a.bin\", 0\n");
    Start("a.bin");
    main->Update();
    EXPECT_EQ(SeenValues(SET_VAR).size(), 30u);
    EXPECT_EQ(s_writtenDuringTheFrame, 0);
    ASSERT_TRUE(platform::FileExists(dir.file("Save/Script.dat")));
    EXPECT_EQ(main->readMarksChanged, 0);
    // What was written holds the first block of both files as read.
    CReadMarks written;
    ReadMarkNode* a = written.LoadReadMarks("a.bin", 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->marks[0], 1);
    ReadMarkNode* b = written.LoadReadMarks("b.bin", 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->marks[0], 1);
    // A frame without a change of file writes nothing.
    ASSERT_TRUE(platform::RemoveFile(dir.file("Save/Script.dat")));
    g_wait = SWAIT_IDLE;
    main->Update();
    EXPECT_FALSE(platform::FileExists(dir.file("Save/Script.dat")));
}

}  // namespace
}  // namespace commandtest
