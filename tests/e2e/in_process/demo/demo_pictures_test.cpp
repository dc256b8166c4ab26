// The demo's star, its spark and the message window's icons as the player loads them: the star is a
// star shape on transparency, not a square, and stands out from the window's colour; the spark's two
// cells are sparkles of two sizes; the waiting mark (for a new text and for one read before) and the
// pause mark are shapes of their own colours; the game's two pointers are arrows; once the first
// message is fully shown the mark shows on the window; and each of the confirmation window's six
// pictures carries its own question in a light line above the window's buttons; and each page of the
// settings has its heading and a caption for every control, none of it under a control or a label.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "scene/core/scene.h"
#include "tests/e2e/in_process/demo/demo_run.h"

namespace {

using DemoPicturesTest = demo::DemoRun;

// The colour of the demo's message window (its frame sheet, demo/build.sh).
const uint32_t kWindowColour = 0x285AA0;  // (40, 90, 160)

// How far two colours (0x..RRGGBB) lie apart: the sum of the channels' differences.
int Distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

// What a picture (a sheet's rectangle) is made of.
struct Look {
    bool cornersClear = true;  // the four corners transparent
    int opaque = 0;            // pixels of alpha 255
    int standingOut = 0;       // opaque pixels far from the window's colour
};

Look LookOf(CSurface* sheet, const Rect& r) {
    Look look;
    const int corners[4][2] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}};
    for (const auto& c : corners)
        if ((sheet->GetPixel(c[0], c[1]) >> 24) != 0) look.cornersClear = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = sheet->GetPixel(x, y);
            if ((p >> 24) != 0xFF) continue;
            ++look.opaque;
            if (Distance(p & 0xFFFFFFu, kWindowColour) > 150) ++look.standingOut;
        }
    return look;
}

bool SameCell(CSprite* a, CSprite* b) {
    const Rect ra = a->GetSource(), rb = b->GetSource();
    for (int y = 0; y < ra.bottom - ra.top; ++y)
        for (int x = 0; x < ra.right - ra.left; ++x)
            if (a->GetSheet()->GetPixel(ra.left + x, ra.top + y) !=
                b->GetSheet()->GetPixel(rb.left + x, rb.top + y))
                return false;
    return true;
}

TEST_F(DemoPicturesTest, TheStarIsAStarShapeThatStandsOutFromTheWindow) {
    CSurface* star = g_surfaceManager->LoadFromPack(g_systemPack, "Star.bmp", SK_TEXTURE);
    ASSERT_NE(star, nullptr);
    const int w = star->GetWidth(), h = star->GetHeight();
    const Look look = LookOf(star, MakeRect(0, 0, w, h));
    const uint32_t centre = star->GetPixel(w / 2, h / 2);
    g_surfaceManager->Release(star);
    EXPECT_TRUE(look.cornersClear);
    // A five-pointed star covers about a quarter of its square: neither the square nor a disc.
    EXPECT_GT(look.opaque, w * h / 6);
    EXPECT_LT(look.opaque, w * h / 2);
    EXPECT_EQ(centre >> 24, 0xFFu);
    EXPECT_GT(Distance(centre & 0xFFFFFFu, kWindowColour), 300);
    EXPECT_GT(look.standingOut, look.opaque * 3 / 4);
}

TEST_F(DemoPicturesTest, TheSparksTwoCellsAreSparklesOfTwoSizes) {
    CSurface* spark = g_surfaceManager->LoadFromPack(g_systemPack, "Spark.bmp", SK_TEXTURE);
    ASSERT_NE(spark, nullptr);
    const int side = spark->GetHeight();
    ASSERT_EQ(spark->GetWidth(), 2 * side);
    const Look big = LookOf(spark, MakeRect(0, 0, side, side));
    const Look small = LookOf(spark, MakeRect(side, 0, 2 * side, side));
    const uint32_t centre = spark->GetPixel(side / 2, side / 2);
    g_surfaceManager->Release(spark);
    for (const Look& look : {big, small}) {
        EXPECT_TRUE(look.cornersClear);
        EXPECT_LT(look.opaque, side * side / 2);
        EXPECT_GT(look.standingOut, look.opaque * 3 / 4);
    }
    EXPECT_GT(big.opaque, small.opaque);  // the pulse
    EXPECT_GT(Distance(centre & 0xFFFFFFu, kWindowColour), 300);
}

TEST_F(DemoPicturesTest, TheWaitingMarkIsAShapeOfItsOwnColoursForNewAndReadTexts) {
    CAnime* icons = g_systemAnimes[SYSANIME_MESSAGEICON];
    ASSERT_NE(icons, nullptr);
    // Rows 0 and 1 the waiting mark, for a new text and for one read before; row 2 the pause mark.
    for (int row = 0; row <= 2; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_GE(icons->GetTotalTicks(row), 1);
        for (int tick = 0; tick < icons->GetTotalTicks(row); ++tick) {
            CSprite* cell = icons->GetSprite(row, tick);
            ASSERT_NE(cell, nullptr);
            const Look look = LookOf(cell->GetSheet(), cell->GetSource());
            EXPECT_TRUE(look.cornersClear) << "tick " << tick;
            EXPECT_GT(look.standingOut, 10) << "tick " << tick;
            EXPECT_LT(look.opaque, cell->GetWidth() * cell->GetHeight() * 3 / 4) << "tick " << tick;
        }
    }
    // A loaded scene, whose text has been read, shows the mark it was saved with.
    EXPECT_TRUE(SameCell(icons->GetSprite(0, 0), icons->GetSprite(1, 0)));
}

TEST_F(DemoPicturesTest, ThePointersAreArrowsWhoseTipIsTheHotSpot) {
    CAnime* mouse = g_animeManager->Get(g_systemPack, "Mouse.ani", SK_TEXTURE);
    ASSERT_NE(mouse, nullptr);
    for (int row = 0; row <= 1; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        CSprite* cell = mouse->GetSprite(row, 0);
        ASSERT_NE(cell, nullptr);
        const Rect r = cell->GetSource();
        CSurface* sheet = cell->GetSheet();
        const Look look = LookOf(sheet, r);
        // The tip at the hot spot is drawn; the other three corners are clear.
        EXPECT_EQ(sheet->GetPixel(r.left, r.top) >> 24, 0xFFu);
        EXPECT_EQ(sheet->GetPixel(r.right - 1, r.top) >> 24, 0u);
        EXPECT_EQ(sheet->GetPixel(r.left, r.bottom - 1) >> 24, 0u);
        EXPECT_EQ(sheet->GetPixel(r.right - 1, r.bottom - 1) >> 24, 0u);
        EXPECT_GT(look.standingOut, 20);
        EXPECT_LT(look.opaque, cell->GetWidth() * cell->GetHeight() / 2);
    }
    EXPECT_FALSE(SameCell(mouse->GetSprite(0, 0), mouse->GetSprite(1, 0)));
    g_animeManager->Release(mouse);
}

TEST_F(DemoPicturesTest, EachConfirmationPictureCarriesItsOwnQuestionAboveTheButtons) {
    std::vector<demo::QuestionInk> questions;
    for (int type = 0; type < 6; ++type) {
        char name[32];
        std::snprintf(name, sizeof name, "CheckWindow%02d.png", type + 1);
        SCOPED_TRACE(name);
        questions.push_back(demo::QuestionInkOf(g_systemPack, name));
        const demo::QuestionInk& q = questions.back();
        ASSERT_TRUE(q.loaded);
        // A line of a dozen glyphs, light on the dark panel, and the check box's words under it;
        // nothing under the buttons or elsewhere.
        EXPECT_GT(q.inBand, 600);
        EXPECT_GT(q.underBox, 100) << "the check box says nothing of what it does";
        EXPECT_EQ(q.outside, 0);
        EXPECT_EQ(q.overButtons, 0);
        EXPECT_GT(q.brightest, 600);
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_NE(questions[a].ink, questions[b].ink) << "types " << a << " and " << b << " ask the same";
}

TEST_F(DemoPicturesTest, EverySettingsPageSaysWhatEachOfItsControlsIs) {
    demo::ExpectSettingsPagesLabelled(g_systemPack);
}

TEST_F(DemoPicturesTest, OnceTheFirstMessageIsShownTheWaitingMarkShowsOnTheWindow) {
    ASSERT_TRUE(RunToRevealed(3000));
    for (int i = 0; i < 12; ++i)
        Frame();  // the mark has come in fully
    const int left = g_messageWindow->GetX() + g_system.waitIconX;
    const int top = g_messageWindow->GetY() + g_system.waitIconY;
    const uint32_t window = g_frameSurface->GetPixel(left - 4, top + 8) & 0xFFFFFFu;
    EXPECT_EQ(window, kWindowColour);
    // The mark's box in the frame: its corners are the window's, and the mark stands out inside.
    int standingOut = 0;
    for (int y = top; y < top + 16; ++y)
        for (int x = left; x < left + 16; ++x)
            if (Distance(g_frameSurface->GetPixel(x, y) & 0xFFFFFFu, window) > 150) ++standingOut;
    EXPECT_GT(standingOut, 20);
    EXPECT_EQ(g_frameSurface->GetPixel(left, top) & 0xFFFFFFu, window);
    EXPECT_EQ(g_frameSurface->GetPixel(left + 15, top + 15) & 0xFFFFFFu, window);
}

}  // namespace
