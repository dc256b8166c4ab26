// The script-picture, emitter and preload commands through the dispatcher, live and fast-forwarded;
// the emitters' spawning and culling with the seeded generator; preloads shared through the caches.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anime/anime.h"
#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/data/game_state.h"
#include "game/script/decode.h"
#include "scene/script_object/buffer_object.h"
#include "scene/script_object/object_set.h"
#include "tests/scene/script_object/object_fixture.h"

namespace {

// Runs script commands through a real controller's Dispatch, so each test sees both results of a
// command: the record in g_gameState and the live object in its slot table.
class ObjectCommandTest : public objtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ResetGameStateBlock(g_gameState);
        g_headless = 0;
        g_wait = SWAIT_RUN;
        ResetWaitProbes();
        main = new CMain;
        InstallController(main);
    }
    void TearDown() override {
        g_headless = 0;
        // The objects go first, then the controller without the caches it did not make.
        g_objectManager->FlushPending();
        delete g_objectManager;
        g_objectManager = new CObjectManager(&surfaces, SCREEN_W, SCREEN_H);
        // The preloads were deleted along with the old manager, so their slots must not keep
        // pointing at them.
        for (CObject*& p : g_preloads)
            p = nullptr;
        CAnimeManager* anime = g_animeManager;
        CObjectManager* objects = g_objectManager;
        // The controller is destroyed while these globals are null, so its destructor cannot reach
        // the fixture's own caches and manager. The three saved pointers go back before the base
        // TearDown runs.
        g_animeManager = nullptr;
        g_surfaceManager = nullptr;
        g_objectManager = nullptr;
        g_systemPack = nullptr;
        delete main;
        InstallController(nullptr);
        g_animeManager = anime;
        g_surfaceManager = &surfaces;
        g_objectManager = objects;
        SceneTest::TearDown();
    }

    // One command as the script machine hands it over: integers, and strings where given.
    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        ScriptArgs args{};
        args.count = static_cast<int>(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            args.value[i] = values[i];
            // Texts pair with values by index, so {nullptr, "pic.png"} puts the name in argument
            // 1, where the value is just a filler 0. Arguments past the end of texts get null.
            args.text[i] = i < texts.size() ? texts[i] : nullptr;
        }
        return main->Dispatch(id, &args);
    }

    // The casts are unchecked and rely on each table holding its own kind of object. An empty slot
    // stays null.
    CScriptObject* Live(int slot) { return static_cast<CScriptObject*>(g_scriptObjects[slot]); }
    CScriptObjectSet* LiveSet(int slot) { return static_cast<CScriptObjectSet*>(g_objectSets[slot]); }

    // A scene as a script builds it, every kind of command once.
    void Scene() {
        Call(47, {1, 0, 10, 20, 0}, {nullptr, "pic.png"});
        Call(48, {2, 0, 0, 30, 5, 2}, {nullptr, "cells.ani"});
        Call(49, {3, 5, 6, 15, 10, 255, 128, 7, 0});
        // A time-and-ease word: the time sits in the low 16 bits and the ease flag above it. Here
        // 50 gives 50 * 3 / 5 = 30 frames.
        Call(52, {1, 50 | TIME_DECELERATE, 40, 20, 1});
        Call(53, {2, 0, 256, 0, 0});
        Call(54, {3, 0, 100, 90, 0});
        Call(55, {1, 50, 150, 200, 0});
        Call(56, {2, 50, 120, 120});
        Call(57, {1, 50, 90, 0});
        Call(58, {2, 0, 300, 0});
        Call(59, {3, 0, 4, 2, 0});
        Call(59, {2, 100, 4, 1, 0});
        Call(60, {1, 50, 3, 2, 1, 0});
        Call(61, {1, 50, 2, 50, 0});
        Call(62, {2, 50, 100, 20});
        Call(63, {3, 1, 0, 2, 0});
        Call(64, {3, 0, 1000, 5, 0});
        Call(65, {3, 1, 0});
        Call(66, {3, 1, 1, 0, 1});
        Call(67, {2, 0x12});
        Call(78, {4, 0, 0, 1, 0}, {nullptr, "cells.ani"});
        Call(80, {4, 3, 3});
        Call(81, {4, -10, -10, 100, 100});
        Call(82, {4, 0, 0, 10, 10});
        Call(83, {4, 0, 90});
        Call(90, {4, 50, 150, -1, 0});
        Call(91, {4, 0, 100, 200, 0, 45, 0});
        Call(92, {4, 0, 10, 20, 0});
        Call(93, {4, 50, 2, 100, 0});
        Call(84, {5, 0}, {nullptr, "pic.png"});
        Call(85, {6, 0}, {nullptr, "cells.ani"});
        // Pausing and resuming in turn leaves objectsPaused at 0, which the recorded state is
        // checked for.
        Call(75, {1});
        Call(75, {0});
        // This has to stay behind the other commands for slot 3: it fades the object out for good
        // and empties the slot's record.
        Call(61, {3, 0, 2, 0, 2});
    }

    CMain* main = nullptr;
};

TEST_F(ObjectCommandTest, LiveAndFastForwardedRecordTheSameState) {
    Scene();
    EXPECT_NE(Live(1), nullptr);
    EXPECT_NE(LiveSet(4), nullptr);
    EXPECT_NE(g_preloads[5], nullptr);
    // No frame has run since Scene, so the copy shows that timed commands record their end values
    // at once and do not wait for the tween.
    std::vector<uint8_t> live(sizeof(GameState));
    std::memcpy(live.data(), &g_gameState, sizeof(GameState));
    // Slot -1 means every slot. All script objects, emitters and preloads go, and the next frame
    // clears them out, so the null checks after the second run prove that fast-forwarding created
    // nothing.
    Call(51, {-1});
    Call(79, {-1});
    Call(89, {-1});
    Frame();

    // Both runs must start from the same bytes, because the comparison below is a memcmp over the
    // whole block.
    ResetGameStateBlock(g_gameState);
    g_headless = 1;
    Scene();
    g_headless = 0;
    EXPECT_EQ(std::memcmp(live.data(), &g_gameState, sizeof(GameState)), 0);
    for (int i = 0; i < SCRIPT_OBJECT_SLOTS; ++i)
        EXPECT_EQ(g_scriptObjects[i], nullptr);
    EXPECT_EQ(g_objectSets[4], nullptr);
    EXPECT_EQ(g_preloads[5], nullptr);

    const ScriptObjectState& r = g_gameState.objects[1];
    EXPECT_STREQ(r.name, "pic.png");
    EXPECT_EQ(r.animeRow, -1);
    // Positions and zooms are recorded in 256ths: x is 40 * 256 = 10240, and a zoom of 150 percent
    // is 384. A full turn is 65536, so 90 degrees gives 16384.
    EXPECT_EQ(r.x, 40 << 8);
    EXPECT_EQ(r.zoomX, 150 * 256 / 100);
    EXPECT_EQ(r.angle, 16384);
    EXPECT_EQ(r.drawMode, static_cast<int>(DM_BLEND));
    // The fade to 50 percent, out of a full level of 256.
    EXPECT_EQ(r.alpha, 128);
    EXPECT_EQ(g_gameState.objects[2].flags, 0x12);
    EXPECT_EQ(g_gameState.objects[2].shakeAmplitude, 0);  // a timed shake is not restored
    EXPECT_EQ(g_gameState.objects[3].flags, -1);          // faded out for good
    EXPECT_EQ(g_gameState.objects[3].fillColour, 0);
    EXPECT_EQ(g_gameState.objectSets[4].intervalMin, 3);
    EXPECT_EQ(g_gameState.objectSets[4].zoomRange[2], -1);
    EXPECT_EQ(g_gameState.preloads[6].preloadKind, PRELOAD_ANIME);
    EXPECT_EQ(g_gameState.objectsPaused, 0);
}

TEST_F(ObjectCommandTest, CreatingIntoAFilledSlotChangesOnlyTheRecord) {
    Call(48, {1, 0, 0, 3, 4, 0}, {nullptr, "cells.ani"});
    CScriptObject* first = Live(1);
    ASSERT_NE(first, nullptr);
    Call(47, {1, 0, 7, 8, 0}, {nullptr, "pic.png"});
    EXPECT_EQ(Live(1), first);
    EXPECT_STREQ(g_gameState.objects[1].name, "pic.png");
    // The answer comes from the record: 7 was given to the second create, while the live object
    // still has the first one's position.
    EXPECT_EQ(Call(76, {1}), 7);
    Call(51, {1});
    EXPECT_EQ(Live(1), nullptr);
    Frame();
    Call(47, {1, 0, 7, 8, 0}, {nullptr, "pic.png"});
    ASSERT_NE(Live(1), nullptr);
    EXPECT_NE(Live(1)->image, nullptr);
}

TEST_F(ObjectCommandTest, FadeOutForGoodEmptiesTheRecordAtOnceAndTheObjectGoesByItself) {
    Call(47, {9, 0, 7, 8, 0}, {nullptr, "pic.png"});
    Frame();
    // Kept here because the fade below empties the slot at once, leaving no other way to reach the
    // object while it fades.
    CScriptObject* o = Live(9);
    // A time of 10 is 10 * 3 / 5 = 6 frames, so one frame leaves it fading and ten more are ample.
    Call(61, {9, 10, 2, 0, 2});
    EXPECT_EQ(Live(9), nullptr);
    EXPECT_EQ(g_gameState.objects[9].flags, -1);
    EXPECT_EQ(Call(76, {9}), 0);
    Frame();
    EXPECT_EQ(o->dead, 0);  // still fading
    for (int k = 0; k < 10; ++k)
        Frame();
    // By now the object has left its layer, so the check counts the layer and does not touch o
    // again.
    EXPECT_EQ(g_objectManager->GetLayer(LAYER_OBJECT_BACK)->GetCount(), 0);
}

TEST_F(ObjectCommandTest, WaitsAreSetForLiveObjectsAndCoverEverySlotBelowZero) {
    Call(49, {2, 0, 0, 4, 4, 255, 255, 255, 0});
    Frame();
    // The last argument asks the script to wait for the move, which takes 100 * 3 / 5 = 60 frames.
    Call(52, {2, 100, 10, 0, 1});
    EXPECT_EQ(g_wait, SWAIT_OBJECT);
    EXPECT_EQ(main->waitObjectKind, TWEEN_MOVE);
    EXPECT_EQ(main->waitObject, 2);
    EXPECT_EQ(g_waitProbes.objectBusy(g_scriptObjects[2], TWEEN_MOVE), 1);
    // A slot without a live object records and sets no wait.
    g_wait = SWAIT_RUN;
    Call(55, {7, 100, 200, 200, 1});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(g_gameState.objects[7].zoomX, 512);
    // The wait commands take -1 for every object.
    struct Case {
        int id, kind;
    };
    for (Case c : {Case{68, TWEEN_ANY}, Case{69, TWEEN_MOVE}, Case{70, TWEEN_ZOOM}, Case{71, TWEEN_ROTATE},
                   Case{72, TWEEN_SHAKE}, Case{74, TWEEN_FADE}}) {
        SCOPED_TRACE(c.id);
        g_wait = SWAIT_RUN;
        // A value other than -1, so that the check below can only pass if the command itself wrote
        // it.
        main->waitObject = 5;
        Call(c.id, {-1});
        EXPECT_EQ(g_wait, SWAIT_OBJECT);
        EXPECT_EQ(main->waitObject, -1);
        EXPECT_EQ(main->waitObjectKind, c.kind);
        g_wait = SWAIT_RUN;
        // While fast-forwarding, a wait command must leave the script running.
        g_headless = 1;
        Call(c.id, {3});
        g_headless = 0;
        EXPECT_EQ(g_wait, SWAIT_RUN);
    }
}

TEST_F(ObjectCommandTest, RefusesLongNamesAndBadBlendIndices) {
    // One byte too long: 31 characters is the most a name may have, as the second half of the test
    // confirms.
    const std::string longName(32, 'a');
    testing::internal::CaptureStderr();
    Call(47, {1, 0, 7, 8, 0}, {nullptr, longName.c_str()});
    Call(78, {1, 0, 0, 0, 0}, {nullptr, longName.c_str()});
    Call(84, {1, 0}, {nullptr, longName.c_str()});
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("longer than 31 bytes"), std::string::npos);
    EXPECT_EQ(g_gameState.objects[1].flags, -1);
    EXPECT_EQ(g_scriptObjects[1], nullptr);
    EXPECT_EQ(g_gameState.objectSets[1].setFlags, -1);
    EXPECT_EQ(g_gameState.preloads[1].preloadKind, PRELOAD_EMPTY);
    const std::string fits(31, 'a');
    Call(47, {1, 0, 7, 8, 0}, {nullptr, fits.c_str()});
    EXPECT_STREQ(g_gameState.objects[1].name, fits.c_str());
    // Blend index 5 here and -1 below are out of range, so the whole fade is dropped. Had it been
    // accepted, 50 percent would have recorded an alpha of 128.
    Call(61, {1, 0, 5, 50, 0});
    Call(93, {1, 0, -1, 50, 0});
    EXPECT_EQ(g_gameState.objects[1].alpha, 0);
    EXPECT_EQ(g_gameState.objectSets[1].alpha, 0);
}

TEST_F(ObjectCommandTest, PauseFreezesObjectsAndParticles) {
    Call(49, {1, 0, 0, 4, 4, 255, 255, 255, 0});
    // A velocity of 256 is one whole pixel a frame, which makes the single step after the pause
    // easy to check.
    Call(53, {1, 0, 256, 0, 0});
    Call(78, {2, 0, 0, 0, 0}, {nullptr, "cells.ani"});
    // One particle every frame, so the count would grow during the paused frames if the emitter
    // still ran.
    Call(80, {2, 1, 1});
    Call(91, {2, 0, 100, 100, 0, 0, 0});
    for (int k = 0; k < 10; ++k)
        Frame();
    Call(75, {1});
    EXPECT_EQ(g_gameState.objectsPaused, 1);
    const int x = Live(1)->x, count = LiveSet(2)->GetParticleCount();
    CScriptObject* first =
        static_cast<CScriptObject*>(static_cast<CObject*>(LiveSet(2)->particles->GetFirst()));
    const int px = first->x;
    for (int k = 0; k < 10; ++k)
        Frame();
    EXPECT_EQ(Live(1)->x, x);
    EXPECT_EQ(LiveSet(2)->GetParticleCount(), count);
    EXPECT_EQ(first->x, px);
    Call(75, {0});
    Frame();
    // Exactly one frame's movement: the ten paused frames are not caught up.
    EXPECT_EQ(Live(1)->x, x + 256);
}

TEST_F(ObjectCommandTest, PreloadsHoldTheirPicturesInTheCachesUntilDeleted) {
    const int baseline = surfaces.GetTotalRefs();  // the object manager's work surfaces
    Call(84, {0, 0}, {nullptr, "pic.png"});
    Call(85, {1, 0}, {nullptr, "cells.ani"});
    Frame();
    ASSERT_NE(g_preloads[0], nullptr);
    CSurface* held = g_preloads[0]->image;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(g_animeManager->GetTotalRefs(), 1);
    Call(47, {3, 0, 0, 0, 0}, {nullptr, "pic.png"});
    EXPECT_EQ(Live(3)->image, held);  // shared through the cache
    Call(51, {3});
    Call(89, {-1});
    EXPECT_EQ(g_preloads[0], nullptr);
    // Deleting empties the slots immediately, but the cache references are checked only after a
    // frame has removed the dead objects.
    Frame();
    EXPECT_EQ(g_animeManager->GetTotalRefs(), 0);
    EXPECT_EQ(surfaces.GetTotalRefs(), baseline);
}

// The largest times a script can give, and negative ones, become frames without overflowing (the
// sanitizers stop on any overflow): every tween of a script picture and of an emitter takes the frames
// of its time (a time-and-ease word those of its low 16 bits) and runs on.
TEST_F(ObjectCommandTest, AnyScriptTimeTakesItsFrames) {
    for (int time : {INT32_MAX, INT32_MIN, -1, 0, TIME_ACCELERATE | 100, TIME_DECELERATE | 100, 0x7FFF0000}) {
        SCOPED_TRACE(time);
        // Widened before multiplying, since INT32_MAX * 3 does not fit an int. The result does:
        // 1288490188 frames. The division truncates toward zero, so -1 gives 0.
        const int frames = static_cast<int>(int64_t(time) * 3 / 5);
        // Move, zoom and rotate take a time-and-ease word and see only its low 16 bits: -1 becomes
        // 65535 and runs 39321 frames, while 0x7FFF0000 becomes 0 and does not run.
        const int eased = (time & 0xFFFF) * 3 / 5;
        Call(49, {3, 5, 6, 15, 10, 255, 128, 7, 0});
        Frame();
        CScriptObject* o = Live(3);
        ASSERT_NE(o, nullptr);
        Call(52, {3, time, 40, 20, 0});
        EXPECT_EQ(o->IsMoving(), eased > 0 ? 1 : 0);
        Call(55, {3, time, 150, 200, 0});
        EXPECT_EQ(o->IsZooming(), eased > 0 ? 1 : 0);
        Call(57, {3, time, 90, 0});
        EXPECT_EQ(o->IsRotating(), eased > 0 ? 1 : 0);
        // From here on the commands take the whole word as the time, so a set ease bit counts as
        // part of it and negative times stay negative.
        Call(53, {3, time, 256, 0, 0});
        EXPECT_EQ(o->velocity.frames, frames);
        Call(58, {3, time, 300, 0});
        EXPECT_EQ(o->spinTween.frames, frames);
        Call(56, {3, time, 120, 120});
        EXPECT_EQ(o->zoomPulsePeriod, frames);
        Call(59, {3, time, 4, 1, 0});
        // Unlike the other counts, the shake's is held at 0 for a negative time.
        EXPECT_EQ(o->shakeFrames, frames < 0 ? 0 : frames);
        Call(60, {3, time, 3, 2, 1, 0});
        EXPECT_EQ(o->wave.frames, frames);
        Call(61, {3, time, 2, 50, 0});
        EXPECT_EQ(o->fade.frames, frames);
        EXPECT_EQ(o->IsFading(), frames > 0 ? 1 : 0);
        Call(62, {3, time, 100, 20});
        EXPECT_EQ(o->alphaPulsePeriod, frames);
        Call(78, {4, 0, 0, 1, 0}, {nullptr, "cells.ani"});
        Call(91, {4, time, 100, 200, 0, 45, 0});
        Call(92, {4, time, 10, 20, 0});
        Call(93, {4, time, 2, 100, 0});
        for (int i = 0; i < 3; ++i)
            Frame();
        // Creating into a filled slot would change only the record, so everything is deleted
        // before the next time is tried.
        Call(51, {-1});
        Call(79, {-1});
        Frame();
    }
}

// Adds a maker for emitter 0, so that tests can set its ranges through the object as well as
// through commands.
class EmitterTest : public ObjectCommandTest {
protected:
    CScriptObjectSet* MakeEmitter(int flags = 0) {
        Call(78, {0, 0, 0, 1, flags}, {nullptr, "cells.ani"});
        return LiveSet(0);
    }
};

TEST_F(EmitterTest, SpawnsAtItsIntervalAndCullsAtTheBounds) {
    struct Case {
        int min, max, frames, spawned;
    };
    // One particle per full interval: 99 frames at 3 make 33. An interval whose lower end is zero
    // or negative makes none. At a pixel a frame, even the 99-frame run ends short of the bound,
    // so nothing is culled before the count.
    for (Case c : {Case{3, 3, 99, 33}, Case{1, 1, 50, 50}, Case{0, 0, 50, 0}, Case{-2, 4, 50, 0}}) {
        SCOPED_TRACE(c.min);
        CScriptObjectSet* set = MakeEmitter();
        Frame();
        set->SetVelocityRange(0, 100, 100, 0, 0);  // one pixel a frame to the right
        set->SetSpawnArea(0, 0, 0, 0);
        set->SetInterval(c.min, c.max);
        for (int k = 0; k < c.frames; ++k)
            Frame();
        EXPECT_EQ(set->GetParticleCount(), c.spawned);
        Call(79, {0});
        Frame();
        EXPECT_EQ(g_objectManager->GetLayer(LAYER_OBJECT_BACK)->GetCount(), 0);
    }
    // Default bounds: a particle is removed once its x reaches the screen width + 100.
    CScriptObjectSet* set = MakeEmitter();
    Frame();
    set->SetVelocityRange(0, 100, 100, 0, 0);
    set->SetSpawnArea(0, 0, 0, 0);
    // The long gap keeps a second particle from appearing while the first one crosses the screen.
    // Setting value, the frames left until the next spawn, to 1 brings the first spawn forward to
    // the next frame.
    set->SetInterval(1000, 1000);
    set->value = 1;
    Frame();  // spawns
    Frame();  // the particle joins its layer
    int frames = 0;
    // The limit of 1000 ends the loop if the particle is never culled, so the test fails rather
    // than hangs.
    while (set->GetParticleCount() > 0 && frames < 1000) {
        Frame();
        ++frames;
    }
    // Spawned at 0 and joined in one frame, it moves a pixel a frame and is culled by the emitter's
    // update of the frame after it reached the bound.
    EXPECT_EQ(frames, SCREEN_W + 100);
}

TEST_F(EmitterTest, RandomGapsStayInTheirRangeAndStillParticlesFadeOut) {
    CScriptObjectSet* set = MakeEmitter();
    Frame();
    set->SetInterval(10, 20);
    set->alpha = 256;
    set->blendMode = DM_BLEND;
    std::vector<int> spawnFrames;
    int count = 0, fading = 0;
    void* newest = nullptr;
    for (int k = 0; k < 400; ++k) {
        Frame();
        // A new particle shows up as a change of the list's last entry. The count would not do,
        // since a removal in the same frame could hide a spawn.
        if (set->particles->GetLast() != newest) spawnFrames.push_back(k);
        newest = set->particles->GetLast();
        count = set->GetParticleCount();
        fading += set->IsAnyParticleFading();
    }
    ASSERT_GT(spawnFrames.size(), 10u);
    for (size_t i = 1; i < spawnFrames.size(); ++i) {
        EXPECT_GE(spawnFrames[i] - spawnFrames[i - 1], 10);
        EXPECT_LE(spawnFrames[i] - spawnFrames[i - 1], 20);
    }
    // Each still particle lives its 60 frames of fading and is then removed: at most 6 at a time.
    EXPECT_LE(count, 7);
    // The first spawn comes early, and gaps of at most 20 frames are far shorter than the 60-frame
    // fade, so something is fading in nearly all of the 400 frames.
    EXPECT_GT(fading, 300);
}

TEST_F(EmitterTest, ZoomRangeGivesOneZoomForBothAxes) {
    CScriptObjectSet* set = MakeEmitter();
    Frame();
    // With -1 as the third value the vertical zoom has no range of its own and follows the
    // horizontal one. The limits of 50 and 150 percent become 128 and 384.
    set->SetZoomRange(50, 150, -1, 0);
    set->SetInterval(1, 1);
    for (int k = 0; k < 20; ++k)
        Frame();
    // The list itself remembers where GetNext continues, so the loop body must not start another
    // walk over the same list.
    for (void* p = set->particles->GetFirst(); p; p = set->particles->GetNext()) {
        CScriptObject* o = static_cast<CScriptObject*>(static_cast<CObject*>(p));
        EXPECT_EQ(o->zoomX, o->zoomY);
        EXPECT_GE(o->zoomX, 50 * 256 / 100);
        EXPECT_LE(o->zoomX, 150 * 256 / 100);
    }
}

TEST_F(EmitterTest, FadeRunsAheadUntilTheStreamReachesTheBounds) {
    CScriptObjectSet* set = MakeEmitter();
    Frame();
    set->SetVelocityRange(0, 400, 400, 0, 0);
    set->SetSpawnArea(0, 10, 0, 10);
    set->SetInterval(4, 4);
    // No frame runs after this call, so the particles counted below were all made by the run ahead
    // inside FadeTo.
    set->FadeTo(50, DM_BLEND, 256);
    // 164 pixels at 4 a frame: 41 frames ahead, a particle every 4.
    EXPECT_GE(set->GetParticleCount(), 9);
    EXPECT_LE(set->GetParticleCount(), 11);
    EXPECT_EQ(set->IsAnyParticleFading(), 1);
}

TEST_F(EmitterTest, ParticlesAndTheRunAheadAreCapped) {
    // The limits are globals shared with other tests and are put back at the end. The checks
    // between are EXPECTs, which do not leave the test on failure, so the restoring lines are
    // still reached.
    const int savedParticles = g_emitterMaxParticles, savedPrerun = g_emitterMaxPrerun;
    g_emitterMaxParticles = 40;
    g_emitterMaxPrerun = 100;
    // Particles that never move but are culled only by the bounds pile up without the cap.
    CScriptObjectSet* set = MakeEmitter();
    Frame();
    set->SetVelocityRange(0, -5, 0, 0, 0);
    set->SetInterval(1, 1);
    testing::internal::CaptureStderr();
    for (int k = 0; k < 100; ++k)
        Frame();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(set->GetParticleCount(), 40);
    // Comparing the whole output also proves that the message is printed once, although an
    // interval of 1 over 100 frames goes on well past the cap of 40.
    EXPECT_EQ(log, "emitter 0: 40 live particles, no more are made\n");
    Call(79, {0});
    Frame();
    // A paused emitter's run ahead would never end.
    set = MakeEmitter();
    Frame();
    set->SetVelocityRange(0, 100, 100, 0, 0);
    set->SetInterval(1, 1);
    // Paused, the emitter sends no particle toward the bounds, so only the limit of 100 frames
    // ends the run ahead.
    set->paused = 1;
    testing::internal::CaptureStderr();
    set->FadeTo(0, DM_BLEND, 256);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "emitter 0: its run ahead stopped after 100 frames\n");
    g_emitterMaxParticles = savedParticles;
    g_emitterMaxPrerun = savedPrerun;
}

TEST_F(EmitterTest, WaitsOnTheRangeTweensAndTheParticlesFade) {
    MakeEmitter();
    Frame();
    Call(91, {0, 100, 100, 200, 0, 45, 1});
    EXPECT_EQ(g_wait, SWAIT_OBJECT_SET);
    EXPECT_EQ(main->waitObjectKind, TWEEN_MOVE);
    EXPECT_EQ(g_waitProbes.objectSetBusy(g_objectSets[0], TWEEN_MOVE), 1);
    // The range tween's time of 100 is 100 * 3 / 5 = 60 frames, after which the probe reports it
    // idle and the upper speed has reached its target.
    for (int k = 0; k < 60; ++k)
        Frame();
    EXPECT_EQ(g_waitProbes.objectSetBusy(g_objectSets[0], TWEEN_MOVE), 0);
    EXPECT_EQ(LiveSet(0)->speedMax, 200);
}

}  // namespace
