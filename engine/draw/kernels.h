#pragma once
// The pixel kernels behind CSurface's kernel operations: for each family (1:1, stretched,
// quadrilateral, fill) one loop template run with one pixel operation per draw mode, compiled once
// per instruction set (SSE2, AVX2) and chosen at run time. Every set gives bit-identical results.

#include <cstdint>

#include "engine/draw/surface.h"

namespace draw {

// Pixel operations. The level and colour shortcuts of the draw modes are decided by the callers
// (CSurface's kernel operations); these compute the general formula only.
enum KernelOp {
    KOP_COPY,
    KOP_COLOR,
    KOP_GRAY,
    KOP_HALFCOLOR,
    KOP_INVERT,
    KOP_DITHER,   // level 16..239
    KOP_DARKEN,   // level 1..255
    KOP_LIGHTEN,  // level 1..255
    KOP_HALF,
    KOP_BLEND,  // level 1..255
    KOP_ADD,    // level 1..255: source scaled first
    KOP_ADD_FULL,
    KOP_SUB,  // level 1..255
    KOP_SUB_FULL,
    KOP_MULCOLOR,
    KOP_SCREENCOLOR,
    KOP_GRAYCOLOR,
    KOP_ADDCOLOR,
    KOP_ADDCOLOR_PLUS1,  // channel x (k + 1) / 256 (stretched blits)
    KOP_SUBCOLOR,
    KOP_SUBCOLOR_PLUS1,
    KOP_INVERT_DEST,
    // The alpha rule around an opaque operation: destination weight 255 - a, or 256 - a (_256).
    KOP_ALPHA_COPY,
    KOP_ALPHA_COPY_256,
    KOP_ALPHA_COLOR,
    KOP_ALPHA_COLOR_256,
    KOP_ALPHA_GRAY,
    KOP_ALPHA_HALFCOLOR,
    KOP_ALPHA_HALFCOLOR_256,
    KOP_ALPHA_INVERT,
    KOP_ALPHA_DARKEN,   // level 1..255
    KOP_ALPHA_LIGHTEN,  // level 1..255
    KOP_ALPHA_GRAYCOLOR_256,
    KOP_ALPHA_MULCOLOR_256,
    KOP_ALPHA_SCREENCOLOR_256,
    KOP_ALPHA_BLEND,   // level 1..255
    KOP_ALPHA_SHADOW,  // level 1..256
    KOP_ALPHA_COPY_KEEP_DEST_ALPHA,
    KOP_MASK_DARKEN,   // level 1..255
    KOP_MASK_LIGHTEN,  // level 1..255
    KOP_MASK_BLEND,    // level 1..255
    KOP_COUNT
};

// x, y: destination coordinates of the first pixel (the dither pattern is anchored to them).
using BltKernel = void (*)(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, uint32_t param, int x, int y);
using StretchKernel = void (*)(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, uint32_t param, int x,
                               int y);
// table[0] describes the row clip.top.
using QuadKernel = void (*)(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip, uint32_t param);
// pitch: pixels from one row to the next. The colour takes the place of the source.
using FillKernel = void (*)(uint32_t* first, int width, int height, int pitch, uint32_t colour,
                            uint32_t param, int x, int y);

// A displacement over rings about a centre (the ripple): the pixel (x, y) of an area reads the source
// at (x + margin + dx, y + margin - dy), clamped to the source, with d = heights[ring] and
// (dx, dy) = (d x unitX >> 14, d x unitY >> 14), each map array holding one entry per pixel of the area
// in rows of stride entries. heights null: no displacement. |d| <= 2^15 / 4 and |unit| <= 2^14.
struct RingMap {
    const uint16_t* ring;
    const int16_t* unitX;
    const int16_t* unitY;
    const int32_t* heights;
    int stride;
};
// Then each channel is shaded by k (0 .. 256) toward black (c x k >> 8) or toward white
// (c + (255 - c) x k >> 8); the source alpha stays.
using RingKernel = void (*)(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int srcWidth,
                            int srcHeight, int width, int height, int margin, const RingMap& map, uint32_t k);
enum { RING_DARKEN, RING_LIGHTEN, RING_COUNT };

struct KernelTable {
    const char* name;
    BltKernel blt[KOP_COUNT];
    StretchKernel stretch[KOP_COUNT];
    QuadKernel quad[KOP_COUNT];
    FillKernel fill[KOP_COUNT];
    BltKernel blur;
    RingKernel ring[RING_COUNT];
};

// The kernels in use: the widest set the processor runs, unless SelectKernels chose another.
const KernelTable& Kernels();

// The sets built into the program, narrowest first; tests and benchmarks run each.
int KernelSetCount();
const char* KernelSetName(int index);
// 1 when the processor runs set index (it is then used); 0 leaves the choice unchanged.
int SelectKernels(int index);
// Back to the automatic choice.
void SelectDefaultKernels();

void FillKernelTableSse2(KernelTable* table);
void FillKernelTableAvx2(KernelTable* table);

}  // namespace draw
