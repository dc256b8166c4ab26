// Worked cases of the draw-mode formulas, one pixel each, through the blits and fills: they pin the
// reference itself as much as the kernels.

#include <gtest/gtest.h>

#include <string>

#include "engine/draw/kernels.h"
#include "engine/draw/memory_surface.h"
#include "tests/support/machine_skip.h"

namespace {

// Draws one source pixel onto one destination pixel for each row of a table and compares the whole
// 32-bit result, alpha included. The family picks the surface call, while mode and param are
// handed to it unchanged. The fixture selects one kernel set before each test and restores the
// default afterwards, and the suite is instantiated once per set, so the sets must agree on the
// same numbers. A second test blurs a uniform area, where the colour must survive right up to the
// edges.
enum Family { BLT, ALPHA, MASK, STRETCH, STRETCH_ALPHA, FILL };

// param depends on the mode: a level for modes such as DM_BLEND or DM_SHADOW, a colour for the
// likes of DM_MULCOLOR, and 0 where the row needs neither. want is the destination pixel after the
// draw.
struct Case {
    const char* what;
    Family family;
    uint32_t mode;
    uint32_t param;
    uint32_t src;  // the fill colour for FILL
    uint32_t dst;
    uint32_t want;
};

// Rounding is what many rows pin down. "fill blend 64" takes 255 towards 0: -255 x 64 / 256 is
// -63.75, floored to -64, which leaves 191 (BF); cutting towards zero would give 192. "full add
// wraps alpha" adds FF and FF to 1FE and keeps FE, whereas in "fill add" the blue sum FF + 01
// stops at FF.
const Case kCases[] = {
    {"blend 128 is half", BLT, DM_BLEND, 128, 0xFF030303, 0xFF010101, 0x00010101},
    {"stretched blend 128 is lerp", STRETCH, DM_BLEND, 128, 0xFF030303, 0xFF010101, 0x00020202},
    {"lerp floors toward minus infinity", BLT, DM_BLEND, 255, 0xFF0A0A0A, 0xFF000000, 0x00090909},
    {"lerp floors up", BLT, DM_BLEND, 1, 0xFF0A0A0A, 0xFF000000, 0x00000000},
    {"darken 0 is transparent black", BLT, DM_DARKEN, 0, 0x00FFFFFF, 0xFF123456, 0x00000000},
    {"darken 255", BLT, DM_DARKEN, 255, 0xFFFFFFFF, 0, 0x00FEFEFE},
    {"lighten 128 keeps alpha", BLT, DM_LIGHTEN, 128, 0x80000000, 0, 0x807F7F7F},
    {"full add wraps alpha", BLT, DM_ADD, 256, 0xFF010203, 0xFF102030, 0xFE112233},
    {"scaled add keeps dest alpha", BLT, DM_ADD, 128, 0xFF020202, 0x7F101010, 0x7F111111},
    {"sub stops at 0", BLT, DM_SUB, 256, 0x00FF0101, 0x00100505, 0x00000404},
    {"subcolor 0 changes nothing", BLT, DM_SUBCOLOR, 0, 0xFFFFFFFF, 0xFF808080, 0xFF808080},
    {"subcolor white", BLT, DM_SUBCOLOR, 0xFFFFFF, 0xFF808080, 0xFFFFFFFF, 0xFF808080},
    {"mulcolor white", BLT, DM_MULCOLOR, 0xFFFFFF, 0xFFFFFFFF, 0, 0x00FEFEFE},
    {"screencolor white", BLT, DM_SCREENCOLOR, 0xFFFFFF, 0xFF102030, 0, 0xFFFFFFFF},
    {"addcolor 0 changes nothing", BLT, DM_ADDCOLOR, 0, 0xFFFFFFFF, 0x11223344, 0x11223344},
    {"addcolor white", BLT, DM_ADDCOLOR, 0xFFFFFF, 0xFF808080, 0xFF000000, 0xFF7F7F7F},
    {"stretched addcolor white adds all", STRETCH, DM_ADDCOLOR, 0xFFFFFF, 0xFF808080, 0xFF000000, 0xFF808080},
    {"invert opaque white", BLT, DM_INVERT, 0, 0xFFFFFFFF, 0x12345678, 0x00000000},
    {"gray", BLT, DM_GRAY, 0, 0xFF0A0B0D, 0, 0x000B0B0B},
    {"graycolor", BLT, DM_GRAYCOLOR, 0x800000, 0xFFFEFEFE, 0, 0x007F0000},
    {"halfcolor", BLT, DM_HALFCOLOR, 0xFF000000, 0x12345678, 0xFFFFFFFF, 0x007F7F7F},
    {"fill blend 64", FILL, DM_BLEND, 64, 0xFF000000, 0xFFFFFFFF, 0x00BFBFBF},
    {"fill half", FILL, DM_HALF, 0, 0xFF000000, 0xFFFFFFFF, 0x007F7F7F},
    {"fill add", FILL, DM_ADD, 256, 0x01010101, 0xFF0000FF, 0x000101FF},
    {"alpha copy 128", ALPHA, DM_COPY, 0, 0x80FFFFFF, 0xFF000000, 0x00808080},
    {"stretched alpha copy 128", STRETCH_ALPHA, DM_COPY, 0, 0x80FFFFFF, 0xFF000000, 0x007F7F7F},
    {"transparent white changes nothing", ALPHA, DM_COPY, 0, 0x00FFFFFF, 0x12345678, 0x12345678},
    {"transparent white, blend", ALPHA, DM_BLEND, 200, 0x00FFFFFF, 0x12345678, 0x12345678},
    {"transparent white, shadow", ALPHA, DM_SHADOW, 256, 0x00FFFFFF, 0x12345678, 0x12345678},
    {"opaque black copies", ALPHA, DM_COPY, 0, 0xFF000000, 0x12345678, 0xFF000000},
    {"alpha color keeps the colour's alpha", ALPHA, DM_COLOR, 0x00FFFFFF, 0xFF000000, 0xFF000000, 0x00FFFFFF},
    {"alpha blend 255 opaque", ALPHA, DM_BLEND, 255, 0xFF0A0A0A, 0xFF000000, 0x00090909},
    {"alpha blend 1 opaque does nothing", ALPHA, DM_BLEND, 1, 0xFF0A0A0A, 0xFF000000, 0xFF000000},
    {"shadow 256 opaque", ALPHA, DM_SHADOW, 256, 0xFF123456, 0xFFFFFFFF, 0x00000000},
    {"shadow 256 half", ALPHA, DM_SHADOW, 256, 0x80123456, 0xFFFFFFFF, 0x007E7E7E},
    {"shadow above 256 counts as 256", ALPHA, DM_SHADOW, 999, 0x80123456, 0xFFFFFFFF, 0x007E7E7E},
    {"alpha darken 0 draws black", ALPHA, DM_DARKEN, 0, 0xFF123456, 0xFFFFFFFF, 0x00000000},
    {"alpha lighten 256 draws white", ALPHA, DM_LIGHTEN, 256, 0xFF123456, 0xFF000000, 0x00FFFFFF},
    {"alpha half is the opaque half", ALPHA, DM_HALF, 0, 0x00020202, 0xFF040404, 0x00030303},
    {"mask blend 128, A 255", MASK, DM_BLEND, 128, 0xFF0A0A0A, 0xFF000000, 0x00090909},
    {"mask blend 128, A 0", MASK, DM_BLEND, 128, 0x000A0A0A, 0xFF000000, 0xFF000000},
    {"mask blend 256", MASK, DM_BLEND, 256, 0x000A0A0A, 0xFF000000, 0x000A0A0A},
    {"mask darken 64, A 128", MASK, DM_DARKEN, 64, 0x80FFFFFF, 0x12345678, 0x00000000},
    {"mask darken 64, A 228", MASK, DM_DARKEN, 64, 0xE4FFFFFF, 0x12345678, 0x00636363},
    {"mask lighten 255, A 255", MASK, DM_LIGHTEN, 255, 0xFF000000, 0, 0x00FFFFFF},
    {"mask copy draws nothing", MASK, DM_COPY, 0, 0xFF000000, 0x12345678, 0x12345678},
};

std::string Hex(uint32_t v) {
    // Eight digits and the terminating zero fit well within 16 bytes.
    char b[16];
    snprintf(b, sizeof b, "%08X", v);
    return b;
}

class DrawModeCases : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a set the processor lacks is
        // reported as skipped, not failed.
        if (!draw::SelectKernels(GetParam()))
            ZERAL_SKIP_FOR_MACHINE() << "processor lacks " << draw::KernelSetName(GetParam());
    }
    // The selection outlives the fixture, so without this the following tests would run on the
    // last set chosen. It runs after a skip too.
    void TearDown() override { draw::SelectDefaultKernels(); }
};

TEST_P(DrawModeCases, WorkedExamples) {
    for (const Case& c : kCases) {
        // New surfaces for each case keep one result from becoming the next case's input.
        CMemorySurface src, dst;
        ASSERT_EQ(1, src.Create(1, 1, SK_TEXTURE));
        ASSERT_EQ(1, dst.Create(1, 1, SK_TEXTURE));
        src.SetPixel(0, 0, c.src);
        dst.SetPixel(0, 0, c.dst);
        const Rect one{0, 0, 1, 1};
        switch (c.family) {
            // The plain blend at level 128 halves each side before adding: 3 and 1 give 1 + 0 = 1.
            case BLT:
                src.Blt(&dst, 0, 0, one, c.mode, c.param);
                break;
            // The rows with A = 0x80 fit a weight of 129: white over black gives 255 x 129 / 256 =
            // 128 (80), and a full shadow on white leaves 255 x 127 / 256 = 126 (7E). With A = 0
            // the destination keeps even its alpha.
            case ALPHA:
                src.AlphaBlt(&dst, 0, 0, one, c.mode, c.param);
                break;
            // The blend, darken and lighten rows fit a weight of A + 2 x param - 256, held between
            // 0 and 256. Darken 64 with A 228 gives 100, and 255 x 100 / 256 is 99 (63); with A
            // 128 the weight is 0 and the result black.
            case MASK:
                src.MaskBlt(&dst, 0, 0, one, c.mode, c.param);
                break;
            // Equal rectangles mean no scaling, yet the rounding differs from Blt: blend 128 of 3
            // over 1 gives 1 + (2 x 128 / 256) = 2, not 1.
            case STRETCH:
                src.StretchBlt(&dst, one, one, c.mode, c.param);
                break;
            // Here A = 0x80 counts as 128, so white over black gives 127 (7F), one less than
            // AlphaBlt.
            case STRETCH_ALPHA:
                src.StretchAlphaBlt(&dst, one, one, c.mode, c.param);
                break;
            case FILL:
                // The source surface plays no part: c.src is the fill colour itself.
                dst.FillRect(0, 0, 1, 1, c.src, c.mode, c.param);
                break;
        }
        // Comparing as hex text makes a failure print both pixels as eight digits, with each
        // channel readable.
        EXPECT_EQ(Hex(c.want), Hex(dst.GetPixel(0, 0))) << c.what;
    }
}

TEST_P(DrawModeCases, BlurOfAUniformAreaKeepsItsColour) {
    CMemorySurface src, dst;
    ASSERT_EQ(1, src.Create(9, 7, SK_TEXTURE));
    ASSERT_EQ(1, dst.Create(9, 7, SK_TEXTURE));
    // 63 is 9 x 7; the loops treat the pixels as one run, so they rely on rows that follow each
    // other without padding.
    for (int i = 0; i < 63; i++)
        src.GetPixels()[i] = 0xFF336699;
    // Mirroring cannot change a uniform picture, so the flag can be combined with the blur without
    // altering the expected colour. The alpha byte does change, from FF to 00.
    src.BltAll(&dst, 0, 0, DM_BLUR | DM_MIRROR, 0);
    for (int i = 0; i < 63; i++)
        EXPECT_EQ(0x00336699u, dst.GetPixels()[i]);
}

// Range leaves out its end, so the parameters are the set indices from 0 to the count minus one.
INSTANTIATE_TEST_SUITE_P(Sets, DrawModeCases, ::testing::Range(0, draw::KernelSetCount()),
                         [](const ::testing::TestParamInfo<int>& set) {
                             // The test framework needs these names to be unique and made of
                             // letters, digits or underscores, so a kernel set's name must keep to
                             // that.
                             return std::string(draw::KernelSetName(set.param));
                         });

}  // namespace
