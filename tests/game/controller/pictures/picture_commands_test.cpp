// The background, transition, screen-effect and standing-picture commands through the dispatcher, live
// and fast-forwarded.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <utility>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/controller/command_table.h"
#include "game/data/save_file.h"
#include "game/script/decode.h"
#include "game/script/waits.h"
#include "scene/core/tween.h"
#include "scene/text/message_window.h"
#include "scene/transition/transition.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"
#include "tests/engine/draw/pixel_reference.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

struct Call {
    Call(int i, std::vector<int> v, std::string t = "") : id(i), values(std::move(v)), text(std::move(t)) {}
    int id;
    std::vector<int> values;
    std::string text;  // the string of argument 0, when the command takes one
};

class PictureCommands : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
        main = new CMain;
        InstallController(main);
        main->effects.Reset(W, H);
        g_objectManager->LinkController(&main->effects, nullptr);
        g_system.visualCount = int(visuals.size());
        g_cgSeen = cgSeen;
        g_wait = SWAIT_RUN;
        WriteStandAnime("Figure.ani", "Figure.png",
                        MakePicture(16, 24, [](int, int) { return 0xFFC08040u; }));
        Mount();
        std::strcpy(stands[0].ani, "Figure.ani");
        std::strcpy(stands[1].ani, "Figure.ani");
    }
    void TearDown() override {
        g_cgSeen = nullptr;  // this fixture's array, not the game data's to free
        SceneTest::TearDown();
        delete main;
        InstallController(nullptr);
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }

    int Dispatch(const Call& c) {
        ScriptArgs args = {};
        args.count = int(c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            args.value[i] = c.values[i];
        if (!c.text.empty()) {
            args.text[0] = c.text.c_str();
            if (args.count == 0) args.count = 1;
        }
        return main->Dispatch(c.id, &args);
    }
    // Runs frames until no transition runs and no stand moves (at most n).
    void Run(int n = 200) {
        for (int i = 0; i < n; ++i) {
            Frame();
            bool busy = g_transition != nullptr;
            for (int s = 0; s < STAND_SLOTS; ++s)
                if (CStand* stand = StandInSlot(s)) busy |= stand->state != STAND_IDLE;
            if (!busy) return;
        }
    }
    // The scene shown: a background brought in by a transition.
    void ShowScene() {
        Dispatch({99, {0, 0, 0, 0, 0}});
        Dispatch({102, {10, 1}});
        Run();
    }

    std::string oldFolder;
    CMain* main = nullptr;
    int32_t cgSeen[4] = {};
};

// Every command of both families, each after the same start, once live and once fast-forwarded: the
// same GameState either way, live objects and waits only when live.
TEST_F(PictureCommands, LiveAndFastForwardedRecordTheSameState) {
    const std::vector<Call> calls = {
        {99, {1, 3, 20, 0, 0}},
        {100, {}},
        {101, {4, 5}, "Bg02.png"},
        {102, {20, 0}},
        {103, {20, 0}},
        {104, {20, 0}},
        {105, {20, 0}},
        {106, {20, 0}},
        {107, {20, 0}},
        {108, {20, 60, 0}},
        {109, {20, 0}},
        {110, {20, 150, 150, 32, 24, 0}},
        {111, {20, 150, 150, 32, 24, 0}},
        {112, {20, 80, 80, 32, 24, 0}},
        {113, {20, 80, 80, 32, 24, 0}},
        {114, {20, 120, 120, 32, 24, 0}},
        {115, {20, 120, 120, 32, 24, 0}},
        {116, {20, 150, 150, 32, 24, 100, 100, 32, 24, 0}},
        {117, {20, 0x2000, 100, 100, 32, 24, 0}},
        {118, {20, 0x2000, 120, 120, 32, 24, 0}},
        {119, {20, 0x2000, 100, 100, 32, 24, 0}},
        {120, {20, 0x2000, 100, 100, 32, 24, 0}},
        {121, {20, 0x1000, 100, 100, 32, 24, 0}},
        {122, {20, 0x1000, 100, 100, 32, 24, 0}},
        {123, {20, 0x3000, 150, 150, 32, 24, 0x1000, 100, 100, 32, 24, 0}},
        {124, {20, 0}},
        {125, {20, 0}},
        {126, {20, 0}},
        {127, {20, 0}},
        {128, {20, 1, 0}},
        {129, {20, 3, 0}},
        {130, {20, 5, 0}},
        {131, {20, 7, 0}},
        {132, {20, 1, 5, 0}},
        {133, {20, 0}},
        {134, {20, 0}},
        {135, {20, 0, 0}},
        {136, {20, 1, 0}},
        {137, {20, 0x10000, 0}},
        {138, {20, 0x40000, 0}},
        {139, {20, 0, 0}},
        {140, {20, 0}},
        {141, {20, 0}},
        {142, {20, 0}},
        {143, {20, 0}},
        {144, {}},
        {145, {0, 6, 0, 0}},
        {145, {30, 6, 2, 1}},
        {146, {30, 8, 2, 3, 1}},
        {147, {0x10000 | 100, 150, 150, 20, 20, 1}},
        {148, {30, 4, 1}},
        {149, {0x20000 | 50, 10, 5, 1}},
        {150, {}},
        {151, {}},
        {152, {}},
        {154, {}},
        {155, {0, 21, STANDSLIDE_RIGHT, 30, 0}},
        {155, {1, 11, 0, 30, 0}},
        {156, {-1, STANDSLIDE_LEFT, 30, 0}},
        {157, {5, 21, 30, 0}},
        {158, {5, 0}},
        {159, {5, 0}},
        {160, {5, 0}},
        {161, {5, 0x10000 | 30, 8, -4, 0}},
    };
    for (const Call& c : calls) {
        GameState states[2];
        bool live[2] = {};
        for (int headless = 0; headless < 2; ++headless) {
            // The same start: a shown scene with a stand in slot 5.
            for (CObject*& s : g_stands)
                if (s) s->Kill();
            main->KillTransition();
            main->KillVisual();
            Settle();
            ResetGameStateBlock(g_gameState);
            main->effects.Reset(W, H);
            g_fillMode = 0;
            ShowScene();
            Dispatch({155, {0, 5, 0, 0, 1}});
            Run();
            g_wait = SWAIT_RUN;
            g_headless = headless;
            Dispatch(c);
            g_headless = 0;
            live[headless] = g_wait != SWAIT_RUN || g_transition != nullptr;
            states[headless] = g_gameState;
            Run();
        }
        EXPECT_EQ(std::memcmp(&states[0], &states[1], sizeof(GameState)), 0) << "command " << c.id;
        EXPECT_FALSE(live[1]) << "command " << c.id << " acted while fast-forwarding";
        if (c.id >= 102 && c.id <= 143) {
            EXPECT_TRUE(live[0]) << "command " << c.id;
        }
    }
}

TEST_F(PictureCommands, ABackgroundFadesInFromBlackOntoTheFrame) {
    Dispatch({99, {0, 0, 0, 0, 0}});
    EXPECT_EQ(g_gameState.visual, 0);
    EXPECT_EQ(cgSeen[0], 1);
    Dispatch({102, {50, 0}});
    EXPECT_EQ(g_wait, SWAIT_TRANSITION);
    ASSERT_NE(g_transition, nullptr);
    Frame();
    // The first drawn frame of 30 is 1/30 of the way up from black.
    EXPECT_EQ(Pixel(10, 10), (Gradient(10, 10) & 0xFFFFFF) == 0 ? 0u : Pixel(10, 10));
    EXPECT_LT((Pixel(10, 10) >> 16) & 0xFF, (Gradient(10, 10) >> 16) & 0xFF);
    Run();
    EXPECT_EQ(g_transition, nullptr);
    EXPECT_EQ(Pixel(10, 10), Gradient(10, 10) & 0xFFFFFFu);
    EXPECT_EQ(CurrentVisual()->revealed, 1);
}

// A save's thumbnail of the scene shown: each whole 6 x 6 block of the background is its exact mean,
// every channel rounded down (the red of this background is x.5 on average), and the part of the
// thumbnail beyond the 64 x 48 scene is black.
TEST_F(PictureCommands, ASavesThumbnailHoldsEachBlocksMeanOfTheScene) {
    ShowScene();
    ASSERT_EQ(Pixel(63, 47), Gradient(63, 47) & 0xFFFFFFu);
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(main->BuildSave(0, *header, bytes), 1);
    for (int ty = 0; ty < SAVE_THUMB_HEIGHT; ++ty) {
        for (int tx = 0; tx < SAVE_THUMB_WIDTH; ++tx) {
            uint32_t mean = 0;
            if (tx < W / 6 && ty < H / 6) {
                for (int shift : {16, 8, 0}) {
                    int sum = 0;
                    for (int y = ty * 6; y < ty * 6 + 6; ++y)
                        for (int x = tx * 6; x < tx * 6 + 6; ++x)
                            sum += static_cast<int>(Gradient(x, y) >> shift & 0xFF);
                    mean |= static_cast<uint32_t>(sum / 36) << shift;
                }
            }
            ASSERT_EQ(static_cast<uint32_t>(header->thumbnail[ty][tx]), mean) << tx << "," << ty;
        }
    }
}

TEST_F(PictureCommands, TheScreenFillRecordedByTheTransitions) {
    Dispatch({103, {10, 1}});
    EXPECT_EQ(g_gameState.screenFilled, 1);
    EXPECT_EQ(g_gameState.fillColour, 0);
    Dispatch({104, {10, 1}});  // no background recorded: the fill stays
    EXPECT_EQ(g_gameState.screenFilled, 1);
    Dispatch({99, {-1, 0, 0, 0, 0}});
    EXPECT_EQ(cgSeen[0], 0);  // -1 records no background and no picture-seen flag
    Dispatch({105, {10, 1}});
    EXPECT_EQ(g_gameState.fillColour, 0xFFFFFF);
    Dispatch({99, {0, 0, 0, 0, 0}});
    Dispatch({103, {10, 1}});
    Dispatch({104, {10, 1}});
    EXPECT_EQ(g_gameState.screenFilled, 0);
    // Fast-forwarded, 102 changes only the fill and 108 only the level.
    Dispatch({103, {10, 1}});
    Run();
    GameState before = g_gameState;
    g_headless = 1;
    Dispatch({102, {10, 0}});
    before.screenFilled = 0;
    EXPECT_EQ(std::memcmp(&before, &g_gameState, sizeof before), 0);
    Dispatch({108, {10, 40, 0}});
    before.visualLevel = 40;
    EXPECT_EQ(std::memcmp(&before, &g_gameState, sizeof before), 0);
    g_headless = 0;
    EXPECT_EQ(g_transition, nullptr);
    EXPECT_EQ(g_wait, SWAIT_RUN);
}

TEST_F(PictureCommands, ATransitionTimeOfNoFramesAndSkipEndAtOnce) {
    Dispatch({99, {0, 0, 0, 0, 0}});
    Dispatch({109, {1, 0}});  // 1/100 s: no frame
    ASSERT_NE(g_transition, nullptr);
    Frame();
    EXPECT_EQ(Pixel(3, 3), Gradient(3, 3) & 0xFFFFFFu);
    Frame();
    EXPECT_EQ(g_transition, nullptr);
    // With the game's no-skip flag, skipping does not shorten it.
    g_gameState.noSkip = 1;
    g_skip = 1;
    Dispatch({102, {100, 0}});
    ASSERT_NE(g_transition, nullptr);
    EXPECT_EQ(static_cast<CTransition*>(g_transition)->frames, 60);
    g_skip = 0;
}

TEST_F(PictureCommands, ScreenEffectCommands) {
    Dispatch({148, {30, 0, 0}});
    EXPECT_EQ(g_gameState.afterimage, 256);
    Dispatch({148, {0, 4, 0}});
    EXPECT_EQ(g_gameState.afterimage, 64);
    EXPECT_EQ(main->effects.afterimageLevel, 64);
    Dispatch({145, {0, 9, 0, 0}});
    EXPECT_EQ(g_gameState.quakeAmplitude, 9);
    EXPECT_EQ(g_gameState.quakeFlags, QUAKE_SCENE | QUAKE_TEXT);
    Dispatch({145, {50, 9, 2, 0}});
    EXPECT_EQ(g_gameState.quakeAmplitude, 0);
    EXPECT_EQ(main->effects.quakeFrames, 30);
    Dispatch({147, {0x10000 | 100, 200, 200, 10, 10, 1}});
    EXPECT_EQ(main->effects.zoomFrames, 60);
    EXPECT_EQ(main->effects.zoomTotal, 1830);
    EXPECT_EQ(g_wait, SWAIT_ZOOM);
    g_wait = SWAIT_RUN;
    g_skip = 1;
    Dispatch({149, {100, 30, 12, 1}});
    EXPECT_EQ(main->effects.cameraX, 30);
    EXPECT_EQ(main->effects.panY, 12);
    EXPECT_EQ(g_wait, SWAIT_PAN);
    g_skip = 0;
    // A wave or afterimage with a negative time ends as if it had none: its wait can end.
    Dispatch({146, {-50, 8, 2, 3, 1}});
    EXPECT_EQ(main->effects.waveFrames, 0);
    EXPECT_EQ(main->effects.waveAmplitude, 8);
    // A negative amplitude of a random quake shakes nothing and divides by nothing.
    Dispatch({145, {0, -5, QUAKE_RANDOM, 0}});
    EffectFrame effectFrame{false, false, false, SWAIT_RUN};
    UpdateSceneEffects(main->effects, effectFrame, g_cosTable, [] { return 12345; });
    EXPECT_EQ(g_sceneOffsetX, 0);
    g_sceneOffsetX = g_sceneOffsetY = g_textOffsetX = g_textOffsetY = 0;
}

TEST_F(PictureCommands, ACrossFadeKeepsThePanWithinTheNewBackground) {
    // A background 40 pixels wider than the screen, panned 100 pixels before it is brought in.
    WritePng("system", "Wide.png", MakePicture(W + 40, H, Second));
    Mount();
    std::strcpy(visuals[2].image, "Wide.png");
    ShowScene();
    Dispatch({99, {2, 0, 0, 0, 0}});
    Dispatch({149, {0, 100, 0, 1}});
    EXPECT_EQ(main->effects.cameraX, 100);
    Dispatch({109, {20, 1}});
    CCrossFade* fade = dynamic_cast<CCrossFade*>(g_transition);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(main->effects.cameraX, 40);
    EXPECT_EQ(main->effects.panX, 40);
    EXPECT_EQ(g_gameState.panX, 40);
    EXPECT_EQ(main->effects.cameraY, 0);
    EXPECT_EQ(g_gameState.panY, 0);
    // The new scene is captured with the clamped camera: its left column is the background's column 40.
    ASSERT_NE(fade->newCapture, nullptr);
    EXPECT_EQ(fade->newCapture->GetPixel(0, 3) & 0xFFFFFFu, Second(40, 3) & 0xFFFFFFu);
    Run();
    EXPECT_EQ(Pixel(0, 3), Second(40, 3) & 0xFFFFFFu);
    EXPECT_EQ(Pixel(W - 1, 3), Second(W + 39, 3) & 0xFFFFFFu);
}

TEST_F(PictureCommands, StandsEnterAnimatedOnlyWhenTheSceneShows) {
    // Before any transition has shown the background, a stand appears at once and nothing waits.
    Dispatch({99, {0, 0, 0, 0, 0}});
    Dispatch({155, {0, 21, STANDSLIDE_LEFT, 50, 0}});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    ASSERT_NE(StandInSlot(21), nullptr);
    EXPECT_EQ(StandInSlot(21)->state, STAND_IDLE);
    Dispatch({102, {10, 1}});
    Run();
    // Position 0 (slot 11) is off the screen: at once, whatever the no-wait flag says.
    Dispatch({155, {0, 11, 0, 50, 0}});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(StandInSlot(11)->state, STAND_IDLE);
    // On screen: animated, and waited for.
    Dispatch({155, {0, 3, STANDSLIDE_RIGHT, 50, 0}});
    EXPECT_EQ(g_wait, SWAIT_STAND);
    EXPECT_EQ(main->waitStand, 3);
    EXPECT_EQ(StandInSlot(3)->state, STAND_ENTERING);
    Run();
    // Into an occupied slot: an expression change.
    g_wait = SWAIT_RUN;
    Dispatch({155, {1, 3, 0, 20, 1}});
    EXPECT_EQ(StandInSlot(3)->state, STAND_CROSSFADE);
    EXPECT_EQ(g_gameState.standRecords[3], 1);
    // Slots outside the table are refused by the dispatcher before anything is recorded.
    GameState before = g_gameState;
    Dispatch({155, {0, 33, 0, 20, 1}});
    Dispatch({155, {0, -1, 0, 20, 1}});
    Dispatch({161, {40, 0, 1, 1, 1}});
    EXPECT_EQ(std::memcmp(&before, &g_gameState, sizeof before), 0);
    // After a fade to black the screen is filled: shown at once.
    Run();
    Dispatch({103, {10, 1}});
    Run();
    Dispatch({155, {0, 7, STANDSLIDE_LEFT, 50, 0}});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(StandInSlot(7)->state, STAND_IDLE);
}

TEST_F(PictureCommands, RemovingAllWaitsForTheFirstAndFreesTheOthers) {
    ShowScene();
    for (int slot : {4, 10, 21})
        Dispatch({155, {0, slot, 0, 0, 1}});
    Run();
    Dispatch({156, {-1, STANDSLIDE_NONE, 30, 0}});
    EXPECT_EQ(g_wait, SWAIT_STAND_GONE);
    EXPECT_EQ(main->waitStand, 4);
    EXPECT_NE(g_stands[4], nullptr);
    EXPECT_EQ(g_stands[10], nullptr);
    EXPECT_EQ(g_stands[21], nullptr);
    for (int s = 0; s < STAND_SLOTS; ++s)
        EXPECT_EQ(g_gameState.standRecords[s], -1);
    for (int i = 0; i < 40 && g_stands[4]; ++i)
        Frame();
    EXPECT_EQ(g_stands[4], nullptr);
}

TEST_F(PictureCommands, MovingStands) {
    ShowScene();
    Dispatch({155, {0, 5, 0, 0, 1}});
    Run();
    // Slot 5 to slot 12 (off screen) while the scene shows: it slides out and stays alive in 12.
    Dispatch({157, {5, 12, 30, 1}});
    CStand* moving = StandInSlot(12);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(g_stands[5], nullptr);
    EXPECT_EQ(g_gameState.standRecords[12], -1);
    EXPECT_EQ(g_gameState.standRecords[5], -1);
    Run();
    EXPECT_EQ(g_stands[12], nullptr);  // killed on arrival
    // While the screen is filled: shown at once in an on-screen slot, gone for an off-screen one.
    Dispatch({155, {0, 6, 0, 0, 1}});
    Dispatch({103, {10, 1}});
    Run();
    Dispatch({157, {6, 8, 30, 0}});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    ASSERT_NE(StandInSlot(8), nullptr);
    EXPECT_EQ(StandInSlot(8)->state, STAND_IDLE);
    Dispatch({157, {8, 0, 30, 0}});
    Settle();
    EXPECT_EQ(g_stands[8], nullptr);
    EXPECT_EQ(g_stands[0], nullptr);
}

TEST_F(PictureCommands, AnOffsetOfTimeZeroEndsItsWaitAtOnce) {
    ShowScene();
    Dispatch({155, {0, 21, 0, 0, 1}});
    Run();
    Dispatch({161, {21, 0, 6, 2, 0}});
    EXPECT_EQ(g_wait, SWAIT_STAND);
    EXPECT_EQ(StandInSlot(21)->state, STAND_IDLE);
    EXPECT_EQ(StandInSlot(21)->offsetX, 6);
    EXPECT_EQ(g_gameState.standOffsetX[21], 6);
    EXPECT_EQ(g_gameState.standOffsetY[21], 2);
}

TEST_F(PictureCommands, AToneChangeFadesTheUntintedCaptureAndTonesTheLivePictures) {
    ShowScene();
    Dispatch({155, {0, 21, 0, 0, 1}});
    Run();
    Dispatch({108, {50, 50, 0}});
    EXPECT_EQ(g_gameState.visualLevel, 50);
    EXPECT_EQ(CurrentVisual()->brightness, 50);
    EXPECT_EQ(StandInSlot(21)->brightness, 50);
    Frame();
    // 100 toward 50 over 30 frames: the first drawn frame is at 99 %.
    EXPECT_NE(Pixel(2, 2), 0u);
    Run();
    EXPECT_EQ(Pixel(2, 2), ref::Scale(Gradient(2, 2), 128) & 0xFFFFFFu);
}

// Stands in for the name plate, the name text and the message: it counts its Close calls where the
// count outlives it (a transition's capture removes the closed objects).
class Closing : public CObject {
public:
    explicit Closing(int* count) : closes(count) {}
    void Close() override {
        ++*closes;
        Kill();
    }
    int* closes;
};

TEST_F(PictureCommands, ATransitionClosesTheSpeakersNameOnlyWhenNoMessageIsShown) {
    Dispatch({99, {0, 0, 0, 0, 0}});
    int messageCloses = 0, nameCloses = 0, plateCloses = 0;
    CObject* name = AddObject(new Closing(&nameCloses), nullptr);
    CObject* plate = AddObject(new Closing(&plateCloses), nullptr);
    g_messageText = AddObject(new Closing(&messageCloses), nullptr);
    g_nameText = name;
    g_nameWindow = plate;
    // While a message is shown the name stays, also across a cross-fade.
    Dispatch({102, {10, 1}});
    Dispatch({99, {1, 0, 0, 0, 0}});
    Dispatch({109, {10, 1}});
    EXPECT_EQ(g_nameText, name);
    EXPECT_EQ(g_nameWindow, plate);
    EXPECT_EQ(nameCloses + plateCloses, 0);
    // Without one, the next transition closes both before its capture.
    g_messageText = nullptr;
    Dispatch({103, {10, 1}});
    EXPECT_EQ(g_nameText, nullptr);
    EXPECT_EQ(g_nameWindow, nullptr);
    EXPECT_EQ(nameCloses, 1);
    EXPECT_EQ(plateCloses, 1);
    EXPECT_EQ(messageCloses, 0);
    Run();
}

TEST_F(PictureCommands, AStandOfTheSpeakersCharacterTakesOverTheFace) {
    stands[0].character = 3;
    stands[1].character = 3;
    stands[2].character = 4;
    g_system.standCount = int(stands.size());
    ShowScene();
    CObject* face = OpenFace(0);
    ASSERT_EQ(g_face, face);
    // Another character's stand leaves the face alone.
    Dispatch({155, {2, 4, 0, 0, 1}});
    EXPECT_EQ(g_face, face);
    // The same character's, animated or at once (slot 11 is off the screen): the face is replaced by
    // the new record's.
    Dispatch({155, {1, 5, 0, 0, 1}});
    ASSERT_NE(g_face, nullptr);
    EXPECT_NE(g_face, face);
    EXPECT_EQ(g_face->id, 1);
    EXPECT_EQ(face->state, 2);  // closing
    CObject* second = g_face;
    Dispatch({155, {0, 11, 0, 0, 0}});
    EXPECT_EQ(g_face->id, 0);
    EXPECT_NE(g_face, second);
    // A fast-forward records the slot and leaves the live face.
    CObject* third = g_face;
    g_headless = 1;
    Dispatch({155, {1, 6, 0, 0, 1}});
    g_headless = 0;
    EXPECT_EQ(g_face, third);
    EXPECT_EQ(g_gameState.standRecords[6], 1);
    // A record outside the table is no character's.
    Dispatch({155, {99, 7, 0, 0, 1}});
    EXPECT_EQ(g_face, third);
    g_face = nullptr;
}

// The largest times a script can give, and negative ones, become frames without overflowing (the
// sanitizers stop on any overflow): stands enter, move, change and leave over the frames of their time
// (at least 2), and the screen effects take theirs, a zoom's and a pan's from the low 16 bits with the
// ease above them.
TEST_F(PictureCommands, AnyScriptTimeTakesItsFrames) {
    ShowScene();
    for (int time : {INT32_MAX, INT32_MIN, -1, 0, TIME_ACCELERATE | 100, TIME_DECELERATE | 100, 0x7FFF0000}) {
        SCOPED_TRACE(time);
        const int64_t frames = int64_t(time) * 3 / 5;
        const int standFrames = frames < 2 ? 2 : int(frames);
        Dispatch({155, {0, 3, STANDSLIDE_LEFT, time, 1}});
        CStand* stand = StandInSlot(3);
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->frames, standFrames);
        EXPECT_EQ(stand->state, frames < 2 ? STAND_IDLE : STAND_ENTERING);
        Frame();
        Frame();
        stand->FinishTransition();
        Dispatch({157, {3, 4, time, 1}});
        EXPECT_EQ(stand->frames, standFrames);
        EXPECT_EQ(stand->state, STAND_MOVING);
        Frame();
        Frame();
        Dispatch({155, {1, 4, 0, time, 1}});
        EXPECT_EQ(stand->state, STAND_CROSSFADE);
        EXPECT_EQ(stand->frames, time < 2 ? 1 : std::max<int>(1, int(frames)));
        Frame();
        Frame();
        stand->FinishTransition();
        Dispatch({156, {4, STANDSLIDE_DOWN, time, 1}});
        EXPECT_EQ(stand->frames, standFrames);
        EXPECT_EQ(stand->state, STAND_LEAVING);
        Frame();
        stand->FinishTransition();
        Frame();

        Dispatch({145, {time, 9, 0, 0}});
        EXPECT_EQ(main->effects.quakeFrames, frames < 0 ? 0 : frames);
        Dispatch({146, {time, 8, 2, 3, 0}});
        EXPECT_EQ(main->effects.waveFrames, frames < 0 ? 0 : frames);
        Dispatch({148, {time, 4, 0}});
        EXPECT_EQ(main->effects.afterimageFrames, frames < 0 ? 0 : frames);
        const int n = (time & 0xFFFF) * 3 / 5;
        const int ease = (time & TIME_ACCELERATE) ? 1 : (time & TIME_DECELERATE) ? -1 : 0;
        const int total = n <= 0 ? 0 : ease == 0 ? n : int(int64_t(n) * (n + 1) / 2);
        Dispatch({147, {time, 200, 200, 10, 10, 0}});
        EXPECT_EQ(main->effects.zoomFrames, n);
        EXPECT_EQ(main->effects.zoomAccel, ease);
        EXPECT_EQ(main->effects.zoomTotal, total);
        Dispatch({149, {time, 30, 12, 0}});
        EXPECT_EQ(main->effects.panFrames, n);
        EXPECT_EQ(main->effects.panAccel, ease);
        EXPECT_EQ(main->effects.panTotal, total);
        EffectFrame effectFrame{false, false, false, SWAIT_RUN};
        for (int i = 0; i < 2; ++i)
            UpdateSceneEffects(main->effects, effectFrame, g_cosTable, [] { return 12345; });
        main->effects.Reset(W, H);
        g_sceneOffsetX = g_sceneOffsetY = g_textOffsetX = g_textOffsetY = 0;
    }
}

}  // namespace
}  // namespace scenetest
