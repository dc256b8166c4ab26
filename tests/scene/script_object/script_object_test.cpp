// Script pictures: every tween's position, scale, angle and alpha frame by frame against its formula,
// combined tweens, drawing (shake, tiling, camera, music sync), the hit tests, and the faults of data
// that would divide by zero or overflow.
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/anime/anime.h"
#include "game/data/game_state.h"
#include "scene/core/screen_effects.h"
#include "scene/script_object/buffer_object.h"
#include "scene/script_object/object_set.h"
#include "tests/scene/script_object/object_fixture.h"

namespace {

using objtest::SceneTest;

struct Sample {
    int x, y, zoomX, angle, alpha;
};

// value = start + (end - start) x counter / total, as the game computes it.
int Lerp(int64_t from, int64_t to, int64_t counter, int64_t total) {
    return static_cast<int>(from + (to - from) * counter / total);
}
// The counter of an eased tween of n frames after k frames.
int64_t Decelerated(int n, int k) {
    int64_t c = 0;
    for (int i = 0; i < k && i < n; ++i)
        c += n - i;
    return c;
}
int64_t Accelerated(int n, int k) {
    int64_t c = 0;
    for (int i = 0; i < k && i <= n; ++i)
        c += i;
    return c;
}

class ScriptObjectTest : public SceneTest {};

TEST_F(ScriptObjectTest, EachTweenFollowsItsFormulaFrameByFrame) {
    struct Case {
        const char* name;
        std::function<void(CScriptObject*)> start;
        int frames;
        std::function<Sample(int k)> expect;  // after k frames
    };
    const int X0 = 10 * 256, Y0 = 20 * 256;
    const std::vector<Case> cases = {
        {"linear move", [](CScriptObject* o) { o->MoveTo(100, 40, 20); }, 62,
         [&](int k) {
             return Sample{Lerp(X0, 40 * 256, k < 60 ? k : 60, 60), Y0, 256, 0, 256};
         }},
        {"decelerated move: 30 frames, total 465",
         [](CScriptObject* o) { o->MoveTo(50 | TIME_DECELERATE, 40, 20); }, 32,
         [&](int k) {
             return Sample{Lerp(X0, 40 * 256, Decelerated(30, k), 465), Y0, 256, 0, 256};
         }},
        {"accelerated move: still on the first frame, one frame longer",
         [](CScriptObject* o) { o->MoveTo(50 | TIME_ACCELERATE, 40, 20); }, 33,
         [&](int k) {
             return Sample{Lerp(X0, 40 * 256, Accelerated(30, k), 465), Y0, 256, 0, 256};
         }},
        {"velocity of one pixel a frame", [](CScriptObject* o) { o->SetVelocity(0, 256, 0); }, 5,
         [&](int k) {
             return Sample{X0 + 256 * k, Y0, 256, 0, 256};
         }},
        {"velocity tween", [](CScriptObject* o) { o->SetVelocity(50, 0, 300); }, 35,
         [&](int k) {
             int64_t y = Y0;
             for (int i = 1; i <= k; ++i)
                 y += Lerp(0, 300, i < 30 ? i : 30, 30);
             return Sample{X0, static_cast<int>(y), 256, 0, 256};
         }},
        {"orbit of speed 100 toward 90 degrees: a pixel down each frame",
         [](CScriptObject* o) { o->SetOrbit(0, 100, 90); }, 5,
         [&](int k) {
             return Sample{X0, Y0 + ((256 * g_sinTable[16384]) >> 16) * k, 256, 0, 256};
         }},
        {"zoom to 200 %", [](CScriptObject* o) { o->ZoomTo(50, 200, 200); }, 32,
         [&](int k) {
             return Sample{X0, Y0, Lerp(256, 512, k < 30 ? k : 30, 30), 0, 256};
         }},
        {"zoom pulse of 30 frames to 150 %", [](CScriptObject* o) { o->ZoomPulse(50, 150, 150); }, 75,
         [&](int k) {
             int leg = k / 30, c = k % 30;
             int from = leg % 2 ? 384 : 256, to = leg % 2 ? 256 : 384;
             return Sample{X0, Y0, Lerp(from, to, c, 30), 0, 256};
         }},
        {"rotation to 90 degrees", [](CScriptObject* o) { o->RotateTo(50, 90); }, 31,
         [&](int k) {
             return Sample{X0, Y0, 256, Lerp(0, 16384, k < 30 ? k : 30, 30), 256};
         }},
        {"spin", [](CScriptObject* o) { o->SetSpin(0, 1000); }, 10,
         [&](int k) {
             return Sample{X0, Y0, 256, 1000 * k, 256};
         }},
        {"fade out", [](CScriptObject* o) { o->FadeTo(50, DM_BLEND, 0, 0); }, 31,
         [&](int k) {
             return Sample{X0, Y0, 256, 0, Lerp(256, 0, k < 30 ? k : 30, 30)};
         }},
        {"move, zoom, rotation and fade at once",
         [](CScriptObject* o) {
             o->MoveTo(100, 40, 30);
             o->ZoomTo(50, 50, 50);
             o->RotateTo(100 | TIME_DECELERATE, 180);
             o->FadeTo(100, DM_BLEND, 128, 0);
         },
         62,
         [&](int k) {
             int m = k < 60 ? k : 60;
             return Sample{Lerp(X0, 40 * 256, m, 60), Lerp(Y0, 30 * 256, m, 60),
                           Lerp(256, 128, k < 30 ? k : 30, 30), Lerp(0, 32768, Decelerated(60, k), 1830),
                           Lerp(256, 128, m, 60)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptObject* o = Make(1, "", -1, 10, 20, 0, 4, 4, 0xFFFFFF);
        o->alpha = 256;
        c.start(o);
        Frame();  // joins its layer; the update of this frame ran before it joined
        for (int k = 1; k <= c.frames; ++k) {
            Frame();
            Sample want = c.expect(k);
            SCOPED_TRACE(k);
            ASSERT_EQ(o->x, want.x);
            ASSERT_EQ(o->y, want.y);
            ASSERT_EQ(o->zoomX, want.zoomX);
            ASSERT_EQ(o->angle, want.angle);
            ASSERT_EQ(o->alpha, want.alpha);
        }
        o->Kill();
        Frame();
    }
}

TEST_F(ScriptObjectTest, WaitQueriesEndWithTheirTweens) {
    CScriptObject* o = Make(1, "", -1, 0, 0, 0, 4, 4);
    Frame();
    o->MoveTo(50 | TIME_ACCELERATE, 10, 0);
    o->Shake(50, 20, 2);
    o->AlphaPulse(50, 256, 0);
    o->SetWave(50, 4, 1, 1);
    int moving = 0, shaking = 0;
    for (int k = 0; k < 100; ++k) {
        moving += o->IsMoving();
        shaking += o->IsShaking();
        Frame();
    }
    EXPECT_EQ(moving, 31);   // an accelerated tween of 30 frames takes 31
    EXPECT_EQ(shaking, 30);  // then the amplitude is 0
    EXPECT_EQ(o->IsBusy(TWEEN_ANY), 0);
    EXPECT_EQ(o->IsBusy(TWEEN_WAVE), 0);  // the wave and the pulses never count
    // An endless shake lasts until a shake of amplitude 0.
    o->Shake(-1, 20, 2);
    for (int k = 0; k < 500; ++k)
        Frame();
    EXPECT_TRUE(o->IsShaking());
    o->Shake(0, 0, 0);
    EXPECT_FALSE(o->IsShaking());
}

TEST_F(ScriptObjectTest, SecondMoveStartsFromTheFirstMovesTarget) {
    CScriptObject* o = Make(1, "", -1, 0, 0, 0, 4, 4);
    Frame();
    o->MoveTo(100, 30, 0);
    Frame();
    Frame();
    o->MoveTo(100, 0, 10);
    EXPECT_EQ(o->moveStartX, 30 * 256);
    EXPECT_EQ(o->x, 30 * 256);
}

TEST_F(ScriptObjectTest, SkipEndsTheStoryTweensAtOnce) {
    CScriptObject* o = Make(1, "", -1, 0, 0, 0, 4, 4);
    Frame();
    o->MoveTo(1000, 30, 5);
    o->ZoomTo(1000 | TIME_DECELERATE, 300, 300);
    o->FadeTo(1000, DM_BLEND, 0, 0);
    g_skip = 1;
    Frame();
    g_skip = 0;
    EXPECT_EQ(o->x, 30 * 256);
    EXPECT_EQ(o->zoomX, 768);
    EXPECT_EQ(o->alpha, 0);
    EXPECT_EQ(o->IsBusy(TWEEN_ANY), 0);
}

TEST_F(ScriptObjectTest, LongEasedMovesOfFarPositionsDoNotOverflow) {
    // 30,000 pixels over 1,800 decelerated frames: (end - start) x counter reaches 1.2e13.
    CScriptObject* o = Make(1, "", -1, 0, 0, 0, 4, 4);
    Frame();
    o->MoveTo(3000 | TIME_DECELERATE, 30000, -30000);
    const int64_t total = 1800LL * 1801 / 2;
    int previous = 0;
    for (int k = 1; k <= 1800; ++k) {
        Frame();
        int64_t c = Decelerated(1800, k);
        ASSERT_EQ(o->x, static_cast<int>(30000LL * 256 * c / total)) << k;
        ASSERT_GE(o->x, previous);
        previous = o->x;
    }
    EXPECT_EQ(o->x, 30000 * 256);
    EXPECT_EQ(o->y, -30000 * 256);
}

TEST_F(ScriptObjectTest, FadeWithKillAtEndRemovesTheObjectAtItsNextUpdate) {
    CScriptObject* o = Make(7, "", -1, 0, 0, 0, 4, 4);
    g_scriptObjects[7] = o;
    Frame();
    o->FadeTo(0, DM_BLEND, 0, 1);
    EXPECT_EQ(o->alpha, 0);
    EXPECT_EQ(o->dead, 0);
    g_objectManager->UpdateAll();
    EXPECT_EQ(o->dead, 1);
    g_objectManager->RemoveDead();
    EXPECT_EQ(g_scriptObjects[7], nullptr);  // the object clears its slot as it goes
}

TEST_F(ScriptObjectTest, NothingMovesWhilePausedInAMenuOrDuringATransition) {
    CScriptObject* a = Make(1, "", -1, 0, 0, 0, 4, 4);
    CScriptObject* b = Make(2, "", -1, 0, 0, SOBJ_DURING_TRANSITION, 4, 4);
    Frame();
    a->SetVelocity(0, 256, 0);
    b->SetVelocity(0, 256, 0);
    a->paused = 1;
    Frame();
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, 256);
    a->paused = 0;
    g_mode = GMODE_CONFIG;
    Frame();
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, 256);
    g_mode = GMODE_PLAY;
    CObject marker;
    g_transition = &marker;
    Frame();
    g_transition = nullptr;
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, 512);
}

// The first pixel of the frame that is not black, or (-1, -1).
Point FindLit(CSurface& s) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            if (s.GetPixel(x, y) & 0xFFFFFF) return Point{x, y};
    return Point{-1, -1};
}

TEST_F(ScriptObjectTest, DrawPlacesThePictureWithShakeCameraAndMusicSync) {
    CScriptObject* o = Make(1, "", -1, 10, 12, 0, 2, 2, 0xFF0000);
    o->alpha = 256;
    o->blendMode = DM_COPY;
    Frame();
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 10);
    EXPECT_EQ(FindLit(frame).y, 12);
    // The pan camera moves it with the background, unless it is fixed to the screen.
    // A controller that is never started nor finalized: only its effect fields are read.
    alignas(CMain) static unsigned char storage[sizeof(CMain)];
    CMain& controller = *new (storage) CMain;
    InstallController(&controller);
    controller.effects.cameraX = 3;
    controller.effects.panX = 3;
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 7);
    o->flags |= SOBJ_FIXED;
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 10);
    // Camera follow: x += 2 x cameraX / 1.
    o->SetCameraFollow(1, 0, 2, 0);
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 16);
    o->SetCameraFollow(0, 0, 0, 0);
    controller.effects.cameraX = controller.effects.panX = 0;
    InstallController(nullptr);
    // Music sync: 20 pixels over 1,000 .. 2,000 ms, read from music track A.
    CObject bgm;
    g_bgmA = &bgm;
    static int s_position;
    g_waitProbes.bgmPositionMs = [](CObject*) { return s_position; };
    o->SetMusicSync(1000, 2000, 20, 0);
    s_position = 1500;
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 20);
    // A sync whose end is its start gives no offset instead of dividing by zero.
    o->SetMusicSync(1000, 1000, 20, 20);
    frame.Clear();
    o->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, 10);
    ResetWaitProbes();
    g_bgmA = nullptr;
    o->SetMusicSync(0, 0, 0, 0);
    // A random shake of amplitude 20 over 60 frames: offsets in -10 .. 10.
    o->Shake(100, 20, 1);
    for (int k = 0; k < 10; ++k) {
        frame.Clear();
        o->Draw(&frame);
        EXPECT_GE(o->shakeOffsetX, -10);
        EXPECT_LE(o->shakeOffsetX, 10);
        EXPECT_GE(o->shakeOffsetY, -10);
        EXPECT_LE(o->shakeOffsetY, 10);
    }
    // A random shake of amplitude -1 would take a random number modulo 0.
    o->Shake(-1, -1, 1);
    frame.Clear();
    o->Draw(&frame);
    EXPECT_LE(o->shakeOffsetX, 1);
    EXPECT_GE(o->shakeOffsetX, -1);
}

TEST_F(ScriptObjectTest, TilingRepeatsAcrossTheScreenFromAPositiveModulo) {
    CScriptObject* o = Make(1, "", -1, 0, 0, SOBJ_FIXED, 8, 8, 0x00FF00);
    o->alpha = 256;
    o->tileX = 1;
    o->x = -1408;  // -5.5 pixels
    Frame();
    frame.Clear();
    o->Draw(&frame);
    // Tiles at -6, 2, 10, ... cover the whole row.
    for (int x = 0; x < SCREEN_W; ++x)
        ASSERT_NE(frame.GetPixel(x, 0) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(frame.GetPixel(0, 8) & 0xFFFFFF, 0u);
}

TEST_F(ScriptObjectTest, HitTestsFollowThePictureAndTheCell) {
    CScriptObject* still = Make(1, "pic.png", -1, 10, 10, 0);
    CScriptObject* cells = Make(2, "cells.ani", 0, 30, 30, 0);
    Frame();
    ASSERT_NE(still->image, nullptr);
    ASSERT_NE(cells->anime, nullptr);
    EXPECT_TRUE(still->HitTest(10, 10));
    EXPECT_TRUE(still->HitTest(17, 17));
    EXPECT_FALSE(still->HitTest(18, 10));
    EXPECT_FALSE(still->HitTest(9, 10));
    EXPECT_TRUE(cells->HitTest(30, 30));
    EXPECT_TRUE(cells->HitTest(33, 33));
    EXPECT_FALSE(cells->HitTest(34, 30));
    EXPECT_FALSE(cells->HitTestRect(30, 30));  // no image
}

TEST_F(ScriptObjectTest, AnimationTicksWrapAndARowWithoutTicksStaysStill) {
    CScriptObject* o = Make(1, "cells.ani", 0, 0, 0, 0);
    CScriptObject* none = Make(2, "cells.ani", 5, 0, 0, 0);
    Frame();
    std::vector<int> ticks;
    for (int k = 0; k < 5; ++k) {
        Frame();
        ticks.push_back(o->animeTick);
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(none->animeTick, 0);
    // Drawing a row that shows nothing draws nothing.
    frame.Clear();
    none->Draw(&frame);
    EXPECT_EQ(FindLit(frame).x, -1);
}

TEST_F(ScriptObjectTest, ZeroPeriodsSwitchPulsesOff) {
    CScriptObject* o = Make(1, "", -1, 0, 0, 0, 4, 4);
    Frame();
    o->ZoomTo(0, 150, 150);
    o->ZoomPulse(0, 200, 200);
    o->AlphaPulse(0, 0, 256);
    o->alpha = 200;
    for (int k = 0; k < 5; ++k)
        Frame();
    EXPECT_EQ(o->zoomX, 384);
    EXPECT_EQ(o->alpha, 200);
}

// A scene of script pictures at rest (a still picture, a paused cell animation, an emitter that makes
// nothing, a preload) is not composed again, and each change of what a picture draws is: every frame
// left as it was shows what a composition from the same state shows. Tweens, shakes, pulses, spins,
// a playing animation and a spawning emitter keep composing until they end.
class ScriptObjectRestTest : public ScriptObjectTest {
protected:
    // One frame: the update, then the drawing, unless the frame is found unchanged, in which case it
    // must hold what drawing it afresh gives. Returns whether it was composed.
    bool Step(const std::string& what) {
        Frame();
        if (!g_objectManager->FrameUnchanged(&frame)) {
            g_objectManager->DrawAll(&frame);
            return true;
        }
        std::vector<uint32_t> shown = Pixels();
        g_objectManager->DrawAll(&frame);
        EXPECT_TRUE(shown == Pixels()) << what << ": a stale frame";
        return false;
    }
    // Steps until ten frames in a row are left as they were (at most limit); the frames composed on
    // the way, or -1 when the scene never rests.
    int Rest(const std::string& what, int limit = 400) {
        int still = 0, composed = 0;
        for (int i = 0; i < limit && still < 10; ++i) {
            const bool drawn = Step(what);
            composed += drawn ? 1 : 0;
            still = drawn ? 0 : still + 1;
        }
        return still >= 10 ? composed : -1;
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                out.push_back(frame.GetPixel(x, y));
        return out;
    }
};

TEST_F(ScriptObjectRestTest, PicturesAtRestAreNotComposedAgainAndEveryChangeIs) {
    // A controller that is never started nor finalized: only its effect fields are read.
    alignas(CMain) static unsigned char storage[sizeof(CMain)];
    CMain& controller = *new (storage) CMain;
    InstallController(&controller);
    CScriptObject* still = Make(1, "pic.png", -1, 10, 10, 0);
    still->FadeTo(0, DM_BLEND, 256, 0);
    CScriptObject* cells = Make(2, "cells.ani", 0, 40, 10, 0);
    cells->FadeTo(0, DM_BLEND, 256, 0);
    cells->paused = 1;
    ObjectParams set;
    set.word[ObjectParams::WORD_ID] = 3;
    set.text = "cells.ani";
    CScriptObjectSet* emitter = static_cast<CScriptObjectSet*>(AddObject(new CScriptObjectSet, &set));
    emitter->FadeTo(0, DM_BLEND, 256);
    emitter->SetSpawnArea(20, 30, 40, 40);
    ObjectParams preload;
    preload.word[BUFFER_WORD_KIND] = PRELOAD_IMAGE;
    preload.text = "pic.png";
    AddObject(new CBufferObject, &preload);
    g_objectManager->FlushPending();
    ASSERT_GE(Rest("the scene settles"), 1);

    struct Change {
        const char* name;
        std::function<void()> start;
        bool atOnce;                // its next frame shows it
        int composed;               // frames composed at least, until it rests or in the 60 before end
        std::function<void()> end;  // stops what runs on by itself (null: it ends on its own)
    };
    const Change changes[] = {
        {"moved by a pixel", [&] { still->MoveTo(0, 11, 10); }, true, 1, nullptr},
        {"a move of 20 pixels over a second", [&] { still->MoveTo(100, 31, 10); }, false, 19, nullptr},
        {"moved down by a pixel", [&] { still->MoveTo(0, 31, 11); }, true, 1, nullptr},
        {"faded to half at once", [&] { still->FadeTo(0, DM_BLEND, 128, 0); }, true, 1, nullptr},
        {"a fade back over half a second", [&] { still->FadeTo(50, DM_BLEND, 256, 0); }, true, 29, nullptr},
        {"drawn adding", [&] { still->blendMode = DM_ADD; }, true, 1, nullptr},
        {"drawn blending again", [&] { still->blendMode = DM_BLEND; }, true, 1, nullptr},
        {"widened", [&] { still->ZoomTo(0, 150, 100); }, true, 1, nullptr},
        {"zoomed back over a second", [&] { still->ZoomTo(100, 100, 100); }, true, 55, nullptr},
        {"made taller", [&] { still->ZoomTo(0, 100, 150); }, true, 1, nullptr},
        {"made as tall as it was", [&] { still->ZoomTo(0, 100, 100); }, true, 1, nullptr},
        {"turned", [&] { still->RotateTo(0, 90); }, true, 1, nullptr},
        {"turned back", [&] { still->RotateTo(0, 0); }, true, 1, nullptr},
        {"tiled across", [&] { still->tileX = 1; }, true, 1, nullptr},
        {"tiled across no more", [&] { still->tileX = 0; }, true, 1, nullptr},
        {"tiled down", [&] { still->tileY = 1; }, true, 1, nullptr},
        {"tiled down no more", [&] { still->tileY = 0; }, true, 1, nullptr},
        {"the paused animation's next cell", [&] { cells->animeTick = 2; }, true, 1, nullptr},
        // The pan tween, the load and the transition's clamp set the camera and its copy panX together;
        // they part only inside a capture, which is no composition of the frame.
        {"the pan camera", [&] { controller.effects.cameraX = controller.effects.panX = 3; }, true, 1,
         nullptr},
        {"fixed to the screen while panned", [&] { still->flags |= SOBJ_FIXED; }, true, 1, nullptr},
        {"moving with the pan again", [&] { still->flags &= ~SOBJ_FIXED; }, true, 1, nullptr},
        {"following the pan at twice its pace", [&] { still->SetCameraFollow(1, 0, 2, 0); }, true, 1,
         nullptr},
        {"following the pan no more", [&] { still->SetCameraFollow(0, 0, 0, 0); }, true, 1, nullptr},
        {"the pan camera back", [&] { controller.effects.cameraX = controller.effects.panX = 0; }, true, 1,
         nullptr},
        {"the pan camera down", [&] { controller.effects.cameraY = controller.effects.panY = 3; }, true, 1,
         nullptr},
        {"the pan camera up again", [&] { controller.effects.cameraY = controller.effects.panY = 0; }, true,
         1, nullptr},
        {"a shake for half a second", [&] { still->Shake(50, 4, 2); }, true, 29, nullptr},
        {"an alpha pulse", [&] { still->AlphaPulse(50, 64, 256); }, true, 55,
         [&] { still->AlphaPulse(0, 0, 0); }},
        {"a spin", [&] { still->SetSpin(0, 1000); }, true, 55,
         [&] {
             still->SetSpin(0, 0);
             still->RotateTo(0, 0);
         }},
        {"the animation playing", [&] { cells->paused = 0; }, false, 25, [&] { cells->paused = 1; }},
        {"a wave", [&] { still->SetWave(0, 3, 100, 50); }, true, 55, [&] { still->SetWave(0, 0, 0, 0); }},
        // A wave of speed 0 stands still; its amplitude (at most 3 on a picture 8 wide) and its rows'
        // phase step each change alone.
        {"a still wave", [&] { still->SetWave(0, 1, 100, 0); }, true, 1, nullptr},
        {"the still wave deeper", [&] { still->SetWave(0, 3, 100, 0); }, true, 1, nullptr},
        {"the still wave's rows closer", [&] { still->SetWave(0, 3, 200, 0); }, true, 1, nullptr},
        {"the still wave gone", [&] { still->SetWave(0, 0, 0, 0); }, true, 1, nullptr},
        {"the emitter making particles", [&] { emitter->SetInterval(10, 10); }, false, 5,
         [&] { emitter->SetInterval(-1, -1); }},
        // The emitter's own calls reach particles that stand still.
        {"the emitter making particles, then paused", [&] { emitter->SetInterval(10, 10); }, false, 5,
         [&] {
             emitter->SetPaused(1);
             emitter->SetInterval(-1, -1);
         }},
        {"the paused emitter's particles faded to half at once", [&] { emitter->FadeTo(0, DM_BLEND, 128); },
         true, 1, nullptr},
        {"the emitter's particles fading out, going again",
         [&] {
             emitter->SetPaused(0);
             emitter->FadeTo(100, DM_BLEND, 0);
         },
         true, 55, nullptr},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.start();
        int composed = 0;
        if (c.atOnce) {
            EXPECT_TRUE(Step(c.name)) << "the change is not composed";
            composed = 1;
        }
        if (c.end) {
            for (int i = 0; i < 60; ++i)
                composed += Step(c.name) ? 1 : 0;
            EXPECT_GE(composed, c.composed) << "it runs on without being composed";
            c.end();
            EXPECT_GE(Rest(c.name), 0) << "the scene does not come to rest again";
        } else {
            const int more = Rest(c.name);
            ASSERT_GE(more, 0) << "the scene does not come to rest again";
            EXPECT_GE(composed + more, c.composed) << "frames of the change are left as they were";
        }
    }
    EXPECT_EQ(emitter->GetParticleCount(), 0) << "the still particles faded out and died";
    InstallController(nullptr);
}

}  // namespace
