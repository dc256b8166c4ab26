// One frame of each transition class at 800 x 600 (its middle drawing, over captures made once), and
// a whole scene composed while a cross-fade runs, each beside pixman doing the nearest operation on
// surfaces of the same size, timed in the same iterations: a fade as OVER with a constant mask (through
// the same rotation and zoom for a camera move), a cross-fade as a copy and an OVER with a constant
// mask, a mask fade as OVER with a per-pixel mask, a scroll as an offset copy; for the mosaic, the
// curtain and the ripple the peer is a plain copy of the frame, the floor. The counters give our time
// (ms), the peer's (pixman_ms or memcpy_ms), their ratio (x_pixman or x_memcpy, above 1 is slower) and
// the goal (goal_ms); the label names the kernel set.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/kernels.h"
#include "engine/draw/memory_surface.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/screen_effects.h"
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
        none.word[VISUAL_WORD_RECORD] = -1;
        CVisual* visual = new CVisual;
        g_objectManager->AddObject(visual, &none);
        visual->image = surfaces.Create(kW, kH, SK_TEXTURE);
        FillScene(visual->image, 1);
        for (int i = 0; i < 3; ++i) {
            ObjectParams params;
            params.word[STAND_WORD_SLOT] = 13 + 3 * i;
            params.word[STAND_WORD_RECORD] = -1;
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
        none.word[VISUAL_WORD_RECORD] = -1;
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

// ---- the peers: pixman's nearest operation on surfaces of the same size

enum Peer {
    PEER_OVER_CONST,   // a fade: OVER with a constant mask
    PEER_ROTATED,      // a fade with a camera move: the same through a rotation and zoom
    PEER_TWO,          // a cross-fade: a copy and an OVER with a constant mask
    PEER_TWO_ROTATED,  // a cross-fade with both captures turned and zoomed
    PEER_OVER_MASK,    // a mask fade: OVER with a per-pixel mask
    PEER_SCROLL,       // a scroll: an offset copy
    PEER_COPY,         // the floor: a plain copy of the frame (mosaic, curtain, ripple)
    PEER_SCENE,        // the scene: two full composites and the window
};

struct Peers {
    // The two scenes and the window as the benchmarks' scene holds them, drawn into the same frame.
    CMemorySurface a, b, window;
    CSurface& frame = S().frame;
    std::vector<uint8_t> maskBytes;
    pixman_image_t *src, *other, *win, *dst, *perPixel, *constant, *turned, *otherTurned;

    Peers() : maskBytes(size_t(kW) * kH) {
        a.Create(kW, kH, SK_TEXTURE);
        b.Create(kW, kH, SK_TEXTURE);
        window.Create(760, 160, SK_TEXTURE);
        FillScene(&a, 1);
        FillScene(&b, 5);
        FillFigure(&window, 7);
        for (size_t i = 0; i < maskBytes.size(); ++i)
            maskBytes[i] = uint8_t(i * 7);
        src = Wrap(&a);
        other = Wrap(&b);
        win = Wrap(&window);
        dst = Wrap(&frame);
        perPixel =
            pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(maskBytes.data()), kW);
        pixman_color_t half = {0, 0, 0, 0x8000};
        constant = pixman_image_create_solid_fill(&half);
        // The camera move of the benchmarks: an eighth of a turn and 150 % about the centre, sampled
        // at the nearest pixel.
        turned = Turned(&a);
        otherTurned = Turned(&b);
    }
    ~Peers() {
        for (pixman_image_t* image : {src, other, win, dst, perPixel, constant, turned, otherTurned})
            pixman_image_unref(image);
    }
    static pixman_image_t* Turned(CSurface* s) {
        pixman_image_t* image = Wrap(s);
        pixman_f_transform_t f;
        pixman_f_transform_init_translate(&f, -kW / 2.0, -kH / 2.0);
        pixman_f_transform_rotate(&f, nullptr, 0.7071067811865476, -0.7071067811865476);
        pixman_f_transform_scale(&f, nullptr, 1 / 1.5, 1 / 1.5);
        pixman_f_transform_translate(&f, nullptr, kW / 2.0, kH / 2.0);
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &f);
        pixman_image_set_transform(image, &t);
        pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return image;
    }

    void Run(Peer peer) {
        switch (peer) {
            case PEER_OVER_CONST:
                pixman_image_composite32(PIXMAN_OP_OVER, src, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_ROTATED:
                pixman_image_composite32(PIXMAN_OP_OVER, turned, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_TWO:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, other, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_TWO_ROTATED:
                pixman_image_composite32(PIXMAN_OP_SRC, turned, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, otherTurned, constant, dst, 0, 0, 0, 0, 0, 0, kW,
                                         kH);
                break;
            case PEER_OVER_MASK:
                pixman_image_composite32(PIXMAN_OP_OVER, src, perPixel, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_SCROLL:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, kW / 2, 0, kW / 2, kH);
                break;
            case PEER_COPY:
                std::memcpy(frame.GetPixels(), a.GetPixels(), size_t(kW) * kH * 4);
                break;
            case PEER_SCENE:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, other, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, win, constant, dst, 0, 0, 0, 0, 20, 420, 760, 160);
                break;
        }
    }
};

Peers& PeerData() {
    static Peers peers;
    return peers;
}

// Our frame beside the peer's in the same iterations; the label names the kernel set.
template <class Frame>
void MeasureBeside(benchmark::State& state, Peer peer, double goalMs, Frame frame) {
    Peers& peers = PeerData();
    benchpeer::MeasureBeside(state, peer == PEER_COPY ? "memcpy" : "pixman", goalMs, frame,
                             [&] { peers.Run(peer); });
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetLabel(draw::Kernels().name);
}

// The transition's middle frame, drawn again and again over its captures.
void BM_Transition(benchmark::State& state, std::function<CTransition*()> make, ObjectParams params,
                   bool cross, Peer peer) {
    Scene& s = S();
    s.Build();
    if (cross) s.Change();
    CTransition* t = make();
    g_objectManager->AddObject(t, &params);
    MeasureBeside(state, peer, 1.0, [&] {
        t->value = t->frames / 2;
        t->state = 0;
        t->Draw(&s.frame);
    });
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
    MeasureBeside(state, PEER_SCENE, 2.0, [&] {
        t->value = t->frames / 2;
        g_objectManager->DrawAll(&s.frame);
    });
    s.Clear();
}

// The same scene composed without a transition: background, three stands, the window.
void BM_Scene(benchmark::State& state) {
    Scene& s = S();
    s.Build();
    MeasureBeside(state, PEER_SCENE, 2.0, [&] {
        g_redraw = 0xF;  // every frame changes: no stand may use its copy of the screen
        g_objectManager->DrawAll(&s.frame);
    });
    s.Clear();
}

CTransition* Fade() {
    return new CFade;
}

CTransition* CrossFade() {
    return new CCrossFade;
}
template <class T>
CTransition* Make() {
    return new T;
}

const ObjectParams kCrossStill =
    Words({{3, 400}, {4, 300}, {5, 400}, {6, 300}, {9, 100}, {11, 100}, {12, 100}, {14, 100}, {15, 100}});
const ObjectParams kCrossTurned = Words({{3, 400},
                                         {4, 300},
                                         {5, 400},
                                         {6, 300},
                                         {9, 100},
                                         {10, 0x1000},
                                         {11, 150},
                                         {12, 150},
                                         {13, 0x1000},
                                         {14, 150},
                                         {15, 150}});

BENCHMARK_CAPTURE(BM_Transition, fade, Fade, Words({{9, 0}, {10, 100}, {12, 100}, {13, 100}}), false,
                  PEER_OVER_CONST);
BENCHMARK_CAPTURE(BM_Transition, fade_camera, Fade,
                  Words({{3, 400}, {4, 300}, {9, 0}, {10, 100}, {11, 0x2000}, {12, 150}, {13, 150}}), false,
                  PEER_ROTATED);
BENCHMARK_CAPTURE(BM_Transition, cross_fade, CrossFade, kCrossStill, true, PEER_TWO);
BENCHMARK_CAPTURE(BM_Transition, cross_fade_rotated, CrossFade, kCrossTurned, true, PEER_TWO_ROTATED);
BENCHMARK_CAPTURE(BM_Transition, mosaic, Make<CMosaicFade>, Words({{9, 0}, {10, 100}}), false, PEER_COPY);
BENCHMARK_CAPTURE(BM_Transition, curtain, Make<CCurtainFade>, Words({{9, 0}, {10, 100}}), false, PEER_COPY);
BENCHMARK_CAPTURE(BM_Transition, mask_fade, Make<CFilterFade>, Words({{9, 0}, {10, 100}}), false,
                  PEER_OVER_MASK);
BENCHMARK_CAPTURE(BM_Transition, mask_cross_fade, Make<CFilterCrossFade>, Words({{9, 100}}), true, PEER_TWO);
BENCHMARK_CAPTURE(BM_Transition, scroll, Make<CScrollFade>, Words({{9, 0}, {10, 100}, {11, 1}}), false,
                  PEER_SCROLL);
BENCHMARK_CAPTURE(BM_Transition, scroll_cross_fade, Make<CScrollCrossFade>,
                  Words({{9, 100}, {10, 1}, {11, 5}}), true, PEER_TWO);
BENCHMARK_CAPTURE(BM_Transition, ripple, Make<CWaveFade>, Words({{9, 0}, {10, 100}}), false, PEER_COPY);
BENCHMARK(BM_Scene);
BENCHMARK(BM_SceneWithCrossFade);

}  // namespace
