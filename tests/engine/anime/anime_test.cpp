#include "engine/anime/anime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anime/rotation.h"
#include "engine/file/file.h"
#include "tests/engine/anime/anime_pack.h"

using namespace anitest;
using testsupport::TempDir;

namespace {

const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// Sheet 64 x 32: sprite 0 covers (0, 0, 40, 20), opaque red, with a fully transparent pixel at (3, 4);
// sprite 1 covers (40, 0, 60, 10), green.
ani::Picture Sheet() {
    ani::Picture p;
    p.width = 64;
    p.height = 32;
    p.pixels.assign(size_t(64 * 32), 0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++)
            p.pixels[size_t(y * 64 + x)] = kRed;
    p.pixels[size_t(4 * 64 + 3)] = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 40; x < 60; x++)
            p.pixels[size_t(y * 64 + x)] = kGreen;
    return p;
}

ani::Anime Description() {
    ani::Anime a;
    a.sheet = "sheet.png";
    a.sprites = {MakeSprite(0, 0, 40, 20, 10, 5), MakeSprite(40, 0, 20, 10, 0, 0),
                 MakeSprite(0, 0, 1, 1, 0, 0),    MakeSprite(0, 0, 2, 2, 0, 0),
                 MakeSprite(0, 0, 3, 3, 0, 0),    MakeSprite(0, 0, 4, 4, 0, 0)};
    a.animations = {
        {{2, 3}, {5, 2}},          // 0: ticks 2, 2, 2, 5, 5
        {{0, 1}, {1, 0}, {3, 2}},  // 1: the 0-tick frame never shows
        {{0, 0}, {1, 0}},          // 2: all frames 0 ticks
        {},                        // 3: no frames
        {{0, -4}, {1, 2}},         // 4: negative ticks count as 0
        {{0, 10}},                 // 5: sprite 0 for 10 ticks
    };
    return a;
}

class AnimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakePack(dir, "anim.pac", {AniMember("cell.ani", Description()), PngMember("sheet.png", Sheet())},
                 pack);
        ASSERT_TRUE(sheet.LoadFromPack(&pack, "sheet.png", SK_TEXTURE));
        ASSERT_TRUE(anime.Load(&pack, "cell.ani", &sheet));
        ASSERT_TRUE(target.Create(200, 200, SK_TEXTURE));
    }

    TempDir dir;
    CPack pack;
    CMemorySurface sheet, target;
    CAnime anime;
};

TEST_F(AnimeTest, TimelinesMapEveryTickToItsFrame) {
    EXPECT_EQ(anime.GetSpriteCount(), 6);
    EXPECT_EQ(anime.GetAnimeCount(), 6);
    EXPECT_STREQ(anime.GetName(), "cell.ani");
    EXPECT_EQ(anime.GetSheet(), &sheet);
    struct Case {
        int animation;
        std::vector<int> sprites;  // the sprite of every tick
    } cases[] = {
        {0, {2, 2, 2, 5, 5}}, {1, {0, 3, 3}}, {2, {}}, {3, {}}, {4, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        ASSERT_EQ(anime.GetTotalTicks(c.animation), int(c.sprites.size()));
        for (size_t t = 0; t < c.sprites.size(); t++)
            EXPECT_EQ(anime.GetSprite(c.animation, int(t)), anime.GetSpriteAt(c.sprites[t])) << "tick " << t;
        EXPECT_EQ(anime.GetSprite(c.animation, int(c.sprites.size())), nullptr);
        EXPECT_EQ(anime.GetSprite(c.animation, -1), nullptr);
    }
    EXPECT_EQ(anime.GetFrameCount(1), 3);
    EXPECT_EQ(anime.GetFrameCount(3), 0);
    EXPECT_EQ(anime.GetSprite(6, 0), nullptr);
    EXPECT_EQ(anime.GetSprite(-1, 0), nullptr);
    EXPECT_EQ(anime.GetTotalTicks(99), 0);
}

TEST_F(AnimeTest, SpriteKeepsItsRecord) {
    CSprite* s = anime.GetSpriteAt(0);
    int32_t info[6];
    s->GetInfo(info);
    EXPECT_EQ(std::vector<int32_t>(info, info + 6), (std::vector<int32_t>{0, 0, 40, 20, 10, 5}));
    EXPECT_EQ(s->GetWidth(), 40);
    EXPECT_EQ(s->GetHeight(), 20);
    Rect r;
    s->GetRect(&r, 100, 100);
    EXPECT_EQ(r, (Rect{90, 95, 130, 115}));
}

TEST_F(AnimeTest, PlainDrawsKeepTheAnchorOnThePoint) {
    struct Case {
        uint32_t flags;
        Rect covered;
    } cases[] = {
        {DM_COPY, {90, 95, 130, 115}},
        {DM_MIRROR, {70, 95, 110, 115}},
        {DM_FLIP, {90, 85, 130, 105}},
        {DM_MIRROR | DM_FLIP, {70, 85, 110, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        target.Clear();
        anime.Draw(&target, 100, 100, 5, 0, c.flags, 256);
        EXPECT_EQ(Covered(target), c.covered);
    }
    // The mirrored draw reads the sheet right to left: the hole at sheet (3, 4) lands at 70 + 36.
    target.Clear();
    anime.Draw(&target, 100, 100, 5, 0, DM_MIRROR, 256);
    EXPECT_EQ(target.GetPixel(70 + 36, 95 + 4), 0u);
    EXPECT_EQ(target.GetPixel(70 + 3, 95 + 4), kRed);

    // The alpha draw lets the transparent pixel show what is under it.
    Fill(target, 200, 200, kGreen);
    anime.DrawAlpha(&target, 100, 100, 5, 0, DM_COPY, 256);
    EXPECT_EQ(target.GetPixel(93, 99), kGreen);
    EXPECT_EQ(target.GetPixel(94, 99), kRed);
}

TEST_F(AnimeTest, StretchedDrawsScaleAboutTheAnchor) {
    target.Clear();
    anime.DrawStretch(&target, 100, 100, 512, 256, 5, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(target), (Rect{80, 95, 160, 115}));

    target.Clear();
    anime.DrawStretch(&target, 100, 100, 512, 256, 5, 0, DM_MIRROR, 256);
    EXPECT_EQ(Covered(target), (Rect{40, 95, 120, 115}));

    target.Clear();
    anime.DrawStretch(&target, 100, 100, 256, 128, 5, 0, DM_FLIP, 256);
    EXPECT_EQ(Covered(target), (Rect{90, 93, 130, 102}));

    target.Clear();
    anime.DrawStretch(&target, 100, 100, 0, 256, 5, 0, DM_COPY, 256);
    anime.DrawAlphaStretch(&target, 100, 100, 256, 0, 5, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(target), (Rect{0, 0, 0, 0}));

    CMemorySurface plain;
    ASSERT_TRUE(plain.Create(200, 200, SK_TEXTURE));
    anime.Draw(&plain, 100, 100, 5, 0, DM_MIRROR, 256);
    target.Clear();
    anime.DrawStretch(&target, 100, 100, 256, 256, 5, 0, DM_MIRROR, 256);
    EXPECT_EQ(PixelsOf(target), PixelsOf(plain));
}

TEST_F(AnimeTest, RotatedDrawsTurnTheStretchedRectangle) {
    CMemorySurface stretched;
    ASSERT_TRUE(stretched.Create(200, 200, SK_TEXTURE));
    anime.DrawStretch(&stretched, 100, 100, 384, 256, 5, 0, DM_COPY, 256);
    for (int angle : {0, 65536, -65536, 131072}) {
        SCOPED_TRACE(angle);
        target.Clear();
        anime.DrawRotated(&target, 100, 100, angle, 384, 256, 5, 0, DM_COPY, 256);
        EXPECT_EQ(PixelsOf(target), PixelsOf(stretched));
    }
    // A quarter turn clockwise: the 40 x 20 cell anchored at (10, 5) stands 20 wide and 40 high, its
    // top-left corner going to (105, 90). Quad blits include the far edges, hence one pixel more.
    target.Clear();
    anime.DrawRotated(&target, 100, 100, 16384, 256, 256, 5, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(target), (Rect{85, 90, 106, 131}));
    EXPECT_EQ(target.GetPixel(104, 91), kRed);  // the sheet's top-left corner, turned
    // The same turn as -3/4 of a turn.
    CMemorySurface again;
    ASSERT_TRUE(again.Create(200, 200, SK_TEXTURE));
    anime.DrawAlphaRotated(&again, 100, 100, -49152, 256, 256, 5, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(again), Covered(target));
}

TEST_F(AnimeTest, NothingIsDrawnOutsideAnAnimation) {
    target.Clear();
    anime.Draw(&target, 100, 100, 2, 0, DM_COPY, 256);   // all frames of 0 ticks
    anime.Draw(&target, 100, 100, 3, 0, DM_COPY, 256);   // empty
    anime.Draw(&target, 100, 100, 5, 10, DM_COPY, 256);  // past the total
    anime.Draw(&target, 100, 100, 6, 0, DM_COPY, 256);   // no such animation
    anime.DrawRotated(&target, 100, 100, 100, 256, 256, -1, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(target), (Rect{0, 0, 0, 0}));
}

TEST_F(AnimeTest, CellQueriesForHitTests) {
    Rect r;
    anime.GetCellRect(&r, 100, 100, 5, 0);
    EXPECT_EQ(r, (Rect{90, 95, 130, 115}));
    anime.GetCellRect(&r, 100, 100, 3, 0);
    EXPECT_EQ(r, (Rect{0, 0, 0, 0}));
    EXPECT_EQ(anime.CellContains(90, 95, 100, 100, 5, 0), 1);
    EXPECT_EQ(anime.CellContains(129, 114, 100, 100, 5, 0), 1);
    EXPECT_EQ(anime.CellContains(130, 100, 100, 100, 5, 0), 0);  // right edge
    EXPECT_EQ(anime.CellContains(100, 115, 100, 100, 5, 0), 0);  // bottom edge
    EXPECT_EQ(anime.CellContains(89, 100, 100, 100, 5, 0), 0);
    // The sheet pixel under (px, py) is (sprite x + anchor x + px - x, sprite y + anchor y + py - y).
    EXPECT_EQ(anime.HitTestCell(93, 99, 100, 100, 5, 0), 0);  // sheet (3, 4): transparent
    EXPECT_EQ(anime.HitTestCell(94, 99, 100, 100, 5, 0), 1);
    EXPECT_EQ(anime.HitTestCell(130, 99, 100, 100, 5, 0), 0);
    EXPECT_EQ(anime.HitTestCell(94, 99, 100, 100, 3, 0), 0);
}

// A cell whose rectangle reaches past its sheet is drawn clipped to the sheet and hit-tested as a
// miss where it lies off the sheet.
TEST(AnimeSheet, CellsReachingPastTheSheetStayOnIt) {
    TempDir dir;
    CPack pack;
    ani::Anime a;
    a.sheet = "small.bmp";
    a.sprites = {MakeSprite(56, 24, 16, 16, 0, 0)};
    a.animations = {{{0, 1}}};
    ani::Picture p;
    p.width = 64;
    p.height = 32;
    p.pixels.assign(size_t(64 * 32), kGreen);
    MakePack(dir, "a.pac", {AniMember("a.ani", a), BmpMember("small.bmp", p)}, pack);
    CMemorySurface sheet, target;
    ASSERT_TRUE(sheet.LoadFromPack(&pack, "small.bmp", SK_TEXTURE));
    CAnime anime;
    ASSERT_TRUE(anime.Load(&pack, "a.ani", &sheet));
    ASSERT_TRUE(target.Create(40, 40, SK_TEXTURE));
    anime.Draw(&target, 10, 10, 0, 0, DM_COPY, 256);
    EXPECT_EQ(Covered(target), (Rect{10, 10, 18, 18}));
    EXPECT_EQ(anime.HitTestCell(17, 17, 10, 10, 0, 0), 1);
    EXPECT_EQ(anime.HitTestCell(18, 18, 10, 10, 0, 0), 0);
    EXPECT_EQ(anime.HitTestCell(25, 25, 10, 10, 0, 0), 0);
}

TEST(AnimeLoad, NeedsASheetAndAMemberThatIsAnAnimation) {
    TempDir dir;
    CPack pack;
    ani::Anime a = Description();
    MakePack(dir, "a.pac", {AniMember("cell.ani", a), PngMember("sheet.png", Sheet())}, pack);
    CMemorySurface sheet;
    ASSERT_TRUE(sheet.LoadFromPack(&pack, "sheet.png", SK_TEXTURE));
    CAnime anime;
    EXPECT_EQ(anime.Load(&pack, "cell.ani", nullptr), 0);
    EXPECT_EQ(anime.Load(&pack, "missing.ani", &sheet), 0);
    EXPECT_EQ(anime.Load(&pack, "sheet.png", &sheet), 0);
    EXPECT_EQ(anime.GetAnimeCount(), 0);
    ASSERT_EQ(anime.Load(&pack, "CELL.ANI", &sheet), 1);
    // Loading again frees what was held first.
    ASSERT_EQ(anime.Load(&pack, "cell.ani", &sheet), 1);
    EXPECT_EQ(anime.GetSpriteCount(), 6);
}

// Every count, index and tick count of the file is checked: a damaged file is refused whole and
// leaves the animation empty.
TEST(AnimeLoad, DamagedFilesAreRefused) {
    const ani::Fault faults[] = {
        ani::FAULT_BAD_MAGIC,      ani::FAULT_MAGIC_NO_ZERO,         ani::FAULT_TRUNCATED,
        ani::FAULT_HEADER_ONLY,    ani::FAULT_SPRITE_COUNT,          ani::FAULT_ANIME_COUNT,
        ani::FAULT_NEGATIVE_COUNT, ani::FAULT_HUGE_COUNTS,           ani::FAULT_FRAME_COUNT,
        ani::FAULT_SPRITE_INDEX,   ani::FAULT_NEGATIVE_SPRITE_INDEX, ani::FAULT_HUGE_TICKS,
    };
    CMemorySurface sheet;
    ASSERT_TRUE(sheet.Create(8, 8, SK_TEXTURE));
    for (ani::Fault fault : faults) {
        SCOPED_TRACE(fault);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ani::BuildAni(Description(), fault, bytes, nullptr));
        CFile stream;
        ASSERT_TRUE(stream.OpenMemory(bytes.data(), bytes.size()));
        CAnime anime;
        EXPECT_EQ(anime.LoadStream(&stream, "bad.ani", &sheet), 0);
        EXPECT_EQ(anime.GetSpriteCount(), 0);
        EXPECT_EQ(anime.GetAnimeCount(), 0);
        EXPECT_EQ(anime.GetSheet(), nullptr);
        EXPECT_EQ(anime.GetSprite(0, 0), nullptr);
    }
}

TEST(AnimeLoad, LimitsOfTheFile) {
    CMemorySurface sheet;
    ASSERT_TRUE(sheet.Create(8, 8, SK_TEXTURE));
    auto load = [&](const ani::Anime& a) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ani::BuildAni(a, ani::FAULT_NONE, bytes, nullptr));
        CFile stream;
        EXPECT_TRUE(stream.OpenMemory(bytes.data(), bytes.size()));
        CAnime anime;
        return anime.LoadStream(&stream, "x.ani", &sheet);
    };
    ani::Anime a;
    a.sheet = "s.bmp";
    EXPECT_EQ(load(a), 1);  // no sprites, no animations
    a.sprites = {MakeSprite(0, 0, 4, 4, 0, 0)};
    a.animations = {{{0, CAnime::MAX_TICKS / 2}}, {{0, CAnime::MAX_TICKS / 2}}};
    EXPECT_EQ(load(a), 1);  // exactly the tick budget
    a.animations[1][0].ticks++;
    EXPECT_EQ(load(a), 0);  // one tick over it
    a.animations = {{{0, 1}}};
    a.sprites[0] = MakeSprite(0, 0, -1, 4, 0, 0);
    EXPECT_EQ(load(a), 0);  // a negative width
    a.sprites[0] = MakeSprite(CSprite::MAX_COORD + 1, 0, 4, 4, 0, 0);
    EXPECT_EQ(load(a), 0);
    a.sprites[0] = MakeSprite(0, 0, 4, 4, -CSprite::MAX_COORD, CSprite::MAX_COORD);
    EXPECT_EQ(load(a), 1);
}

// The 32-byte sheet name of the header is always terminated: a name that fills the field is read as
// its first 31 bytes.
TEST(AnimeLoad, SheetNameIsTerminated) {
    ani::Anime a;
    a.sheet = "s.bmp";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_UNTERMINATED_SHEET, bytes, nullptr));
    CFile stream;
    ASSERT_TRUE(stream.OpenMemory(bytes.data(), bytes.size()));
    AniHeader header;
    ASSERT_EQ(ReadAniHeader(&stream, &header), 1);
    EXPECT_EQ(std::string(header.sheet), "s.bmp" + std::string(26, '_'));
}

TEST(Rotation, TablesAndPoints) {
    ASSERT_EQ(InitRotationTables(640, 480), 1);
    EXPECT_EQ(g_cosTable[0], 65536);
    EXPECT_EQ(g_sinTable[0], 0);
    EXPECT_EQ(g_sinTable[16384], 65535);  // sin of a quarter of 6.28318, just under 1
    EXPECT_EQ(g_cosTable[32768], -65535);
    EXPECT_EQ(g_sinTable[8192], 46340);
    EXPECT_EQ(g_polarWidth, 640);
    EXPECT_EQ(g_polarHeight, 480);
    // The polar tables come when first asked for.
    EXPECT_EQ(g_polarRadius, nullptr);
    ASSERT_EQ(EnsurePolarTables(), 1);
    // The centre pixel, one to its left, one above it.
    EXPECT_EQ(g_polarRadius[240 * 640 + 320], 0);
    EXPECT_EQ(g_polarRadius[240 * 640 + 317], 3 << 16);
    EXPECT_EQ(g_polarRadius[0], 400 << 16);           // (320, 240) from the centre
    EXPECT_EQ(g_polarAngle[240 * 640 + 319], 0);      // dx 1, dy 0
    EXPECT_EQ(g_polarAngle[240 * 640 + 321], 32768);  // dx -1: atan2(0, -1) = pi
    EXPECT_EQ(g_polarAngle[239 * 640 + 320], 49151);  // dy 1: -pi/2
    EXPECT_EQ(g_polarAngle[241 * 640 + 320], 16384);  // dy -1: pi/2

    Point p;
    RotatePoint(&p, Point{110, 100}, 16384, 100, 100);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 110);
    RotatePoint(&p, Point{110, 100}, 32768, 100, 100);
    EXPECT_EQ(p.x, 90);
    EXPECT_EQ(p.y, 100);
    RotatePoint(&p, Point{110, 100}, -16384, 100, 100);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 90);
    RotatePoint(&p, Point{110, 105}, 65536, 100, 100);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 105);
    // Far points: the products of the table path do not overflow.
    RotatePoint(&p, Point{100000, 0}, 8192, 0, 0);
    EXPECT_NEAR(p.x, 70710, 2);
    EXPECT_NEAR(p.y, 70710, 2);

    EXPECT_EQ(InitRotationTables(0, 10), 0);
    EXPECT_EQ(g_polarRadius, nullptr);
    FreeRotationTables();
    EXPECT_EQ(g_polarAngle, nullptr);
}

}  // namespace
