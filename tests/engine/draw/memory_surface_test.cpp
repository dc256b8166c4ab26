// Geometry of the memory surface's blits, fills and lines. Sources encode their own coordinates in
// their pixels, so every destination pixel says which source pixel it shows.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/draw/memory_surface.h"

namespace {

// Opaque pixel naming source column x and row y.
uint32_t Coord(int x, int y) {
    // The column takes bits 0 to 11 and the row starts at bit 12, so x must stay below 4096 or it
    // would spill into the row. Coord(3, 2) gives 0xFF002003; tests that decode a pixel mask with
    // 0xFFF and shift by 12 to match.
    return 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x);
}
// Its top byte is 0 while Coord puts 0xFF there, so the two can never be equal, whatever the
// coordinates.
const uint32_t kEmpty = 0x00ABCDEF;  // destination background: no source pixel looks like it

// ASSERT_EQ may only stand in a function returning void, hence the surface passed by pointer. A
// failed Create records the failure and leaves this helper, not the calling test.
void MakeCoordSurface(CMemorySurface* s, int w, int h) {
    ASSERT_EQ(1, s->Create(w, h, SK_TEXTURE));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            s->SetPixel(x, y, Coord(x, y));
}

// Create runs anew on each call, so using this on a surface already drawn to also puts its clip
// back to the whole surface. Tests rely on that to start over between steps; a clip has to be set
// after this call, not before.
void MakeFilled(CMemorySurface* s, int w, int h, uint32_t colour = kEmpty) {
    ASSERT_EQ(1, s->Create(w, h, SK_RENDERTEXTURE));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            s->SetPixel(x, y, colour);
}

TEST(MemorySurface, CreateGivesClearedPixelsAndFullClip) {
    CMemorySurface s;
    EXPECT_EQ(nullptr, s.GetPixels());
    // One object is created again for each kind, so Create must also work on a surface that
    // already holds pixels. The last value is a plain number instead of an SK_ constant and is
    // expected to succeed just the same.
    for (int kind : {SK_TEXTURE, SK_RENDERTARGET, SK_RENDERTEXTURE, 12345}) {
        ASSERT_EQ(1, s.Create(4, 3, kind));
        // The pitch counts pixels, not bytes: a row 4 pixels wide has pitch 4, although it takes
        // 16 bytes.
        EXPECT_EQ(4, s.GetPitch());
        EXPECT_EQ(4, s.GetWidth());
        EXPECT_EQ(3, s.GetHeight());
        EXPECT_EQ(0, s.GetClipRect().left);
        EXPECT_EQ(0, s.GetClipRect().top);
        EXPECT_EQ(4, s.GetClipRect().right);
        EXPECT_EQ(3, s.GetClipRect().bottom);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(0u, s.GetPixels()[i]);
        EXPECT_EQ(40u, s.GetInfoHeader().size);
        // A negative height in a bitmap header marks rows stored from the top down, which matches
        // row 0 being the first in memory.
        EXPECT_EQ(-3, s.GetInfoHeader().height);
        EXPECT_EQ(32, s.GetInfoHeader().bitCount);
        // Three rows of 16 bytes, each row being 4 pixels of 4 bytes: 48 in all.
        EXPECT_EQ(3u * 1u * 16u, s.GetInfoHeader().sizeImage);
    }
    // The loop leaves a valid 4 x 3 surface behind, so these calls also show what a refused Create
    // does to an existing one: it ends up without pixels, as the null check below expects.
    EXPECT_EQ(0, s.Create(0, 5, SK_TEXTURE));
    EXPECT_EQ(0, s.Create(5, -1, SK_TEXTURE));
    EXPECT_EQ(0, s.Create(CSurface::MAX_SIDE + 1, 1, SK_TEXTURE));
    // The width alone is allowed here. The height is one row more than fits into MAX_PIXELS at
    // that width, so it is the product that goes over the limit.
    EXPECT_EQ(0, s.Create(CSurface::MAX_SIDE, CSurface::MAX_PIXELS / CSurface::MAX_SIDE + 1, SK_TEXTURE));
    EXPECT_EQ(nullptr, s.GetPixels());
}

TEST(MemorySurface, ClipRectIsLimitedToTheSurface) {
    CMemorySurface s;
    ASSERT_EQ(1, s.Create(20, 10, SK_TEXTURE));
    // The rectangle reaches 5 pixels past every side and is cut back to 0, 0, 20, 10.
    s.SetClipRect(-5, -5, 25, 15);
    EXPECT_EQ(0, s.GetClipRect().left);
    EXPECT_EQ(0, s.GetClipRect().top);
    EXPECT_EQ(20, s.GetClipRect().right);
    EXPECT_EQ(10, s.GetClipRect().bottom);
    // The clip is narrowed first; otherwise the null rectangle, which restores the full surface,
    // would change nothing and the checks would pass without it.
    s.SetClipRect(3, 4, 5, 6);
    s.SetClipRectR(nullptr);
    EXPECT_EQ(20, s.GetClipRect().right);
    EXPECT_EQ(10, s.GetClipRect().bottom);
}

TEST(MemorySurface, ClipBltRectMovesPositionAndSource) {
    CMemorySurface s;
    // The surface is a single pixel while the clip is 100 x 100, so the results below can only
    // come from the clip passed in, not from the surface's own size.
    ASSERT_EQ(1, s.Create(1, 1, SK_TEXTURE));
    const Rect clip{0, 0, 100, 100};
    int x = -3, y = 5;
    Rect r{0, 0, 10, 10};
    // Three columns lie left of the clip: x moves from -3 to 0 and the source's left edge from 0
    // to 3. The right edge stays at 10, leaving 7 columns, so each remaining pixel keeps its
    // place.
    EXPECT_EQ(1, s.ClipBltRect(&x, &y, &r, clip));
    EXPECT_EQ(0, x);
    EXPECT_EQ(3, r.left);
    EXPECT_EQ(10, r.right);
    // The clip's right edge is exclusive, so a position of exactly 100 leaves nothing to draw and
    // the return value is 0.
    x = 100;
    EXPECT_EQ(0, s.ClipBltRect(&x, &y, &r, clip));
    // Columns 95 to 104 overshoot the clip by 5 and rows 96 to 105 by 6, so the source shrinks
    // from 10 x 10 to 5 x 4 at its right and bottom edges.
    x = 95;
    y = 96;
    r = Rect{0, 0, 10, 10};
    EXPECT_EQ(1, s.ClipBltRect(&x, &y, &r, clip));
    EXPECT_EQ(5, r.right);
    EXPECT_EQ(4, r.bottom);
}

// Destination pixel (x0 + i, y0 + j) shows source (L + i, T + j), mirrored (R - 1 - i), flipped
// (B - 1 - j), whatever clipping removes.
TEST(MemorySurface, OneToOneBlitMapsEveryPixelWithMirrorFlipAndClip) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 40, 30);
    MakeFilled(&dst, 32, 24);
    // The seed is fixed, so the trial number in a failure message leads back to the same case when
    // the test is run again.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; trial++) {
        // Writing through GetPixels ignores the clip left by the previous trial. The flat index
        // works because the pitch equals the width.
        for (int i = 0; i < 32 * 24; i++)
            dst.GetPixels()[i] = kEmpty;
        // Left is 0 to 9 and right 20 to 32, top 0 to 7 and bottom 14 to 24: the clip is never
        // empty and never larger than the 32 x 24 destination.
        Rect clip{int(rng() % 10), int(rng() % 8), 20 + int(rng() % 13), 14 + int(rng() % 11)};
        dst.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        int L = rng() % 30, T = rng() % 20;
        // The right edge is at least L + 1 and at most 40, the bottom at least T + 1 and at most
        // 30, so the source is never empty and never leaves its surface. Rectangles that do are
        // left to the later tests.
        Rect s{L, T, L + 1 + int(rng() % (40 - L)), T + 1 + int(rng() % (30 - T))};
        // Positions run from -20 to 29 and from -15 to 24, so blits hang over any side of the
        // destination and some miss it entirely.
        int x0 = int(rng() % 50) - 20, y0 = int(rng() % 40) - 15;
        uint32_t mode = DM_COPY | ((rng() & 1) ? DM_MIRROR : 0) | ((rng() & 1) ? DM_FLIP : 0);
        src.Blt(&dst, x0, y0, s, mode, 0);
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 32; x++) {
                // Offsets count from the corner of the unclipped blit. A blit that cut off its
                // left columns without moving the source along would therefore show the wrong
                // columns here.
                int i = x - x0, j = y - y0;
                bool inside = i >= 0 && j >= 0 && i < s.right - s.left && j < s.bottom - s.top &&
                              x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                uint32_t want = kEmpty;
                if (inside)
                    want = Coord((mode & DM_MIRROR) ? s.right - 1 - i : s.left + i,
                                 (mode & DM_FLIP) ? s.bottom - 1 - j : s.top + j);
                ASSERT_EQ(want, dst.GetPixel(x, y)) << "trial " << trial << " at " << x << "," << y;
            }
    }
}

TEST(MemorySurface, MirroredBlitShowsColumnsRightToLeft) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 20, 1);
    MakeFilled(&dst, 10, 1);
    // The blit covers columns -3 to 6, of which 0 to 6 are visible. Column 0 is offset 3 and shows
    // 20 - 1 - 3 = 16, column 6 shows 10, and column 7 lies past the end. Clipping on the left
    // thus takes away the source's right-hand columns.
    src.Blt(&dst, -3, 0, Rect{10, 0, 20, 1}, DM_COPY | DM_MIRROR, 0);
    for (int x = 0; x < 7; x++)
        EXPECT_EQ(Coord(16 - x, 0), dst.GetPixel(x, 0)) << x;
    EXPECT_EQ(kEmpty, dst.GetPixel(7, 0));
}

// Source rectangles come from file data: the part outside the source is not read, and what remains
// lands where it would have been.
TEST(MemorySurface, SourceRectangleIsClampedToTheSource) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 8, 8);
    MakeFilled(&dst, 30, 30);
    // Source column 0 is 4 columns into the rectangle and row 0 is 2 rows into it, so the
    // surface's 8 x 8 pixels land at column 14 and row 12, not at 10, 10.
    src.Blt(&dst, 10, 10, Rect{-4, -2, 12, 9}, DM_COPY, 0);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++) {
            int sx = x - 10 - 4, sy = y - 10 - 2;
            uint32_t want = sx >= 0 && sx < 8 && sy >= 0 && sy < 8 ? Coord(sx, sy) : kEmpty;
            ASSERT_EQ(want, dst.GetPixel(x, y)) << x << "," << y;
        }
    // Mirrored: destination column i shows R - 1 - i; the columns beyond the right edge vanish.
    MakeFilled(&dst, 30, 30);
    // Offsets 0 to 2 ask for columns 10, 9 and 8, which the source lacks. Offset 3 shows column 7,
    // the last real one, and offset 10 shows column 0.
    src.Blt(&dst, 0, 0, Rect{0, 0, 11, 1}, DM_COPY | DM_MIRROR, 0);
    EXPECT_EQ(kEmpty, dst.GetPixel(2, 0));
    EXPECT_EQ(Coord(7, 0), dst.GetPixel(3, 0));
    EXPECT_EQ(Coord(0, 0), dst.GetPixel(10, 0));
    // Far outside: nothing.
    MakeFilled(&dst, 30, 30);
    src.Blt(&dst, 0, 0, Rect{100, 100, 200, 200}, DM_COPY, 0);
    src.StretchBlt(&dst, Rect{0, 0, 30, 30}, Rect{-50, -50, -10, -10}, DM_COPY, 0);
    Point corners[4] = {{0, 0}, {29, 0}, {29, 29}, {0, 29}};
    src.QuadBlt(&dst, corners, Rect{50, 50, 60, 60}, DM_COPY, 0);
    for (int i = 0; i < 900; i++)
        ASSERT_EQ(kEmpty, dst.GetPixels()[i]);
    // A stretch keeps the scale of the whole rectangle: 24 source columns over 30, of which the 8 on
    // the surface (offsets 8 ... 15) land on destination columns 10 ... 19; the rest stays as it was.
    src.StretchBlt(&dst, Rect{0, 0, 30, 30}, Rect{-8, -8, 16, 16}, DM_COPY, 0);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++) {
            bool on = x >= 10 && x < 20 && y >= 10 && y < 20;
            // Column 10 gives 10 * 24 / 30 = 8, less 8 is source column 0; column 19 gives 15 - 8
            // = 7. Column 9 would give -1, which is why drawing starts at 10.
            ASSERT_EQ(on ? Coord(x * 24 / 30 - 8, y * 24 / 30 - 8) : kEmpty, dst.GetPixel(x, y))
                << x << "," << y;
        }
}

// A source rectangle that hangs off its surface: each blit (1:1, stretched, quadrilateral) draws what
// the same blit draws from a larger surface that holds the missing pixels, except where that shows a
// pixel the smaller surface lacks, which is left as it was. The smaller source is the middle 32 x 32 of
// a 64 x 64 coordinate surface, so its pixels name their place in the larger one.
TEST(MemorySurface, SourceHangingOffItsSurfaceKeepsScaleAndPositions) {
    const int kInset = 16, kSmall = 32, kLarge = 64, DW = 40, DH = 30;
    CMemorySurface large, small, got, want;
    MakeCoordSurface(&large, kLarge, kLarge);
    ASSERT_EQ(1, small.Create(kSmall, kSmall, SK_TEXTURE));
    // Pixel (0, 0) of the small surface holds Coord(16, 16), its place in the large one, so
    // matching pixels of the two surfaces are equal and the results can be compared directly.
    for (int y = 0; y < kSmall; y++)
        for (int x = 0; x < kSmall; x++)
            small.SetPixel(x, y, Coord(x + kInset, y + kInset));
    MakeFilled(&got, DW, DH);
    MakeFilled(&want, DW, DH);
    std::mt19937 rng(7);
    // Both ends are included, and hi must not be below lo.
    auto between = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    for (int trial = 0; trial < 1500; trial++) {
        for (int i = 0; i < DW * DH; i++)
            got.GetPixels()[i] = want.GetPixels()[i] = kEmpty;
        const Rect clip{between(0, 6), between(0, 5), between(30, DW), between(22, DH)};
        got.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        want.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        // Within the larger surface, and off the smaller one on any side.
        const int l = between(-kInset, kSmall + kInset - 1), t = between(-kInset, kSmall + kInset - 1);
        // Right and bottom go up to 48, so the rectangle may reach 16 pixels past the small
        // surface on each side but is never empty.
        const Rect s{l, t, between(l + 1, kSmall + kInset), between(t + 1, kSmall + kInset)};
        // The same area in the large surface's coordinates: -16 becomes 0 and 48 becomes 64, so
        // this rectangle always lies within the large surface and needs no clamping.
        const Rect sl{s.left + kInset, s.top + kInset, s.right + kInset, s.bottom + kInset};
        const uint32_t mode = DM_COPY | ((rng() & 1) ? DM_MIRROR : 0) | ((rng() & 1) ? DM_FLIP : 0);
        const int kind = trial % 3;
        if (kind == 0) {
            const int x = between(-20, DW), y = between(-20, DH);
            small.Blt(&got, x, y, s, mode, 0);
            large.Blt(&want, x, y, sl, mode, 0);
        } else if (kind == 1) {
            const int dl = between(-30, DW), dt = between(-30, DH);
            const Rect d{dl, dt, dl + between(1, 90), dt + between(1, 70)};
            small.StretchBlt(&got, d, s, mode, 0);
            large.StretchBlt(&want, d, sl, mode, 0);
        } else {
            // The corners are drawn independently, so the outline may be folded, crossed or very
            // thin. No shape is predicted: the large surface's result serves as the model.
            Point p[4];
            for (Point& corner : p)
                corner = Point{between(-15, DW + 15), between(-15, DH + 15)};
            small.QuadBlt(&got, p, s, mode, 0);
            large.QuadBlt(&want, p, sl, mode, 0);
        }
        for (int y = 0; y < DH; y++)
            for (int x = 0; x < DW; x++) {
                // The model pixel names the texel it came from. Only columns and rows 16 to 47
                // exist in the small surface; a pixel showing column 15, for example, would need
                // small column -1 and must have stayed background.
                uint32_t expected = want.GetPixel(x, y);
                if (expected != kEmpty) {
                    int cx = int(expected & 0xFFF), cy = int((expected >> 12) & 0xFFF);
                    if (cx < kInset || cx >= kInset + kSmall || cy < kInset || cy >= kInset + kSmall)
                        expected = kEmpty;
                }
                ASSERT_EQ(expected, got.GetPixel(x, y))
                    << "trial " << trial << " kind " << kind << " source " << s.left << "," << s.top << ","
                    << s.right << "," << s.bottom << " mode " << mode << " at " << x << "," << y;
            }
    }
}

// Nearest neighbour: destination X shows S.left + (X - D.left) * sw / dw, mirrored from the right.
TEST(MemorySurface, StretchBlitSamplesNearestWithMirrorFlipAndClip) {
    struct Case {
        int sw, dw;
        bool mirror;
        std::vector<int> columns;
    };
    // Each list is the source column expected at every destination column. From 4 columns to 2,
    // offsets 0 and 1 scale to 0 and 2; mirrored, they become 3 - 0 = 3 and 3 - 2 = 1.
    const Case cases[] = {
        {2, 4, false, {0, 0, 1, 1}}, {4, 2, false, {0, 2}}, {4, 2, true, {3, 1}}, {3, 2, false, {0, 1}}};
    for (const Case& c : cases) {
        CMemorySurface src, dst;
        MakeCoordSurface(&src, c.sw, 1);
        MakeFilled(&dst, c.dw, 1);
        src.StretchBlt(&dst, Rect{0, 0, c.dw, 1}, Rect{0, 0, c.sw, 1}, DM_COPY | (c.mirror ? DM_MIRROR : 0),
                       0);
        for (int x = 0; x < c.dw; x++)
            EXPECT_EQ(Coord(c.columns[x], 0), dst.GetPixel(x, 0)) << c.sw << "->" << c.dw;
    }
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 50, 40);
    MakeFilled(&dst, 40, 30);
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; trial++) {
        for (int i = 0; i < 40 * 30; i++)
            dst.GetPixels()[i] = kEmpty;
        Rect clip{int(rng() % 10), int(rng() % 8), 25 + int(rng() % 16), 18 + int(rng() % 13)};
        dst.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        int L = rng() % 40, T = rng() % 30;
        Rect s{L, T, L + 1 + int(rng() % (50 - L)), T + 1 + int(rng() % (40 - T))};
        int dl = int(rng() % 60) - 20, dt = int(rng() % 40) - 10;
        // The destination is 1 to 70 columns wide and 1 to 50 rows high, from a source of up to 50
        // x 40, so the trials both enlarge and shrink, independently in each direction.
        Rect d{dl, dt, dl + 1 + int(rng() % 70), dt + 1 + int(rng() % 50)};
        uint32_t mode = DM_COPY | ((rng() & 1) ? DM_MIRROR : 0) | ((rng() & 1) ? DM_FLIP : 0);
        src.StretchBlt(&dst, d, s, mode, 0);
        const int sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) {
                bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom && x >= clip.left &&
                              x < clip.right && y >= clip.top && y < clip.bottom;
                uint32_t want = kEmpty;
                if (inside) {
                    // The offset is taken from the unclipped destination edge, so clipping must
                    // not change the scale or the phase. It cannot be negative once the pixel is
                    // inside, so the division rounds down.
                    int ox = (x - d.left) * sw / dw, oy = (y - d.top) * sh / dh;
                    // Scaling comes first and the mirror is applied to the scaled offset. Swapping
                    // the destination columns instead would give another result: 4 columns to 2
                    // would show 2, 0 rather than 3, 1.
                    want = Coord((mode & DM_MIRROR) ? s.right - 1 - ox : s.left + ox,
                                 (mode & DM_FLIP) ? s.bottom - 1 - oy : s.top + oy);
                }
                ASSERT_EQ(want, dst.GetPixel(x, y)) << "trial " << trial << " at " << x << "," << y;
            }
    }
}

// Stretches of the same sizes one after another (a wave's lines, a zoom each frame) start at other
// pixels of the row and alternate the mirror: each samples as a stretch of its own would.
TEST(MemorySurface, RepeatedStretchesOfOneSizeSampleAsTheirOwn) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 50, 4);
    MakeFilled(&dst, 40, 4);
    // Both sizes stay the same through all trials, so anything kept from one stretch to the next
    // under its sizes alone would show up as wrong columns.
    const int sw = 37, dw = 53;
    for (int trial = 0; trial < 40; trial++) {
        for (int i = 0; i < 40 * 4; i++)
            dst.GetPixels()[i] = kEmpty;
        // The left edge cycles through 13 positions and the mirror through 3 steps, so 39 trials
        // meet every left edge both with and without the mirror. Even at -12 the stretch ends at
        // column 41, so all 40 columns are covered.
        const int left = -(trial % 13);
        const bool mirror = trial % 3 == 1;
        src.StretchBlt(&dst, Rect{left, 0, left + dw, 4}, Rect{5, 0, 5 + sw, 4},
                       DM_COPY | (mirror ? DM_MIRROR : 0), 0);
        for (int x = 0; x < 40; x++) {
            // With left at -12, column 0 gives 12 * 37 / 53 = 8 and so shows source column 13, or
            // column 33 when mirrored.
            const int ox = (x - left) * sw / dw;
            ASSERT_EQ(Coord(mirror ? 5 + sw - 1 - ox : 5 + ox, 2), dst.GetPixel(x, 2))
                << "trial " << trial << " x " << x;
        }
    }
}

// The stretch tables cover only the visible part: a destination rectangle two billion pixels wide
// costs no more than the clip, and lands exactly where the unclipped stretch would.
TEST(MemorySurface, StretchTablesCoverTheVisiblePartOnly) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 1000, 1000);
    MakeFilled(&dst, 16, 8);
    // The width of 2,000,000,000 still fits a 32-bit int, but an offset of 1,000,000,000 times
    // 1000 source columns does not, so the expected values are worked out in 64 bits. All visible
    // pixels show column 500 and row 500.
    const Rect d{-1000000000, -1000000000, 1000000000, 1000000000};
    src.StretchBlt(&dst, d, Rect{0, 0, 1000, 1000}, DM_COPY, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            int64_t ox = (int64_t(x) - d.left) * 1000 / (int64_t(d.right) - d.left);
            int64_t oy = (int64_t(y) - d.top) * 1000 / (int64_t(d.bottom) - d.top);
            ASSERT_EQ(Coord(int(ox), int(oy)), dst.GetPixel(x, y)) << x << "," << y;
        }
    // Five columns left of the clip: the stretch starts 5 * sw / dw source columns in.
    MakeFilled(&dst, 16, 8);
    src.StretchBlt(&dst, Rect{-5, 0, 11, 8}, Rect{0, 0, 32, 8}, DM_COPY, 0);
    // Here 5 * 32 / 16 = 10, and the next column gives 6 * 32 / 16 = 12. Starting the source at 0
    // after clipping would show 0 and 2.
    EXPECT_EQ(Coord(10, 0), dst.GetPixel(0, 0));
    EXPECT_EQ(Coord(12, 0), dst.GetPixel(1, 0));
}

TEST(MemorySurface, QuadOfOnePointDrawsTheTopLeftTexel) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 10, 10);
    MakeFilled(&dst, 10, 10);
    // With all corners on one pixel the quad has no width or height to divide by, yet it must
    // still draw that pixel and none of its neighbours.
    Point p[4] = {{4, 5}, {4, 5}, {4, 5}, {4, 5}};
    src.QuadBlt(&dst, p, Rect{2, 3, 8, 9}, DM_COPY, 0);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(x == 4 && y == 5 ? Coord(2, 3) : kEmpty, dst.GetPixel(x, y));
}

// Every edge includes its start point, so the area is one row and one column larger than the source;
// each pixel shows the nearest texel of the source rectangle.
TEST(MemorySurface, AxisAlignedQuadCoversOneMoreRowAndColumn) {
    CMemorySurface src, dst;
    const int w = 8, h = 6;
    MakeCoordSurface(&src, w, h);
    MakeFilled(&dst, 20, 20);
    // The corners go round from the top left, and the far ones are at w and h, not w - 1 and h -
    // 1. Columns 0 to 8 and rows 0 to 6 are drawn: 9 x 7 pixels from 8 x 6 texels.
    Point p[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    src.QuadBlt(&dst, p, Rect{0, 0, w, h}, DM_COPY, 0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            uint32_t got = dst.GetPixel(x, y);
            if (x <= w && y <= h) {
                ASSERT_NE(kEmpty, got) << x << "," << y;
                int sx = got & 0xFFF, sy = (got >> 12) & 0xFFF;
                // As there are more pixels than texels in each direction, the sampling must stop
                // at the last texel instead of stepping to column 8 or row 6.
                EXPECT_LT(sx, w);
                EXPECT_LT(sy, h);
            } else {
                ASSERT_EQ(kEmpty, got) << x << "," << y;
            }
        }
    EXPECT_EQ(Coord(0, 0), dst.GetPixel(0, 0));
}

TEST(MemorySurface, QuadMirrorAndFlipSwapCorners) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 10, 10);
    MakeFilled(&dst, 20, 20);
    // A quad of one point shows the texel of its first corner, so a single pixel is enough to see
    // the swap: it is the bottom right texel, 8 - 1 = 7 and 9 - 1 = 8, instead of (2, 3).
    Point p[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    src.QuadBlt(&dst, p, Rect{2, 3, 8, 9}, DM_COPY | DM_MIRROR | DM_FLIP, 0);
    EXPECT_EQ(Coord(7, 8), dst.GetPixel(0, 0));
}

TEST(MemorySurface, QuadIsClippedAndSurvivesFarCorners) {
    CMemorySurface src, dst;
    MakeCoordSurface(&src, 16, 16);
    MakeFilled(&dst, 32, 32);
    dst.SetClipRect(4, 4, 28, 28);
    // Left and right corners lie up to 4,000,000,000 apart, more than a 32-bit int holds, so edge
    // arithmetic must be wider. The quad contains the whole clip, so each pixel in it must be
    // drawn; which texel it shows is not checked.
    Point far[4] = {{-2000000000, -2000000000},
                    {2000000000, -1900000000},
                    {2000000000, 2000000000},
                    {-1900000000, 2000000000}};
    src.QuadBlt(&dst, far, Rect{0, 0, 16, 16}, DM_COPY, 0);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            bool inClip = x >= 4 && x < 28 && y >= 4 && y < 28;
            if (!inClip)
                ASSERT_EQ(kEmpty, dst.GetPixel(x, y));
            else
                ASSERT_NE(kEmpty, dst.GetPixel(x, y)) << x << "," << y;
        }
}

TEST(MemorySurface, FillRectHonoursClipAndMode) {
    CMemorySurface s;
    MakeFilled(&s, 8, 8, 0xFF102030);
    // Four fills that must leave the surface alone: a mirror flag on a fill, a rectangle of zero
    // width, one with its edges reversed, and a mode that fills do not draw. One check after them
    // covers all four.
    s.FillRect(2, 2, 6, 6, 0xFF000000, DM_COPY | DM_MIRROR, 256);
    s.FillRect(5, 5, 5, 9, 0x11111111, DM_COPY, 256);
    s.FillRect(6, 6, 2, 2, 0x11111111, DM_COPY, 256);
    s.FillRect(0, 0, 8, 8, 0x11111111, DM_GRAY, 256);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(0xFF102030u, s.GetPixels()[i]);
    // Clear obeys the clip as well: only columns and rows 2 to 5 become 0.
    s.SetClipRect(10 - 8, 2, 6, 6);
    s.Clear();
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(x >= 2 && x < 6 && y >= 2 && y < 6 ? 0u : 0xFF102030u, s.GetPixel(x, y));
    s.SetClipRectR(nullptr);
    // Cut to the surface, this is row 0 only. That row lay outside the cleared area, so it still
    // holds the first colour, and inverting changes all four bytes, alpha included: 0xFF102030
    // becomes 0x00EFDFCF.
    s.FillRect(-10, -10, 100, 1, 0xFFFFFFFF, DM_INVERT, 0);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(~0xFF102030u, s.GetPixel(x, 0));
}

TEST(MemorySurface, FrameRectTouchesEachOutlinePixelOnce) {
    CMemorySurface s;
    MakeFilled(&s, 6, 6, 0);
    // DM_ADD at full level adds 1 to each touched pixel once.
    s.FrameRect(0, 0, 4, 4, 0x01010101, DM_ADD, 256);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
            bool outline = x < 4 && y < 4 && (x == 0 || x == 3 || y == 0 || y == 3);
            EXPECT_EQ(outline ? 0x01010101u : 0u, s.GetPixel(x, y)) << x << "," << y;
        }
}

TEST(MemorySurface, LinesAreClipped) {
    CMemorySurface s;
    MakeFilled(&s, 10, 5, 0);
    // The arguments are the two x ends and then the row. A start beyond the end draws nothing; the
    // ends are not swapped.
    s.HLine(5, 2, 1, 0xFFFFFFFF, DM_COPY, 0);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(0u, s.GetPixel(x, 1));
    s.SetClipRect(0, 0, 7, 5);
    // The end at 9999 is cut to the clip's right edge, so columns 3 to 6 are drawn and 7 to 9 are
    // not, although they exist on the surface.
    s.HLine(3, 9999, 2, 0xFFFFFFFF, DM_COPY, 0);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(x >= 3 && x < 7 ? 0xFFFFFFFFu : 0u, s.GetPixel(x, 2)) << x;
    // For vertical lines the column comes first, then the two y ends, here both far outside the
    // surface.
    s.VLine(1, -100, 100, 0xFF00FF00, DM_COPY, 0);
    for (int y = 0; y < 5; y++)
        EXPECT_EQ(0xFF00FF00u, s.GetPixel(1, y));
    s.VLine(2, 0, 4, 0xFF00FF00, DM_DITHER, 255);  // lines have no dither
    EXPECT_EQ(0u, s.GetPixel(2, 0));
    s.Line(0, 0, 9, 4, 0xFFFFFFFF, DM_COPY, 0);  // memory surfaces draw no free lines
    EXPECT_EQ(0u, s.GetPixel(9, 4));
}

TEST(MemorySurface, DitherFollowsDestinationCoordinates) {
    CMemorySurface src, dst;
    MakeFilled(&src, 8, 8, 0xFFFFFFFF);
    for (int shift = 0; shift < 2; shift++) {
        MakeFilled(&dst, 12, 12, 0);
        // At level 16 one pixel in each 4 x 4 cell is drawn, the one at column 2 and row 3 of the
        // destination cell. Moving the blit by one column must not move the dots; a pattern tied
        // to the source would put them at column 3.
        src.Blt(&dst, shift, 0, Rect{0, 0, 8, 8}, DM_DITHER, 16);
        for (int y = 0; y < 8; y++)
            for (int x = shift; x < shift + 8; x++)
                EXPECT_EQ((x & 3) == 2 && (y & 3) == 3 ? 0xFFFFFFFFu : 0u, dst.GetPixel(x, y))
                    << x << "," << y;
    }
    // One level lower, not a single pixel is drawn, so 16 is the first level at which this pattern
    // shows anything.
    MakeFilled(&dst, 12, 12, 0);
    src.Blt(&dst, 0, 0, Rect{0, 0, 8, 8}, DM_DITHER, 15);
    for (int i = 0; i < 144; i++)
        EXPECT_EQ(0u, dst.GetPixels()[i]);
}

TEST(MemorySurface, ModesOutsideTheirFamilyDrawNothing) {
    CMemorySurface src, dst;
    MakeFilled(&src, 4, 4, 0xFF808080);
    MakeFilled(&dst, 4, 4, 0xFF102030);
    Point p[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    // Which modes are taken depends on the kind of blit: DM_DITHER works in Blt but not in
    // QuadBlt, and DM_COPY works in Blt but not in MaskBlt. Source and destination colours differ,
    // so a mode that fell back to copying would be noticed by the check after the six calls.
    src.Blt(&dst, 0, 0, Rect{0, 0, 4, 4}, DM_SHADOW, 256);
    src.AlphaBlt(&dst, 0, 0, Rect{0, 0, 4, 4}, DM_BLUR, 0);
    src.StretchBlt(&dst, Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, DM_BLUR, 0);
    src.QuadBlt(&dst, p, Rect{0, 0, 4, 4}, DM_DITHER, 255);
    src.MaskBlt(&dst, 0, 0, Rect{0, 0, 4, 4}, DM_COPY, 0);
    src.Blt(&dst, 0, 0, Rect{0, 0, 4, 4}, 0x40000, 0);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(0xFF102030u, dst.GetPixels()[i]);
}

}  // namespace
