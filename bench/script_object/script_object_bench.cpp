// A full scene of script pictures at 800 x 600: 1,000 pictures of 64 x 64, each with an endless shake
// and an alpha pulse, updated and drawn, beside the same 1,000 blits through pixman and the update
// alone (each with its ratio to pixman's time, "x_pixman"); and an emitter at its steady stream of
// about 500 live particles.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/random.h"
#include "scene/core/object_manager.h"
#include "scene/script_object/object_set.h"
#include "scene/script_object/script_object.h"
#include "tools/ani/ani_writer.h"
#include "tools/pac/pac_writer.h"

namespace {

const int kW = 800, kH = 600, kCount = 1000, kSide = 64;

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, and each call builds its own Scene. Two must never live at once: the constructor points
// the global managers at this object's members, and the destructor sets them back to null for the
// next one.
struct Scene {
    Scene() {
        InitRotationTables(kW, kH);
        // The fixed seed starts each Scene from the same random sequence, so that runs stay
        // comparable.
        platform::SeedRandom(7);
        g_system.screenWidth = kW;
        g_system.screenHeight = kH;
        g_mode = GMODE_PLAY;
        surfaces.Init();
        g_surfaceManager = &surfaces;
        g_animeManager = new CAnimeManager(&surfaces);
        g_objectManager = new CObjectManager(&surfaces, kW, kH);
        frame.Create(kW, kH, SK_TEXTURE);
        // The emitter's particles: a two-cell animation of 8 x 8 in a pack of its own.
        char folder[] = "/tmp/zeral-bench-XXXXXX";
        // mkdtemp fills in the X's in place, which is why the name is a writable array. If it
        // fails, dir stays empty and g_systemPack is not set; the picture benchmarks still run,
        // and the emitter's one skips itself.
        if (mkdtemp(folder)) {
            dir = folder;
            ani::Anime a;
            a.sheet = "spark.png";
            ani::Sprite s;
            s.width = s.height = 8;
            a.sprites = {s, s};
            // The second sprite starts 8 pixels along, on the right-hand cell of the 2 x 1 sheet.
            a.sprites[1].x = 8;
            a.animations = {{{0, 4}, {1, 4}}};
            std::vector<pac::Member> members(2);
            members[0].name = "spark.ani";
            ani::BuildAni(a, ani::FAULT_NONE, members[0].data, nullptr);
            members[1].name = "spark.png";
            ani::EncodePng(ani::GridSheet(2, 1, 8, 8), members[1].data, nullptr);
            pac::WriteArchive(dir + "/system.pac", members, pac::Options(), nullptr);
            pack.Init();
            pack.AddArchive((dir + "/system.pac").c_str());
            g_systemPack = &pack;
        }
    }
    ~Scene() {
        // Teardown runs in the reverse order of making. The managers are deleted here, in the
        // body, because they were given a pointer to surfaces, and the members are destroyed only
        // after the body ends.
        delete g_objectManager;
        g_objectManager = nullptr;
        delete g_animeManager;
        g_animeManager = nullptr;
        g_surfaceManager = nullptr;
        g_systemPack = nullptr;
        if (!dir.empty()) {
            // The archive goes first, as a folder can be removed only when it is empty.
            std::remove((dir + "/system.pac").c_str());
            std::remove(dir.c_str());
        }
    }
    // One whole game frame. Objects added during the update wait until FlushPending puts them in
    // their layers, and RemoveDead then takes out those that have ended, so a scene that spawns
    // needs all three in this order.
    void Frame() {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    CMemorySurfaceManager surfaces;
    CMemorySurface frame;
    CPack pack;
    std::string dir;
};

// 1,000 translucent pictures spread over the screen, each shaking and pulsing its alpha.
std::vector<CScriptObject*> MakePictures() {
    std::vector<CScriptObject*> out;
    for (int i = 0; i < kCount; ++i) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = i;
        // Positions are fixed point with 8 fraction bits. The remainder keeps the whole picture on
        // the screen: for i = 20, x is 740 % 736 = 4, stored as 1024, and y is 1060 % 536 = 524.
        // The largest x, 735, ends at pixel 799.
        p.word[ObjectParams::WORD_X] = ((i * 37) % (kW - kSide)) << 8;
        p.word[ObjectParams::WORD_Y] = ((i * 53) % (kH - kSide)) << 8;
        p.word[ObjectParams::WORD_WIDTH] = kSide;
        p.word[ObjectParams::WORD_HEIGHT] = kSide;
        p.word[SOBJ_WORD_COLOUR] = 0x80336699;  // half transparent
        p.text = "";
        auto* o = static_cast<CScriptObject*>(AddObject(new CScriptObject, &p));
        o->flags &= ~SOBJ_OPAQUE;
        o->blendMode = DM_BLEND;
        o->alpha = 256;
        o->Shake(-1, 6, 2);
        o->AlphaPulse(100, 256, 96);
        out.push_back(o);
    }
    // Without this the pictures would still be pending, and a caller that draws the layer would
    // find none of them there.
    g_objectManager->FlushPending();
    return out;
}

// The peer: the same 1,000 blits of the same pixels with a constant alpha through pixman.
void BM_PixmanSameBlits(benchmark::State& state) {
    Scene scene;
    std::vector<CScriptObject*> pictures = MakePictures();
    CMemorySurface& dest = scene.frame;
    // One source serves for all the blits, since every picture is made with the same size and
    // colour.
    CMemorySurface* src = static_cast<CMemorySurface*>(pictures[0]->image);
    // Pixman wraps the surfaces' own pixels without copying them, so the images are released below
    // while the scene is still alive. The row strides are in bytes, four to a pixel.
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dest.GetPixels(), kW * 4);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src->GetPixels(), kSide * 4);
    // Multiplying by 257 widens an 8-bit level to pixman's 16 bits (255 * 257 = 65535), so this is
    // a constant alpha of 176 out of 255.
    pixman_color_t level = {0, 0, 0, uint16_t(176 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&level);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        // Nothing updates the objects here, so they stay where MakePictures put them; the shift by
        // 8 turns their positions back into whole pixels.
        for (CScriptObject* o : pictures)
            pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, o->x >> 8, o->y >> 8, kSide,
                                     kSide);
        benchmark::ClobberMemory();
    }
    benchpeer::RecordPeer(state, clock, "pixman");
    pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
// Registered ahead of the two benchmarks that report against "pixman": they run in order of
// registration, so the peer's time is already recorded when they ask for it.
BENCHMARK(BM_PixmanSameBlits)->Unit(benchmark::kMillisecond);

void BM_ScriptPicturesUpdateAndDraw(benchmark::State& state) {
    Scene scene;
    MakePictures();
    CList* layer = g_objectManager->GetLayer(LAYER_OBJECT_BACK);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        // MakePictures has already flushed the pictures into the layer, so the loop times only the
        // update and the drawing. The frame is not cleared between passes; each blends over the
        // last one's result, as in the peer.
        g_objectManager->UpdateAll();
        g_objectManager->DrawList(&scene.frame, layer);
        benchmark::ClobberMemory();
    }
    // Shows the load that was really drawn: anything but 1,000 means the ratio compares different
    // work.
    state.counters["pictures"] = layer->GetCount();
    benchpeer::ReportRatio(state, clock, "pixman");
}
BENCHMARK(BM_ScriptPicturesUpdateAndDraw)->Unit(benchmark::kMillisecond);

void BM_ScriptPicturesUpdateOnly(benchmark::State& state) {
    Scene scene;
    MakePictures();
    benchpeer::PassClock clock;
    for (auto _ : state) {
        // The setup is the same as in the benchmark above, so the gap between the two times is
        // roughly the cost of drawing.
        g_objectManager->UpdateAll();
        benchmark::ClobberMemory();
    }
    benchpeer::ReportRatio(state, clock, "pixman");
}
BENCHMARK(BM_ScriptPicturesUpdateOnly)->Unit(benchmark::kMillisecond);

// An emitter at its steady stream: a particle a frame at a pixel a frame across 500 pixels.
void BM_EmitterOf500Particles(benchmark::State& state) {
    Scene scene;
    if (!g_systemPack) {
        state.SkipWithError("no pack for the particles");
        return;
    }
    ObjectParams p;
    p.word[SET_WORD_ROW_LAST] = 1;
    p.text = "spark.ani";
    auto* set = static_cast<CScriptObjectSet*>(AddObject(new CScriptObjectSet, &p));
    g_objectManager->FlushPending();
    // With one particle born each frame at x = 0 and moving a pixel a frame, the first leaves at
    // 500 after about 500 frames, which holds the number alive near 500.
    set->SetBounds(-10, -10, 500, kH);
    // Starts go down to 600 - 8 = 592, the last row at which an 8-pixel cell still fits on the
    // screen.
    set->SetSpawnArea(0, 0, 0, kH - 8);
    set->SetVelocityRange(0, 100, 100, 0, 0);
    set->SetInterval(1, 1);
    set->FadeTo(0, DM_BLEND, 256);
    // The warm-up outlasts a particle's crossing of about 500 frames, so departures already
    // balance births when timing starts. A shorter one would time a stream that is still growing.
    for (int k = 0; k < 600; ++k)
        scene.Frame();
    CList* layer = g_objectManager->GetLayer(LAYER_OBJECT_BACK);
    for (auto _ : state) {
        // Unlike the picture loops, this one times the whole frame, because particles are born and
        // removed in every pass.
        scene.Frame();
        g_objectManager->DrawList(&scene.frame, layer);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = set->GetParticleCount();
}
BENCHMARK(BM_EmitterOf500Particles)->Unit(benchmark::kMillisecond);

}  // namespace
