#include <gtest/gtest.h>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "tests/engine/anime/anime_pack.h"

using namespace anitest;
using testsupport::TempDir;

namespace {

// The memory variant, counting the pictures it is asked to load.
class CountingSurfaceManager : public CMemorySurfaceManager {
public:
    CSurface* LoadFromPack(CPack* pack, const char* name, int kind) override {
        requests++;
        return CMemorySurfaceManager::LoadFromPack(pack, name, kind);
    }
    int requests = 0;
};

ani::Picture Picture(uint32_t colour) {
    ani::Picture p;
    p.width = 8;
    p.height = 8;
    p.pixels.assign(64, colour);
    return p;
}

ani::Anime Cells(const std::string& sheet) {
    ani::Anime a;
    a.sheet = sheet;
    a.sprites = {MakeSprite(0, 0, 8, 8, 0, 0)};
    a.animations = {{{0, 1}}};
    return a;
}

std::vector<pac::Member> Members() {
    return {BmpMember("bg.bmp", Picture(0xFF102030)),
            PngMember("sheet.png", Picture(0xFF405060)),
            AniMember("one.ani", Cells("sheet.png")),
            AniMember("two.ani", Cells("SHEET.PNG")),
            AniMember("lost.ani", Cells("missing.png")),
            AniMember("bad.ani", Cells("sheet.png"), ani::FAULT_SPRITE_INDEX),
            AniMember("magic.ani", Cells("sheet.png"), ani::FAULT_BAD_MAGIC)};
}

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakePack(dir, "a.pac", Members(), pack);
        MakePack(dir, "b.pac", Members(), other);
        ASSERT_EQ(surfaces.Init(), 1);
    }

    TempDir dir;
    CPack pack, other;
    CountingSurfaceManager surfaces;
};

TEST_F(CacheTest, PicturesAreSharedByPackAndNameWithoutCase) {
    CSurface* a = surfaces.LoadFromPack(&pack, "bg.bmp", SK_TEXTURE);
    CSurface* b = surfaces.LoadFromPack(&pack, "BG.BMP", SK_TEXTURE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetCacheBucket(), HashName("bg.bmp"));
    EXPECT_EQ(a->GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);

    CSurface* c = surfaces.LoadFromPack(&other, "bg.bmp", SK_TEXTURE);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);  // another index object, another surface
    EXPECT_EQ(surfaces.GetTotalRefs(), 3);

    surfaces.Release(a);
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);
    EXPECT_EQ(a->GetPixel(0, 0), 0xFF102030u);  // still held by the second user
    surfaces.Release(b);
    surfaces.Release(c);
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);

    EXPECT_EQ(surfaces.LoadFromPack(&pack, "missing.bmp", SK_TEXTURE), nullptr);
    EXPECT_EQ(surfaces.LoadFromPack(&pack, "one.ani", SK_TEXTURE), nullptr);  // not a picture
    EXPECT_EQ(surfaces.LoadFromPack(nullptr, "bg.bmp", SK_TEXTURE), nullptr);
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);
}

TEST_F(CacheTest, PrivateSurfacesAreNeverShared) {
    CSurface* bg = surfaces.LoadFromPack(&pack, "bg.bmp", SK_TEXTURE);
    surfaces.LoadFromPack(&pack, "bg.bmp", SK_TEXTURE);
    CSurface* a = surfaces.Create(100, 50, SK_RENDERTEXTURE);
    CSurface* b = surfaces.Create(100, 50, SK_RENDERTEXTURE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetWidth(), 100);
    EXPECT_EQ(a->GetHeight(), 50);
    EXPECT_EQ(a->GetCacheBucket(), 150);
    EXPECT_EQ(surfaces.GetTotalRefs(), 4);
    surfaces.Release(b);
    EXPECT_EQ(surfaces.GetTotalRefs(), 3);  // one picture twice and one private surface
    EXPECT_EQ(surfaces.Create(0, 10, SK_TEXTURE), nullptr);
    EXPECT_EQ(surfaces.Create(1000, 1000, SK_TEXTURE)->GetCacheBucket(), 2000 % 1024);
    EXPECT_EQ(surfaces.GetTotalRefs(), 4);

    // NULL and surfaces the cache does not hold change nothing.
    CMemorySurface stranger;
    ASSERT_TRUE(stranger.Create(4, 4, SK_TEXTURE));
    stranger.SetCacheBucket(bg->GetCacheBucket());
    surfaces.Release(&stranger);
    surfaces.Release(nullptr);
    stranger.SetCacheBucket(-5);
    surfaces.Release(&stranger);
    EXPECT_EQ(surfaces.GetTotalRefs(), 4);
    // Clear destroys whatever is still held.
    surfaces.Clear();
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);
    EXPECT_EQ(surfaces.LoadFromPack(&pack, "bg.bmp", SK_TEXTURE), nullptr);  // no buckets until Init
}

TEST_F(CacheTest, AnimationsShareTheirSheet) {
    CAnimeManager animes(&surfaces);
    CAnime* one = animes.Get(&pack, "one.ani", SK_TEXTURE);
    CAnime* again = animes.Get(&pack, "ONE.ANI", SK_TEXTURE);
    CAnime* two = animes.Get(&pack, "two.ani", SK_TEXTURE);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one, again);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->GetSheet(), two->GetSheet());
    EXPECT_EQ(animes.GetTotalRefs(), 3);
    // One sheet reference per animation, however many users share it.
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);
    EXPECT_EQ(surfaces.requests, 2);

    CAnime* elsewhere = animes.Get(&other, "one.ani", SK_TEXTURE);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere, one);
    EXPECT_NE(elsewhere->GetSheet(), one->GetSheet());
    EXPECT_EQ(surfaces.GetTotalRefs(), 3);

    animes.Release(one);
    EXPECT_EQ(surfaces.GetTotalRefs(), 3);
    animes.Release(again);
    EXPECT_EQ(surfaces.GetTotalRefs(), 2);
    CAnime stranger;
    animes.Release(&stranger);
    animes.Release(nullptr);
    EXPECT_EQ(animes.GetTotalRefs(), 2);
    // Clear gives every sheet back, whatever the counts.
    animes.Clear();
    EXPECT_EQ(animes.GetTotalRefs(), 0);
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);
}

TEST_F(CacheTest, BadAnimationsLeaveNothingBehind) {
    CAnimeManager animes(&surfaces);
    CSurface* sheet = surfaces.LoadFromPack(&pack, "sheet.png", SK_TEXTURE);
    ASSERT_NE(sheet, nullptr);
    surfaces.requests = 0;
    // Not an .ani, or a damaged header: refused before the sheet it names is asked for.
    EXPECT_EQ(animes.Get(&pack, "bg.bmp", SK_TEXTURE), nullptr);
    EXPECT_EQ(animes.Get(&pack, "magic.ani", SK_TEXTURE), nullptr);
    EXPECT_EQ(animes.Get(&pack, "nothing.ani", SK_TEXTURE), nullptr);
    EXPECT_EQ(animes.Get(nullptr, "one.ani", SK_TEXTURE), nullptr);
    EXPECT_EQ(surfaces.requests, 0);
    // A sheet that is missing, or a body that is refused after the sheet was taken.
    EXPECT_EQ(animes.Get(&pack, "lost.ani", SK_TEXTURE), nullptr);
    EXPECT_EQ(animes.Get(&pack, "bad.ani", SK_TEXTURE), nullptr);
    EXPECT_EQ(surfaces.requests, 2);
    EXPECT_EQ(surfaces.GetTotalRefs(), 1);
    EXPECT_EQ(animes.GetTotalRefs(), 0);
    surfaces.Release(sheet);
}

// The animation cache is deleted before the picture cache at shutdown; animations still held then are
// destroyed with their sheets.
TEST_F(CacheTest, ShutdownOrder) {
    CAnimeManager* animes = new CAnimeManager(&surfaces);
    ASSERT_NE(animes->Get(&pack, "one.ani", SK_TEXTURE), nullptr);
    ASSERT_NE(animes->Get(&pack, "two.ani", SK_TEXTURE), nullptr);
    delete animes;
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);
}

}  // namespace
