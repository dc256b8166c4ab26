/*
 * Routes drawing calls on a CSurface to pixel kernels held in tables indexed by KernelOp. There
 * are four geometries, each with its own table: straight copies stepped through memory, scaled
 * copies driven by lookup tables, quads driven by an edge table, and flat fills. A method first
 * settles the levels or colours that have a cheaper answer, by returning or by passing on to a
 * copy or flat-colour sibling, then hands the rest to the Run helper of its geometry. Levels count
 * up to 256 as full strength. No pixel is touched, clipped or locked here, so pointers, sizes and
 * steps must already be right.
 */
#include <cstdint>

#include "engine/draw/kernels.h"
#include "engine/draw/surface.h"

// CSurface's kernel operations: the level and colour shortcuts of each draw mode are decided here,
// once per call; the general formula runs in the kernel set chosen for the processor.

using namespace draw;

namespace {

// The straight copies, Alpha and Mask ones included, pass through here; only the blur goes round
// it. op indexes the table without a range or null check, so a new op needs a filled blt slot in
// whichever kernel set is active. param means a colour for some ops and a level for others, and
// stays 0 for ops that take neither. Only the dither supplies x and y.
void RunBlt(KernelOp op, uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
            int colStep, uint32_t param = 0, int x = 0, int y = 0) {
    Kernels().blt[op](dst, src, width, height, dstStep, srcStep, colStep, param, x, y);
}
// There is no src pointer in this geometry: source pixels are reached through rowTable, an array
// of pixel pointers, with colTable and startCol passed along for the columns. The tables are const
// and only handed on, so they must stay alive until the call returns. param, x and y follow the
// same convention as in RunBlt.
void RunStretch(KernelOp op, uint32_t* dst, int width, int height, int dstStep, int startCol,
                const int* colTable, const uint32_t* const* rowTable, uint32_t param = 0, int x = 0,
                int y = 0) {
    Kernels().stretch[op](dst, width, height, dstStep, startCol, colTable, rowTable, param, x, y);
}
// A quad has no width or height; the edge table and the clip rectangle take their place. It also
// has no x and y, so an op that needs a position cannot be run through this helper as it stands.
void RunQuad(KernelOp op, uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
             const EdgeRow* table, const Rect& clip, uint32_t param = 0) {
    Kernels().quad[op](dst, src, dstPitch, srcPitch, table, clip, param);
}
// Colour has its own argument here, which leaves param free for the level, so a fill can carry
// both at once where a copy can carry only one. pitch is the value the Fill methods call step.
void RunFill(KernelOp op, uint32_t* first, int width, int height, int pitch, uint32_t colour,
             uint32_t param = 0, int x = 0, int y = 0) {
    Kernels().fill[op](first, width, height, pitch, colour, param, x, y);
}

}  // namespace

// Besides drawing plain copies, this is where the dither, darken, lighten, blend, screen and Mask
// methods end up when their level or colour changes nothing in the source. A change to what
// KOP_COPY writes therefore shows at the ends of those modes too.
void CSurface::BltCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                       int colStep) {
    RunBlt(KOP_COPY, dst, src, width, height, dstStep, srcStep, colStep);
}

// The colour travels in param. Unlike a fill, the source pointer still goes to the kernel. Darken
// and lighten rely on this method for their far ends, with black and white.
void CSurface::BltColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                        int colStep, uint32_t colour) {
    RunBlt(KOP_COLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::BltGray(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                       int colStep) {
    RunBlt(KOP_GRAY, dst, src, width, height, dstStep, srcStep, colStep);
}

void CSurface::BltHalfColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_HALFCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::BltInvert(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep) {
    RunBlt(KOP_INVERT, dst, src, width, height, dstStep, srcStep, colStep);
}

// Uses a coarser scale than the other level modes: the decision is made on sixteenths of the
// level, and full strength is reached at 240 rather than 256.
void CSurface::BltDither(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep, int level, int x, int y) {
    // Level 15 gives k = 0 and draws nothing, 16 gives 1 and 239 gives 14, which both run the
    // kernel, and 240 gives 15, which is a plain copy. Negative levels shift to a negative k and
    // also draw nothing.
    int k = level >> 4;
    if (k <= 0) return;
    if (k >= 15) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    // The kernel receives the full level, not k, so it does its own reduction, and it sees 16 to
    // 239 only. This is the one straight copy that passes x and y on.
    RunBlt(KOP_DITHER, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level), x,
           y);
}

// The level is how much of the source survives: 256 or more is the unchanged picture and 0 or less
// is black. Note that 0 does draw here, whereas it leaves the destination alone in blend, add and
// subtract.
void CSurface::BltDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep, int level) {
    if (level <= 0) return BltColor(dst, src, width, height, dstStep, srcStep, colStep, 0);
    if (level >= 256) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    // The two tests above leave 1 to 255, so the cast to unsigned cannot turn a negative level
    // into a huge one. The same holds for the other guarded casts below.
    RunBlt(KOP_DARKEN, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

// Runs opposite to BltDarken: level 0 is the unchanged picture and 256 is white. The white is
// 0x00FFFFFF, with the top byte clear, so a kernel that stores the colour as given stores a zero
// there.
void CSurface::BltLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, int level) {
    if (level <= 0) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    if (level >= 256) return BltColor(dst, src, width, height, dstStep, srcStep, colStep, 0x00FFFFFF);
    RunBlt(KOP_LIGHTEN, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

void CSurface::BltHalf(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                       int colStep) {
    RunBlt(KOP_HALF, dst, src, width, height, dstStep, srcStep, colStep);
}

// Here the level weighs the picture against the destination, so 0 or less returns without a write
// and 256 or more is a copy.
void CSurface::BltBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                        int colStep, int level) {
    if (level <= 0) return;
    if (level >= 256) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    // An even mix has its own kernel that takes no level, so KOP_BLEND never gets 128 from this
    // method. If the rounding of KOP_HALF or KOP_BLEND changes, check that levels 127, 128 and 129
    // still step evenly.
    if (level == 128) return BltHalf(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_BLEND, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

// Nothing is added at level 0, so the method returns early. Full strength cannot fall back on
// BltCopy, as blending does, because the destination still takes part in the result.
void CSurface::BltAdd(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                      int colStep, int level) {
    if (level <= 0) return;
    // The full-strength op is a separate kernel and gets param 0, so it must not read a level from
    // it. Level 300 ends here just as 256 does.
    if (level >= 256) return RunBlt(KOP_ADD_FULL, dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_ADD, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

// Guards match BltAdd: 0 or less leaves the destination alone, 256 or more runs the kernel without
// a level, and 1 to 255 goes through param.
void CSurface::BltSub(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                      int colStep, int level) {
    if (level <= 0) return;
    if (level >= 256) return RunBlt(KOP_SUB_FULL, dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_SUB, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

void CSurface::BltGrayColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_GRAYCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::BltMulColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_MULCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

// Screening with black leaves the source as it is, hence the copy. The test covers all 32 bits: 0
// takes the shortcut, but 0xFF000000 does not and runs the kernel.
void CSurface::BltScreenColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, uint32_t colour) {
    if (colour == 0) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_SCREENCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

// A zero colour returns without drawing, while BltScreenColor draws a copy for the same value. The
// two shortcuts are therefore not interchangeable. As there, a colour with only its top byte set
// is not zero and reaches the kernel.
void CSurface::BltAddColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, uint32_t colour) {
    if (colour == 0) return;
    RunBlt(KOP_ADDCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

// Has no test for zero, unlike BltAddColor, so KOP_SUBCOLOR is also run with a colour of 0. Do not
// assume in the kernel that the colour is nonzero.
void CSurface::BltSubColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_SUBCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::BltBlur(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                       int colStep) {
    // Blur is a single function in the kernel set, not an entry in the blt table, so it has no
    // KernelOp. It is called with the same argument order as the blt kernels, and the three zeros
    // stand in the places of param, x and y.
    Kernels().blur(dst, src, width, height, dstStep, srcStep, colStep, 0, 0, 0);
}

// The stretch counterpart of BltCopy, and the full-strength end of the stretch modes that reduce
// to a copy. The scaling is already laid down in the tables, so width and height are passed on
// untouched.
void CSurface::StretchCopy(uint32_t* dst, int width, int height, int dstStep, int startCol,
                           const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_COPY, dst, width, height, dstStep, startCol, colTable, rowTable);
}

void CSurface::StretchColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                            const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_COLOR, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchGray(uint32_t* dst, int width, int height, int dstStep, int startCol,
                           const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_GRAY, dst, width, height, dstStep, startCol, colTable, rowTable);
}

void CSurface::StretchHalfColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_HALFCOLOR, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchInvert(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_INVERT, dst, width, height, dstStep, startCol, colTable, rowTable);
}

// Same thresholds as BltDither: below 16 nothing is drawn, and from 240 on it is a plain stretch.
// For example, level 100 gives k = 6 and calls the kernel with 100, not 6.
void CSurface::StretchDither(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable, int level, int x, int y) {
    int k = level >> 4;
    if (k <= 0) return;
    if (k >= 15) return StretchCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_DITHER, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level), x, y);
}

// Ends as BltDarken does, but within the stretch family: black through StretchColor at 0,
// StretchCopy at 256. Keeping to the same family matters because only these methods take the row
// and column tables.
void CSurface::StretchDarken(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return StretchColor(dst, width, height, dstStep, startCol, colTable, rowTable, 0);
    if (level >= 256) return StretchCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_DARKEN, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

// Mirror of StretchDarken: level 0 copies and 256 gives white, so swapping the two guards would
// turn one mode into the other at its ends.
void CSurface::StretchLighten(uint32_t* dst, int width, int height, int dstStep, int startCol,
                              const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return StretchCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    if (level >= 256)
        return StretchColor(dst, width, height, dstStep, startCol, colTable, rowTable, 0x00FFFFFF);
    RunStretch(KOP_LIGHTEN, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

void CSurface::StretchHalf(uint32_t* dst, int width, int height, int dstStep, int startCol,
                           const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_HALF, dst, width, height, dstStep, startCol, colTable, rowTable);
}

// Has no branch for 128, unlike BltBlend and QuadBlend. A half-strength stretch blend runs
// KOP_BLEND with 128, so the stretch kernel has to handle that level itself.
void CSurface::StretchBlend(uint32_t* dst, int width, int height, int dstStep, int startCol,
                            const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return;
    if (level >= 256) return StretchCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_BLEND, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

// Full strength calls RunStretch directly with KOP_ADD_FULL, since there is no sibling method for
// it. Levels 1 to 255 are passed in param.
void CSurface::StretchAdd(uint32_t* dst, int width, int height, int dstStep, int startCol,
                          const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return;
    if (level >= 256)
        return RunStretch(KOP_ADD_FULL, dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_ADD, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

void CSurface::StretchSub(uint32_t* dst, int width, int height, int dstStep, int startCol,
                          const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return;
    if (level >= 256)
        return RunStretch(KOP_SUB_FULL, dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_SUB, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

void CSurface::StretchGrayColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_GRAYCOLOR, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchMulColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_MULCOLOR, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

// Colour 0 gives the plain stretch, by the same rule as BltScreenColor.
void CSurface::StretchScreenColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    if (colour == 0) return StretchCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_SCREENCOLOR, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchAddColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    if (colour == 0) return;
    // Stretching picks KOP_ADDCOLOR_PLUS1, where the straight and quad forms pick KOP_ADDCOLOR. Do
    // not swap the ops for the sake of symmetry: the stretch table needs a filled slot for the op,
    // and the output may differ.
    RunStretch(KOP_ADDCOLOR_PLUS1, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

// Also uses a PLUS1 op, unlike BltSubColor and QuadSubColor. A zero colour is not filtered out and
// reaches the kernel.
void CSurface::StretchSubColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_SUBCOLOR_PLUS1, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

// Takes pitches for both buffers, in the order destination then source. Both are plain ints, so
// the compiler will not catch a swap. Darken, lighten and blend end here when the picture is to
// appear unchanged.
void CSurface::QuadCopy(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                        const Rect& clip) {
    RunQuad(KOP_COPY, dst, src, dstPitch, srcPitch, table, clip);
}

void CSurface::QuadColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                         const Rect& clip, uint32_t colour) {
    RunQuad(KOP_COLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadGray(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                        const Rect& clip) {
    RunQuad(KOP_GRAY, dst, src, dstPitch, srcPitch, table, clip);
}

void CSurface::QuadHalfColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                             const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_HALFCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadInvert(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                          const EdgeRow* table, const Rect& clip) {
    RunQuad(KOP_INVERT, dst, src, dstPitch, srcPitch, table, clip);
}

// Level 0 still draws the quad, in black through QuadColor, and 256 draws it unchanged. The edge
// table and clip go to the sibling as they came, so the shape is given to the kernel the same way
// at every level.
void CSurface::QuadDarken(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                          const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return QuadColor(dst, src, dstPitch, srcPitch, table, clip, 0);
    if (level >= 256) return QuadCopy(dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_DARKEN, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

void CSurface::QuadLighten(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                           const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return QuadCopy(dst, src, dstPitch, srcPitch, table, clip);
    if (level >= 256) return QuadColor(dst, src, dstPitch, srcPitch, table, clip, 0x00FFFFFF);
    RunQuad(KOP_LIGHTEN, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

void CSurface::QuadHalf(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                        const Rect& clip) {
    RunQuad(KOP_HALF, dst, src, dstPitch, srcPitch, table, clip);
}

// Keeps the shortcut for 128 that BltBlend has, so levels 1 to 127 and 129 to 255 reach KOP_BLEND.
void CSurface::QuadBlend(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                         const Rect& clip, int level) {
    if (level <= 0) return;
    if (level >= 256) return QuadCopy(dst, src, dstPitch, srcPitch, table, clip);
    if (level == 128) return QuadHalf(dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_BLEND, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

// Returns before the edge table is looked at when the level is 0 or less; from 256 up the level is
// dropped in favour of KOP_ADD_FULL.
void CSurface::QuadAdd(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                       const Rect& clip, int level) {
    if (level <= 0) return;
    if (level >= 256) return RunQuad(KOP_ADD_FULL, dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_ADD, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

void CSurface::QuadSub(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                       const Rect& clip, int level) {
    if (level <= 0) return;
    if (level >= 256) return RunQuad(KOP_SUB_FULL, dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_SUB, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

void CSurface::QuadGrayColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                             const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_GRAYCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadMulColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_MULCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

// Colour 0 has no shortcut to QuadCopy here, although the straight and stretch forms have one, so
// the quad kernel must itself give the right picture for black.
void CSurface::QuadScreenColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_SCREENCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadAddColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip, uint32_t colour) {
    if (colour == 0) return;
    RunQuad(KOP_ADDCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadSubColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_SUBCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

// The Alpha methods form a family of their own ops in the same blt table. Their full-strength
// shortcuts come back to this method and not to BltCopy, which runs a different kernel.
void CSurface::AlphaCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep) {
    RunBlt(KOP_ALPHA_COPY, dst, src, width, height, dstStep, srcStep, colStep);
}

// A separate op rather than a flag on AlphaCopy. No level shortcut leads here, so callers who want
// this treatment of the destination have to ask for it by name.
void CSurface::AlphaCopyKeepDestAlpha(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                      int srcStep, int colStep) {
    RunBlt(KOP_ALPHA_COPY_KEEP_DEST_ALPHA, dst, src, width, height, dstStep, srcStep, colStep);
}

void CSurface::AlphaColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, uint32_t colour) {
    RunBlt(KOP_ALPHA_COLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::AlphaGray(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep) {
    RunBlt(KOP_ALPHA_GRAY, dst, src, width, height, dstStep, srcStep, colStep);
}

void CSurface::AlphaHalfColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_ALPHA_HALFCOLOR, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::AlphaInvert(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep) {
    RunBlt(KOP_ALPHA_INVERT, dst, src, width, height, dstStep, srcStep, colStep);
}

// An even mix gets no special case, so KOP_ALPHA_BLEND is called with 128 as with any other level
// between 1 and 255.
void CSurface::AlphaBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, int level) {
    if (level <= 0) return;
    if (level >= 256) return AlphaCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_ALPHA_BLEND, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

// Both ends stay inside the Alpha family. Sending level 0 to BltColor instead of AlphaColor would
// run the kernel of the other family for that one level.
void CSurface::AlphaDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level) {
    if (level <= 0) return AlphaColor(dst, src, width, height, dstStep, srcStep, colStep, 0);
    if (level >= 256) return AlphaCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_ALPHA_DARKEN, dst, src, width, height, dstStep, srcStep, colStep,
           static_cast<uint32_t>(level));
}

// The reverse of AlphaDarken: 0 is the picture as it is, 256 and above is white through
// AlphaColor.
void CSurface::AlphaLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, int level) {
    if (level <= 0) return AlphaCopy(dst, src, width, height, dstStep, srcStep, colStep);
    if (level >= 256) return AlphaColor(dst, src, width, height, dstStep, srcStep, colStep, 0x00FFFFFF);
    RunBlt(KOP_ALPHA_LIGHTEN, dst, src, width, height, dstStep, srcStep, colStep,
           static_cast<uint32_t>(level));
}

// Full strength has no simpler equivalent here, so the level is clamped instead of redirected: 300
// becomes 256. The shadow kernel must therefore accept 1 to 256, one more than the kernels whose
// callers branch off at 256.
void CSurface::AlphaShadow(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level) {
    if (level <= 0) return;
    RunBlt(KOP_ALPHA_SHADOW, dst, src, width, height, dstStep, srcStep, colStep,
           static_cast<uint32_t>(level > 256 ? 256 : level));
}

// Gray-colour, multiply and screen use the ops ending in _256 in all three geometries of the Alpha
// family, while flat colour and half colour do so only when stretched.
void CSurface::AlphaGrayColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_ALPHA_GRAYCOLOR_256, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

void CSurface::AlphaMulColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, uint32_t colour) {
    RunBlt(KOP_ALPHA_MULCOLOR_256, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

// The zero colour falls back to AlphaCopy, whose op has no _256 ending, so black and near-black
// colours are drawn by different kernels.
void CSurface::AlphaScreenColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                int srcStep, int colStep, uint32_t colour) {
    if (colour == 0) return AlphaCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_ALPHA_SCREENCOLOR_256, dst, src, width, height, dstStep, srcStep, colStep, colour);
}

// Runs KOP_ALPHA_COPY_256, whereas AlphaCopy and QuadAlphaCopy run KOP_ALPHA_COPY. The op
// therefore cannot be guessed from the method name when a kernel is changed; look up the one each
// geometry asks for.
void CSurface::StretchAlphaCopy(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_ALPHA_COPY_256, dst, width, height, dstStep, startCol, colTable, rowTable);
}

void CSurface::StretchAlphaColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                 const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_ALPHA_COLOR_256, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchAlphaGray(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_ALPHA_GRAY, dst, width, height, dstStep, startCol, colTable, rowTable);
}

void CSurface::StretchAlphaHalfColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                     const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_ALPHA_HALFCOLOR_256, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchAlphaInvert(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable) {
    RunStretch(KOP_ALPHA_INVERT, dst, width, height, dstStep, startCol, colTable, rowTable);
}

// At 256 and above this becomes StretchAlphaCopy and so moves from KOP_ALPHA_BLEND to a _256 op.
// Compare levels 255 and 256 when either kernel is edited, as that is where the kernel changes.
void CSurface::StretchAlphaBlend(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                 const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return;
    if (level >= 256) return StretchAlphaCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_ALPHA_BLEND, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

// Level 0 goes through StretchAlphaColor with black and 256 through StretchAlphaCopy, both of them
// _256 ops, while the levels between use KOP_ALPHA_DARKEN.
void CSurface::StretchAlphaDarken(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return StretchAlphaColor(dst, width, height, dstStep, startCol, colTable, rowTable, 0);
    if (level >= 256) return StretchAlphaCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_ALPHA_DARKEN, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

void CSurface::StretchAlphaLighten(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                   const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return StretchAlphaCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    if (level >= 256)
        return StretchAlphaColor(dst, width, height, dstStep, startCol, colTable, rowTable, 0x00FFFFFF);
    RunStretch(KOP_ALPHA_LIGHTEN, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level));
}

// Clamps as AlphaShadow does, so the stretch kernel also has to take 256 as a real level.
void CSurface::StretchAlphaShadow(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable, int level) {
    if (level <= 0) return;
    RunStretch(KOP_ALPHA_SHADOW, dst, width, height, dstStep, startCol, colTable, rowTable,
               static_cast<uint32_t>(level > 256 ? 256 : level));
}

void CSurface::StretchAlphaGrayColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                     const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_ALPHA_GRAYCOLOR_256, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchAlphaMulColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                    const int* colTable, const uint32_t* const* rowTable, uint32_t colour) {
    RunStretch(KOP_ALPHA_MULCOLOR_256, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

void CSurface::StretchAlphaScreenColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                       const int* colTable, const uint32_t* const* rowTable,
                                       uint32_t colour) {
    if (colour == 0) return StretchAlphaCopy(dst, width, height, dstStep, startCol, colTable, rowTable);
    RunStretch(KOP_ALPHA_SCREENCOLOR_256, dst, width, height, dstStep, startCol, colTable, rowTable, colour);
}

// Uses the op without the _256 ending, as the straight form does. It is also the full-strength end
// of the quad blend and darken, and the zero end of lighten.
void CSurface::QuadAlphaCopy(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                             const EdgeRow* table, const Rect& clip) {
    RunQuad(KOP_ALPHA_COPY, dst, src, dstPitch, srcPitch, table, clip);
}

void CSurface::QuadAlphaColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                              const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_ALPHA_COLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadAlphaGray(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                             const EdgeRow* table, const Rect& clip) {
    RunQuad(KOP_ALPHA_GRAY, dst, src, dstPitch, srcPitch, table, clip);
}

void CSurface::QuadAlphaHalfColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                  const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_ALPHA_HALFCOLOR, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadAlphaInvert(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip) {
    RunQuad(KOP_ALPHA_INVERT, dst, src, dstPitch, srcPitch, table, clip);
}

void CSurface::QuadAlphaBlend(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                              const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return;
    if (level >= 256) return QuadAlphaCopy(dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_ALPHA_BLEND, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

void CSurface::QuadAlphaDarken(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return QuadAlphaColor(dst, src, dstPitch, srcPitch, table, clip, 0);
    if (level >= 256) return QuadAlphaCopy(dst, src, dstPitch, srcPitch, table, clip);
    RunQuad(KOP_ALPHA_DARKEN, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

// Level 0 or less is the unchanged quad and 256 or more is white; the order of the tests does not
// matter, since no level meets both.
void CSurface::QuadAlphaLighten(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return QuadAlphaCopy(dst, src, dstPitch, srcPitch, table, clip);
    if (level >= 256) return QuadAlphaColor(dst, src, dstPitch, srcPitch, table, clip, 0x00FFFFFF);
    RunQuad(KOP_ALPHA_LIGHTEN, dst, src, dstPitch, srcPitch, table, clip, static_cast<uint32_t>(level));
}

// Same clamp as the other two shadow forms: 0 or less draws nothing, and anything above 256 is
// passed on as 256.
void CSurface::QuadAlphaShadow(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip, int level) {
    if (level <= 0) return;
    RunQuad(KOP_ALPHA_SHADOW, dst, src, dstPitch, srcPitch, table, clip,
            static_cast<uint32_t>(level > 256 ? 256 : level));
}

void CSurface::QuadAlphaGrayColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                  const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_ALPHA_GRAYCOLOR_256, dst, src, dstPitch, srcPitch, table, clip, colour);
}

void CSurface::QuadAlphaMulColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                 const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_ALPHA_MULCOLOR_256, dst, src, dstPitch, srcPitch, table, clip, colour);
}

// Colour 0 goes to the kernel like any other, as in QuadScreenColor; only the straight and stretch
// forms turn it into a copy.
void CSurface::QuadAlphaScreenColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                    const EdgeRow* table, const Rect& clip, uint32_t colour) {
    RunQuad(KOP_ALPHA_SCREENCOLOR_256, dst, src, dstPitch, srcPitch, table, clip, colour);
}

// Only levels 1 to 255 use the Mask kernel. The ends go to BltColor and BltCopy, not to Mask or
// Alpha siblings, so a change to those two also alters this mode at its limits.
void CSurface::MaskDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, int level) {
    if (level <= 0) return BltColor(dst, src, width, height, dstStep, srcStep, colStep, 0);
    if (level >= 256) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_MASK_DARKEN, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

void CSurface::MaskLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level) {
    if (level <= 0) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    if (level >= 256) return BltColor(dst, src, width, height, dstStep, srcStep, colStep, 0x00FFFFFF);
    RunBlt(KOP_MASK_LIGHTEN, dst, src, width, height, dstStep, srcStep, colStep,
           static_cast<uint32_t>(level));
}

// As in the other Mask methods, full strength is an ordinary BltCopy. Level 128 is not sent to
// BltHalf, which belongs to a different kernel, and runs KOP_MASK_BLEND.
void CSurface::MaskBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep, int level) {
    if (level <= 0) return;
    if (level >= 256) return BltCopy(dst, src, width, height, dstStep, srcStep, colStep);
    RunBlt(KOP_MASK_BLEND, dst, src, width, height, dstStep, srcStep, colStep, static_cast<uint32_t>(level));
}

// The level has no effect: the kernel is given only the colour. That is why FillDither and
// FillBlend can pass their own level along without changing the result.
void CSurface::FillSolid(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    RunFill(KOP_COPY, first, width, height, step, colour);
}

// Follows the thresholds of BltDither, with FillSolid as the full end from level 240 up. It is the
// only fill that passes a position to the kernel.
void CSurface::FillDither(uint32_t* first, int width, int height, int step, uint32_t colour, int level, int x,
                          int y) {
    int k = level >> 4;
    if (k <= 0) return;
    if (k >= 15) return FillSolid(first, width, height, step, colour, level);
    RunFill(KOP_DITHER, first, width, height, step, colour, static_cast<uint32_t>(level), x, y);
}

// Half strength is fixed by the op, so the level is not consulted, and even level 0 draws.
void CSurface::FillHalf(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    RunFill(KOP_HALF, first, width, height, step, colour);
}

// Does not switch to FillHalf at 128, so KOP_BLEND in the fill table handles that level as well.
void CSurface::FillBlend(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    if (level <= 0) return;
    if (level >= 256) return FillSolid(first, width, height, step, colour, level);
    RunFill(KOP_BLEND, first, width, height, step, colour, static_cast<uint32_t>(level));
}

// Colour and level go to the kernel separately, the colour in its own argument and the level in
// param. At 256 or more the colour is used at full strength and param stays 0.
void CSurface::FillAdd(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    if (level <= 0) return;
    if (level >= 256) return RunFill(KOP_ADD_FULL, first, width, height, step, colour);
    RunFill(KOP_ADD, first, width, height, step, colour, static_cast<uint32_t>(level));
}

void CSurface::FillSub(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    if (level <= 0) return;
    if (level >= 256) return RunFill(KOP_SUB_FULL, first, width, height, step, colour);
    RunFill(KOP_SUB, first, width, height, step, colour, static_cast<uint32_t>(level));
}

// Uses KOP_INVERT_DEST, not the KOP_INVERT of the copies, because a fill has no source picture to
// invert. The colour is passed only because the fill kernels share one signature, and the level is
// not used.
void CSurface::FillInvert(uint32_t* first, int width, int height, int step, uint32_t colour, int level) {
    RunFill(KOP_INVERT_DEST, first, width, height, step, colour);
}

// A horizontal line is a fill one row high. With no second row to move to, the step is given as 0.
// The other horizontal lines do the same.
void CSurface::HLineSolid(uint32_t* first, int count, uint32_t colour, int level) {
    FillSolid(first, count, 1, 0, colour, level);
}

// A vertical line is a fill one pixel wide and count rows high, so step must be the distance
// between rows. A line of 5 pixels becomes width 1, height 5.
void CSurface::VLineSolid(uint32_t* first, int count, int step, uint32_t colour, int level) {
    FillSolid(first, 1, count, step, colour, level);
}

void CSurface::HLineHalf(uint32_t* first, int count, uint32_t colour, int level) {
    FillHalf(first, count, 1, 0, colour, level);
}

void CSurface::VLineHalf(uint32_t* first, int count, int step, uint32_t colour, int level) {
    FillHalf(first, 1, count, step, colour, level);
}

// Level limits are left to FillBlend: 0 or less draws nothing, and 256 or more becomes a solid
// line.
void CSurface::HLineBlend(uint32_t* first, int count, uint32_t colour, int level) {
    FillBlend(first, count, 1, 0, colour, level);
}

void CSurface::VLineBlend(uint32_t* first, int count, int step, uint32_t colour, int level) {
    FillBlend(first, 1, count, step, colour, level);
}

void CSurface::HLineAdd(uint32_t* first, int count, uint32_t colour, int level) {
    FillAdd(first, count, 1, 0, colour, level);
}

void CSurface::VLineAdd(uint32_t* first, int count, int step, uint32_t colour, int level) {
    FillAdd(first, 1, count, step, colour, level);
}

void CSurface::HLineSub(uint32_t* first, int count, uint32_t colour, int level) {
    FillSub(first, count, 1, 0, colour, level);
}

// As with the other lines, count lands in the height and 1 in the width; exchanging them would
// draw a horizontal run instead.
void CSurface::VLineSub(uint32_t* first, int count, int step, uint32_t colour, int level) {
    FillSub(first, 1, count, step, colour, level);
}
