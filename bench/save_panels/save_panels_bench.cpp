// The save menu's page: the ten panels re-render their slots (story date, summary in the speaker's
// colour, time of saving; a scroll by ten lines, which copies nothing) and the focused slot's chip
// copies its thumbnail, then the page is composed onto an 800 x 600 frame; beside a plain copy of the
// frame in the same iterations. The goal is a frame's 16.7 ms on one core.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "menu/save_menu.h"
#include "platform/codepage.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "tools/ani/ani_writer.h"
#include "tools/pac/pac_writer.h"

namespace {

const int kW = 800, kH = 600, kPanelW = 800, kPanelH = 46;
const char kGothic[] = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // in the code page
// A summary of 44 bytes of full-width characters (the lenticular brackets and kana).
const char kSummary[] =
    "\x81\x79\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x7A\x81\x79\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"
    "\x81\x7A\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD";

struct Page {
    Page() {
        platform::SetCodePage(platform::kCodePage932);
        g_system.screenWidth = kW;
        g_system.screenHeight = kH;
        g_system.barSize = 40;
        g_system.slotCounterPos = 70;
        g_system.slotTextPos = 160;
        g_system.slotDatePos = 600;
        g_system.charCount = 2;
        for (FontPreset& p : g_system.fontPresets)
            p = FontPreset{14, 14, 0, 2};
        std::memcpy(g_config.fontFace, kGothic, sizeof kGothic);
        g_config.glyphDecoration = 1;
        g_charColours = colours;
        surfaces.Init();
        g_surfaceManager = &surfaces;
        g_animeManager = new CAnimeManager(&surfaces);
        g_objectManager = new CObjectManager(&surfaces, kW, kH);
        frame.Create(kW, kH, SK_TEXTURE);
        copy.Create(kW, kH, SK_TEXTURE);
        thumbnail.Create(SAVE_THUMB_WIDTH, SAVE_THUMB_HEIGHT, SK_TEXTURE);
        char folder[] = "/tmp/zeral-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        dir = folder;
        // The panel's background and its digits, in an archive of their own.
        std::vector<pac::Member> members(4);
        ani::Anime back;
        back.sheet = "panel.png";
        back.sprites = {ani::Sprite{0, 0, kPanelW, kPanelH, 0, 0, 0}};
        back.animations = {{ani::Frame{0, 1}}, {ani::Frame{0, 1}}};
        members[0].name = "SaveMenu.ani";
        ani::BuildAni(back, ani::FAULT_NONE, members[0].data, nullptr);
        members[1].name = "panel.png";
        ani::EncodePng(ani::GridSheet(1, 1, kPanelW, kPanelH), members[1].data, nullptr);
        ani::Anime digits;
        digits.sheet = "digits.png";
        for (int cell = 0; cell < 21; ++cell)
            digits.sprites.push_back(ani::Sprite{cell % 10 * 8, cell / 10 * 12, 8, 12, 0, 0, 0});
        for (int row = 0; row < 2; ++row) {
            digits.animations.emplace_back();
            for (int d = 0; d < 10; ++d)
                digits.animations.back().push_back(ani::Frame{row * 10 + d, 1});
        }
        digits.animations.push_back({ani::Frame{20, 1}});
        members[2].name = "SaveMenuNo.ani";
        ani::BuildAni(digits, ani::FAULT_NONE, members[2].data, nullptr);
        members[3].name = "digits.png";
        ani::EncodePng(ani::GridSheet(10, 3, 8, 12), members[3].data, nullptr);
        pac::WriteArchive(dir + "/system.pac", members, pac::Options(), nullptr);
        pack.Init();
        pack.AddArchive((dir + "/system.pac").c_str());
        g_systemPack = &pack;
        g_systemAnimes[SYSANIME_SAVEMENU] = g_animeManager->Get(&pack, "SaveMenu.ani", SK_TEXTURE);
        g_systemAnimes[SYSANIME_SAVEMENU_NO] = g_animeManager->Get(&pack, "SaveMenuNo.ani", SK_TEXTURE);

        // Twenty saved slots with a thumbnail each, so that every page of ten shows ten saves.
        for (int slot = 0; slot < SAVE_SLOTS; ++slot) {
            SaveHeader& h = g_saveHeaders[slot];
            ClearSaveHeader(h);
            if (slot >= 20) continue;
            h.saveSpeaker = slot % 2;
            h.gameMonth = 1 + slot % 12;
            h.gameDay = 1 + slot;
            std::memcpy(h.summary, kSummary, sizeof kSummary);
            const int32_t at[6] = {2026, 12, 17, 8, 30, slot};
            std::memcpy(h.savedAt, at, sizeof at);
            for (int y = 0; y < SAVE_THUMB_HEIGHT; ++y)
                for (int x = 0; x < SAVE_THUMB_WIDTH; ++x)
                    h.thumbnail[y][x] = (x * 0x010203 + y * 0x030201 + slot) & 0xFFFFFF;
        }
        g_system.buttonCount = BUTTON_FIXED_COUNT;
        entries.assign(BUTTON_FIXED_COUNT, ButtonEntry{});
        objects.assign(BUTTON_FIXED_COUNT, nullptr);
        for (int i = 0; i < CSaveMenu::PANELS; ++i)
            entries[size_t(CSaveMenu::FIRST_ID + i)].y = 40 + 48 * i;
        g_buttonTable = entries.data();
        g_buttonObjects = objects.data();
        g_config.instantSlides = 1;
        for (int i = 0; i < CSaveMenu::PANELS; ++i) {
            ObjectParams p;
            p.word[ObjectParams::WORD_ID] = i;
            panels[i] = static_cast<CSaveMenu*>(g_objectManager->AddObject(new CSaveMenu, &p));
            objects[size_t(CSaveMenu::FIRST_ID + i)] = panels[i];
            panels[i]->StartAppear();
        }
        g_objectManager->FlushPending();
    }
    ~Page() {
        g_buttonTable = nullptr;
        g_buttonObjects = nullptr;
        delete g_objectManager;
        g_objectManager = nullptr;
        for (CAnime*& a : g_systemAnimes)
            if (a) g_animeManager->Release(a), a = nullptr;
        delete g_animeManager;
        g_animeManager = nullptr;
        g_surfaceManager = nullptr;
        g_systemPack = nullptr;
        g_charColours = nullptr;
        if (!dir.empty()) {
            std::remove((dir + "/system.pac").c_str());
            std::remove(dir.c_str());
        }
    }
    bool Ok() const { return g_systemAnimes[SYSANIME_SAVEMENU] && g_systemAnimes[SYSANIME_SAVEMENU_NO]; }

    // A page of ten: every panel renders its slot afresh, the focused slot's thumbnail is copied as its
    // chip does, and the page is drawn.
    void Render(int page) {
        g_config.savePage = page;
        for (CSaveMenu* panel : panels)
            panel->RenderSlot(0);
        if (thumbnail.Lock()) {
            uint32_t* pixels = thumbnail.GetPixels();
            for (int y = 0; y < SAVE_THUMB_HEIGHT; ++y)
                std::memcpy(pixels + static_cast<ptrdiff_t>(y) * thumbnail.GetPitch(),
                            g_saveHeaders[page].thumbnail[y], sizeof g_saveHeaders[page].thumbnail[y]);
            thumbnail.Unlock();
        }
        for (CSaveMenu* panel : panels)
            panel->Draw(&frame);
        thumbnail.BltAll(&frame, 600, 300, DM_COPY, 256);
    }
    void PlainCopy() {
        if (frame.Lock() && copy.Lock()) {
            std::memcpy(copy.GetPixels(), frame.GetPixels(), size_t(kW) * kH * 4);
            copy.Unlock();
            frame.Unlock();
        }
    }

    CMemorySurfaceManager surfaces;
    CMemorySurface frame, copy, thumbnail;
    CPack pack;
    std::string dir;
    std::vector<ButtonEntry> entries;
    std::vector<CObject*> objects;
    CSaveMenu* panels[CSaveMenu::PANELS] = {};
    int32_t colours[2] = {0xFFFFFF, 0xFFC080};
};

void BM_SavePanelsOfAPage(benchmark::State& state) {
    static Page page;
    if (!page.Ok()) {
        state.SkipWithError("the panel's animations did not load");
        return;
    }
    int first = 0;
    benchpeer::MeasureBeside(
        state, "frame_copy", 16.7,
        [&] {
            page.Render(first);
            first = first == 0 ? 10 : 0;  // a scroll by a whole page: nothing is copied from a neighbour
        },
        [&] { page.PlainCopy(); });
}
BENCHMARK(BM_SavePanelsOfAPage)->Unit(benchmark::kMillisecond);

}  // namespace
