// One frame of each transition class at 800 x 600 (its middle drawing, over captures made once), and
// a whole scene composed while a cross-fade runs, beside pixman doing the nearest operation on the
// same surfaces in the same run: a fade as OVER with a constant mask, a cross-fade as a copy and an
// OVER with a constant mask, a mask fade as OVER with a per-pixel mask, a scroll as an offset copy;
// for the mosaic, the curtain and the ripple the peer is a plain copy of the frame, the floor.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "game/config.h"
#include "game/game_data.h"
#include "game/game_state.h"
#include "game/object.h"
#include "game/object_manager.h"
#include "game/screen_effects.h"
#include "scene/transition/transition.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

const int kW = 800, kH = 600;

void FillScene(CSurface* s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            s->SetPixel(
                x, y,
                0xFF000000u | uint32_t(x * 255 / kW) << 16 | uint32_t(y * 255 / kH) << 8 | (rng() & 0x3F));
}

// Opaque in the middle, transparent around, a soft edge: a standing picture or a window.
void FillFigure(CSurface* s, uint32_t seed) {
    std::mt19937 rng(seed);
    const int w = s->GetWidth(), h = s->GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            const uint32_t a = edge >= 8 ? 255 : uint32_t(edge * 32);
            s->SetPixel(x, y, a << 24 | (rng() & 0xFFFFFF));
        }
}

// A window of the interface layers: one alpha blit of its picture.
class Window : public CObject {
public:
    void Create(ObjectParams*) override { layer = LAYER_MESSAGE_WINDOW; }
    void Draw(CSurface* target) override {
        if (image) image->AlphaBltAll(target, 20, 420, DM_BLEND, 200);
    }
    void Release() override { g_surfaceManager->Release(image); }
};

struct Scene {
    CMemorySurfaceManager surfaces;
    CMemorySurface frame;
    ScreenEffects effects = {};
    std::vector<uint8_t> mask;
    CPack* pack = nullptr;

    Scene() {
        std::memset(&g_system, 0, sizeof g_system);
        g_system.screenWidth = kW;
        g_system.screenHeight = kH;
        std::memset(&g_config, 0, sizeof g_config);
        ResetGameStateBlock(g_gameState);
        InitRotationTables(kW, kH);
        surfaces.Init();
        g_surfaceManager = &surfaces;
        g_objectManager = new CObjectManager(&surfaces, kW, kH);
        effects.Reset(kW, kH);
        g_objectManager->LinkController(&effects, nullptr);
        frame.Create(kW, kH, SK_TEXTURE);
        FillScene(&frame, 9);
    }

    // A background (its composed picture filled here) with three stands and a message window.
    void Build() {
        ObjectParams none;
        none.word[1] = -1;
        CVisual* visual = new CVisual;
        g_objectManager->AddObject(visual, &none);
        visual->image = surfaces.Create(kW, kH, SK_TEXTURE);
        FillScene(visual->image, 1);
        for (int i = 0; i < 3; ++i) {
            ObjectParams params;
            params.word[1] = 13 + 3 * i;
            params.word[9] = -1;
            CStand* stand = new CStand;
            g_objectManager->AddObject(stand, &params);
            stand->image = surfaces.Create(240, 480, SK_TEXTURE);
            FillFigure(stand->image, 2 + i);
            stand->x = stand->baseX = 40 + 260 * i;
            stand->y = stand->baseY = 120;
        }
        Window* window = new Window;
        g_objectManager->AddObject(window, nullptr);
        window->image = surfaces.Create(760, 160, SK_TEXTURE);
        FillFigure(window->image, 7);
        g_objectManager->FlushPending();
    }
    // A second background, for the cross-fades.
    void Change() {
        g_visual->Kill();
        ObjectParams none;
        none.word[1] = -1;
        CVisual* visual = new CVisual;
        g_objectManager->AddObject(visual, &none);
        visual->image = surfaces.Create(kW, kH, SK_TEXTURE);
        FillScene(visual->image, 5);
    }
    void Clear() {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            CList* list = g_objectManager->GetLayer(layer);
            for (void* p = list->GetFirst(); p; p = list->GetNext())
                static_cast<CObject*>(p)->Kill();
        }
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        g_transition = nullptr;
        g_visual = nullptr;
        g_fillMode = 0;
    }
};

Scene& S() {
    static Scene scene;
    return scene;
}

pixman_image_t* Wrap(CSurface* s) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, s->GetWidth(), s->GetHeight(), s->GetPixels(),
                                    s->GetPitch() * 4);
}

// The transition's middle frame, drawn again and again over its captures.
void BM_Transition(benchmark::State& state, std::function<CTransition*()> make, ObjectParams params,
                   bool cross) {
    Scene& s = S();
    s.Build();
    if (cross) s.Change();
    CTransition* t = make();
    g_objectManager->AddObject(t, &params);
    for (auto _ : state) {
        t->value = t->frames / 2;
        t->state = 0;
        t->Draw(&s.frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    s.Clear();
}

ObjectParams Words(std::initializer_list<std::pair<int, int>> words) {
    ObjectParams params;
    for (auto [word, value] : words)
        params.word[word] = value;
    return params;
}

// The whole frame's composition while a cross-fade runs.
void BM_SceneWithCrossFade(benchmark::State& state) {
    Scene& s = S();
    s.Build();
    s.Change();
    ObjectParams params = Words({{3, kW / 2},
                                 {4, kH / 2},
                                 {5, kW / 2},
                                 {6, kH / 2},
                                 {9, 100},
                                 {11, 100},
                                 {12, 100},
                                 {14, 100},
                                 {15, 100}});
    CTransition* t = new CCrossFade;
    g_objectManager->AddObject(t, &params);
    for (auto _ : state) {
        t->value = t->frames / 2;
        g_objectManager->DrawAll(&s.frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    s.Clear();
}

// The same scene composed without a transition: background, three stands, the window.
void BM_Scene(benchmark::State& state) {
    Scene& s = S();
    s.Build();
    for (auto _ : state) {
        g_redraw = 0xF;  // every frame changes: no stand may use its copy of the screen
        g_objectManager->DrawAll(&s.frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    s.Clear();
}

// ---- the peers on surfaces of the same size

enum Peer { PEER_OVER_CONST, PEER_TWO, PEER_OVER_MASK, PEER_SCROLL, PEER_COPY, PEER_SCENE };

void BM_Pixman(benchmark::State& state, Peer peer) {
    Scene& s = S();
    CMemorySurface a, b, window;
    a.Create(kW, kH, SK_TEXTURE);
    b.Create(kW, kH, SK_TEXTURE);
    window.Create(760, 160, SK_TEXTURE);
    FillScene(&a, 1);
    FillScene(&b, 5);
    FillFigure(&window, 7);
    std::vector<uint8_t> maskBytes(size_t(kW) * kH);
    for (size_t i = 0; i < maskBytes.size(); ++i)
        maskBytes[i] = uint8_t(i * 7);
    pixman_image_t* src = Wrap(&a);
    pixman_image_t* other = Wrap(&b);
    pixman_image_t* win = Wrap(&window);
    pixman_image_t* dst = Wrap(&s.frame);
    pixman_image_t* perPixel =
        pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(maskBytes.data()), kW);
    pixman_color_t half = {0, 0, 0, 0x8000};
    pixman_image_t* constant = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        switch (peer) {
            case PEER_OVER_CONST:
                pixman_image_composite32(PIXMAN_OP_OVER, src, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_TWO:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, other, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_OVER_MASK:
                pixman_image_composite32(PIXMAN_OP_OVER, src, perPixel, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_SCROLL:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, kW / 2, 0, kW / 2, kH);
                break;
            case PEER_COPY:
                std::memcpy(s.frame.GetPixels(), a.GetPixels(), size_t(kW) * kH * 4);
                break;
            case PEER_SCENE:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, other, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, win, constant, dst, 0, 0, 0, 0, 20, 420, 760, 160);
                break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    for (pixman_image_t* image : {src, other, win, dst, perPixel, constant})
        pixman_image_unref(image);
}

CTransition* Fade() {
    return new CFade;
}

BENCHMARK_CAPTURE(BM_Transition, fade, Fade, Words({{9, 0}, {10, 100}, {12, 100}, {13, 100}}), false);
BENCHMARK_CAPTURE(BM_Transition, fade_camera, Fade,
                  Words({{3, 400}, {4, 300}, {9, 0}, {10, 100}, {11, 0x2000}, {12, 150}, {13, 150}}), false);
BENCHMARK_CAPTURE(BM_Pixman, fade_peer_over_const, PEER_OVER_CONST);
BENCHMARK_CAPTURE(
    BM_Transition, cross_fade, [] { return static_cast<CTransition*>(new CCrossFade); },
    Words({{3, 400}, {4, 300}, {5, 400}, {6, 300}, {9, 100}, {11, 100}, {12, 100}, {14, 100}, {15, 100}}),
    true);
BENCHMARK_CAPTURE(
    BM_Transition, cross_fade_rotated, [] { return static_cast<CTransition*>(new CCrossFade); },
    Words({{3, 400},
           {4, 300},
           {5, 400},
           {6, 300},
           {9, 100},
           {10, 0x1000},
           {11, 150},
           {12, 150},
           {13, 0x1000},
           {14, 150},
           {15, 150}}),
    true);
BENCHMARK_CAPTURE(BM_Pixman, cross_fade_peer_two_composites, PEER_TWO);
BENCHMARK_CAPTURE(
    BM_Transition, mosaic, [] { return static_cast<CTransition*>(new CMosaicFade); },
    Words({{9, 0}, {10, 100}}), false);
BENCHMARK_CAPTURE(
    BM_Transition, curtain, [] { return static_cast<CTransition*>(new CCurtainFade); },
    Words({{9, 0}, {10, 100}}), false);
BENCHMARK_CAPTURE(
    BM_Transition, mask_fade, [] { return static_cast<CTransition*>(new CFilterFade); },
    Words({{9, 0}, {10, 100}}), false);
BENCHMARK_CAPTURE(BM_Pixman, mask_fade_peer_over_mask, PEER_OVER_MASK);
BENCHMARK_CAPTURE(
    BM_Transition, mask_cross_fade, [] { return static_cast<CTransition*>(new CFilterCrossFade); },
    Words({{9, 100}}), true);
BENCHMARK_CAPTURE(
    BM_Transition, scroll, [] { return static_cast<CTransition*>(new CScrollFade); },
    Words({{9, 0}, {10, 100}, {11, 1}}), false);
BENCHMARK_CAPTURE(
    BM_Transition, scroll_cross_fade, [] { return static_cast<CTransition*>(new CScrollCrossFade); },
    Words({{9, 100}, {10, 1}, {11, 5}}), true);
BENCHMARK_CAPTURE(BM_Pixman, scroll_peer_offset_copy, PEER_SCROLL);
BENCHMARK_CAPTURE(
    BM_Transition, ripple, [] { return static_cast<CTransition*>(new CWaveFade); },
    Words({{9, 0}, {10, 100}}), false);
BENCHMARK_CAPTURE(BM_Pixman, floor_frame_copy, PEER_COPY);
BENCHMARK(BM_Scene);
BENCHMARK(BM_SceneWithCrossFade);
BENCHMARK_CAPTURE(BM_Pixman, scene_peer_three_composites, PEER_SCENE);

}  // namespace
