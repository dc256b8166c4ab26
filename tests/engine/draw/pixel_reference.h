#pragma once
// The draw-mode formulas written plainly, channel by channel, with floor divisions: the reference
// every optimised kernel is compared against.

#include <cstdint>
#include <functional>

namespace ref {

inline int FloorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}
inline int Ch(uint32_t x, int i) {
    return (x >> (8 * i)) & 0xFF;
}  // 0 B, 1 G, 2 R, 3 A
inline uint32_t Make(int b, int g, int r, int a) {
    return uint32_t(b & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(r & 0xFF) << 16) |
           (uint32_t(a & 0xFF) << 24);
}

// Each applies to R, G and B; the alpha of the result as the channel table says.
inline uint32_t Half(uint32_t x, uint32_t y) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = FloorDiv(Ch(x, i), 2) + FloorDiv(Ch(y, i), 2);
    return Make(c[0], c[1], c[2], 0);
}
inline int GreyValue(uint32_t x) {
    return FloorDiv(Ch(x, 0) + Ch(x, 1) + Ch(x, 2), 3);
}
inline uint32_t Grey(uint32_t x) {
    int g = GreyValue(x);
    return Make(g, g, g, 0);
}
inline uint32_t Scale(uint32_t x, int n) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = FloorDiv(Ch(x, i) * n, 256);
    return Make(c[0], c[1], c[2], 0);
}
inline uint32_t Lighten(uint32_t x, int n) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Ch(x, i) + FloorDiv((255 - Ch(x, i)) * n, 256);
    return Make(c[0], c[1], c[2], Ch(x, 3));
}
inline uint32_t Lerp(uint32_t x, uint32_t y, int w) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Ch(x, i) + FloorDiv((Ch(y, i) - Ch(x, i)) * w, 256);
    return Make(c[0], c[1], c[2], 0);
}
inline uint32_t SatAdd(uint32_t x, uint32_t y) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Ch(x, i) + Ch(y, i) > 255 ? 255 : Ch(x, i) + Ch(y, i);
    return Make(c[0], c[1], c[2], (Ch(x, 3) + Ch(y, 3)) % 256);
}
inline uint32_t SatSub(uint32_t x, uint32_t y) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Ch(x, i) - Ch(y, i) < 0 ? 0 : Ch(x, i) - Ch(y, i);
    return Make(c[0], c[1], c[2], (Ch(x, 3) - Ch(y, 3) + 256) % 256);
}
inline uint32_t Mul(uint32_t x, uint32_t colour) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = FloorDiv(Ch(x, i) * Ch(colour, i), 256);
    return Make(c[0], c[1], c[2], 0);
}
inline uint32_t MulPlus1(uint32_t x, uint32_t colour) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = FloorDiv(Ch(x, i) * (Ch(colour, i) + 1), 256);
    return Make(c[0], c[1], c[2], 0);
}
inline uint32_t Tint(uint32_t x, uint32_t colour) {
    int g = GreyValue(x), c[3];
    for (int i = 0; i < 3; i++)
        c[i] = FloorDiv(g * Ch(colour, i), 256);
    return Make(c[0], c[1], c[2], 0);
}
inline uint32_t Screen(uint32_t x, uint32_t colour) {
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Ch(x, i) + FloorDiv((255 - Ch(x, i)) * (Ch(colour, i) + 1), 256);
    return Make(c[0], c[1], c[2], Ch(x, 3));
}

inline bool DitherDraws(int level, int x, int y) {
    static const int kT[4][4] = {{13, 1, 14, 3}, {7, 10, 5, 9}, {15, 2, 12, 0}, {4, 8, 6, 11}};
    return kT[x & 3][y & 3] < (level >> 4);
}

// One pixel of a kernel: source, destination before, destination x and y -> destination after.
using PixelFn = std::function<uint32_t(uint32_t s, uint32_t d, int x, int y)>;

enum Family { BLT, STRETCH, QUAD };

// The opaque operation of a mode in a family with its level and colour shortcuts; "draws nothing"
// returns d. Names as the kernels: "Copy", "Color", ... ; family decides the BLEND 128 shortcut, the
// k + 1 of ADDCOLOR / SUBCOLOR and the colour-0 shortcut of SCREENCOLOR.
inline PixelFn Opaque(const char* name, Family family, uint32_t param);
// The alpha kernels ("Copy", "Color", "Gray", "HalfColor", "Invert", "Blend", "Darken", "Lighten",
// "Shadow", "GrayColor", "MulColor", "ScreenColor", "CopyKeepDestAlpha").
inline PixelFn Alpha(const char* name, Family family, uint32_t param);
// The mask kernels ("Darken", "Lighten", "Blend").
inline PixelFn MaskOp(const char* name, uint32_t param);

}  // namespace ref

#include "pixel_reference_impl.h"
