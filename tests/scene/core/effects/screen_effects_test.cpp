#include "scene/core/screen_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "platform/random.h"

namespace {

// The rotation table as start-up builds it: cos(i / 65536 turns) in 16.16, truncated.
const std::vector<int32_t>& CosTable() {
    static const std::vector<int32_t> table = [] {
        std::vector<int32_t> t(65536);
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<int32_t>(std::cos(i * (1.0 / 65536) * 6.28318) * 65536);
        return t;
    }();
    return table;
}
// cos = 1 everywhere: an oscillating quake's offset is then its amplitude.
const std::vector<int32_t>& FlatTable() {
    static const std::vector<int32_t> table(65536, 65536);
    return table;
}

constexpr EffectFrame kPlain = {false, false, false, 0};

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.Reset(800, 600);
        g_quakePhase = 0;
    }
    int Step(const EffectFrame& frame = kPlain, const std::vector<int32_t>& table = FlatTable()) {
        return UpdateSceneEffects(fx, frame, table.data(), platform::Random);
    }
    ScreenEffects fx;
};

TEST_F(EffectsTest, ResetLeavesEverythingOff) {
    EXPECT_EQ(fx.zoomX, 256);
    EXPECT_EQ(fx.zoomY, 256);
    EXPECT_EQ(fx.zoomCentreX, 400);
    EXPECT_EQ(fx.zoomCentreToY, 300);
    EXPECT_EQ(fx.afterimageLevel, 256);
    EXPECT_EQ(fx.quakeAmplitude, 0);
    EXPECT_FALSE(EffectsUseWorkSurface(fx, false));
    g_sceneOffsetX = 5;
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(g_sceneOffsetX, 0);
}

TEST(Tween, SameAsThirtyTwoBitsWhereThatDidNotOverflow) {
    struct Case {
        int from, to, counter, total, value;
    } cases[] = {
        {0, 100, 1, 3, 33},
        {10, 0, 1, 3, 7},  // truncation toward zero of a negative step
        {-50, 50, 2, 4, 0},
        {256, 512, 5, 5, 512},
        {7, 9, 0, 10, 7},
        {3, 8, 0, 0, 8},  // no length: the end at once
        // 100000 x 30000 overflows 32 bits; the tween still lands half-way.
        {0, 100000, 30000, 60000, 50000},
        {-2000000000, 2000000000, 1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TweenValue(c.from, c.to, c.counter, c.total), c.value)
            << c.from << ".." << c.to << " " << c.counter;
}

TEST(Tween, EasedTotalsAndWeights) {
    EXPECT_EQ(TweenTotal(4, 0), 4);
    EXPECT_EQ(TweenTotal(4, 1), 10);
    EXPECT_EQ(TweenTotal(4, -1), 10);
    EXPECT_EQ(TweenTotal(0, 1), 0);
    EXPECT_EQ(TweenTotal(-3, 0), 0);
    EXPECT_EQ(TweenTotal(65535, 1), 2147450880);  // the longest script time fits
    EXPECT_EQ(TweenStartWeight(4, 1), 0);
    EXPECT_EQ(TweenStartWeight(4, -1), 4);
}

TEST_F(EffectsTest, TimedQuakeFadesOutAndStops) {
    fx.quakeAmplitude = 20;
    fx.quakeFrames = fx.quakeLeft = 10;
    fx.quakeFlags = QUAKE_HORIZONTAL | QUAKE_SCENE | QUAKE_TEXT;
    std::vector<int> offsets;
    for (int frame = 0; frame < 12; ++frame) {
        int redraw = Step();
        offsets.push_back(g_sceneOffsetX);
        EXPECT_EQ(g_textOffsetX, g_sceneOffsetX);
        EXPECT_EQ(g_sceneOffsetY, 0);
        EXPECT_EQ(redraw, frame < 10 ? 0xF : 0);
    }
    EXPECT_EQ(offsets, (std::vector<int>{20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0, 0}));
    EXPECT_EQ(fx.quakeAmplitude, 0);
}

TEST_F(EffectsTest, QuakeEndsOnClickOnlyWhileWaitedFor) {
    fx.quakeAmplitude = 20;
    fx.quakeFrames = fx.quakeLeft = 10;
    fx.quakeFlags = QUAKE_SCENE;    // vertical
    Step({false, false, true, 0});  // a click the script does not wait on
    EXPECT_EQ(fx.quakeLeft, 9);
    Step({false, false, true, 0x4000});
    EXPECT_EQ(g_sceneOffsetY, 18);  // this frame still shakes
    EXPECT_EQ(fx.quakeAmplitude, 0);
    Step();
    EXPECT_EQ(g_sceneOffsetY, 0);

    // An endless quake shakes at full amplitude until a command replaces it.
    fx.quakeAmplitude = 6;
    fx.quakeFrames = fx.quakeLeft = 0;
    for (int i = 0; i < 100; ++i)
        Step({false, true, true, 0x4000});
    EXPECT_EQ(g_sceneOffsetY, 6);
    EXPECT_EQ(fx.quakeAmplitude, 6);
}

TEST_F(EffectsTest, OscillatingQuakeRepeatsEveryEightFrames) {
    fx.quakeAmplitude = 100;
    fx.quakeFlags = QUAKE_HORIZONTAL | QUAKE_TEXT;
    std::vector<int> offsets;
    for (int frame = 0; frame < 16; ++frame) {
        Step(kPlain, CosTable());
        offsets.push_back(g_textOffsetX);
        EXPECT_EQ(g_sceneOffsetX, 0);
    }
    EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 8),
              std::vector<int>(offsets.begin() + 8, offsets.end()));
    EXPECT_EQ(offsets[7], 100);   // phase 0: cos 1
    EXPECT_EQ(offsets[3], -100);  // phase 0x8000: cos -1 (truncated, shifted down)
    EXPECT_EQ(offsets[1], 0);     // phase 0x4000: cos 0
}

TEST_F(EffectsTest, RandomQuakeStaysInItsRange) {
    platform::SeedRandom(1234);
    fx.quakeAmplitude = 7;
    fx.quakeFlags = QUAKE_RANDOM | QUAKE_SCENE;
    int low = 0, high = 0;
    for (int i = 0; i < 2000; ++i) {
        Step();
        for (int offset : {g_sceneOffsetX, g_sceneOffsetY}) {
            ASSERT_GE(offset, -3);
            ASSERT_LE(offset, 4);
            low = std::min(low, offset);
            high = std::max(high, offset);
        }
    }
    EXPECT_EQ(low, -3);
    EXPECT_EQ(high, 4);
    // A negative amplitude from a script shakes nothing and divides by nothing.
    fx.quakeAmplitude = -1;
    Step();
    EXPECT_EQ(g_sceneOffsetX, 0);
}

TEST_F(EffectsTest, MenuScreensFreezeTheEffects) {
    fx.quakeAmplitude = 10;
    fx.quakeFrames = fx.quakeLeft = 5;
    fx.quakeFlags = QUAKE_SCENE | QUAKE_HORIZONTAL;
    fx.waveAmplitude = 3;
    fx.waveSpeed = 10;
    fx.afterimageFrom = 256;
    fx.afterimageTo = 64;
    fx.afterimageFrames = 4;
    Step();
    int phase = fx.wavePhase;
    const EffectFrame menu = {true, false, false, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Step(menu), 0);
    EXPECT_EQ(g_sceneOffsetX, 0);
    EXPECT_EQ(fx.quakeLeft, 4);
    EXPECT_EQ(fx.wavePhase, phase);
    EXPECT_EQ(fx.afterimageCounter, 1);
    EXPECT_TRUE(EffectsUseWorkSurface(fx, false));
    EXPECT_FALSE(EffectsUseWorkSurface(fx, true));  // neither the wave nor the afterimage in menus
    Step();
    EXPECT_EQ(fx.quakeLeft, 3);
    EXPECT_EQ(fx.afterimageCounter, 2);
    EXPECT_EQ(fx.afterimageLevel, 160);
}

TEST_F(EffectsTest, WavePhaseStaysInOneTurnAtAnySpeed) {
    fx.waveAmplitude = 4;
    for (int speed : {1, 1023, 1024, 5000, -1, -3000, 2147483647, -2147483647 - 1}) {
        fx.waveSpeed = speed;
        int64_t expected = fx.wavePhase;
        for (int i = 0; i < 5; ++i) {
            Step();
            expected = (((expected + int64_t{speed} * 64) % 65536) + 65536) % 65536;
            ASSERT_GE(fx.wavePhase, 0) << speed;
            ASSERT_LE(fx.wavePhase, 0xFFFF) << speed;
            ASSERT_EQ(fx.wavePhase, expected) << speed;
        }
    }
}

TEST_F(EffectsTest, WaveTweenEndsButKeepsMoving) {
    fx.waveFrom = 0;
    fx.waveTo = 10;
    fx.waveFrames = 4;
    fx.waveSpeed = 100;
    std::vector<int> amplitudes;
    for (int i = 0; i < 6; ++i) {
        Step();
        amplitudes.push_back(fx.waveAmplitude);
    }
    EXPECT_EQ(amplitudes, (std::vector<int>{2, 5, 7, 10, 10, 10}));
    int phase = fx.wavePhase;
    EXPECT_EQ(Step(), 0);                              // nothing tweens any more ...
    EXPECT_EQ(fx.wavePhase, (phase + 6400) & 0xFFFF);  // ... but the rows still ripple
    // A click while the script waits on the wave ends its tween.
    fx.waveFrom = 10;
    fx.waveTo = 0;
    fx.waveFrames = 100;
    fx.waveCounter = 0;
    Step({false, false, true, 0x8000});
    EXPECT_EQ(fx.waveAmplitude, 0);
}

TEST_F(EffectsTest, EasedZoomAndPanSteps) {
    // Accelerating over 3 frames: the counter moves by 0, 1, 2, 3 against 6, so 4 updates.
    fx.zoomFromX = fx.zoomFromY = 256;
    fx.zoomToX = fx.zoomToY = 512;
    fx.zoomFrames = 3;
    fx.zoomAccel = 1;
    fx.zoomTotal = TweenTotal(3, 1);
    fx.zoomWeight = TweenStartWeight(3, 1);
    std::vector<int> scales;
    for (int i = 0; i < 5; ++i) {
        Step();
        scales.push_back(fx.zoomX);
    }
    EXPECT_EQ(scales, (std::vector<int>{256, 298, 384, 512, 512}));

    // Decelerating pan over 3 frames: 3, 2, 1 against 6, so 3 updates.
    fx.panFromX = 0;
    fx.panToX = 60;
    fx.panFromY = 0;
    fx.panToY = -6;
    fx.panAccel = -1;
    fx.panTotal = TweenTotal(3, -1);
    fx.panWeight = TweenStartWeight(3, -1);
    std::vector<int> camera;
    for (int i = 0; i < 4; ++i) {
        Step();
        camera.push_back(fx.cameraX);
        EXPECT_EQ(fx.panX, fx.cameraX);
        EXPECT_EQ(fx.panY, fx.cameraY);
    }
    EXPECT_EQ(camera, (std::vector<int>{30, 50, 60, 60}));
    EXPECT_EQ(fx.cameraY, -6);
}

TEST_F(EffectsTest, ZoomCentreMovesAtFullSizeWithoutScaling) {
    fx.zoomCentreFromX = 400;
    fx.zoomCentreToX = 100;
    fx.zoomTotal = 3;
    Step();
    EXPECT_EQ(fx.zoomCentreX, 300);
    EXPECT_FALSE(EffectsUseWorkSurface(fx, false));
    // Skipping ends every running tween at once.
    fx.afterimageFrom = 256;
    fx.afterimageTo = 32;
    fx.afterimageFrames = 50;
    Step({false, true, false, 0});
    EXPECT_EQ(fx.zoomCentreX, 100);
    EXPECT_EQ(fx.afterimageLevel, 32);
}

// --- Pixels ------------------------------------------------------------------------------------

constexpr uint32_t kSentinel = 0xFFABCDEFu;

CMemorySurface* MakeSurface(int width, int height, uint32_t (*pixel)(int x, int y)) {
    CMemorySurface* surface = new CMemorySurface();
    EXPECT_EQ(surface->Create(width, height, SK_RENDERTEXTURE), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface->SetPixel(x, y, pixel(x, y));
    return surface;
}

uint32_t ColumnPixel(int x, int y) {
    return 0xFF000000u | (x << 8) | y;
}
uint32_t SentinelPixel(int, int) {
    return kSentinel;
}

TEST(EffectPixels, WaveShiftsEachRowAndCoversIt) {
    const int w = 64, h = 32;
    CMemorySurface* scene = MakeSurface(w, h, ColumnPixel);
    CMemorySurface* target = MakeSurface(w, h, SentinelPixel);
    // Line frequency 256 turns the phase by 0x800 per row: a full turn every 32 rows.
    DrawWave(scene, target, 8, 0, 256, CosTable().data(), DM_COPY, 256);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = target->GetPixel(x, y);
            ASSERT_NE(p, kSentinel) << x << "," << y;
            ASSERT_EQ(p & 0xFF, static_cast<uint32_t>(y)) << "rows never mix";
        }
    }
    // Row 16 (cos -1): x0 = 0, the row stretched to 80 pixels from the left edge, so column 0 stays.
    EXPECT_EQ((target->GetPixel(0, 16) >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>((target->GetPixel(40, 16) >> 8) & 0xFF), 32, 1);
    // Row 0 (cos 1): x0 = -16, so the left edge shows source column 16 x 64 / 80, about 13.
    EXPECT_NEAR(static_cast<int>((target->GetPixel(0, 0) >> 8) & 0xFF), 13, 1);
    // Rows 8 and 24 (cos 0): x0 = -8, a symmetric stretch about the centre.
    EXPECT_NEAR(static_cast<int>((target->GetPixel(32, 8) >> 8) & 0xFF), 32, 1);

    // An amplitude past half the width is cut to it and still covers every pixel.
    target->FillRect(0, 0, w, h, kSentinel, DM_COPY, 256);
    DrawWave(scene, target, 100000, 12345, -77, CosTable().data(), DM_COPY, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_NE(target->GetPixel(x, y), kSentinel) << x << "," << y;
    delete scene;
    delete target;
}

uint32_t BlockPixel(int x, int y) {
    return 0xFF000000u | ((x / 8) << 16) | ((y / 8) << 8);
}

TEST(EffectPixels, ZoomKeepsItsFixedPoint) {
    const int w = 64, h = 64;
    CMemorySurface* scene = MakeSurface(w, h, BlockPixel);
    CMemorySurface* target = MakeSurface(w, h, SentinelPixel);
    // Twice the size about the centre: the middle half of the picture fills the screen.
    DrawZoom(scene, target, 512, 512, 32, 32, DM_COPY, 256);
    // (Points away from the 8-pixel block edges, so that the stretch's rounding does not matter.)
    EXPECT_EQ(target->GetPixel(4, 4), BlockPixel(18, 18));
    EXPECT_EQ(target->GetPixel(59, 59), BlockPixel(45, 45));
    EXPECT_EQ(target->GetPixel(36, 36), BlockPixel(34, 34));
    EXPECT_EQ(target->GetPixel(20, 44), BlockPixel(26, 38));

    // Half the size about the top-left corner: the rest of the screen is left alone.
    target->FillRect(0, 0, w, h, kSentinel, DM_COPY, 256);
    DrawZoom(scene, target, 128, 128, 0, 0, DM_COPY, 256);
    EXPECT_EQ(target->GetPixel(0, 0), BlockPixel(0, 0));
    EXPECT_EQ(target->GetPixel(31, 31), BlockPixel(62, 62));
    EXPECT_EQ(target->GetPixel(32, 0), kSentinel);
    EXPECT_EQ(target->GetPixel(0, 32), kSentinel);

    // A scale of 0 draws nothing; an absurd one is bounded and draws one block's colour.
    target->FillRect(0, 0, w, h, kSentinel, DM_COPY, 256);
    DrawZoom(scene, target, 0, 512, 32, 32, DM_COPY, 256);
    EXPECT_EQ(target->GetPixel(10, 10), kSentinel);
    DrawZoom(scene, target, 2147483647, 2147483647, 44, 44, DM_COPY, 256);
    EXPECT_EQ(target->GetPixel(0, 0), BlockPixel(44, 44));
    EXPECT_EQ(target->GetPixel(63, 63), BlockPixel(44, 44));
    delete scene;
    delete target;
}

uint32_t Grey(int v) {
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

TEST(EffectPixels, AfterimageBlendsOverThePreviousFrame) {
    const int w = 16, h = 8;
    ScreenEffects fx;
    fx.Reset(w, h);
    fx.afterimageLevel = 128;
    CMemorySurface* workA = MakeSurface(w, h, SentinelPixel);
    CMemorySurface* workB = MakeSurface(w, h, SentinelPixel);
    CMemorySurface* target = MakeSurface(w, h, SentinelPixel);
    int held = 0;

    // The first frame is copied: nothing to trail behind yet.
    workA->FillRect(0, 0, w, h, Grey(200), DM_COPY, 256);
    ComposeScreenEffects(fx, false, workA, workB, target, &held, CosTable().data());
    EXPECT_EQ(held, 1);
    EXPECT_EQ(target->GetPixel(3, 3), Grey(200));
    // The next frame goes over it at half weight, then again.
    workA->FillRect(0, 0, w, h, Grey(0), DM_COPY, 256);
    ComposeScreenEffects(fx, false, workA, workB, target, &held, CosTable().data());
    EXPECT_NEAR(static_cast<int>(target->GetPixel(3, 3) & 0xFF), 100, 1);
    ComposeScreenEffects(fx, false, workA, workB, target, &held, CosTable().data());
    EXPECT_NEAR(static_cast<int>(target->GetPixel(3, 3) & 0xFF), 50, 1);
    EXPECT_EQ(target->GetPixel(3, 3), workB->GetPixel(3, 3));

    // In a menu the afterimage is off, and it starts afresh afterwards.
    ComposeScreenEffects(fx, true, workA, workB, target, &held, CosTable().data());
    EXPECT_EQ(held, 0);
    workA->FillRect(0, 0, w, h, Grey(90), DM_COPY, 256);
    ComposeScreenEffects(fx, false, workA, workB, target, &held, CosTable().data());
    EXPECT_EQ(target->GetPixel(3, 3), Grey(90));
    delete workA;
    delete workB;
    delete target;
}

TEST(EffectPixels, WaveWinsOverZoomAndFeedsTheAfterimage) {
    const int w = 32, h = 16;
    ScreenEffects fx;
    fx.Reset(w, h);
    fx.waveAmplitude = 4;
    fx.waveLineFrequency = 512;
    fx.zoomX = 1024;  // ignored while the wave is on
    fx.afterimageLevel = 256;
    CMemorySurface* workA = MakeSurface(w, h, ColumnPixel);
    CMemorySurface* workB = MakeSurface(w, h, SentinelPixel);
    CMemorySurface* target = MakeSurface(w, h, SentinelPixel);
    CMemorySurface* expected = MakeSurface(w, h, SentinelPixel);
    int held = 0;
    ComposeScreenEffects(fx, false, workA, workB, target, &held, CosTable().data());
    DrawWave(workA, expected, 4, 0, 512, CosTable().data(), DM_COPY, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(target->GetPixel(x, y), expected->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(workB->GetPixel(0, 0), kSentinel);  // without the afterimage workB is not used
    EXPECT_EQ(held, 0);

    // In a menu the wave stops and the zoom applies.
    ComposeScreenEffects(fx, true, workA, workB, target, &held, CosTable().data());
    DrawZoom(workA, expected, 1024, 256, w / 2, h / 2, DM_COPY, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(target->GetPixel(x, y), expected->GetPixel(x, y)) << x << "," << y;
    delete workA;
    delete workB;
    delete target;
    delete expected;
}

}  // namespace
