// One frame of each transition class at 800 x 600 (its middle drawing, over captures made once), and
// a whole scene composed while a cross-fade runs, each beside pixman doing the same work on surfaces
// of the same size, timed in the same iterations: a fade (one capture read, scaled toward a colour) as
// a one-source pass (OVER of a translucent black: one surface read and written; pixman's SRC through a
// mask has no fast path), with a camera move as OVER of the turned and zoomed capture through a
// constant mask, a cross-fade as a copy and an OVER with a constant mask, a
// mask fade as OVER with a per-pixel mask, a scroll (every pixel of the frame copied from an offset)
// as a whole-frame copy, a mosaic and a ripple (every pixel sampled from elsewhere) as nearest
// scaling of the frame; for the curtain the peer is a plain copy of the frame. The counters give our time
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
#include "platform/codepage.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/text/string.h"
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
    PEER_OVER_CONST,   // a fade: one surface read and scaled toward black (OVER of a translucent black)
    PEER_ROTATED,      // a fade with a camera move: the same through a rotation and zoom
    PEER_TWO,          // a cross-fade: a copy and an OVER with a constant mask
    PEER_TWO_ROTATED,  // a cross-fade with both captures turned and zoomed
    PEER_OVER_MASK,    // a mask fade: OVER with a per-pixel mask
    PEER_SCROLL,       // a scroll: a whole-frame copy
    PEER_NEAREST,      // a ripple: nearest scaling of the frame (150 %)
    PEER_BLOCKS,       // a mosaic: nearest scaling by eight (each block one source pixel)
    PEER_COPY,         // the floor: a plain copy of the frame (curtain)
    PEER_SCENE,        // the scene: two full composites and the window
    PEER_SCENE_TEXT,   // the scene and a page of 200 glyphs, each over its eight outline copies
};

const int kGlyph = 26;  // a 24-pixel glyph's picture with its edge

struct Peers {
    // The two scenes and the window as the benchmarks' scene holds them, drawn into the same frame.
    CMemorySurface a, b, window, glyph;
    CSurface& frame = S().frame;
    std::vector<uint8_t> maskBytes;
    pixman_image_t *src, *other, *win, *dst, *perPixel, *constant, *turned, *otherTurned, *zoomed, *blocks;
    pixman_image_t *glyphImage, *shadow, *black;

    Peers() : maskBytes(size_t(kW) * kH) {
        a.Create(kW, kH, SK_TEXTURE);
        b.Create(kW, kH, SK_TEXTURE);
        window.Create(760, 160, SK_TEXTURE);
        FillScene(&a, 1);
        FillScene(&b, 5);
        FillFigure(&window, 7);
        glyph.Create(kGlyph, kGlyph, SK_TEXTURE);
        FillFigure(&glyph, 11);
        for (size_t i = 0; i < maskBytes.size(); ++i)
            maskBytes[i] = uint8_t(i * 7);
        glyphImage = Wrap(&glyph);
        pixman_color_t shade = {0, 0, 0, 0xC000};
        shadow = pixman_image_create_solid_fill(&shade);
        pixman_color_t halfBlack = {0, 0, 0, 0x8000};
        black = pixman_image_create_solid_fill(&halfBlack);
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
        zoomed = Scaled(&a, 1 / 1.5);
        blocks = Scaled(&a, 1 / 8.0);
    }
    ~Peers() {
        for (pixman_image_t* image : {src, other, win, dst, perPixel, constant, turned, otherTurned, zoomed,
                                      blocks, glyphImage, shadow, black})
            pixman_image_unref(image);
    }
    static pixman_image_t* Scaled(CSurface* s, double factor) {
        pixman_image_t* image = Wrap(s);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(factor), pixman_double_to_fixed(factor));
        pixman_image_set_transform(image, &t);
        pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return image;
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

    // 200 glyphs in ten lines of twenty: each its eight outline copies (black at 3/4 through the glyph's
    // alpha) and then the glyph.
    void Text() {
        static const int kOffsets[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                                           {1, 0}, {0, 1},  {-1, 0}, {0, -1}};
        for (int g = 0; g < 200; ++g) {
            const int x = 40 + (g % 20) * 24, y = 60 + (g / 20) * 30;
            for (const auto& o : kOffsets)
                pixman_image_composite32(PIXMAN_OP_OVER, shadow, glyphImage, dst, 0, 0, 0, 0, x + o[0],
                                         y + o[1], kGlyph, kGlyph);
            pixman_image_composite32(PIXMAN_OP_OVER, glyphImage, nullptr, dst, 0, 0, 0, 0, x, y, kGlyph,
                                     kGlyph);
        }
    }

    void Run(Peer peer) {
        switch (peer) {
            case PEER_OVER_CONST:
                pixman_image_composite32(PIXMAN_OP_OVER, black, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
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
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_NEAREST:
                pixman_image_composite32(PIXMAN_OP_SRC, zoomed, nullptr, dst, kW / 4, kH / 4, 0, 0, 0, 0, kW,
                                         kH);
                break;
            case PEER_BLOCKS:
                pixman_image_composite32(PIXMAN_OP_SRC, blocks, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case PEER_COPY:
                std::memcpy(frame.GetPixels(), a.GetPixels(), size_t(kW) * kH * 4);
                break;
            case PEER_SCENE:
            case PEER_SCENE_TEXT:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, other, constant, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, win, constant, dst, 0, 0, 0, 0, 20, 420, 760, 160);
                if (peer == PEER_SCENE_TEXT) Text();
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

const ObjectParams kCrossStillScene = Words({{3, kW / 2},
                                             {4, kH / 2},
                                             {5, kW / 2},
                                             {6, kH / 2},
                                             {9, 100},
                                             {11, 100},
                                             {12, 100},
                                             {14, 100},
                                             {15, 100}});

// A message page of 200 glyphs in ten lines, shown whole, with the eight-copy outline: the game's text
// as the message window draws it.
CString* MessagePage() {
    platform::SetCodePage(platform::kCodePage932);
    static const char kGothic[] = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";
    g_system.messageLineBytes = 1024;
    g_system.messageIndent = 12;
    for (FontPreset& p : g_system.fontPresets)
        p = FontPreset{24, 24, 0, 6};
    std::memcpy(g_config.fontFace, kGothic, sizeof kGothic);
    g_config.textSpeed = 16;
    g_config.textGradient = 1;
    g_config.glyphDecoration = 1;
    static CObject window;
    g_messageWindow = &window;
    static std::string page;
    page.clear();
    int n = 0;
    for (int lead = 0x89; lead <= 0x8A && n < 200; ++lead)
        for (int trail = 0x40; trail <= 0xFC && n < 200; ++trail) {
            if (trail == 0x7F) continue;
            page += static_cast<char>(lead);
            page += static_cast<char>(trail);
            if (++n % 20 == 0) page += "@n";
        }
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = 40;
    p.word[ObjectParams::WORD_Y] = 60;
    p.word[STRING_WORD_COLOUR] = 0xFFFFFF;
    p.word[STRING_WORD_STYLE] = TS_MESSAGE;
    p.word[STRING_WORD_WRAP] = 720;
    p.text = page.c_str();
    CString* text = new CString;
    text->Init();
    text->Create(&p);
    text->FinishAll();
    return text;
}

// The whole scene of a message: the background, three stands, the message window with a page of 200
// outlined glyphs, and a cross-fade to a new background running under the window.
void BM_SceneWithTextAndCrossFade(benchmark::State& state) {
    Scene& s = S();
    s.Build();
    s.Change();
    ObjectParams params = kCrossStillScene;
    CTransition* t = new CCrossFade;
    g_objectManager->AddObject(t, &params);
    CString* text = MessagePage();
    // The glyphs are rendered once, as a shown page's are.
    text->Draw(&s.frame);
    MeasureBeside(state, PEER_SCENE_TEXT, 2.0, [&] {
        t->value = t->frames / 2;
        g_objectManager->DrawAll(&s.frame);
        text->Draw(&s.frame);
    });
    state.counters["glyphs"] = static_cast<double>(text->Chars().size());
    text->Release();
    delete text;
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
BENCHMARK_CAPTURE(BM_Transition, mosaic, Make<CMosaicFade>, Words({{9, 0}, {10, 100}}), false, PEER_BLOCKS);
BENCHMARK_CAPTURE(BM_Transition, curtain, Make<CCurtainFade>, Words({{9, 0}, {10, 100}}), false, PEER_COPY);
BENCHMARK_CAPTURE(BM_Transition, mask_fade, Make<CFilterFade>, Words({{9, 0}, {10, 100}}), false,
                  PEER_OVER_MASK);
BENCHMARK_CAPTURE(BM_Transition, mask_cross_fade, Make<CFilterCrossFade>, Words({{9, 100}}), true, PEER_TWO);
BENCHMARK_CAPTURE(BM_Transition, scroll, Make<CScrollFade>, Words({{9, 0}, {10, 100}, {11, 1}}), false,
                  PEER_SCROLL);
BENCHMARK_CAPTURE(BM_Transition, scroll_cross_fade, Make<CScrollCrossFade>,
                  Words({{9, 100}, {10, 1}, {11, 5}}), true, PEER_TWO);
BENCHMARK_CAPTURE(BM_Transition, ripple, Make<CWaveFade>, Words({{9, 0}, {10, 100}}), false, PEER_NEAREST);
BENCHMARK(BM_Scene);
BENCHMARK(BM_SceneWithCrossFade);
BENCHMARK(BM_SceneWithTextAndCrossFade);

}  // namespace
