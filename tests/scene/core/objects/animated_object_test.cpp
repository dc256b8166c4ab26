// A scene object as the scene classes make them: it takes its animation from the cache in Create,
// advances its tick once per update and wraps it at the animation's total, draws its cell through the
// animation, and gives the animation back in Release.
#include <gtest/gtest.h>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "scene/core/object.h"
#include "scene/core/object_manager.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"
#include "tools/pac/pac_writer.h"

namespace {

// Create reads the pack from here because ObjectParams carries just the file name. The test points
// it at a local CPack before AddObject and sets it back to null at the end.
CPack* g_pack = nullptr;

class CBlinker : public CObject {
public:
    void Create(ObjectParams* params) override {
        // Set here rather than in a constructor, since the base fields are reset before Create
        // runs.
        layer = LAYER_TEXT;
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
        animeRow = params->word[ObjectParams::WORD_ROW];
        anime = g_animeManager->Get(g_pack, params->text, SK_TEXTURE);
    }
    void Release() override {
        g_animeManager->Release(anime);
        // With the pointer null, Update and Draw do nothing.
        anime = nullptr;
    }
    void Update() override {
        if (!anime) return;
        // For a total of 3 the tick runs 0, 1, 2 and back to 0, so Draw never gets a tick equal to
        // the total.
        if (++animeTick >= anime->GetTotalTicks(animeRow)) animeTick = 0;
    }
    void Draw(CSurface* target) override {
        if (anime) anime->DrawAlpha(target, x, y, animeRow, animeTick, DM_COPY, 256);
    }
};

TEST(AnimatedObject, CreateUpdateDrawAndKillAcrossFrames) {
    testsupport::TempDir dir;
    // Sheet: two 4 x 4 cells, the second with a transparent corner.
    ani::Picture sheet = ani::GridSheet(2, 1, 4, 4);
    // The sheet is 8 pixels wide, so index 4 is column 4 of row 0, the top left pixel of the
    // second cell.
    sheet.pixels[4] = 0;
    ani::Anime a;
    a.sheet = "cells.png";
    ani::Sprite s;
    s.width = s.height = 4;
    // Drawn at (8, 8), a cell with this anchor covers 6 to 9 on both axes.
    s.anchorX = s.anchorY = 2;
    a.sprites = {s, s};
    a.sprites[1].x = 4;
    // Cell 0 for two ticks and cell 1 for one, 3 ticks in all.
    a.animations = {{{0, 2}, {1, 1}}};
    std::vector<pac::Member> members(2);
    members[0].name = "blink.ani";
    ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_NONE, members[0].data, nullptr));
    members[1].name = "cells.png";
    ASSERT_TRUE(ani::EncodePng(sheet, members[1].data, nullptr));
    std::string error;
    ASSERT_TRUE(pac::WriteArchive(dir.file("ui.pac"), members, pac::Options(), &error)) << error;
    CPack pack;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(dir.file("ui.pac").c_str()));
    g_pack = &pack;

    CMemorySurfaceManager surfaces;
    surfaces.Init();
    g_animeManager = new CAnimeManager(&surfaces);
    g_objectManager = new CObjectManager(&surfaces, 16, 16);
    CMemorySurface frame;
    ASSERT_TRUE(frame.Create(16, 16, SK_TEXTURE));

    ObjectParams params;
    params.word[ObjectParams::WORD_X] = 8;
    params.word[ObjectParams::WORD_Y] = 8;
    params.text = "blink.ani";
    // Create runs inside this call, so the animation is already held although the object is still
    // pending.
    CObject* blinker = AddObject(new CBlinker, &params);
    ASSERT_NE(blinker->anime, nullptr);
    EXPECT_EQ(g_animeManager->GetTotalRefs(), 1);

    // Ticks 0, 1 show cell 0, tick 2 cell 1, then the animation starts again.
    const uint32_t cell0 = sheet.pixels[0], cell1 = sheet.pixels[5];
    std::vector<uint32_t> centre, corner;
    // The first pass draws tick 0: the object is pending during UpdateAll and joins its layer in
    // FlushPending. The later passes draw ticks 1, 2, 0 and 1.
    for (int i = 0; i < 5; i++) {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
        frame.Clear();
        g_objectManager->DrawAll(&frame);
        centre.push_back(frame.GetPixel(8, 8));
        corner.push_back(frame.GetPixel(6, 6));
    }
    EXPECT_EQ(centre, (std::vector<uint32_t>{cell0, cell0, cell1, cell0, cell0}));
    EXPECT_EQ(corner, (std::vector<uint32_t>{cell0, cell0, 0u, cell0, cell0}));
    // The last tick drawn was 1, so cell 0 with its opaque corner is under the point.
    EXPECT_EQ(blinker->HitTest(6, 6), 1);

    blinker->Kill();
    g_objectManager->UpdateAll();
    g_objectManager->FlushPending();
    // Releases and deletes the killed object, so blinker must not be used after this.
    g_objectManager->RemoveDead();
    frame.Clear();
    g_objectManager->DrawAll(&frame);
    EXPECT_EQ(frame.GetPixel(8, 8), 0u);
    EXPECT_EQ(g_animeManager->GetTotalRefs(), 0);
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);  // the two work surfaces

    // Goes before the animation manager, because objects still in its layers would call
    // g_animeManager in their Release.
    delete g_objectManager;
    delete g_animeManager;
    g_animeManager = nullptr;
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);
    g_pack = nullptr;
}

}  // namespace
