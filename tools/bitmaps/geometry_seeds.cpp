// The seeds of the drawing-geometry fuzz target (fuzz/draw/draw_geometry_fuzz.cpp), written in the
// target's input layout: four bytes of surface sizes, the destination's clip rectangle, then one
// operation after another (operation, mode, flags, parameter, rectangle a, rectangle b, four corners).

#include <cstdint>

#include "tools/bitmaps/bitmaps.h"

namespace bitmaps {

namespace {

// The target's operations and its modes, by their place in its tables.
enum Op {
    BLT,
    ALPHA_BLT,
    MASK_BLT,
    STRETCH,
    STRETCH_ALPHA,
    STRETCH_MASK,
    QUAD,
    QUAD_ALPHA,
    QUAD_MASK,
    FILL,
    FRAME,
    HLINE,
    VLINE
};
enum Mode {
    COPY = 0,
    COLOR = 1,
    GRAY = 2,
    DITHER = 4,
    HALF = 7,
    BLEND = 8,
    ADD = 9,
    SUB = 10,
    MULCOLOR = 11,
    INVERT = 16,
    BLUR = 17,
    SHADOW = 18,
    UNKNOWN = 19
};
enum Flags { MIRROR = 1, FLIP = 2, WORD_PARAM = 4 };

struct Box {
    int32_t left, top, right, bottom;
};
struct Corner {
    int32_t x, y;
};

class Writer {
public:
    // Surfaces of 1..48 pixels a side.
    Writer(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
        Byte(srcWidth - 1);
        Byte(srcHeight - 1);
        Byte(dstWidth - 1);
        Byte(dstHeight - 1);
    }
    Writer& Clip(const Box& clip) {
        BoxOf(clip);
        return *this;
    }
    Writer& Draw(Op op, Mode mode, int flags, uint32_t param, const Box& a, const Box& b,
                 const Corner (&corners)[4] = kNoCorners) {
        Byte(op);
        Byte(mode);
        Byte(flags);
        if (flags & WORD_PARAM) {
            Word(param);
        } else {
            Byte(static_cast<int>(param));
        }
        BoxOf(a);
        BoxOf(b);
        for (const Corner& c : corners) {
            Coord(c.x);
            Coord(c.y);
        }
        return *this;
    }
    std::string bytes;

private:
    static constexpr Corner kNoCorners[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    void Byte(int v) { bytes += static_cast<char>(static_cast<uint8_t>(v)); }
    void Word(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte(static_cast<int>(v >> shift));
    }
    // -64..191 in two bytes, anything else in five.
    void Coord(int32_t v) {
        if (v >= -64 && v <= 191) {
            Byte(0);
            Byte(v + 64);
        } else {
            Byte(200);
            Word(static_cast<uint32_t>(v));
        }
    }
    void BoxOf(const Box& b) {
        Coord(b.left);
        Coord(b.top);
        Coord(b.right);
        Coord(b.bottom);
    }
};

constexpr Corner Writer::kNoCorners[4];

const Box kWholeClip = {0, 0, 48, 48};
const int32_t kFar = 0x7FFFFFF0;

}  // namespace

std::vector<Seed> GeometrySeeds() {
    std::vector<Seed> seeds;
    // Blits inside, across every edge and mirrored, in several modes.
    seeds.push_back({"blits", Writer(16, 12, 24, 20)
                                  .Clip(kWholeClip)
                                  .Draw(BLT, COPY, 0, 0, {2, 3, 0, 0}, {0, 0, 16, 12})
                                  .Draw(BLT, BLEND, MIRROR, 128, {-5, -4, 0, 0}, {1, 1, 15, 11})
                                  .Draw(ALPHA_BLT, ADD, FLIP, 200, {18, 15, 0, 0}, {0, 0, 16, 12})
                                  .Draw(MASK_BLT, SUB, MIRROR | FLIP, 64, {4, 4, 0, 0}, {-2, -2, 20, 14})
                                  .Draw(BLT, SHADOW, WORD_PARAM, 0x80402010, {0, 0, 0, 0}, {3, 2, 9, 8})
                                  .Draw(BLT, UNKNOWN, 0, 1, {1, 1, 0, 0}, {0, 0, 4, 4})
                                  .bytes});
    // Stretches that grow, shrink and turn the source round, some clipped by a small clip rectangle.
    seeds.push_back(
        {"stretches", Writer(10, 10, 32, 24)
                          .Clip({4, 2, 28, 20})
                          .Draw(STRETCH, COPY, 0, 0, {0, 0, 32, 24}, {0, 0, 10, 10})
                          .Draw(STRETCH, GRAY, MIRROR, 0, {30, 2, 1, 22}, {2, 2, 8, 8})
                          .Draw(STRETCH_ALPHA, BLEND, FLIP, 90, {-8, -8, 40, 30}, {0, 0, 10, 10})
                          .Draw(STRETCH_MASK, MULCOLOR, WORD_PARAM, 0x00FF8040, {5, 5, 9, 7}, {0, 0, 10, 10})
                          .Draw(STRETCH, BLUR, 0, 3, {3, 3, 4, 4}, {0, 0, 10, 10})
                          .bytes});
    // Quadrilaterals: a turned square, a flat one and one crossing the surface's corner.
    seeds.push_back({"quads", Writer(8, 8, 32, 32)
                                  .Clip(kWholeClip)
                                  .Draw(QUAD, COPY, 0, 0, {0, 0, 0, 0}, {0, 0, 8, 8},
                                        {{16, 2}, {30, 16}, {16, 30}, {2, 16}})
                                  .Draw(QUAD_ALPHA, HALF, MIRROR, 0, {0, 0, 0, 0}, {0, 0, 8, 8},
                                        {{4, 10}, {28, 10}, {28, 10}, {4, 10}})
                                  .Draw(QUAD_MASK, DITHER, FLIP, 7, {0, 0, 0, 0}, {1, 1, 7, 7},
                                        {{-10, -10}, {20, -4}, {40, 40}, {-4, 20}})
                                  .bytes});
    // Fills, frames and lines inside, across the clip and empty.
    seeds.push_back(
        {"fills-and-lines", Writer(4, 4, 20, 16)
                                .Clip({2, 2, 18, 14})
                                .Draw(FILL, COPY, 0, 0x40, {0, 0, 20, 16}, {0, 0, 0, 0})
                                .Draw(FILL, COLOR, WORD_PARAM, 0x00804020, {5, 5, 5, 9}, {0, 0, 0, 0})
                                .Draw(FRAME, INVERT, 0, 9, {-3, 1, 12, 30}, {0, 0, 0, 0})
                                .Draw(HLINE, ADD, WORD_PARAM, 0x00FFFFFF, {-4, 7, 40, 0}, {0, 0, 0, 0})
                                .Draw(VLINE, SUB, 0, 200, {10, 20, 0, -5}, {0, 0, 0, 0})
                                .bytes});
    // Coordinates near the ends of 32 bits, where sizes and offsets overflow if taken carelessly.
    seeds.push_back(
        {"far-coordinates", Writer(12, 12, 12, 12)
                                .Clip({-kFar, -kFar, kFar, kFar})
                                .Draw(BLT, COPY, 0, 0, {-kFar, -kFar, 0, 0}, {0, 0, kFar, kFar})
                                .Draw(STRETCH, BLEND, 0, 128, {-kFar, 0, kFar, 12}, {0, 0, 12, 12})
                                .Draw(QUAD, COPY, 0, 0, {0, 0, 0, 0}, {0, 0, 12, 12},
                                      {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}})
                                .Draw(FILL, COPY, 0, 1, {-kFar, -kFar, kFar, kFar}, {0, 0, 0, 0})
                                .Draw(HLINE, COPY, 0, 2, {kFar, 3, -kFar, 0}, {0, 0, 0, 0})
                                .bytes});
    return seeds;
}

}  // namespace bitmaps
