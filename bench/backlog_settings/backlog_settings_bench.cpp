// The two menu spikes of one frame, each beside a plain copy of the 800 x 600 frame in the same
// iterations: opening the backlog with 100 records (the scene captured and darkened, 100 entries laid
// out with their texts, the scroll bar, and the first frame drawn), and the settings' labels rendered
// again after a font change (every label of a page with twelve text colours, in the other of two
// Windows faces that the alias table maps to installed ones).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "engine/util/list.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "menu/backlog.h"
#include "menu/config_menu.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "tools/ani/ani_writer.h"

namespace {

constexpr int W = 800, H = 600, BAR = 24;
constexpr double kFrameMs = 1000.0 / 60;
constexpr int kColours = 12;
// A line of the story in the code page: kana and kanji with a few ASCII words.
const char kLine[] =
    "\x82\xB1\x82\xEA\x82\xCD\x83\x65\x83\x58\x83\x67\x82\xCC\x95\xB6\x8E\xCD\x82\xC5\x82\xB7\x81\x42"
    " The story goes on, ";

struct Scene {
    std::string folder;
    CMemorySurface frame;
    std::vector<uint32_t> copyFrom, copyTo;
    CList records;
    std::vector<BacklogRecord> backlog;
    std::vector<ConfigStringRecord> labels;
    std::vector<FontColorRecord> colours, table;
    std::vector<std::string> faces;
    CConfigMenu* menu = nullptr;

    Scene() : copyFrom(size_t(W) * H, 0x00336699), copyTo(size_t(W) * H) {
        char name[] = "/tmp/zeral-bench-backlog-settings-XXXXXX";
        if (!mkdtemp(name)) return;
        folder = name;
        platform::SetCodePage(platform::kCodePage932);
        g_system.screenWidth = W;
        g_system.screenHeight = H;
        g_system.barSize = BAR;
        g_system.messageTextWidth = 660;
        g_system.messageLineBytes = 1024;
        g_system.backlogSpacing = 90;
        g_system.backlogIconX = -1;
        g_system.backlogVoiceIconX = 40;
        g_system.backlogVoiceIconY = -1;
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{24, 24, 0, 6};
        SetConfigDefaults();
        g_surfaceManager = new CMemorySurfaceManager;
        g_surfaceManager->Init();
        g_animeManager = new CAnimeManager(g_surfaceManager);
        g_objectManager = new CObjectManager(g_surfaceManager, W, H);
        frame.Create(W, H, SK_TEXTURE);
        WriteBacklogAnime();

        for (int i = 0; i < 100; ++i) {
            BacklogRecord r{};
            r.speaker = i % 3 == 0 ? -1 : 0;
            r.stand = -1;
            std::string text = i % 4 == 0 ? "@vv" + std::to_string(1000 + i) : "";
            for (int k = 0; k < 1 + i % 3; ++k)
                text += kLine;
            platform::CopyText(r.text, sizeof r.text, text.c_str());
            backlog.push_back(r);
        }
        for (BacklogRecord& r : backlog)
            records.AddTail(&r);

        // The settings' labels: the font, three keys, three pad buttons and twelve text colours.
        g_system.fontColorCount = kColours;
        g_system.configStringCount = 7 + kColours;
        for (int i = 0; i < 7 + kColours; ++i)
            labels.push_back({200 + 30 * (i % 10), 40 + 40 * i});
        g_configStringTable = labels.data();
        for (int k = 0; k < kColours; ++k) {
            FontColorRecord c{};
            std::snprintf(c.name, sizeof c.name, "\x90\x46%02d Colour", k);  // a kanji and digits
            c.r = k;
            c.g = 16 - k;
            c.b = 8;
            colours.push_back(c);
        }
        table = colours;
        g_fontColors = colours.data();
        g_fontColorTable = table.data();
        // Two Windows faces of the settings, through the font layer's alias table.
        faces = {"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", "\x82\x6C\x82\x72 \x96\xBE\x92\xA9"};
        platform::CopyText(g_config.fontFace, sizeof g_config.fontFace, faces[0].c_str());
        menu = static_cast<CConfigMenu*>(AddObject(new CConfigMenu, nullptr));
        g_objectManager->FlushPending();
    }

    void WriteBacklogAnime() {
        const std::string system = folder + "/system";
        platform::MakeFolder(system);
        ani::Picture sheet;
        sheet.width = W - BAR;
        sheet.height = 40;
        sheet.pixels.assign(size_t(sheet.width) * sheet.height, 0x80000000);
        std::vector<uint8_t> png;
        ani::EncodePng(sheet, png, nullptr);
        FILE* f = std::fopen((system + "/BackLog.png").c_str(), "wb");
        if (f) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        ani::Anime anime;
        anime.sheet = "BackLog.png";
        anime.sprites = {{0, 0, W - BAR, 4, 0, 0, 0},
                         {0, 4, W - BAR, 24, 0, 0, 0},
                         {0, 28, W - BAR, 4, 0, 0, 0},
                         {0, 32, 16, 8, 0, 0, 0}};
        anime.animations = {{{0, 1}}, {{1, 1}}, {{2, 1}}, {{3, 8}, {3, 8}}};
        std::vector<uint8_t> bytes;
        ani::BuildAni(anime, ani::FAULT_NONE, bytes, nullptr);
        f = std::fopen((system + "/BackLog.ani").c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        g_systemPack = new CPack;
        g_systemPack->Init();
        g_systemPack->AddDirectory(system.c_str());
        g_systemAnimes[SYSANIME_BACKLOG] = g_animeManager->Get(g_systemPack, "BackLog.ani", SK_TEXTURE);
    }

    void CopyFrame() { std::memcpy(copyTo.data(), copyFrom.data(), copyFrom.size() * sizeof(uint32_t)); }

    // Every object but the settings page goes, as when the screen has closed.
    void ClearScreen() {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            CList* list = g_objectManager->GetLayer(layer);
            for (void* p = list->GetFirst(); p; p = list->GetNext())
                if (p != menu) static_cast<CObject*>(p)->Kill();
        }
        g_objectManager->RemoveDead();
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Ours, the frame copy beside it on this thread's processor time, and what is put back between
// iterations outside both.
template <class Ours, class Reset>
void MeasureWithReset(benchmark::State& state, Ours ours, Reset reset) {
    Scene& s = TheScene();
    double oursMs = 0, copyMs = 0;
    for (auto _ : state) {
        const double begin = benchpeer::ThreadMs();
        ours();
        benchmark::ClobberMemory();
        const double middle = benchpeer::ThreadMs();
        state.PauseTiming();
        const double copyBegin = benchpeer::ThreadMs();
        s.CopyFrame();
        benchmark::ClobberMemory();
        copyMs += benchpeer::ThreadMs() - copyBegin;
        oursMs += middle - begin;
        reset();
        state.ResumeTiming();
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1;
    state.counters["ms"] = oursMs / n;
    state.counters["frame_copy_ms"] = copyMs / n;
    state.counters["x_frame_copy"] = copyMs > 0 ? oursMs / copyMs : 0;
    state.counters["goal_ms"] = kFrameMs;
}

void BM_OpenBacklog100(benchmark::State& state) {
    Scene& s = TheScene();
    if (!g_systemAnimes[SYSANIME_BACKLOG]) {
        state.SkipWithError("the backlog animation did not load");
        return;
    }
    MeasureWithReset(
        state,
        [&] {
            ObjectParams p;
            p.record = &s.records;
            AddObject(new CBackLogManager, &p);
            g_objectManager->FlushPending();
            g_objectManager->DrawAll(&s.frame);
        },
        [&] { s.ClearScreen(); });
}
BENCHMARK(BM_OpenBacklog100)->Unit(benchmark::kMillisecond);

void BM_ConfigLabelsAfterFontChange(benchmark::State& state) {
    Scene& s = TheScene();
    s.menu->CreateControls();
    g_objectManager->FlushPending();
    if (!s.menu->Label(0)) {
        state.SkipWithError("the labels were not made");
        return;
    }
    size_t face = 0;
    MeasureWithReset(
        state,
        [&] {
            face = 1 - face;
            platform::CopyText(g_config.fontFace, sizeof g_config.fontFace, s.faces[face].c_str());
            for (int i = 0; i < s.menu->LabelCount(); ++i)
                s.menu->RefreshLabel(i);
        },
        [] {});
    s.menu->Close();
    s.ClearScreen();
}
BENCHMARK(BM_ConfigLabelsAfterFontChange)->Unit(benchmark::kMillisecond);

}  // namespace
