#include <gtest/gtest.h>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/file/member_report.h"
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

// A picture, animation or mask the caches are asked for that cannot be used is said once per name,
// however often it is asked for, with the archive it is in (or where it was looked for) and why; the
// reasons come from the loaders.
TEST_F(CacheTest, UnusableMembersAreSaidOncePerNameWithWhy) {
    auto member = [](const std::string& name, const std::string& bytes) {
        pac::Member m;
        m.name = name;
        m.data.assign(bytes.begin(), bytes.end());
        return m;
    };
    pac::Member rle =
        member("rle8.bmp", testsupport::ReadFile(testsupport::FixturePath("bmp-layouts/rle8.bmp")));
    pac::Member cut = BmpMember("cut.bmp", Picture(0xFF102030));
    cut.data.resize(cut.data.size() - 10);
    pac::Member text = member("notes.png", "a text, no picture");
    pac::Member mask = member("short.msk", std::string(63, '\x80'));  // one byte short of 8 x 8
    pac::Member whole = member("whole.msk", std::string(64, '\x80'));
    std::vector<pac::Member> members = Members();
    members.insert(members.end(), {rle, cut, text, mask, whole});
    CPack game;
    MakePack(dir, "game.pac", members, game);
    const std::string in = " in \"" + dir.file("game.pac") + "\" is not ";
    // An update archive before the game's, as an edition's overlays it, whose "sheet.png" is cut inside
    // its image data: "one.ani" of the game's archive comes with that sheet.
    pac::Member cutSheet = PngMember("sheet.png", Picture(0xFF405060));
    cutSheet.data.resize(cutSheet.data.size() - 20);
    std::string error;
    ASSERT_TRUE(pac::WriteArchive(dir.file("update.pac"), {cutSheet}, pac::Options(), &error)) << error;
    CPack updated;
    ASSERT_TRUE(updated.Init());
    ASSERT_TRUE(updated.AddArchive(dir.file("update.pac").c_str()));
    ASSERT_TRUE(updated.AddArchive(dir.file("game.pac").c_str()));
    const std::string cutWhy = "is damaged (a PNG that ends in its image data)";
    const std::string lines[] = {
        "picture: \"rle8.bmp\"" + in + "shown: it is a run-length coded BMP, which the player does not read",
        // Under the name first asked for.
        "picture: \"CUT.BMP\"" + in + "shown: it is damaged (a BMP that ends in its rows)",
        "picture: \"notes.png\"" + in + "shown: it is no picture the player reads (BMP, PNG, JPEG or GIF)",
        "picture: \"none.bmp\" is not shown: it is not found in \"" + dir.file("game.pac") + "\"",
        "animation: \"magic.ani\"" + in +
            "shown: it is damaged (its header is not an animation's, or its counts pass its end)",
        "animation: \"bad.ani\"" + in + "shown: it is damaged (its sprites or frames do not read)",
        // A sheet that cannot be used is said in its animation's line, with where it was looked for or
        // the archive that holds it, and why.
        "animation: \"lost.ani\"" + in + "shown: its sheet \"missing.png\" is not found in \"" +
            dir.file("game.pac") + "\"",
        "animation: \"one.ani\"" + in + "shown: its sheet \"sheet.png\" in \"" + dir.file("update.pac") +
            "\" " + cutWhy,
        "animation: \"none.ani\" is not shown: it is not found in \"" + dir.file("game.pac") + "\"",
        "mask: \"short.msk\"" + in +
            "used: it holds 63 bytes and needs 64: one a pixel of its picture of 8 x 8",
        "mask: \"none.msk\" is not used: it is not found in \"" + dir.file("game.pac") + "\"",
        // The sheet asked for as a picture has a line of its own.
        "picture: \"sheet.png\" in \"" + dir.file("update.pac") + "\" is not shown: it " + cutWhy,
    };
    CAnimeManager animes(&surfaces);
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        for (const char* name : {"rle8.bmp", "CUT.BMP", "cut.bmp", "notes.png", "none.bmp"})
            EXPECT_EQ(surfaces.LoadFromPack(&game, name, SK_TEXTURE), nullptr) << name;
        for (const char* name : {"magic.ani", "bad.ani", "lost.ani"})
            EXPECT_EQ(animes.Get(&game, name, SK_TEXTURE), nullptr) << name;
        EXPECT_EQ(animes.Get(&updated, "one.ani", SK_TEXTURE), nullptr);
        EXPECT_EQ(animes.Get(&game, "none.ani", SK_TEXTURE), nullptr);
        CMemorySurface picture;
        Fill(picture, 8, 8, 0xFF000000u);
        EXPECT_EQ(picture.LoadAlphaFromPack(&game, "short.msk", 0, 0, 0), 0);
        EXPECT_EQ(picture.LoadAlphaFromPack(&game, "none.msk", 0, 0, 0), 0);
    }
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(surfaces.LoadFromPack(&updated, "sheet.png", SK_TEXTURE), nullptr);
    // What loads says nothing.
    CSurface* bg = surfaces.LoadFromPack(&game, "bg.bmp", SK_TEXTURE);
    EXPECT_NE(bg, nullptr);
    surfaces.Release(bg);
    CMemorySurface picture;
    Fill(picture, 8, 8, 0xFF000000u);
    EXPECT_EQ(picture.LoadAlphaFromPack(&game, "whole.msk", 0, 0, 0), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(said, expected);
    ForgetReportedMembers();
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
