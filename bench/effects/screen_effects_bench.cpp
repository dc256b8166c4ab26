// The cost of each screen effect on an 800 x 600 frame, beside a plain copy of the frame (memcpy) as
// the floor any full-screen effect pays, and the zoom and the wave beside pixman's nearest scaling of
// the same rectangles (the wave: each line scaled on its own), printing x_pixman.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <pixman.h>

#include "bench/peer_ratio.h"
#include "engine/draw/memory_surface.h"
#include "scene/core/screen_effects.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

const int32_t* CosTable() {
    static const std::vector<int32_t> table = [] {
        std::vector<int32_t> t(65536);
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<int32_t>(std::cos(i * (1.0 / 65536) * 6.28318) * 65536);
        return t;
    }();
    return table.data();
}

int BenchRandom() {
    static uint32_t state = 1;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

struct Frames {
    CMemorySurface workA, workB, target;
    Frames() {
        workA.Create(kWidth, kHeight, SK_RENDERTEXTURE);
        workB.Create(kWidth, kHeight, SK_RENDERTEXTURE);
        target.Create(kWidth, kHeight, SK_RENDERTARGET);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                workA.SetPixel(x, y, 0xFF000000u | (x * 7919u + y * 104729u));
    }
};

void BM_FrameCopyMemcpy(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.target.GetPixels(), f.workA.GetPixels(), size_t{kWidth} * kHeight * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_FrameCopyMemcpy);

pixman_image_t* Wrap(CSurface& s) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.GetWidth(), s.GetHeight(), s.GetPixels(),
                                    s.GetPitch() * 4);
}

// pixman's nearest scaling of the source rectangle (sx, sy, sw x sh) onto (dx, dy, dw x dh).
void PixmanStretch(pixman_image_t* src, pixman_image_t* dst, int sx, int sy, int sw, int sh, int dx, int dy,
                   int dw, int dh) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_int_to_fixed(sw) / dw, pixman_int_to_fixed(sh) / dh);
    pixman_transform_translate(nullptr, &t, pixman_int_to_fixed(sx), pixman_int_to_fixed(sy));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, dx, dy, dw, dh);
}

// The wave's lines as pixman scales them: each line of the frame over its own widened rectangle.
void BM_WavePixman(benchmark::State& state) {
    Frames f;
    pixman_image_t* src = Wrap(f.workA);
    pixman_image_t* dst = Wrap(f.target);
    int phase = 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const int theta = (phase + 40 * y * 8) & 0xFFFF;
            const int x0 = -(12 + ((12 * CosTable()[theta]) >> 16));
            PixmanStretch(src, dst, 0, y, kWidth, 1, x0, y, kWidth + 24, 1);
        }
        phase = (phase + 640) & 0xFFFF;
        benchmark::ClobberMemory();
    }
    benchpeer::RecordPeer(state, clock, "pixman_wave");
    pixman_image_unref(dst);
    pixman_image_unref(src);
}
BENCHMARK(BM_WavePixman);

void BM_Wave(benchmark::State& state) {
    Frames f;
    int phase = 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        DrawWave(&f.workA, &f.target, 12, phase, 40, CosTable(), DM_COPY, 256);
        phase = (phase + 640) & 0xFFFF;
        benchmark::ClobberMemory();
    }
    benchpeer::ReportRatio(state, clock, "pixman_wave");
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Wave);

// The zooms' peers: the whole frame scaled about the same centre onto the same rectangle (clipped to
// the frame), 150 % about (300, 200) and 62.5 % about (400, 300).
void BM_ZoomPixman(benchmark::State& state) {
    Frames f;
    pixman_image_t* src = Wrap(f.workA);
    pixman_image_t* dst = Wrap(f.target);
    const bool out = state.range(0) != 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        if (out)
            PixmanStretch(src, dst, 0, 0, kWidth, kHeight, 150, 113, 500, 375);
        else
            PixmanStretch(src, dst, 100, 67, 533, 400, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    benchpeer::RecordPeer(state, clock, out ? "pixman_zoom_out" : "pixman_zoom");
    pixman_image_unref(dst);
    pixman_image_unref(src);
}
BENCHMARK(BM_ZoomPixman)->ArgName("out")->Arg(0)->Arg(1);

void BM_Zoom(benchmark::State& state) {
    Frames f;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        DrawZoom(&f.workA, &f.target, 384, 384, 300, 200, DM_COPY, 256);
        benchmark::ClobberMemory();
    }
    benchpeer::ReportRatio(state, clock, "pixman_zoom");
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Zoom);

void BM_ZoomOut(benchmark::State& state) {
    Frames f;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        DrawZoom(&f.workA, &f.target, 160, 160, 400, 300, DM_COPY, 256);
        benchmark::ClobberMemory();
    }
    benchpeer::ReportRatio(state, clock, "pixman_zoom_out");
}
BENCHMARK(BM_ZoomOut);

// The afterimage alone: the scene blended over the previous frame, then that frame shown.
void BM_Afterimage(benchmark::State& state) {
    Frames f;
    ScreenEffects fx;
    fx.Reset(kWidth, kHeight);
    fx.afterimageLevel = 64;
    int held = 0;
    for (auto _ : state) {
        ComposeScreenEffects(fx, false, &f.workA, &f.workB, &f.target, &held, CosTable());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Afterimage);

void BM_WaveWithAfterimage(benchmark::State& state) {
    Frames f;
    ScreenEffects fx;
    fx.Reset(kWidth, kHeight);
    fx.afterimageLevel = 64;
    fx.waveAmplitude = 12;
    fx.waveLineFrequency = 40;
    int held = 0;
    for (auto _ : state) {
        ComposeScreenEffects(fx, false, &f.workA, &f.workB, &f.target, &held, CosTable());
        fx.wavePhase = (fx.wavePhase + 640) & 0xFFFF;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WaveWithAfterimage);

// The per-frame update with every effect running: quake, wave, zoom, afterimage and pan tweens.
void BM_UpdateAllEffects(benchmark::State& state) {
    ScreenEffects fx;
    fx.Reset(kWidth, kHeight);
    const EffectFrame frame = {false, false, false, 0};
    for (auto _ : state) {
        fx.quakeAmplitude = 16;
        fx.quakeFrames = fx.quakeLeft = 100;
        fx.quakeFlags = QUAKE_RANDOM | QUAKE_SCENE | QUAKE_TEXT;
        fx.waveFrom = 0, fx.waveTo = 20, fx.waveFrames = 1000, fx.waveCounter = 0, fx.waveSpeed = 7;
        fx.zoomFromX = fx.zoomFromY = 256, fx.zoomToX = fx.zoomToY = 512;
        fx.zoomTotal = TweenTotal(600, 1), fx.zoomWeight = 0, fx.zoomAccel = 1, fx.zoomCounter = 0;
        fx.afterimageFrom = 256, fx.afterimageTo = 32, fx.afterimageFrames = 1000, fx.afterimageCounter = 0;
        fx.panFromX = 0, fx.panToX = 400, fx.panTotal = 1000, fx.panCounter = 0, fx.panAccel = 0;
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(UpdateSceneEffects(fx, frame, CosTable(), BenchRandom));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_UpdateAllEffects);

}  // namespace
