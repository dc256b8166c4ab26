// The base operations of CSurface: DIB conversion, picture loads, the BMP writer, alpha masks and the
// quadrilateral edge walk.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "engine/file/file.h"
#include "tests/support/test_support.h"

namespace {

// A packed info block (header and a 256-entry palette) for a bottom-up DIB.
std::vector<uint8_t> DibInfoBlock(int width, int height, int bitCount) {
    // 40 header bytes plus 256 palette entries of 4 bytes. The zero fill leaves the compression
    // field at 0 (uncompressed) and the palette black.
    std::vector<uint8_t> info(1064, 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            info[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    // A negative height wraps to its two's complement pattern, which is how a DIB marks top-down
    // rows.
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    info[12] = 1;
    info[14] = static_cast<uint8_t>(bitCount);
    return info;
}

TEST(SurfaceDib, ConvertsEveryDepthAndMakesBlackTransparent) {
    struct Case {
        int bitCount;
        std::vector<uint8_t> row;  // one pixel, padded to 4 bytes
        uint32_t want;
    };
    // 16-bit pixels are read as 5-6-5 with the low bits left at zero, so 0xFFFF becomes F8 FC F8.
    // Below 8 bits the leftmost pixel sits in the high bits: 0x10 and 0x80 both select palette
    // entry 1. Black turns transparent at each depth except 32, where the file's own alpha is
    // kept.
    const Case cases[] = {
        {24, {0, 0, 0, 0}, 0x00000000},
        {24, {1, 0, 0, 0}, 0xFF000001},
        {24, {0x56, 0x34, 0x12, 0}, 0xFF123456},
        {32, {0x56, 0x34, 0x12, 0x00}, 0x00123456},  // alpha from the file, even 0 on colour
        {32, {0x56, 0x34, 0x12, 0x80}, 0x80123456},
        {16, {0xFF, 0xFF, 0, 0}, 0xFFF8FCF8},
        {16, {0, 0, 0, 0}, 0x00000000},
        {16, {0x1F, 0x00, 0, 0}, 0xFF0000F8},
        {8, {1, 0, 0, 0}, 0xFF332211},  // palette entry 1
        {8, {0, 0, 0, 0}, 0x00000000},  // palette entry 0 is black
        {4, {0x10, 0, 0, 0}, 0xFF332211},
        {1, {0x80, 0, 0, 0}, 0xFF332211},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> info = DibInfoBlock(1, 1, c.bitCount);
        // The palette starts right after the 40-byte header at 4 bytes an entry, so entry 1 is at
        // 44. The bytes 11 22 33 in B G R order become 0xFF332211.
        info[40 + 4] = 0x11;  // palette entry 1: B G R
        info[40 + 5] = 0x22;
        info[40 + 6] = 0x33;
        CMemorySurface s;
        ASSERT_EQ(1, s.CreateFromDib(info.data(), c.row.data(), 4, SK_TEXTURE)) << c.bitCount;
        EXPECT_EQ(c.want, s.GetPixel(0, 0)) << c.bitCount;
    }
}

TEST(SurfaceDib, FirstRowEndsAtTheBottomAndBadHeadersAreRefused) {
    std::vector<uint8_t> info = DibInfoBlock(2, 3, 32);
    std::vector<uint8_t> bits(2 * 3 * 4);
    // A row is 8 bytes, so i / 8 writes the file row number, 0 to 2, into blue; alpha is 0xFF, so
    // row 0 must stay opaque black.
    for (size_t i = 0; i < bits.size(); i += 4)
        bits[i + 3] = 0xFF, bits[i] = static_cast<uint8_t>(i / 8);
    CMemorySurface s;
    ASSERT_EQ(1, s.CreateFromDib(info.data(), bits.data(), static_cast<uint32_t>(bits.size()), SK_TEXTURE));
    EXPECT_EQ(0xFF000000u, s.GetPixel(0, 2));  // file row 0
    EXPECT_EQ(0xFF000002u, s.GetPixel(1, 0));  // file row 2
    // Top-down (negative height): rows in order.
    info = DibInfoBlock(2, -3, 32);
    ASSERT_EQ(1, s.CreateFromDib(info.data(), bits.data(), static_cast<uint32_t>(bits.size()), SK_TEXTURE));
    EXPECT_EQ(0xFF000000u, s.GetPixel(0, 0));
    // Bits that do not cover every row, absurd sizes: refused, surface released.
    info = DibInfoBlock(2, 3, 32);
    // 23 bytes for a picture that needs 24. The surface still holds the previous picture, so the
    // null check below proves that a refusal releases it.
    EXPECT_EQ(0,
              s.CreateFromDib(info.data(), bits.data(), static_cast<uint32_t>(bits.size() - 1), SK_TEXTURE));
    EXPECT_EQ(nullptr, s.GetPixels());
    for (auto wh :
         {std::make_pair(0, 3), std::make_pair(3, 0), std::make_pair(16385, 1), std::make_pair(-2, 2)}) {
        info = DibInfoBlock(wh.first, wh.second, 32);
        // The claimed size is large enough for each of these shapes, so the refusal has to come
        // from the dimensions, and before any bits are read: the real buffer has only 24 bytes.
        EXPECT_EQ(0, s.CreateFromDib(info.data(), bits.data(), 1u << 30, SK_TEXTURE));
    }
}

// Expected pixels straight from libpng (expanded to 8-bit RGB or RGBA, no gamma), as 0xAARRGGBB;
// pictures without alpha get 0xFF. The caller owns the file: closing it on both of libpng's paths
// here reads to the optimiser as a use after the close.
std::vector<uint32_t> DecodeOpenFileWithLibpng(FILE* f, int* w, int* h) {
    std::vector<uint32_t> out;
    // With null error handlers libpng reports a fatal error by longjmp, so the setjmp below must
    // be in place before any reading starts.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, f);
    // EXPAND turns palette and low-depth pictures into 8-bit samples and a transparency chunk into
    // alpha. With grey turned into RGB as well, a pixel has either 3 or 4 channels afterwards.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < *h; y++)
        for (int x = 0; x < *w; x++) {
            // libpng delivers R, G, B and then A in memory order, hence the explicit packing
            // instead of a word copy.
            const png_byte* p = rows[y] + x * channels;
            uint32_t a = channels == 4 ? p[3] : 0xFF;
            out.push_back((a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
    // This also frees the rows, which belong to the info struct, so the pixels must have been
    // copied out by now.
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::vector<uint32_t> DecodeWithLibpng(const std::string& path, int* w, int* h) {
    FILE* f = fopen(path.c_str(), "rb");
    // Failure to open and failure to decode both give an empty vector; callers must assert it is
    // not empty, or their pixel loops would run zero times and pass.
    if (!f) return {};
    std::vector<uint32_t> out = DecodeOpenFileWithLibpng(f, w, h);
    fclose(f);
    return out;
}

TEST(SurfacePictures, LoadsPngWithAlphaAsLibpngDecodesIt) {
    const std::string path = testsupport::FixturePath("pngsuite/basn6a08.png");
    int w = 0, h = 0;
    std::vector<uint32_t> want = DecodeWithLibpng(path, &w, &h);
    ASSERT_FALSE(want.empty());
    CMemorySurface s;
    ASSERT_EQ(1, s.LoadFromFile(path.c_str(), SK_TEXTURE));
    // The sizes are asserted before the loop because it indexes both pictures with one running
    // number, row after row without padding.
    ASSERT_EQ(w, s.GetWidth());
    ASSERT_EQ(h, s.GetHeight());
    for (int i = 0; i < w * h; i++)
        ASSERT_EQ(want[i], s.GetPixels()[i]) << i;
}

TEST(SurfacePictures, PictureWithoutAlphaTurnsBlackTransparent) {
    const std::string path = testsupport::FixturePath("pngsuite/basn2c08.png");
    int w = 0, h = 0;
    std::vector<uint32_t> want = DecodeWithLibpng(path, &w, &h);
    ASSERT_FALSE(want.empty());
    CMemorySurface s;
    ASSERT_EQ(1, s.LoadFromFile(path.c_str(), SK_RENDERTEXTURE));
    for (int i = 0; i < w * h; i++) {
        // The decoder reports 0xFF alpha for this picture, so the expectation is rebuilt from
        // colour alone: black becomes 0 and 0x000001 becomes 0xFF000001.
        uint32_t c = want[i] & 0xFFFFFF;
        ASSERT_EQ(c ? c | 0xFF000000u : 0u, s.GetPixels()[i]) << i;
    }
}

TEST(SurfacePictures, FailedLoadLeavesTheSurfaceReleased) {
    testsupport::TempDir dir;
    // The eight signature bytes are intact and the rest is no valid chunk, so this is a damaged
    // PNG and not a file of unknown type. The explicit length counts the terminating zero as well.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("bad.png"), std::string("\x89PNG\r\n\x1a\n garbage", 17)));
    CMemorySurface s;
    // Pixels must exist first; otherwise the null check after the failed load would prove nothing.
    ASSERT_EQ(1, s.Create(4, 4, SK_TEXTURE));
    EXPECT_EQ(0, s.LoadFromFile(dir.file("bad.png").c_str(), SK_TEXTURE));
    EXPECT_EQ(nullptr, s.GetPixels());
    EXPECT_EQ(0, s.LoadFromFile(dir.file("missing.bmp").c_str(), SK_TEXTURE));
    EXPECT_EQ(0, s.LoadViaPlugins(nullptr, "x.bmp", SK_TEXTURE));
}

TEST(SurfacePictures, SaveBmpDropsAlphaAndReadsBack) {
    testsupport::TempDir dir;
    CMemorySurface s;
    // At three bytes a pixel, 133 pixels take 399 bytes and need one byte of padding. An error
    // there would build up over 100 rows and move the pixel at (5, 0), which is in the last row of
    // the file.
    ASSERT_EQ(1, s.Create(133, 100, SK_TEXTURE));
    s.SetPixel(0, 99, 0x00123456);  // bottom-left: first bytes of the bits
    s.SetPixel(5, 0, 0xFF000001);
    const std::string path = dir.file("shot.bmp");
    ASSERT_EQ(1, s.SaveBmp(path.c_str()));
    std::string bytes = testsupport::ReadFile(path);
    ASSERT_GE(bytes.size(), 57u);
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    // Offset 54 is the 14-byte file header plus the 40-byte info header. Rows run bottom-up, so
    // pixel (0, 99) comes first, as B, G, R.
    EXPECT_EQ(0x56, uint8_t(bytes[54]));
    EXPECT_EQ(0x34, uint8_t(bytes[55]));
    EXPECT_EQ(0x12, uint8_t(bytes[56]));
    CMemorySurface back;
    ASSERT_EQ(1, back.LoadFromFile(path.c_str(), SK_TEXTURE));
    // The pixel was saved with alpha 0 and comes back opaque: the file carries no alpha and the
    // loader gives 0xFF to any colour but black.
    EXPECT_EQ(0xFF123456u, back.GetPixel(0, 99));
    EXPECT_EQ(0xFF000001u, back.GetPixel(5, 0));
    // Nothing wrote this pixel after Create, so the check also relies on new pixels having zero
    // colour.
    EXPECT_EQ(0x00000000u, back.GetPixel(1, 1));  // black reads back transparent
}

TEST(SurfaceAlpha, MaskFlagsMirrorFlipAndInvert) {
    CMemorySurface s;
    ASSERT_EQ(1, s.Create(3, 2, SK_TEXTURE));
    for (int i = 0; i < 6; i++)
        s.GetPixels()[i] = 0xFF102030;
    const uint8_t mask[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        int mirror, flip, invert;
        uint8_t topLeft, bottomRight;
    };
    // The mask rows are 1 2 3 and 4 5 6. Mirroring puts 3 at the top left and 4 at the bottom
    // right; flipping puts 4 and 3 there, which invert to 255 - 4 = 251 and 255 - 3 = 252.
    for (const Case& c :
         {Case{0, 0, 0, 1, 6}, Case{1, 1, 0, 6, 1}, Case{1, 0, 0, 3, 4}, Case{0, 1, 1, 251, 252}}) {
        // A new stream for each case starts reading at byte 0. The surface is reused, since each
        // load replaces all the alpha and must leave the colour alone.
        CFile f;
        ASSERT_EQ(1, f.OpenMemory(mask, sizeof mask));
        ASSERT_EQ(1, s.LoadAlphaFromStream(&f, c.mirror, c.flip, c.invert));
        EXPECT_EQ((uint32_t(c.topLeft) << 24) | 0x102030u, s.GetPixel(0, 0));
        EXPECT_EQ((uint32_t(c.bottomRight) << 24) | 0x102030u, s.GetPixel(2, 1));
    }
}

// A mask shorter than the surface would leave alpha undefined: it is refused and nothing changes.
TEST(SurfaceAlpha, ShortMaskIsRefused) {
    CMemorySurface s;
    ASSERT_EQ(1, s.Create(3, 2, SK_TEXTURE));
    for (int i = 0; i < 6; i++)
        s.GetPixels()[i] = 0x77102030;
    // Five bytes for six pixels. The loop below also checks the first five, so a load that writes
    // until the data runs out would fail.
    const uint8_t mask[5] = {1, 2, 3, 4, 5};
    CFile f;
    ASSERT_EQ(1, f.OpenMemory(mask, sizeof mask));
    EXPECT_EQ(0, s.LoadAlphaFromStream(&f, 0, 0, 0));
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(0x77102030u, s.GetPixels()[i]);
    EXPECT_EQ(0, s.LoadAlphaFromFile("no such mask.fil", 0, 0, 0));
}

TEST(SurfaceAlpha, MaskFromFileCopyAndClear) {
    testsupport::TempDir dir;
    // One byte per pixel in row order and no header, so 0x40 belongs to (1, 1).
    ASSERT_TRUE(testsupport::WriteFile(dir.file("FadeFilter01.fil"), std::string("\x10\x20\x30\x40", 4)));
    CMemorySurface a, b, c;
    ASSERT_EQ(1, a.Create(2, 2, SK_TEXTURE));
    ASSERT_EQ(1, b.Create(2, 2, SK_TEXTURE));
    ASSERT_EQ(1, c.Create(3, 2, SK_TEXTURE));
    for (int i = 0; i < 4; i++)
        b.GetPixels()[i] = 0xFFABCDEF;
    ASSERT_EQ(1, a.LoadAlphaFromFile(dir.file("FadeFilter01.fil").c_str(), 0, 0, 0));
    EXPECT_EQ(0x40000000u, a.GetPixel(1, 1));
    // A 2x2 surface does not copy to a 3x2 one: the sizes have to match.
    EXPECT_EQ(0, a.CopyAlphaTo(&c));
    // A released surface keeps its size but has no pixels to copy to or from.
    c.Release();
    // Recreated at the matching size, so that the two refusals below can only come from the
    // missing pixels.
    ASSERT_EQ(1, c.Create(2, 2, SK_TEXTURE));
    c.Release();
    EXPECT_EQ(0, a.CopyAlphaTo(&c));
    EXPECT_EQ(0, c.CopyAlphaTo(&a));
    ASSERT_EQ(1, a.CopyAlphaTo(&b));
    // Only the top byte changes: 0x10 comes from a, while ABCDEF stays from b.
    EXPECT_EQ(0x10ABCDEFu, b.GetPixel(0, 0));
    EXPECT_EQ(0x40ABCDEFu, b.GetPixel(1, 1));
    ASSERT_EQ(1, b.ClearAlpha());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0x00ABCDEFu, b.GetPixels()[i]);
}

// The classic walk, step by step, as the reference for the row-clipped one.
void NaiveScan(std::vector<EdgeRow>& t, int x1, int y1, int x2, int y2, int uf, int vf, int ut, int vt) {
    int64_t dx = x2 - x1, dy = y2 - y1, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    // At least one step, so an edge whose two ends coincide still touches its start and the
    // divisions below have no zero divisor.
    if (!ax) ax = 1;
    if (!ay) ay = 1;
    int64_t u = int64_t(uf) * 256, v = int64_t(vf) * 256;
    auto touch = [&](int64_t row, int64_t col) {
        // Rows outside the table are skipped, but the walk goes on stepping, so u and v are right
        // when it enters the table.
        if (row < 0 || row >= int64_t(t.size())) return;
        EdgeRow& e = t[row];
        // Both comparisons are strict: on an equal column the earlier u and v stay. One touch can
        // set both ends, as it does on a row still at 9999 / -9999.
        if (col < e.minX) e.minX = int32_t(col), e.uMin = int32_t(u), e.vMin = int32_t(v);
        if (col > e.maxX) e.maxX = int32_t(col), e.uMax = int32_t(u), e.vMax = int32_t(v);
    };
    if (ax >= ay) {
        int64_t du = dx ? ((ut - uf) * 256) / (dx < 0 ? -dx : dx) : 0,
                dv = dx ? ((vt - vf) * 256) / (dx < 0 ? -dx : dx) : 0;
        // The row is 16.16 fixed point and >> 16 rounds down: from y1 = 5 with dy = -1 over 4
        // columns the step is -16384 and the rows are 5, 4, 4, 4. The loop stops before the end
        // point.
        int64_t col = x1, row = int64_t(y1) * 65536, step = (dy * 65536) / ax;
        for (int64_t i = 0; i < ax; i++, col += sx, row += step, u += du, v += dv)
            touch(row >> 16, col);
    } else {
        // Reached only when ay > ax >= 1, so dy is at least 2 in size and needs no zero test.
        int64_t du = ((ut - uf) * 256) / ay, dv = ((vt - vf) * 256) / ay;
        int64_t row = y1, col = int64_t(x1) * 65536, step = (dx * 65536) / ay;
        for (int64_t i = 0; i < ay; i++, row += sy, col += step, u += du, v += dv)
            touch(row, col >> 16);
    }
}

TEST(SurfaceEdges, ScanVisitsStartPointsOnly) {
    CMemorySurface s;
    std::vector<EdgeRow> t(3, EdgeRow{9999, -9999, 0, 0, 0, 0});
    // An edge of no length must still mark its start point, and no other row.
    s.ScanQuadEdge(t.data(), 3, 0, 0, 0, 0, 5, 6, 5, 6);
    EXPECT_EQ(0, t[0].minX);
    EXPECT_EQ(0, t[0].maxX);
    EXPECT_EQ(5 * 256, t[0].uMin);
    EXPECT_EQ(9999, t[1].minX);
    t.assign(3, EdgeRow{9999, -9999, 0, 0, 0, 0});
    // u grows by 4 * 256 / 4 = 256 a column, so the last visited column, 3, holds 768. Column 4 is
    // the end point and is not visited.
    s.ScanQuadEdge(t.data(), 3, 0, 0, 4, 0, 0, 0, 4, 0);
    EXPECT_EQ(0, t[0].minX);
    EXPECT_EQ(3, t[0].maxX);
    EXPECT_EQ(3 * 256, t[0].uMax);
}

TEST(SurfaceEdges, RowClippedScanMatchesTheStepByStepWalk) {
    CMemorySurface s;
    // The fixed seed makes the trial number in a failure message reproducible.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 4000; trial++) {
        const int rows = 1 + rng() % 40;
        auto coord = [&](int range) { return int(rng() % (2 * range + 1)) - range; };
        // The table has at most 40 rows, so with coordinates up to 60 or 300 either way many edges
        // start, end or lie wholly outside it.
        int range = trial % 3 == 0 ? 300 : 60;
        int x1 = coord(range), y1 = coord(range), x2 = coord(range), y2 = coord(range);
        int uf = rng() % 64, vf = rng() % 64, ut = rng() % 64, vt = rng() % 64;
        std::vector<EdgeRow> want(rows, EdgeRow{9999, -9999, 0, 0, 0, 0}), got = want;
        // About a third of the rows start with arbitrary extents, the same in both tables, so
        // merging into rows already filled by another edge is compared as well.
        for (int k = 0; k < rows; k++)
            if (rng() % 3 == 0) want[k] = got[k] = EdgeRow{coord(20), coord(20), 1, 2, 3, 4};
        NaiveScan(want, x1, y1, x2, y2, uf, vf, ut, vt);
        s.ScanQuadEdge(got.data(), rows, x1, y1, x2, y2, uf, vf, ut, vt);
        for (int k = 0; k < rows; k++) {
            ASSERT_EQ(want[k].minX, got[k].minX) << trial << " row " << k;
            ASSERT_EQ(want[k].maxX, got[k].maxX) << trial << " row " << k;
            ASSERT_EQ(want[k].uMin, got[k].uMin) << trial << " row " << k;
            ASSERT_EQ(want[k].vMin, got[k].vMin) << trial << " row " << k;
            ASSERT_EQ(want[k].uMax, got[k].uMax) << trial << " row " << k;
            ASSERT_EQ(want[k].vMax, got[k].vMax) << trial << " row " << k;
        }
    }
}

// Corners far outside the surface: 64-bit values, and only the rows that exist are walked.
TEST(SurfaceEdges, FarEdgesNeitherOverflowNorHang) {
    CMemorySurface s;
    std::vector<EdgeRow> t(10, EdgeRow{9999, -9999, 0, 0, 0, 0});
    // The width of 4,000,000,000 does not fit in 32 bits, and visiting each column in turn would
    // take that many steps.
    s.ScanQuadEdge(t.data(), 10, -2000000000, -3, 2000000000, 12, 0, 0, 100, 0);
    s.ScanQuadEdge(t.data(), 10, 5, -2000000000, 6, 2000000000, 0, 0, 0, 100);
    // The steep second edge crosses all ten rows at column 5 or 6. A row it missed, if the first
    // edge missed it too, would still hold 9999 and -9999 and fail both checks.
    for (const EdgeRow& e : t) {
        EXPECT_LE(e.minX, 6);
        EXPECT_GE(e.maxX, 5);
    }
}

}  // namespace
