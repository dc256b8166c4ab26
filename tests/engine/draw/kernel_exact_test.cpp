// Every kernel of every kernel set against the per-channel reference, over random sources,
// destinations, levels and colours, with mirrored and flipped walks, partial blocks and clipping.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/draw/kernels.h"
#include "engine/draw/memory_surface.h"
#include "pixel_reference.h"
#include "tests/support/machine_skip.h"

namespace {

// The pointers are to the first pixel walked, not to the start of a surface. ds and ss are what a
// kernel adds after a row of w pixels to reach the next one, and cs is the source step per pixel.
// With a source 10 wide, w = 4 and cs = -1, the row has moved the source pointer back 4, so ss is
// 10 + 4 = 14.
struct BltArgs {
    uint32_t* d;
    const uint32_t* s;
    int w, h, ds, ss, cs;
    uint32_t param;
    int x, y;
};
// The source walk is given as tables: start is the source column of the first pixel, cols[i] is
// the step taken after pixel i, and rows holds one source row pointer per destination row. d and
// ds work as in BltArgs, and x, y is the dither anchor.
struct StretchArgs {
    uint32_t* d;
    int w, h, ds, start;
    const int* cols;
    const uint32_t* const* rows;
    uint32_t param;
    int x, y;
};
// Unlike the other two, d and s are the origins of whole surfaces, and dp and sp are full pitches
// in pixels. table has one entry per row of the clip, so entry 0 belongs to clip.top and not to
// row 0. The right and bottom of the clip are exclusive.
struct QuadArgs {
    uint32_t* d;
    const uint32_t* s;
    int dp, sp;
    const EdgeRow* table;
    Rect clip;
    uint32_t param;
};

enum Kind { OPAQUE, ALPHA, MASK };
// Decides both which values Params makes and how the parameter reaches the kernel: not at all, as
// a signed level, or as raw 32-bit colour.
enum ParamKind { NONE, LEVEL, COLOUR };

// Ties a kernel to its reference. kernel appears only in failure messages, while kind and op
// choose the formula in Reference, so a wrong op string compares the kernel with another kernel's
// formula. call hides the differing signatures behind one argument struct.
template <class Args>
struct Entry {
    const char* kernel;
    Kind kind;
    const char* op;
    ParamKind param;
    std::function<void(CSurface&, const Args&)> call;
};

// The name in the message is made from the same token as the call, so the two can't drift apart.
// The parameter is dropped, since these kernels take none.
#define B0(fn, kind, op)                                                                       \
    {                                                                                          \
#fn, kind, op, NONE,                                                                   \
            [](CSurface & k, const BltArgs& a) { k.fn(a.d, a.s, a.w, a.h, a.ds, a.ss, a.cs); } \
    }
// The level is carried as uint32_t and cast back here, so that a value stored as uint32_t(-300)
// reaches the kernel as -300 and its handling of levels below zero is tested.
#define BL(fn, kind, op)                                                                             \
    {                                                                                                \
#fn, kind, op, LEVEL,                                                                        \
            [](CSurface & k,                                                                         \
               const BltArgs&                                                                        \
                   a) { k.fn(a.d, a.s, a.w, a.h, a.ds, a.ss, a.cs, static_cast<int32_t>(a.param)); } \
    }
#define BC(fn, kind, op)                                                                                \
    {                                                                                                   \
#fn, kind, op, COLOUR,                                                                          \
            [](CSurface & k, const BltArgs& a) { k.fn(a.d, a.s, a.w, a.h, a.ds, a.ss, a.cs, a.param); } \
    }

// The list is a function-local static, built on the first call and shared by the runs of all
// kernel sets. It holds no pointer to a set: each call goes through the surface passed in, and so
// runs whichever set SetUp selected.
const std::vector<Entry<BltArgs>>& BltEntries() {
    static const std::vector<Entry<BltArgs>> entries = {
        B0(BltCopy, OPAQUE, "Copy"),
        BC(BltColor, OPAQUE, "Color"),
        B0(BltGray, OPAQUE, "Gray"),
        BC(BltHalfColor, OPAQUE, "HalfColor"),
        B0(BltInvert, OPAQUE, "Invert"),
        {"BltDither", OPAQUE, "Dither", LEVEL,
         [](CSurface& k, const BltArgs& a) {
             // Written out by hand because dithering takes the anchor as two more arguments, which
             // the macros don't pass on.
             k.BltDither(a.d, a.s, a.w, a.h, a.ds, a.ss, a.cs, static_cast<int32_t>(a.param), a.x, a.y);
         }},
        BL(BltDarken, OPAQUE, "Darken"),
        BL(BltLighten, OPAQUE, "Lighten"),
        B0(BltHalf, OPAQUE, "Half"),
        BL(BltBlend, OPAQUE, "Blend"),
        BL(BltAdd, OPAQUE, "Add"),
        BL(BltSub, OPAQUE, "Sub"),
        BC(BltGrayColor, OPAQUE, "GrayColor"),
        BC(BltMulColor, OPAQUE, "MulColor"),
        BC(BltScreenColor, OPAQUE, "ScreenColor"),
        BC(BltAddColor, OPAQUE, "AddColor"),
        BC(BltSubColor, OPAQUE, "SubColor"),
        B0(AlphaCopy, ALPHA, "Copy"),
        B0(AlphaCopyKeepDestAlpha, ALPHA, "CopyKeepDestAlpha"),
        BC(AlphaColor, ALPHA, "Color"),
        B0(AlphaGray, ALPHA, "Gray"),
        BC(AlphaHalfColor, ALPHA, "HalfColor"),
        B0(AlphaInvert, ALPHA, "Invert"),
        BL(AlphaBlend, ALPHA, "Blend"),
        BL(AlphaDarken, ALPHA, "Darken"),
        BL(AlphaLighten, ALPHA, "Lighten"),
        BL(AlphaShadow, ALPHA, "Shadow"),
        BC(AlphaGrayColor, ALPHA, "GrayColor"),
        BC(AlphaMulColor, ALPHA, "MulColor"),
        BC(AlphaScreenColor, ALPHA, "ScreenColor"),
        BL(MaskDarken, MASK, "Darken"),
        BL(MaskLighten, MASK, "Lighten"),
        BL(MaskBlend, MASK, "Blend"),
    };
    return entries;
}

// The same three shapes as the block macros, with the step table and row pointers in place of a
// source pointer and its strides.
#define S0(fn, kind, op)                                                                                   \
    {                                                                                                      \
#fn, kind, op, NONE,                                                                               \
            [](CSurface & k, const StretchArgs& a) { k.fn(a.d, a.w, a.h, a.ds, a.start, a.cols, a.rows); } \
    }
#define SL(fn, kind, op)                                                                                     \
    {                                                                                                        \
#fn, kind, op, LEVEL,                                                                                \
            [](CSurface & k,                                                                                 \
               const StretchArgs&                                                                            \
                   a) { k.fn(a.d, a.w, a.h, a.ds, a.start, a.cols, a.rows, static_cast<int32_t>(a.param)); } \
    }
#define SC(fn, kind, op)                                                                              \
    {                                                                                                 \
#fn, kind, op, COLOUR,                                                                        \
            [](CSurface & k,                                                                          \
               const StretchArgs& a) { k.fn(a.d, a.w, a.h, a.ds, a.start, a.cols, a.rows, a.param); } \
    }

// There are opaque and alpha entries here but no mask ones; the mask kernels are covered by the
// one-to-one list alone.
const std::vector<Entry<StretchArgs>>& StretchEntries() {
    static const std::vector<Entry<StretchArgs>> entries = {
        S0(StretchCopy, OPAQUE, "Copy"),
        SC(StretchColor, OPAQUE, "Color"),
        S0(StretchGray, OPAQUE, "Gray"),
        SC(StretchHalfColor, OPAQUE, "HalfColor"),
        S0(StretchInvert, OPAQUE, "Invert"),
        {"StretchDither", OPAQUE, "Dither", LEVEL,
         [](CSurface& k, const StretchArgs& a) {
             k.StretchDither(a.d, a.w, a.h, a.ds, a.start, a.cols, a.rows, static_cast<int32_t>(a.param), a.x,
                             a.y);
         }},
        SL(StretchDarken, OPAQUE, "Darken"),
        SL(StretchLighten, OPAQUE, "Lighten"),
        S0(StretchHalf, OPAQUE, "Half"),
        SL(StretchBlend, OPAQUE, "Blend"),
        SL(StretchAdd, OPAQUE, "Add"),
        SL(StretchSub, OPAQUE, "Sub"),
        SC(StretchGrayColor, OPAQUE, "GrayColor"),
        SC(StretchMulColor, OPAQUE, "MulColor"),
        SC(StretchScreenColor, OPAQUE, "ScreenColor"),
        SC(StretchAddColor, OPAQUE, "AddColor"),
        SC(StretchSubColor, OPAQUE, "SubColor"),
        S0(StretchAlphaCopy, ALPHA, "Copy"),
        SC(StretchAlphaColor, ALPHA, "Color"),
        S0(StretchAlphaGray, ALPHA, "Gray"),
        SC(StretchAlphaHalfColor, ALPHA, "HalfColor"),
        S0(StretchAlphaInvert, ALPHA, "Invert"),
        SL(StretchAlphaBlend, ALPHA, "Blend"),
        SL(StretchAlphaDarken, ALPHA, "Darken"),
        SL(StretchAlphaLighten, ALPHA, "Lighten"),
        SL(StretchAlphaShadow, ALPHA, "Shadow"),
        SC(StretchAlphaGrayColor, ALPHA, "GrayColor"),
        SC(StretchAlphaMulColor, ALPHA, "MulColor"),
        SC(StretchAlphaScreenColor, ALPHA, "ScreenColor"),
    };
    return entries;
}

// Quadrilateral kernels get the edge table and the clip instead of a width and height, so how much
// they draw is decided row by row from the table.
#define Q0(fn, kind, op)                                                                         \
    {                                                                                            \
#fn, kind, op, NONE,                                                                     \
            [](CSurface & k, const QuadArgs& a) { k.fn(a.d, a.s, a.dp, a.sp, a.table, a.clip); } \
    }
#define QL(fn, kind, op)                                                                              \
    {                                                                                                 \
#fn, kind, op, LEVEL,                                                                         \
            [](CSurface & k,                                                                          \
               const QuadArgs&                                                                        \
                   a) { k.fn(a.d, a.s, a.dp, a.sp, a.table, a.clip, static_cast<int32_t>(a.param)); } \
    }
#define QC(fn, kind, op)                                                                                  \
    {                                                                                                     \
#fn, kind, op, COLOUR,                                                                            \
            [](CSurface & k, const QuadArgs& a) { k.fn(a.d, a.s, a.dp, a.sp, a.table, a.clip, a.param); } \
    }

// No dither entry is listed, so the macros cover every kernel here and QuadArgs needs no anchor.
const std::vector<Entry<QuadArgs>>& QuadEntries() {
    static const std::vector<Entry<QuadArgs>> entries = {
        Q0(QuadCopy, OPAQUE, "Copy"),
        QC(QuadColor, OPAQUE, "Color"),
        Q0(QuadGray, OPAQUE, "Gray"),
        QC(QuadHalfColor, OPAQUE, "HalfColor"),
        Q0(QuadInvert, OPAQUE, "Invert"),
        QL(QuadDarken, OPAQUE, "Darken"),
        QL(QuadLighten, OPAQUE, "Lighten"),
        Q0(QuadHalf, OPAQUE, "Half"),
        QL(QuadBlend, OPAQUE, "Blend"),
        QL(QuadAdd, OPAQUE, "Add"),
        QL(QuadSub, OPAQUE, "Sub"),
        QC(QuadGrayColor, OPAQUE, "GrayColor"),
        QC(QuadMulColor, OPAQUE, "MulColor"),
        QC(QuadScreenColor, OPAQUE, "ScreenColor"),
        QC(QuadAddColor, OPAQUE, "AddColor"),
        QC(QuadSubColor, OPAQUE, "SubColor"),
        Q0(QuadAlphaCopy, ALPHA, "Copy"),
        QC(QuadAlphaColor, ALPHA, "Color"),
        Q0(QuadAlphaGray, ALPHA, "Gray"),
        QC(QuadAlphaHalfColor, ALPHA, "HalfColor"),
        Q0(QuadAlphaInvert, ALPHA, "Invert"),
        QL(QuadAlphaDarken, ALPHA, "Darken"),
        QL(QuadAlphaLighten, ALPHA, "Lighten"),
        QL(QuadAlphaBlend, ALPHA, "Blend"),
        QL(QuadAlphaShadow, ALPHA, "Shadow"),
        QC(QuadAlphaGrayColor, ALPHA, "GrayColor"),
        QC(QuadAlphaMulColor, ALPHA, "MulColor"),
        QC(QuadAlphaScreenColor, ALPHA, "ScreenColor"),
    };
    return entries;
}

// Turns an entry into a function of source pixel, destination pixel and position. The parameter is
// bound here, once per trial, and not passed per pixel. The family goes to the opaque and alpha
// formulas, so their results may depend on the form of the walk; the mask formulas take none.
ref::PixelFn Reference(Kind kind, const char* op, ref::Family family, uint32_t param) {
    switch (kind) {
        case OPAQUE:
            return ref::Opaque(op, family, param);
        case ALPHA:
            return ref::Alpha(op, family, param);
        case MASK:
            return ref::MaskOp(op, param);
    }
    // Reached only if kind holds a value outside the enum. The callers' ASSERT_TRUE on the
    // returned function then stops the test before it is called.
    return nullptr;
}

// Fixed values come first and random ones from the test's own generator after them, so adding a
// value or changing the number of draws shifts all the random data that follows in that test.
std::vector<uint32_t> Params(ParamKind kind, std::mt19937& rng) {
    // One dummy value, not an empty list: the callers loop over the result, and an empty list
    // would skip the kernel without a failure.
    if (kind == NONE) return {0};
    if (kind == LEVEL) {
        // Levels from well below 0 to well above 256, with neighbours on both sides of 0, 16, 128,
        // 240 and 256, where a shortcut or a clamp that is off by one would show.
        std::vector<uint32_t> v = {uint32_t(-300),
                                   uint32_t(-1),
                                   0,
                                   1,
                                   2,
                                   15,
                                   16,
                                   17,
                                   31,
                                   64,
                                   127,
                                   128,
                                   129,
                                   200,
                                   239,
                                   240,
                                   254,
                                   255,
                                   256,
                                   257,
                                   1000};
        // The modulus is 257 so that 256 itself can be drawn as well as 0 .. 255.
        for (int i = 0; i < 4; i++)
            v.push_back(rng() % 257);
        return v;
    }
    // Black, white with and without the top byte, each colour channel alone, and small unequal
    // channels that show up a swapped order.
    std::vector<uint32_t> v = {0,          0x00FFFFFF, 0xFFFFFFFF, 0x00FF0000,
                               0x0000FF00, 0x000000FF, 0x80808080, 0x00010203};
    for (int i = 0; i < 4; i++)
        v.push_back(rng());
    return v;
}

// Sources with the alpha patterns that matter: noise, only 0 and 255, runs of opaque and transparent
// pixels with soft edges, and fully opaque.
std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t n, int style) {
    // The callers raise style by one per trial, so the four patterns come round in turn. The
    // pattern governs alpha alone; the colour is noise in each of them, also under alpha 0, which
    // reveals a kernel that lets a transparent pixel's colour through.
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; i++) {
        uint32_t c = rng() & 0xFFFFFF;
        uint32_t a;
        switch (style % 4) {
            case 0:
                a = rng() & 0xFF;
                break;
            case 1:
                a = (rng() & 1) ? 255 : 0;
                break;
            case 2:
                // Runs are nine pixels long: indices 0 .. 8 are transparent, 9 .. 17 opaque, 18 ..
                // 26 random, then the cycle starts again. Nine is not a multiple of 4 or 8, so the
                // changes fall at different places within a group of pixels that a kernel handles
                // at once.
                a = (i / 9) % 3 == 0 ? 0 : ((i / 9) % 3 == 1 ? 255 : (rng() & 0xFF));
                break;
            default:
                a = 255;
                break;
        }
        // About one pixel in sixteen becomes pure white or black, values at which sums and
        // products reach their limits and which plain noise would rarely give in all three
        // channels. Its alpha is kept.
        if (rng() % 16 == 0) c = (rng() & 1) ? 0xFFFFFF : 0;
        v[i] = c | (a << 24);
    }
    return v;
}

// Pixels are compared as text so that a failed assertion prints both in hexadecimal, where the
// channels can be read off directly.
std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%08X", v);
    return b;
}

// The test parameter is the index of a kernel set, so each test body below runs once per set.
class KernelExact : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Selection fails where the processor can't run the set. The skip then keeps the test body
        // from running, which would otherwise test whichever set was selected before under the
        // wrong name.
        if (!draw::SelectKernels(GetParam()))
            ZERAL_SKIP_FOR_MACHINE() << "processor lacks " << draw::KernelSetName(GetParam());
    }
    // The selection outlives the fixture, so it is put back for the tests that follow. GoogleTest
    // calls TearDown after a skipped SetUp too.
    void TearDown() override { draw::SelectDefaultKernels(); }
    // Not created with a size: it serves as the object to call the kernels on, and the pixels come
    // from the tests' own vectors.
    CMemorySurface surface_;
};

// Each trial computes the expected picture from a copy of the destination with the per-pixel
// reference, lets the kernel draw into the original, and compares the two whole destinations.
// Pixels outside the block are compared too, so a write beyond its edges fails as well as a wrong
// colour.
TEST_P(KernelExact, OneToOneKernelsMatchReference) {
    // The seed is fixed for each set, so a failure comes back on the next run, while different
    // sets see different data.
    std::mt19937 rng(1234 + GetParam());
    int style = 0;
    for (const auto& e : BltEntries()) {
        for (uint32_t param : Params(e.param, rng)) {
            // style isn't reset per kernel or parameter, so the alpha patterns keep rotating
            // through the whole list.
            for (int trial = 0; trial < 2; trial++, style++) {
                const int SW = 1 + rng() % 30, SH = 1 + rng() % 12, DW = 1 + rng() % 30, DH = 1 + rng() % 12;
                std::vector<uint32_t> src = RandomPixels(rng, size_t(SW) * SH, style);
                std::vector<uint32_t> dst = RandomPixels(rng, size_t(DW) * DH, style + 1);
                // The block is at most as large as the smaller of the two surfaces, so the ranges
                // drawn below are never empty: each modulus is at least 1.
                const int w = 1 + rng() % std::min(SW, DW), h = 1 + rng() % std::min(SH, DH);
                const bool mirror = rng() & 1, flip = rng() & 1;
                // A mirrored walk starts at its right end, so it needs w - 1 pixels to its left.
                // With SW = 10 and w = 4 the start is 3 .. 9, and a walk from 3 ends on column 0;
                // unmirrored it is 0 .. 6, and a walk from 6 ends on column 9. Rows follow the
                // same rule.
                const int c0 = mirror ? w - 1 + rng() % (SW - w + 1) : rng() % (SW - w + 1);
                const int r0 = flip ? h - 1 + rng() % (SH - h + 1) : rng() % (SH - h + 1);
                const int dx = rng() % (DW - w + 1), dy = rng() % (DH - h + 1);
                const int cs = mirror ? -1 : 1, rs = flip ? -1 : 1;
                // The anchor ranges over -4 .. 3 and has nothing to do with dx and dy, so a kernel
                // must take the dither position from its arguments, with negative ones handled,
                // and can't derive it from the pointer.
                const int ax = int(rng() % 8) - 4, ay = int(rng() % 8) - 4;  // dither anchor
                BltArgs a{dst.data() + dy * DW + dx,
                          src.data() + r0 * SW + c0,
                          w,
                          h,
                          DW - w,
                          rs * SW - cs * w,
                          cs,
                          param,
                          ax,
                          ay};
                // Copied before the kernel runs, since the kernel writes straight into dst and the
                // blending formulas need the old destination.
                std::vector<uint32_t> want = dst;
                ref::PixelFn f = Reference(e.kind, e.op, ref::BLT, param);
                ASSERT_TRUE(f) << e.kernel;
                for (int j = 0; j < h; j++)
                    for (int i = 0; i < w; i++) {
                        // Indexed afresh from the start for each pixel instead of stepping a
                        // pointer, so an error in the strides given to the kernel can't be
                        // repeated here.
                        uint32_t s = src[(r0 + j * rs) * SW + c0 + i * cs];
                        uint32_t& d = want[(dy + j) * DW + dx + i];
                        d = f(s, d, ax + i, ay + j);
                    }
                e.call(surface_, a);
                for (size_t i = 0; i < dst.size(); i++)
                    ASSERT_EQ(Hex(want[i]), Hex(dst[i]))
                        << e.kernel << " param " << int32_t(param) << " at " << i % DW << "," << i / DW
                        << " area " << w << "x" << h << (mirror ? " mirrored" : "")
                        << (flip ? " flipped" : "");
            }
        }
    }
}

// Follows the same plan as the one-to-one test, but the source column and row of each pixel come
// from random tables, so neighbouring pixels may repeat, skip or go backwards.
TEST_P(KernelExact, StretchKernelsMatchReference) {
    std::mt19937 rng(777 + GetParam());
    int style = 0;
    for (const auto& e : StretchEntries()) {
        for (uint32_t param : Params(e.param, rng)) {
            // The third trial is wide with rows shown twice or more in a row, as an enlargement makes
            // them: rows longer than the kernel's pieces, and rows copied from the one before.
            for (int trial = 0; trial < 3; trial++, style++) {
                const bool wide = trial == 2;
                const int SW = 1 + rng() % (wide ? 400 : 20), SH = 1 + rng() % 10;
                const int DW = 1 + rng() % (wide ? 700 : 30), DH = 1 + rng() % 10;
                std::vector<uint32_t> src = RandomPixels(rng, size_t(SW) * SH, style);
                std::vector<uint32_t> dst = RandomPixels(rng, size_t(DW) * DH, style + 1);
                const int w = 1 + rng() % DW, h = 1 + rng() % DH;
                const int dx = rng() % (DW - w + 1), dy = rng() % (DH - h + 1);
                // A walk that stays on the source row: positions, then the steps between them.
                std::vector<int> pos(w), cols(w, 0);
                // pos holds the absolute columns for the reference, cols the differences for the
                // kernel.
                pos[0] = rng() % SW;
                for (int i = 1; i < w; i++) {
                    int step = int(rng() % 5) - 2;
                    // Steps of -2 .. 2 are clamped to the row, and the step stored is the one
                    // really taken. With SW = 5, a step of +2 from column 4 stays on 4 and is
                    // stored as 0. The last entry of cols stays 0, as no pixel follows it.
                    pos[i] = std::min(std::max(pos[i - 1] + step, 0), SW - 1);
                    cols[i - 1] = pos[i] - pos[i - 1];
                }
                std::vector<const uint32_t*> rows(h);
                std::vector<int> rowIndex(h);
                for (int j = 0; j < h; j++) {
                    // In the wide trial a row repeats the one above about two times in three.
                    // Repeated rows still get their own result, since the destination below
                    // differs: a kernel may reuse a row only where its formula ignores the
                    // destination and the position.
                    rowIndex[j] = wide && j > 0 && rng() % 3 ? rowIndex[j - 1] : int(rng() % SH);
                    rows[j] = src.data() + rowIndex[j] * SW;
                }
                const int ax = int(rng() % 8), ay = int(rng() % 8);
                StretchArgs a{
                    dst.data() + dy * DW + dx, w, h, DW - w, pos[0], cols.data(), rows.data(), param, ax, ay};
                std::vector<uint32_t> want = dst;
                ref::PixelFn f = Reference(e.kind, e.op, ref::STRETCH, param);
                ASSERT_TRUE(f) << e.kernel;
                for (int j = 0; j < h; j++)
                    for (int i = 0; i < w; i++) {
                        uint32_t& d = want[(dy + j) * DW + dx + i];
                        // Reads through pos and rowIndex, so the kernel's running sum of cols is
                        // checked against columns that were not summed again.
                        d = f(src[rowIndex[j] * SW + pos[i]], d, ax + i, ay + j);
                    }
                e.call(surface_, a);
                for (size_t i = 0; i < dst.size(); i++)
                    ASSERT_EQ(Hex(want[i]), Hex(dst[i]))
                        << e.kernel << " param " << int32_t(param) << " at " << i % DW << "," << i / DW;
            }
        }
    }
}

// Builds a random edge table directly, without any corner geometry, and walks each row's span in
// 24.8 fixed point as the kernels must, down to the rounding of the steps.
TEST_P(KernelExact, QuadKernelsMatchReference) {
    std::mt19937 rng(4321 + GetParam());
    int style = 0;
    for (const auto& e : QuadEntries()) {
        for (uint32_t param : Params(e.param, rng)) {
            for (int trial = 0; trial < 2; trial++, style++) {
                // The second trial is wide and tall: spans cross the kernel's tiles of rows and columns.
                const bool big = trial == 1;
                const int SW = 1 + rng() % 20, SH = 1 + rng() % 10;
                const int DW = 1 + rng() % (big ? 200 : 40), DH = 1 + rng() % (big ? 40 : 10);
                std::vector<uint32_t> src = RandomPixels(rng, size_t(SW) * SH, style);
                std::vector<uint32_t> dst = RandomPixels(rng, size_t(DW) * DH, style + 1);
                Rect clip;
                clip.left = rng() % DW;
                // Keeps the clip inside the destination and at least one pixel wide. With DW = 10
                // and left = 7, right is 8, 9 or 10. The kernels are given no surface size, so the
                // clip is all that bounds their writes.
                clip.right = clip.left + 1 + rng() % (DW - clip.left);
                clip.top = rng() % DH;
                clip.bottom = clip.top + 1 + rng() % (DH - clip.top);
                std::vector<EdgeRow> table(clip.bottom - clip.top);
                for (EdgeRow& r : table) {
                    if (rng() % 5 == 0) {
                        // A minimum above the maximum marks a row that the shape doesn't touch.
                        // About one row in five is like this, so empty rows occur between filled
                        // ones.
                        r = EdgeRow{9999, -9999, 0, 0, 0, 0};
                        continue;
                    }
                    // Starts run from 12 left of the clip to 5 past its right edge, which gives
                    // spans that are cut on either side, cross the whole clip, or miss it
                    // entirely.
                    r.minX = clip.left - 12 + int(rng() % (clip.right - clip.left + 18));
                    r.maxX = r.minX + int(rng() % (big ? 190 : 30));
                    // Texture positions have 8 fraction bits and reach at most (SW - 1) * 256, the
                    // last column: for SW = 20 that is 4864. Both ends are drawn independently, so
                    // a span may also read the source backwards.
                    r.uMin = rng() % (SW * 256 - 255);
                    r.uMax = rng() % (SW * 256 - 255);
                    r.vMin = rng() % (SH * 256 - 255);
                    r.vMax = rng() % (SH * 256 - 255);
                }
                QuadArgs a{dst.data(), src.data(), DW, SW, table.data(), clip, param};
                std::vector<uint32_t> want = dst;
                ref::PixelFn f = Reference(e.kind, e.op, ref::QUAD, param);
                ASSERT_TRUE(f) << e.kernel;
                for (int y = clip.top; y < clip.bottom; y++) {
                    const EdgeRow& r = table[y - clip.top];
                    if (r.minX > r.maxX) continue;
                    // maxX is inclusive, hence the + 1. Empty rows were skipped above, so n is at
                    // least 1 and the divisions below are defined.
                    int64_t n = int64_t(r.maxX) - r.minX + 1;
                    // The division truncates towards zero, so the walk can't pass its end point.
                    // With uMin = 0, uMax = 1000 and n = 3 the step is 333 and the positions are
                    // 0, 333 and 666.
                    int64_t du = (int64_t(r.uMax) - r.uMin) / n, dv = (int64_t(r.vMax) - r.vMin) / n;
                    int64_t x = r.minX, u = r.uMin, v = r.vMin;
                    // The step was derived from the full span before clipping, and the cut pixels
                    // are then skipped with it, so a clipped shape shows the same texels as an
                    // unclipped one. If the span ends left of the clip, x is already at or past
                    // end and nothing is read.
                    if (clip.left > x) {
                        u += (clip.left - x) * du;
                        v += (clip.left - x) * dv;
                        x = clip.left;
                    }
                    int64_t end = std::min<int64_t>(int64_t(r.maxX) + 1, clip.right);
                    // Half a texel is added so that the shift picks the nearest column: 0, 333 and
                    // 666 become 128, 461 and 794, which are columns 0, 1 and 3. The largest
                    // position, (SW - 1) * 256 + 128, still shifts down to SW - 1.
                    u += 128;
                    v += 128;
                    for (; x < end; x++, u += du, v += dv) {
                        uint32_t& d = want[y * DW + x];
                        d = f(src[(v >> 8) * SW + (u >> 8)], d, int(x), y);
                    }
                }
                e.call(surface_, a);
                for (size_t i = 0; i < dst.size(); i++)
                    ASSERT_EQ(Hex(want[i]), Hex(dst[i]))
                        << e.kernel << " param " << int32_t(param) << " at " << i % DW << "," << i / DW;
            }
        }
    }
}

// A fill is treated as a blit from a source of one colour: the reference formulas are the opaque
// ones, with the fill colour passed as the source pixel.
TEST_P(KernelExact, FillAndLineKernelsMatchReference) {
    std::mt19937 rng(99 + GetParam());
    struct FillEntry {
        const char* name;
        std::function<ref::PixelFn(uint32_t colour, int level)> reference;
        // One signature serves fills and lines: pixels, width, height, stride, colour, level and
        // dither position. Each wrapper drops what its kernel doesn't take. The stride is the full
        // row pitch here, not the remainder after a row as in BltArgs.
        std::function<void(CSurface&, uint32_t*, int, int, int, uint32_t, int, int, int)> call;
    };
    // The colour is ignored at this point because it arrives later as the source argument of the
    // returned function. The stretch family is named, so the fills must round as the stretch
    // formulas do.
    auto opaque = [](const char* op) {
        return
            [op](uint32_t, int level) { return ref::Opaque(op, ref::STRETCH, static_cast<uint32_t>(level)); };
    };
    const std::vector<FillEntry> fills = {
        {"FillSolid", opaque("Copy"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillSolid(p, w, h, st, c, l);
         }},
        {"FillDither", opaque("Dither"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int x, int y) {
             k.FillDither(p, w, h, st, c, l, x, y);
         }},
        {"FillHalf", opaque("Half"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillHalf(p, w, h, st, c, l);
         }},
        {"FillBlend", opaque("Blend"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillBlend(p, w, h, st, c, l);
         }},
        {"FillAdd", opaque("Add"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillAdd(p, w, h, st, c, l);
         }},
        {"FillSub", opaque("Sub"),
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillSub(p, w, h, st, c, l);
         }},
        {"FillInvert",
         [](uint32_t, int) -> ref::PixelFn { return [](uint32_t, uint32_t d, int, int) { return ~d; }; },
         [](CSurface& k, uint32_t* p, int w, int h, int st, uint32_t c, int l, int, int) {
             k.FillInvert(p, w, h, st, c, l);
         }},
        // Lines: one row (h = 1) or one column (w = 1) of the same formulas.
        {"HLineSolid", opaque("Copy"),
         [](CSurface& k, uint32_t* p, int w, int, int, uint32_t c, int l, int, int) {
             k.HLineSolid(p, w, c, l);
         }},
        {"HLineHalf", opaque("Half"),
         [](CSurface& k, uint32_t* p, int w, int, int, uint32_t c, int l, int, int) {
             k.HLineHalf(p, w, c, l);
         }},
        {"HLineBlend", opaque("Blend"),
         [](CSurface& k, uint32_t* p, int w, int, int, uint32_t c, int l, int, int) {
             k.HLineBlend(p, w, c, l);
         }},
        {"HLineAdd", opaque("Add"),
         [](CSurface& k, uint32_t* p, int w, int, int, uint32_t c, int l, int, int) {
             k.HLineAdd(p, w, c, l);
         }},
        {"HLineSub", opaque("Sub"),
         [](CSurface& k, uint32_t* p, int w, int, int, uint32_t c, int l, int, int) {
             k.HLineSub(p, w, c, l);
         }},
        {"VLineSolid", opaque("Copy"),
         [](CSurface& k, uint32_t* p, int, int h, int st, uint32_t c, int l, int, int) {
             k.VLineSolid(p, h, st, c, l);
         }},
        {"VLineHalf", opaque("Half"),
         [](CSurface& k, uint32_t* p, int, int h, int st, uint32_t c, int l, int, int) {
             k.VLineHalf(p, h, st, c, l);
         }},
        {"VLineBlend", opaque("Blend"),
         [](CSurface& k, uint32_t* p, int, int h, int st, uint32_t c, int l, int, int) {
             k.VLineBlend(p, h, st, c, l);
         }},
        {"VLineAdd", opaque("Add"),
         [](CSurface& k, uint32_t* p, int, int h, int st, uint32_t c, int l, int, int) {
             k.VLineAdd(p, h, st, c, l);
         }},
        {"VLineSub", opaque("Sub"),
         [](CSurface& k, uint32_t* p, int, int h, int st, uint32_t c, int l, int, int) {
             k.VLineSub(p, h, st, c, l);
         }},
    };
    int style = 0;
    for (const auto& e : fills) {
        // The first letter of the name tells lines from fills, so an entry for a line kernel must
        // start with H or V, and one for a fill with neither.
        const bool hline = e.name[0] == 'H', vline = e.name[0] == 'V';
        for (uint32_t level : Params(LEVEL, rng)) {
            for (uint32_t colour : {0u, 0xFFFFFFFFu, 0xFF000000u, uint32_t(rng()), uint32_t(rng())}) {
                const int DW = 1 + rng() % 30, DH = 1 + rng() % 10;
                std::vector<uint32_t> dst = RandomPixels(rng, size_t(DW) * DH, style++);
                int w = 1 + rng() % DW, h = 1 + rng() % DH;
                // Set before the position is drawn, so that a single row or column may lie
                // anywhere in the destination. Without it the reference would draw a full block
                // where a line kernel draws one line.
                if (hline) h = 1;
                if (vline) w = 1;
                const int dx = rng() % (DW - w + 1), dy = rng() % (DH - h + 1);
                std::vector<uint32_t> want = dst;
                ref::PixelFn f = e.reference(colour, static_cast<int32_t>(level));
                for (int j = 0; j < h; j++)
                    for (int i = 0; i < w; i++) {
                        uint32_t& d = want[(dy + j) * DW + dx + i];
                        // The same dx and dy go to the kernel below, so the dither pattern is tied
                        // to the position in the destination.
                        d = f(colour, d, dx + i, dy + j);
                    }
                e.call(surface_, dst.data() + dy * DW + dx, w, h, DW, colour, static_cast<int32_t>(level), dx,
                       dy);
                for (size_t i = 0; i < dst.size(); i++)
                    ASSERT_EQ(Hex(want[i]), Hex(dst[i]))
                        << e.name << " level " << int32_t(level) << " colour " << Hex(colour) << " at "
                        << i % DW << "," << i / DW;
            }
        }
    }
}

// The blur needs its own reference because a result depends on five source pixels and not on one.
// It ignores the destination's old contents.
TEST_P(KernelExact, BlurMatchesReference) {
    std::mt19937 rng(5 + GetParam());
    for (int trial = 0; trial < 60; trial++) {
        const int SW = 1 + rng() % 12, SH = 1 + rng() % 12;
        std::vector<uint32_t> src = RandomPixels(rng, size_t(SW) * SH, trial);
        // The constant background makes any pixel written outside the w by h corner visible in the
        // final comparison.
        std::vector<uint32_t> dst(size_t(SW) * SH, 0x12345678u);
        const int w = 1 + rng() % SW, h = 1 + rng() % SH;
        const bool mirror = rng() & 1, flip = rng() & 1;
        const int c0 = mirror ? w - 1 + rng() % (SW - w + 1) : rng() % (SW - w + 1);
        const int r0 = flip ? h - 1 + rng() % (SH - h + 1) : rng() % (SH - h + 1);
        const int cs = mirror ? -1 : 1, rs = flip ? -1 : 1;
        // Takes block coordinates and applies the mirror and flip, so the neighbours below are
        // neighbours in the walk.
        auto at = [&](int i, int j) { return src[(r0 + j * rs) * SW + c0 + i * cs]; };
        std::vector<uint32_t> want = dst;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                uint32_t c = at(i, j);
                // A neighbour missing at an edge is replaced by the one opposite, and by the
                // centre where the block is one pixel thick. The block's edge counts, not the
                // source's: pixels around the block are not read even where the source has them.
                uint32_t u = j > 0 ? at(i, j - 1) : (h > 1 ? at(i, j + 1) : c);
                uint32_t d = j < h - 1 ? at(i, j + 1) : (h > 1 ? at(i, j - 1) : c);
                uint32_t l = i > 0 ? at(i - 1, j) : (w > 1 ? at(i + 1, j) : c);
                uint32_t r = i < w - 1 ? at(i + 1, j) : (w > 1 ? at(i - 1, j) : c);
                int ch[3];
                // The centre weighs 4 and each neighbour 1, which adds up to 8, and the division
                // drops the fraction. A centre of 100 with neighbours 50, 60, 70 and 81 gives (400
                // + 261) / 8 = 82. Averaging in pairs would round differently and fail.
                for (int k = 0; k < 3; k++)
                    ch[k] =
                        (4 * ref::Ch(c, k) + ref::Ch(u, k) + ref::Ch(d, k) + ref::Ch(l, k) + ref::Ch(r, k)) /
                        8;
                want[j * SW + i] = ref::Make(ch[0], ch[1], ch[2], 0);
            }
        // The destination has the source's width, so SW - w is its skip per row, while the source
        // skip follows the mirror and flip as in the one-to-one test.
        surface_.BltBlur(dst.data(), src.data() + r0 * SW + c0, w, h, SW - w, rs * SW - cs * w, cs);
        ASSERT_EQ(want, dst) << "trial " << trial;
    }
}

// The ripple's displacement over rings, against a plain per-pixel walk of the same rule: random rings,
// directions and heights up to the margin (and beyond, so that the clamp to the source matters), both
// shades at the ends and between, a flat map, areas whose rows end in a short block, and rows longer
// than the kernel's pieces.
TEST_P(KernelExact, RingKernelsMatchReference) {
    std::mt19937 rng(555 + GetParam());
    for (int trial = 0; trial < 60; trial++) {
        const int margin = int(rng() % 6);
        const int w = trial % 6 == 5 ? 250 + int(rng() % 400) : 1 + int(rng() % 37), h = 1 + int(rng() % 9);
        // The map, source and destination each have a row pitch up to two larger than their width,
        // drawn separately, so a kernel that mixes them up or writes into the padding is found.
        const int stride = w + int(rng() % 3);
        // Mostly the capture with its margin on every side; sometimes a smaller one.
        const int SW = trial % 5 == 4 ? 1 + int(rng() % (w + 2 * margin)) : w + 2 * margin;
        const int SH = trial % 5 == 4 ? 1 + int(rng() % (h + 2 * margin)) : h + 2 * margin;
        const int SP = SW + int(rng() % 3), DP = w + int(rng() % 3);
        std::vector<uint32_t> src = RandomPixels(rng, size_t(SP) * SH, trial);
        std::vector<uint32_t> dst = RandomPixels(rng, size_t(DP) * h, trial + 1);
        const int rings = 1 + int(rng() % 20);
        std::vector<uint16_t> ring(size_t(stride) * h);
        std::vector<int16_t> ux(ring.size()), uy(ring.size());
        for (size_t i = 0; i < ring.size(); i++) {
            ring[i] = uint16_t(rng() % rings);
            // Direction components have 14 fraction bits: -16384 .. 16384 stands for -1 .. 1. The
            // two are drawn independently, so they need not form a vector of length one.
            ux[i] = int16_t(int(rng() % 32769) - 16384);
            uy[i] = int16_t(int(rng() % 32769) - 16384);
        }
        std::vector<int32_t> heights(static_cast<size_t>(rings));
        // Heights run from -(2 * margin + 1) to 2 * margin + 1, so -7 .. 7 for a margin of 3. The
        // far ones carry the sample out of the source and need the clamp.
        for (int32_t& d : heights)
            d = int32_t(rng() % (4 * margin + 3)) - (2 * margin + 1);
        const bool flat = trial % 7 == 3;
        const uint32_t k = trial % 3 == 0 ? 0u : trial % 3 == 1 ? 256u : uint32_t(rng() % 257);
        // A null height pointer stands for a flat map: nothing is displaced, and the kernel must
        // not look heights up although the ring and direction arrays are still given.
        const draw::RingMap map = {ring.data(), ux.data(), uy.data(), flat ? nullptr : heights.data(),
                                   stride};
        for (int lighten = 0; lighten < 2; lighten++) {
            // Both shades start from the same untouched destination, so the second isn't checked
            // against what the first drew.
            std::vector<uint32_t> want = dst, got = dst;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    int dx = 0, dy = 0;
                    if (!flat) {
                        const size_t i = size_t(y) * stride + x;
                        const int d = heights[ring[i]];
                        // The shift rounds downwards, for negative products too: d = 3 with ux =
                        // -8192 is -1.5 and gives -2, where a division would give -1. The kernels
                        // must round the same way.
                        dx = (d * ux[i]) >> 14;
                        dy = (d * uy[i]) >> 14;
                    }
                    // The margin is added because output pixel (0, 0) lies that far inside the
                    // source. The clamp comes after the displacement: with a margin of 3, x = 0
                    // and dx = -5 the column is -2, so 0 is read.
                    const int sx = std::clamp(x + margin + dx, 0, SW - 1);
                    // The vertical displacement is subtracted, so a positive uy with a positive
                    // height reads from further up.
                    const int sy = std::clamp(y + margin - dy, 0, SH - 1);
                    const uint32_t s = src[size_t(sy) * SP + sx];
                    uint32_t r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
                    if (lighten) {
                        // The product is shifted before it is added. With k = 128 a channel of 100
                        // gains 155 * 128 >> 8 = 77 and becomes 177; k = 0 leaves it alone and k =
                        // 256 gives exactly 255.
                        r += (255 - r) * k >> 8, g += (255 - g) * k >> 8, b += (255 - b) * k >> 8;
                    } else {
                        // With k = 128 a channel of 100 becomes 50; k = 256 leaves the colour
                        // alone here, and k = 0 gives black, the reverse of lightening.
                        r = r * k >> 8, g = g * k >> 8, b = b * k >> 8;
                    }
                    // Only the colour is shaded; the alpha comes from the source pixel unchanged,
                    // and nothing of the old destination remains.
                    want[size_t(y) * DP + x] = (s & 0xFF000000u) | (r << 16) | (g << 8) | b;
                }
            // These kernels are plain functions in the selected set's table and are not called
            // through a surface, so the lookup has to happen after SetUp has made its selection.
            draw::Kernels().ring[lighten ? draw::RING_LIGHTEN : draw::RING_DARKEN](
                got.data(), DP, src.data(), SP, SW, SH, w, h, margin, map, k);
            for (size_t i = 0; i < got.size(); i++)
                ASSERT_EQ(Hex(want[i]), Hex(got[i]))
                    << "trial " << trial << (lighten ? " lighten" : " darken") << " k " << k << " at "
                    << i % DP << "," << i / DP << " area " << w << "x" << h << (flat ? " flat" : "");
        }
    }
}

// The end of the range is exclusive, so the indices are 0 .. KernelSetCount() - 1 and a new set is
// tested without a change here.
INSTANTIATE_TEST_SUITE_P(Sets, KernelExact, ::testing::Range(0, draw::KernelSetCount()),
                         [](const ::testing::TestParamInfo<int>& set) {
                             // The set's name becomes part of the test name, so it must be unique
                             // among the sets and consist of letters, digits and underscores, as
                             // GoogleTest requires.
                             return std::string(draw::KernelSetName(set.param));
                         });

}  // namespace
