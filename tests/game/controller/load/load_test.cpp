// Loading saves in the player's own start-up and frame, on the demo game with a scene script of its
// own: a save of the running scene comes back as the same block and the same composed frame; damaged
// files are refused with the running game untouched; waits, the way back without snapshots, the
// auto-save at a click wait and the status texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/zeral.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"
#include "scene/script_object/object_set.h"
#include "scene/script_object/script_object.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "scene/visual/mouse_cursor.h"
#include "scene/visual/stand.h"
#include "tests/support/demo_folder.h"
#include "tests/support/demo_title.h"
#include "tests/support/test_support.h"

namespace {

// Background 1 with an overlay, the guide moved by an offset, a zoomed and turned star, a translucent
// panel, music, a looping sound on channel 3, and two messages, each at the start of its block as a
// compiled story has them. It is inside the story from the start, as a loaded game is, so that the
// control bar stands the same before the save and after the load.
const char kSceneScript[] = R"(entry 0
block 0
call 17
call 193 0, 100, 0
call 187 3, "Se01", 80, 0
call 99 1, 0, 0, 0, 0
call 101 "Star.bmp", 300, 40
call 102 50, 0
call 155 0, 21, 0, 0, 1
call 161 21, 0, -40, 10, 1
call 47 10, "Star.bmp", 80, 300, 0
call 61 10, 0, 2, 100, 0
call 55 10, 0, 150, 150, 0
call 57 10, 0, 30, 0
call 49 12, 560, 200, 720, 320, 40, 120, 255, 0
call 61 12, 0, 2, 60, 0
call 162 0
block 1
call 164 0, -1, "Guide", "The scene of the load test."
block 2
call 164 0, -1, "", "The second message."
block 3
call 163
end
)";

// The same scene with an auto-save asked for before the first message (inside the story as well).
const char kAutoSaveScript[] = R"(entry 0
block 0
call 17
call 99 0, 0, 0, 0, 0
call 102 10, 0
call 162 0
call 39
block 1
call 164 0, -1, "", "The auto-save test."
block 2
call 163
end
)";

struct Message {
    std::string text;
    int isError;
};
std::vector<Message> g_messages;
void Record(const char* text, int isError) {
    g_messages.push_back({text ? text : "", isError});
}

std::string SlotText(int text, int number) {
    char out[128];
    std::snprintf(out, sizeof out, GetEdition().Text(text), number);
    return out;
}

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        game = dir.file("demo");
        std::string command;
        ASSERT_TRUE(testsupport::MakeDemo(game, &command)) << command;
        g_messages.clear();
        SetSaveMessageRecorder(Record);
        // The sanitizers on a loaded machine must not cut a scene's setup in two frames.
        savedTime = g_scriptTimePerFrame;
        g_scriptTimePerFrame = 60000;
    }
    void TearDown() override {
        g_scriptTimePerFrame = savedTime;
        SetSaveMessageRecorder(nullptr);
        if (started) Stop();
        unsetenv("ZERAL_LOAD");
        platform::SetWorkingFolder(oldFolder);
    }

    // The story of the game replaced by source (assembled by the project's tools), with a title that
    // goes straight into it.
    void UseScript(const char* source) {
        const std::string tools = testsupport::BuildPath("tools/");
        const std::string work = dir.file("script");
        ASSERT_TRUE(platform::MakeFolder(work));
        {
            std::ofstream out(work + "/Start.s");
            out << source;
            std::ofstream title(work + "/Title.s");
            title << "entry 0\ncall 180 \"Start.bin\", 0\nend\n";
        }
        const std::string command = "'" + tools + "scriptasm' asm '" + work + "/Start.s' '" + work +
                                    "/Start.bin' && '" + tools + "scriptasm' asm '" + work + "/Title.s' '" +
                                    work + "/Title.bin' && '" + tools + "pactool' create '" + game +
                                    "/Script.pac' '" + work + "/Start.bin' '" + work +
                                    "/Title.bin' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The demo's title answered with a new game: the story begins.
    void EnterStory() {
        ASSERT_TRUE(testsupport::ChooseNewGame([this](int trigger) { Frame(false, trigger); }));
    }
    void Start() {
        ASSERT_TRUE(platform::SetWorkingFolder(game));
        ASSERT_EQ(LoadGameData(), 1);
        app.reset(new CZeral);
        ASSERT_EQ(app->Init(""), 1);
        ASSERT_NE(g_main, nullptr);
        started = true;
    }
    void Stop() {
        app->ExitInstance();
        app.reset();
        FreeGameData();
        started = false;
        // The message layer's slots that the controller (not the objects) clears, for the next start in
        // this process.
        g_messageText = g_nameText = g_face = g_nameWindow = g_dayWindow = g_popup = nullptr;
        for (CObject*& line : g_messageLines)
            line = nullptr;
    }

    void Frame(bool click = false, int trigger = 0) {
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_trigger = trigger;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
        g_trigger = 0;
    }
    // Frames until the text choice menu has come in whole with no status text left; null when not.
    static CSelectMenuManager* MenuIn() {
        CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
        return menu && menu->state == 1 && !g_infoMessage && !g_transition && g_mode == GMODE_PLAY ? menu
                                                                                                   : nullptr;
    }
    CSelectMenuManager* RunToChoice(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (CSelectMenuManager* menu = MenuIn()) return menu;
        }
        return nullptr;
    }
    static bool Revealed() {
        CString* text = static_cast<CString*>(g_messageText);
        return text && text->IsRevealDone() && !text->Chars().empty() && text->Chars().back()->IsShown();
    }
    // Frames until the game plays a message fully shown with no transition and no status text left,
    // then a few more so that every fade has ended; false when that does not come within limit.
    bool RunToQuietMessage(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (g_mode == GMODE_PLAY && !g_transition && !g_infoMessage && Revealed()) {
                for (int k = 0; k < 40; ++k)
                    Frame();
                return true;
            }
        }
        return false;
    }
    // The frame drawn again with the pointer off the window: the game's pointer, drawn where the mouse
    // is, is no part of what a save brings back.
    std::vector<uint32_t> Pixels() {
        const int mouseX = g_mouseX, mouseY = g_mouseY;
        g_mouseX = g_mouseY = -1;
        g_main->Draw();
        g_mouseX = mouseX;
        g_mouseY = mouseY;
        std::vector<uint32_t> out;
        for (int y = 0; y < g_frameSurface->GetHeight(); ++y)
            for (int x = 0; x < g_frameSurface->GetWidth(); ++x)
                out.push_back(g_frameSurface->GetPixel(x, y) & 0xFFFFFFu);
        return out;
    }
    std::string SaveFile(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "/Save/Save%03d.dat", number);
        return game + name;
    }
    void WriteSaveFile(int number, const std::string& bytes) {
        std::ofstream out(SaveFile(number), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The running scene at its first message, saved in slot 0.
    void StartSavedScene() {
        UseScript(kSceneScript);
        Start();
        ASSERT_TRUE(RunToQuietMessage(3000));
        ASSERT_EQ(g_main->SaveGame(0), 1);
        // A message on screen is the summary.
        EXPECT_STREQ(g_saveHeaders[0].summary, "The scene of the load test.");
        saved.reset(new GameState(g_gameState));
        savedFrame = Pixels();
    }

    testsupport::TempDir dir;
    std::string oldFolder, game;
    std::unique_ptr<CZeral> app;
    bool started = false;
    uint32_t savedTime = 0;
    std::unique_ptr<GameState> saved;
    std::vector<uint32_t> savedFrame;
};

// Where two blocks first differ, for the failure's message.
std::string FirstDifference(const GameState& a, const GameState& b) {
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof(GameState); ++i)
        if (pa[i] != pb[i]) return "first difference at byte " + std::to_string(i);
    return "";
}

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

TEST_F(LoadTest, ASavedSceneLoadsBackAsTheSameBlockAndFrame) {
    StartSavedScene();
    // The story goes on: the second message, and the first is gone.
    Frame(true);
    ASSERT_TRUE(RunToQuietMessage(3000));
    ASSERT_NE(DifferentPixels(Pixels(), savedFrame), 0);

    ASSERT_EQ(g_main->ConfirmLoad(0), 1);
    EXPECT_EQ(g_mode, GMODE_LOADING);
    bool sawLoaded = false;
    for (int i = 0; i < 600 && g_mode != GMODE_PLAY; ++i) {
        Frame();
        sawLoaded = sawLoaded || g_mode == GMODE_LOADED;
    }
    EXPECT_TRUE(sawLoaded);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().text, SlotText(TEXT_LOADED_SLOT, 1));
    EXPECT_EQ(g_messages.back().isError, 0);
    ASSERT_TRUE(RunToQuietMessage(3000));

    g_main->RefreshGameState();
    EXPECT_EQ(std::memcmp(&g_gameState, saved.get(), sizeof(GameState)), 0)
        << FirstDifference(g_gameState, *saved);
    EXPECT_EQ(g_wait, SWAIT_CLICK);
    EXPECT_EQ(DifferentPixels(Pixels(), savedFrame), 0);
    // The live scene behind the frame: the sound channel, the music, the script pictures.
    EXPECT_NE(g_scriptObjects[10], nullptr);
    EXPECT_NE(g_scriptObjects[12], nullptr);
    EXPECT_NE(g_bgmA, nullptr);
    EXPECT_EQ(g_backlogList->GetCount(), 1);

    // The script goes on from the loaded message: a click brings the second one.
    Frame(true);
    ASSERT_TRUE(RunToQuietMessage(3000));
    EXPECT_EQ(g_backlogList->GetCount(), 2);
}

// Damaged copies of a good save, each refused with the running game as it was.
TEST_F(LoadTest, DamagedSavesAreRefusedWithTheRunningGameUntouched) {
    StartSavedScene();
    const std::string good = testsupport::ReadFile(SaveFile(1));
    ASSERT_GT(good.size(), size_t{SAVE_STATE_OFFSET + 8});
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(good[at])) | uint32_t(uint8_t(good[at + 1])) << 8 |
               uint32_t(uint8_t(good[at + 2])) << 16 | uint32_t(uint8_t(good[at + 3])) << 24;
    };
    const size_t stateEnd = SAVE_STATE_OFFSET + 4 + word(SAVE_STATE_OFFSET);
    auto put = [](std::string bytes, size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<char>(value >> (8 * k));
        return bytes;
    };
    // Each with the reason stderr gives after the file's name; a file that lists the slot as empty
    // (as the menu shows it) is refused as an empty slot, any other as a file that cannot be loaded.
    const std::string header = "it ends inside its header",
                      words = "its version and size words are not those of a save",
                      cutState = "it ends inside its game state",
                      cutSnapshots = "it ends inside its snapshots", script = "names script";
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;
        int text = TEXT_LOAD_FAILED;
    };
    std::vector<Case> cases = {
        {"empty", "", "it is empty"},
        {"version only", good.substr(0, 4), header},
        {"words only", good.substr(0, 8), header},
        {"cut in the header", good.substr(0, 8 + SAVE_HEADER_SIZE / 2), header},
        {"header only", good.substr(0, SAVE_STATE_OFFSET), cutState},
        {"state size only", good.substr(0, SAVE_STATE_OFFSET + 4), cutState},
        {"cut in the state", good.substr(0, SAVE_STATE_OFFSET + 4 + (stateEnd - SAVE_STATE_OFFSET - 4) / 2),
         cutState},
        {"no snapshot count", good.substr(0, stateEnd), cutSnapshots},
        {"cut in the snapshot count", good.substr(0, stateEnd + 2), cutSnapshots},
        {"a byte more", good + std::string(1, '\0'), "it goes on after its last snapshot"},
        {"another version", put(good, 0, 99), words},
        {"another size", put(good, 4, SAVE_BODY_SIZE + 1), words},
        {"garbage words", put(put(good, 0, 0xDEADBEEF), 4, 0xFFFFFFFF), words},
        {"state size zero", put(good, SAVE_STATE_OFFSET, 0), "its game state does not decode"},
        {"state size huge", put(good, SAVE_STATE_OFFSET, 0x7FFFFFFF), cutState},
        {"state size beyond the file", put(good, SAVE_STATE_OFFSET, uint32_t(good.size())), cutState},
        {"four snapshots", put(good, stateEnd, 4), "it counts more snapshots than a save keeps"},
        {"huge snapshot count", put(good, stateEnd, 0xFFFFFFFF),
         "it counts more snapshots than a save keeps"},
        {"a snapshot without bytes", put(good, stateEnd, 1), cutSnapshots},
    };
    // Whole files whose block names a script this game does not have, or a block beyond its script's
    // (the scene script has blocks 0 to 3): the load could not go on, so they are damaged too.
    const auto changed = [&](void (*change)(SaveContents&)) {
        std::unique_ptr<SaveContents> contents(new SaveContents);
        EXPECT_EQ(DecodeSave(reinterpret_cast<const uint8_t*>(good.data()), good.size(), *contents), 1);
        change(*contents);
        const GameState* snapshots[SAVE_SNAPSHOT_MAX] = {};
        for (int i = 0; i < contents->snapshotCount; ++i)
            snapshots[i] = &contents->snapshots[i];
        std::vector<uint8_t> bytes;
        EXPECT_EQ(EncodeSave(contents->header, contents->state, snapshots, contents->snapshotCount, bytes),
                  1);
        return std::string(bytes.begin(), bytes.end());
    };
    cases.push_back({"a script this game does not have",
                     changed([](SaveContents& c) { std::strcpy(c.state.scriptName, "Missing.bin"); }),
                     script});
    cases.push_back({"a month out of range", changed([](SaveContents& c) { c.state.month = 13; }),
                     "its game state holds values out of range"});
    // A header that lists the slot as empty: the slot is empty for the load as for the list.
    cases.push_back({"listed as empty", changed([](SaveContents& c) { c.header.saveSpeaker = -1; }),
                     "its header marks the slot empty", TEXT_SLOT_EMPTY});
    cases.push_back(
        {"no script at all", changed([](SaveContents& c) { c.state.scriptName[0] = '\0'; }), script});
    cases.push_back({"the block after the script's last",
                     changed([](SaveContents& c) { c.state.currentBlock = 4; }), script});
    cases.push_back({"a block far beyond the script's",
                     changed([](SaveContents& c) { c.state.currentBlock = 0x7FFFFFFF; }), script});
    // A state whose bytes are garbage: a different coded block of the same size.
    {
        std::string garbage = good;
        for (size_t i = SAVE_STATE_OFFSET + 4 + 16; i < stateEnd; ++i)
            garbage[i] = static_cast<char>(i * 37 + 11);
        cases.push_back({"garbage in the state", garbage, "its game state does not decode"});
    }
    CObject* visual = g_visual;
    CObject* text = g_messageText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSaveFile(2, c.bytes);
        g_messages.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(g_main->ConfirmLoad(1), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_EQ(g_wait, SWAIT_CLICK);
        EXPECT_EQ(std::memcmp(&g_gameState, saved.get(), sizeof(GameState)), 0)
            << FirstDifference(g_gameState, *saved);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, SlotText(c.text, 2));
        EXPECT_EQ(g_messages[0].isError, 1);
        const std::string named = "load: \"Save\\Save002.dat\" ";
        EXPECT_NE(log.find(named + (c.why == script ? c.why : "is not loaded: " + c.why + ";")),
                  std::string::npos)
            << log;
        EXPECT_EQ(testsupport::ReadFile(SaveFile(2)), c.bytes) << "the file is left as it was";
        // The mode machine's own call refuses as well, before it changes anything.
        EXPECT_EQ(g_main->LoadGame(1, nullptr), 0);
        EXPECT_EQ(g_visual, visual);
        EXPECT_EQ(g_messageText, text);
        EXPECT_EQ(g_transition, nullptr);
        Frame();
    }
    // Still the same game, drawn as it was once the last refusal's text has gone.
    ASSERT_TRUE(RunToQuietMessage(3000));
    EXPECT_EQ(g_messageText, text);
    EXPECT_EQ(DifferentPixels(Pixels(), savedFrame), 0);
}

// A file that goes bad after it was checked: the scene that was cleared for it comes back, and the
// status line says whether the slot has nothing saved now or a file that cannot be loaded.
TEST_F(LoadTest, AFileLostAfterItsCheckPutsTheRunningGameBack) {
    StartSavedScene();
    const std::string good = testsupport::ReadFile(SaveFile(1));
    const struct {
        const char* what;
        bool gone;
        int text;
    } cases[] = {{"gone", true, TEXT_SLOT_EMPTY}, {"cut short", false, TEXT_LOAD_FAILED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::CopyFile(SaveFile(1), SaveFile(6)));
        ASSERT_EQ(g_main->PrepareLoad(5), 1);
        g_main->loadSlot = 5;
        g_main->ClearScene(50);
        g_wait = SWAIT_IDLE;
        g_mode = GMODE_LOADING;
        // Another slot's check drops the one kept, and the file has changed meanwhile.
        ASSERT_EQ(g_main->PrepareLoad(7), 0);
        if (c.gone) {
            ASSERT_TRUE(platform::RemoveFile(SaveFile(6)));
        } else {
            WriteSaveFile(6, good.substr(0, good.size() - 5));
        }
        g_messages.clear();
        for (int i = 0; i < 600 && g_mode != GMODE_PLAY; ++i)
            Frame();
        EXPECT_EQ(g_mode, GMODE_PLAY);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, SlotText(c.text, 6));
        EXPECT_EQ(g_messages[0].isError, 1);
        ASSERT_TRUE(RunToQuietMessage(3000));
        EXPECT_EQ(g_wait, SWAIT_CLICK);
        EXPECT_EQ(DifferentPixels(Pixels(), savedFrame), 0);
    }
}

// Only the waits whose parameters the block holds come back; the others are cleared.
TEST_F(LoadTest, OnlyWaitsKeptInTheBlockAreRestored) {
    StartSavedScene();
    struct Case {
        int saved, restored;
    };
    const Case cases[] = {
        {SWAIT_CLICK, SWAIT_CLICK},
        {SWAIT_CHOICE_MENU, SWAIT_CHOICE_MENU},
        {SWAIT_CHOICE_BUTTONS, SWAIT_CHOICE_BUTTONS},
        {SWAIT_SAVEMENU, SWAIT_RUN},
        {SWAIT_TIMER, SWAIT_RUN},
        {SWAIT_TRANSITION, SWAIT_RUN},
        {SWAIT_SE, SWAIT_RUN},
        {SWAIT_OBJECT, SWAIT_RUN},
        {SWAIT_MESSAGE_BOX, SWAIT_RUN},
        {SWAIT_TEXT_AUTO, SWAIT_CLICK},  // the message shown again whole waits for its click
        {0x12345678, SWAIT_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        std::unique_ptr<GameState> block(new GameState(*saved));
        block->savedWait = c.saved;
        ASSERT_EQ(g_main->LoadGame(0, block.get()), 1);
        EXPECT_EQ(g_wait, c.restored);
    }
}

// The screen effects come back at rest at their recorded values: an endless quake, a steady wave, zoom,
// afterimage and pan with no tween left.
TEST_F(LoadTest, ScreenEffectsComeBackAtTheirRecordedValues) {
    StartSavedScene();
    g_main->CmdQuake(100, 9, 0, 0);  // a timed quake is recorded as none
    EXPECT_EQ(g_gameState.quakeAmplitude, 0);
    std::unique_ptr<GameState> block(new GameState(g_gameState));
    block->quakeAmplitude = 6;
    block->quakeFlags = QUAKE_SCENE;
    block->waveAmplitude = 4;
    block->waveFrequency = 3;
    block->waveSpeed = 2;
    block->zoomX = 384;
    block->zoomY = 320;
    block->zoomCentreX = 100;
    block->zoomCentreY = 50;
    block->afterimage = 128;
    block->panX = 12;
    block->panY = -7;
    ASSERT_EQ(g_main->LoadGame(0, block.get()), 1);
    const ScreenEffects& fx = g_main->effects;
    EXPECT_EQ(fx.quakeAmplitude, 6);
    EXPECT_EQ(fx.quakeFlags, QUAKE_SCENE);
    EXPECT_EQ(fx.quakeFrames, 0);  // endless
    EXPECT_EQ(fx.waveAmplitude, 4);
    EXPECT_EQ(fx.waveTo, 4);
    EXPECT_EQ(fx.waveLineFrequency, 3);
    EXPECT_EQ(fx.waveSpeed, 2);
    EXPECT_EQ(fx.zoomX, 384);
    EXPECT_EQ(fx.zoomToY, 320);
    EXPECT_EQ(fx.zoomCentreX, 100);
    EXPECT_EQ(fx.zoomTotal, 0);
    EXPECT_EQ(fx.afterimageLevel, 128);
    EXPECT_EQ(fx.cameraX, 12);
    EXPECT_EQ(fx.panY, -7);
    EXPECT_EQ(fx.panTotal, 0);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(g_main->effects.quakeAmplitude, 6);  // still shaking
}

// A save whose layout is whole but whose values are hostile (a file made by hand): the scene is rebuilt
// with the values as they stand, and runs and draws with them without a fault.
TEST_F(LoadTest, HostileValuesInAWholeSaveAreSurvived) {
    StartSavedScene();
    // Far beyond any real scene, short of the 32-bit limits that pixel positions are not made for.
    const int32_t kExtremes[] = {-1, 0, 1000000, -1000000, 0x10000, -0x10000};
    for (int32_t v : kExtremes) {
        SCOPED_TRACE(v);
        std::unique_ptr<GameState> block(new GameState(*saved));
        ScriptObjectState& o = block->objects[10];
        for (int32_t* f : {&o.drawMode,
                           &o.tileX,
                           &o.tileY,
                           &o.animeRow,
                           &o.x,
                           &o.y,
                           &o.alpha,
                           &o.alphaPulsePeriod,
                           &o.alphaPulseA,
                           &o.velocityX,
                           &o.velocityY,
                           &o.zoomX,
                           &o.zoomY,
                           &o.zoomPulsePeriod,
                           &o.zoomPulseX,
                           &o.angle,
                           &o.spin,
                           &o.shakeAmplitude,
                           &o.shakeMode,
                           &o.waveA,
                           &o.waveB,
                           &o.waveC,
                           &o.cameraFollow[0],
                           &o.cameraFollow[2]})
            *f = v;
        ScriptObjectState& r = block->objects[12];
        r.width = r.height = v;
        r.flags = v == -1 ? 0 : v;
        ObjectSetState& e = block->objects[0].flags == -1 ? block->objectSets[0] : block->objectSets[1];
        std::strcpy(e.name, "Spark.ani");
        e.setFlags = 0;
        for (int32_t* f : {&e.rowFirst, &e.rowLast, &e.intervalMin, &e.intervalMax, &e.alpha, &e.drawMode,
                           &e.bounds[2], &e.spawnArea[0], &e.spawnArea[3], &e.velocityRange[1],
                           &e.velocityRange[3], &e.zoomRange[1], &e.rotationMax, &e.spinMax})
            *f = v;
        for (int32_t* f :
             {&block->standOffsetX[21], &block->standOffsetY[21], &block->seVolumes[3], &block->bgmALevel,
              &block->visualMode, &block->visualLevel, &block->visualTint[0], &block->quakeAmplitude,
              &block->quakeFlags, &block->waveAmplitude, &block->waveFrequency, &block->zoomX, &block->zoomY,
              &block->zoomCentreX, &block->afterimage, &block->panX, &block->panY, &block->overlays[0].x,
              &block->overlays[0].y})
            *f = v;
        block->windowType = v < -1 ? 1000 : v;
        ASSERT_EQ(g_main->LoadGame(0, block.get()), 1);
        // The scene is rebuilt from the values as they stand.
        EXPECT_EQ(std::memcmp(&g_gameState, block.get(), sizeof(GameState)), 0)
            << FirstDifference(g_gameState, *block);
        const auto* star = dynamic_cast<const CScriptObject*>(g_scriptObjects[10]);
        ASSERT_NE(star, nullptr);
        const auto holds = [v](std::initializer_list<std::pair<const char*, int>> fields) {
            for (const auto& [what, value] : fields)
                EXPECT_EQ(value, v) << what;
        };
        holds({{"x", star->x},
               {"y", star->y},
               {"row", star->animeRow},
               {"draw mode", star->blendMode},
               {"alpha", star->alpha},
               {"velocity x", star->velocityX},
               {"velocity y", star->velocityY},
               {"zoom x", star->zoomX},
               {"zoom y", star->zoomY},
               {"angle", star->angle},
               {"spin", star->spin},
               {"shake", star->shakeAmplitude},
               {"wave", star->waveAmplitude},
               {"tile x", star->tileX},
               {"tile y", star->tileY}});
        const auto* panel = dynamic_cast<const CScriptObject*>(g_scriptObjects[12]);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->flags, r.flags | SOBJ_OPAQUE);  // a box of colour, without a picture
        const int setSlot = static_cast<int>(&e - block->objectSets);
        const auto* sparks = dynamic_cast<const CScriptObjectSet*>(g_objectSets[setSlot]);
        ASSERT_NE(sparks, nullptr);
        EXPECT_STREQ(sparks->name, "Spark.ani");
        holds({{"first row", sparks->rowFirst},
               {"last row", sparks->rowLast},
               {"shortest interval", sparks->intervalMin},
               {"longest interval", sparks->intervalMax},
               {"right bound", sparks->boundRight / 256},
               {"spawn left", sparks->spawnLeft},
               {"spawn bottom", sparks->spawnBottom},
               {"fastest", sparks->speedMax},
               {"last direction", sparks->directionMax},
               {"widest", sparks->zoomXMax},
               {"last rotation", sparks->angleMax},
               {"fastest spin", sparks->spinMax}});
        const auto* guide = dynamic_cast<const CStand*>(g_stands[21]);
        ASSERT_NE(guide, nullptr);
        holds({{"stand offset x", guide->offsetTargetX}, {"stand offset y", guide->offsetTargetY}});
        const ScreenEffects& fx = g_main->effects;
        holds({{"quake", fx.quakeAmplitude},
               {"quake flags", fx.quakeFlags},
               {"screen wave", fx.waveAmplitude},
               {"wave frequency", fx.waveLineFrequency},
               {"screen zoom x", fx.zoomX},
               {"screen zoom y", fx.zoomY},
               {"zoom centre x", fx.zoomCentreX},
               {"afterimage", fx.afterimageLevel},
               {"camera x", fx.cameraX},
               {"camera y", fx.cameraY}});
        for (int i = 0; i < 12; ++i)
            Frame(i == 6);
        // And runs on with them: nothing of it has gone.
        EXPECT_EQ(g_scriptObjects[10], star);
        EXPECT_EQ(g_scriptObjects[12], panel);
        EXPECT_EQ(g_objectSets[setSlot], sparks);
        EXPECT_EQ(g_stands[21], guide);
        EXPECT_EQ(g_main->effects.quakeAmplitude, v);
        g_main->ClearScene(0);
        for (int i = 0; i < 3; ++i)
            Frame();
    }
}

// Going back with no snapshot: no file is read (slot 0 holds another game), the scene comes back.
TEST_F(LoadTest, GoingBackWithoutSnapshotsLoadsNoFile) {
    StartSavedScene();
    ClearSnapshots();
    std::unique_ptr<GameState> other(new GameState(*saved));
    other->vars[5] = 55;
    other->messageText[0] = '\0';
    ASSERT_NE(std::memcmp(other.get(), saved.get(), sizeof(GameState)), 0);
    g_main->ClearScene(50);
    g_wait = SWAIT_IDLE;
    g_mode = GMODE_BACK_LOAD;
    g_messages.clear();
    for (int i = 0; i < 600 && g_mode != GMODE_PLAY; ++i)
        Frame();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_gameState.vars[5], saved->vars[5]);
    EXPECT_TRUE(g_messages.empty());
    ASSERT_TRUE(RunToQuietMessage(3000));
    EXPECT_EQ(g_wait, SWAIT_CLICK);

    // The rebuild after a fast-forward: the scene only; the backlog and the script stay as they are.
    g_main->AddBacklog(0, -1, "a line the block does not hold");
    const int lines = g_backlogList->GetCount();
    g_main->ClearScene(0);
    ASSERT_EQ(g_main->LoadGame(-1, nullptr), 1);
    EXPECT_EQ(g_backlogList->GetCount(), lines);
    EXPECT_NE(g_visual, nullptr);
    EXPECT_NE(g_scriptObjects[10], nullptr);
    ASSERT_TRUE(RunToQuietMessage(3000));

    // With a snapshot, going back loads it and drops it.
    ::PushHistory(other.get());
    g_main->ClearScene(50);
    g_wait = SWAIT_IDLE;
    g_mode = GMODE_BACK_LOAD;
    for (int i = 0; i < 600 && g_mode != GMODE_PLAY; ++i)
        Frame();
    EXPECT_EQ(g_gameState.vars[5], 55);
    EXPECT_EQ(g_snapshotList->GetCount(), 0);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().text, GetEdition().Text(TEXT_BACK_TO_CHOICE));
}

// Going back to a snapshot that the load cannot use: the snapshot is dropped, and the running game
// comes back as it was, without a status text.
TEST_F(LoadTest, GoingBackToASnapshotThatCannotBeUsedLeavesTheRunningGame) {
    StartSavedScene();
    struct Case {
        const char* what;
        void (*change)(GameState&);
    };
    const Case cases[] = {
        {"a speaker outside Char.dat", [](GameState& s) { s.speaker = g_tableRecords[TABLE_CHAR]; }},
        {"a script this game does not have", [](GameState& s) { std::strcpy(s.scriptName, "Missing.bin"); }},
        {"a block beyond its script's", [](GameState& s) { s.currentBlock = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSnapshots();
        std::unique_ptr<GameState> bad(new GameState(*saved));
        bad->vars[5] = 55;  // what a load that went ahead would show
        c.change(*bad);
        ::PushHistory(bad.get());
        g_main->ClearScene(50);
        g_wait = SWAIT_IDLE;
        g_mode = GMODE_BACK_LOAD;
        g_messages.clear();
        for (int i = 0; i < 600 && g_mode != GMODE_PLAY; ++i)
            Frame();
        EXPECT_EQ(g_mode, GMODE_PLAY);
        EXPECT_EQ(g_snapshotList->GetCount(), 0);
        EXPECT_TRUE(g_messages.empty());
        ASSERT_TRUE(RunToQuietMessage(3000));
        EXPECT_EQ(g_wait, SWAIT_CLICK);
        g_main->RefreshGameState();
        EXPECT_EQ(std::memcmp(&g_gameState, saved.get(), sizeof(GameState)), 0)
            << FirstDifference(g_gameState, *saved);
        EXPECT_EQ(DifferentPixels(Pixels(), savedFrame), 0);
    }
    // The script still runs: a click brings the second message.
    Frame(true);
    ASSERT_TRUE(RunToQuietMessage(3000));
    EXPECT_EQ(g_backlogList->GetCount(), 2);
}

// The script's auto-save request is written at the next click wait, and said on screen.
TEST_F(LoadTest, AnAutoSaveRequestIsWrittenAtTheNextClickWait) {
    UseScript(kAutoSaveScript);
    Start();
    EXPECT_FALSE(platform::FileExists(SaveFile(100)));
    for (int i = 0; i < 600 && !g_messageText; ++i)
        Frame();
    ASSERT_NE(g_messageText, nullptr);
    Frame();
    EXPECT_EQ(g_main->autoSaveRequest, 0);
    EXPECT_TRUE(platform::FileExists(SaveFile(100)));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().text, GetEdition().Text(TEXT_AUTOSAVED));
    EXPECT_NE(g_infoMessage, nullptr);
    std::unique_ptr<SaveContents> contents = ReadSave(SAVE_AUTO_FIRST);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->state.savedWait, SWAIT_CLICK);
    EXPECT_FALSE(SaveSlotEmpty(g_saveHeaders[SAVE_AUTO_FIRST]));

    // The player's save of a slot says so on screen as well.
    g_messages.clear();
    g_main->CloseInfoMessage();
    Frame();
    ASSERT_EQ(g_main->ConfirmSave(3), 1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, SlotText(TEXT_SAVED_SLOT, 4));
    EXPECT_NE(g_infoMessage, nullptr);
}

// Quit and start again with the newest auto-save asked for: the game comes back at its message.
TEST_F(LoadTest, StartingWithASaveNumberLoadsIt) {
    UseScript(kAutoSaveScript);
    Start();
    ASSERT_TRUE(RunToQuietMessage(3000));
    const std::vector<uint32_t> before = Pixels();
    const std::unique_ptr<GameState> block(new GameState(g_gameState));
    Stop();

    setenv("ZERAL_LOAD", "100", 1);
    g_messages.clear();
    Start();
    EXPECT_EQ(g_mode, GMODE_LOADING);
    ASSERT_TRUE(RunToQuietMessage(3000));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages[0].text, SlotText(TEXT_LOADED_AUTO, 1));
    EXPECT_STREQ(g_gameState.messageText, block->messageText);
    EXPECT_EQ(DifferentPixels(Pixels(), before), 0);
    // The script's command that shows the game's pointer lies before the save's place.
    ASSERT_NE(g_main->cursor, nullptr);
    EXPECT_EQ(g_main->cursor->shown, 1);

    // A number that names no save leaves the game to its first script.
    Stop();
    setenv("ZERAL_LOAD", "7", 1);
    Start();
    EXPECT_EQ(g_mode, GMODE_PLAY);
    EXPECT_EQ(g_wait, SWAIT_RUN);
}

// A named message clicked away leaves the window with its name plate up and empty; one cleared by the
// script (command 166), or a window closed (command 163), takes the plate along. Either scene, saved once the
// script has ended there, loads back as the same frame.
TEST_F(LoadTest, AMessageEndedBeforeTheSaveStaysGoneAndItsPlateAsItWas) {
    struct Case {
        const char* name;
        const char* after;  // the script after the message's click
        bool plate;
    };
    const Case cases[] = {
        {"clicked away", "", true},
        {"cleared", "call 166\n", false},
        {"window closed and opened again", "call 163\ncall 162 0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string("entry 0\nblock 0\ncall 17\ncall 99 0, 0, 0, 0, 0\n") +
                                   "call 102 10, 0\ncall 162 0\nblock 1\n" +
                                   "call 164 0, -1, \"Guide\", \"A message with a name.\"\nblock 2\n" +
                                   c.after + "end\n";
        UseScript(script.c_str());
        Start();
        ASSERT_TRUE(RunToQuietMessage(3000));
        Frame(true);
        for (int i = 0; i < 60; ++i)
            Frame();
        ASSERT_EQ(g_messageText, nullptr);
        EXPECT_EQ(g_nameWindow != nullptr, c.plate);
        ASSERT_EQ(g_main->SaveGame(0), 1);
        const std::vector<uint32_t> before = Pixels();

        ASSERT_EQ(g_main->ConfirmLoad(0), 1);
        bool loaded = false;
        for (int i = 0; i < 600 && !(loaded && g_mode == GMODE_PLAY && !g_transition && !g_infoMessage);
             ++i) {
            Frame();
            loaded = loaded || g_mode == GMODE_LOADED;
        }
        ASSERT_TRUE(loaded);
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_EQ(g_messageText, nullptr) << "the message the click ended is back";
        EXPECT_EQ(g_nameWindow != nullptr, c.plate);
        EXPECT_EQ(DifferentPixels(Pixels(), before), 0);
        Stop();
    }
}

// End to end on the demo as it is built: played to its third message, where it auto-saves, then
// quit; started again with that save asked for, it comes back to the same frame.
TEST_F(LoadTest, TheDemoAutoSavedAtItsThirdMessageComesBackAfterARestart) {
    Start();
    EnterStory();
    ASSERT_TRUE(RunToQuietMessage(4000));
    Frame(true);  // the first message ends
    ASSERT_TRUE(RunToQuietMessage(4000));
    // No auto-save yet: the title's menu (a choice among pictures) writes none.
    EXPECT_FALSE(platform::FileExists(SaveFile(100)));
    Frame(true);  // the second ends; the third one's click wait writes the auto-save
    ASSERT_TRUE(RunToQuietMessage(4000));
    ASSERT_TRUE(platform::FileExists(SaveFile(100)));
    EXPECT_FALSE(platform::FileExists(SaveFile(101))) << "the story's is the only auto-save";
    const std::vector<uint32_t> before = Pixels();
    const std::string message = g_gameState.messageText;
    Stop();

    setenv("ZERAL_LOAD", "100", 1);
    Start();
    ASSERT_TRUE(RunToQuietMessage(4000));
    EXPECT_EQ(std::string(g_gameState.messageText), message);
    EXPECT_EQ(DifferentPixels(Pixels(), before), 0);
    EXPECT_EQ(g_backlogList->GetCount(), 3);
    // The script goes on from the loaded message: a click ends it and the choice comes.
    Frame(true);
    EXPECT_NE(RunToChoice(3000), nullptr);
}

// End to end through the demo's choice: the choice is auto-saved as it opens and answered; started
// again with that save, the game is back at the same choice, waiting for it, and the same answer
// leads to the same frame.
TEST_F(LoadTest, TheDemoComesBackToItsChoiceAndTheSameAnswerGivesTheSameFrame) {
    Start();
    EnterStory();
    for (int message = 0; message < 3; ++message) {
        ASSERT_TRUE(RunToQuietMessage(4000));
        Frame(true);
    }
    ASSERT_NE(RunToChoice(3000), nullptr);
    ASSERT_TRUE(platform::FileExists(SaveFile(100)));
    // The auto-save of the choice is summed up by its two options, as the panel shows it.
    {
        const Edition& e = GetEdition();
        std::string options;
        for (const char* text : {g_gameState.choiceTexts[0], g_gameState.choiceTexts[1]})
            options += e.Char(CHAR_LENTICULAR_OPEN) + std::string(text) + e.Char(CHAR_LENTICULAR_CLOSE);
        ASSERT_FALSE(std::string(g_gameState.choiceTexts[1]).empty());
        EXPECT_EQ(std::string(g_saveHeaders[SAVE_AUTO_FIRST].summary), options);
        EXPECT_EQ(g_saveHeaders[SAVE_AUTO_FIRST].saveSpeaker, g_system.defaultSpeaker);
    }
    // The second option, pointed at and clicked.
    const auto answer = [this] {
        CSelectMenuManager* menu = MenuIn();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->items[1], nullptr);
        g_mouseX = menu->items[1]->x + 20;
        g_mouseY = menu->items[1]->y + 10;
        Frame();
        Frame(true);
        g_mouseX = g_mouseY = 5;
    };
    answer();
    ASSERT_TRUE(RunToQuietMessage(4000));
    const std::vector<uint32_t> answered = Pixels();
    const std::string message = g_gameState.messageText;
    ASSERT_EQ(g_gameState.vars[g_system.choiceResultVar], 1);
    Stop();

    setenv("ZERAL_LOAD", "100", 1);
    Start();
    ASSERT_NE(RunToChoice(3000), nullptr);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    // The choice waits: frames go by and the script stands.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NE(MenuIn(), nullptr);
    EXPECT_EQ(g_wait, SWAIT_CHOICE_MENU);
    // No message is shown with the choice (the click ended the last one); the answer's message comes.
    const std::string before = g_gameState.messageText;
    answer();
    for (int i = 0; i < 600 && before == g_gameState.messageText; ++i)
        Frame();
    ASSERT_TRUE(RunToQuietMessage(4000));
    EXPECT_EQ(std::string(g_gameState.messageText), message);
    EXPECT_EQ(g_gameState.vars[g_system.choiceResultVar], 1);
    EXPECT_EQ(DifferentPixels(Pixels(), answered), 0);
}

}  // namespace
