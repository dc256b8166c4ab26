/*
 * Turns a mode name, a family and a raw parameter into a callable that computes one pixel. Level
 * and colour shortcuts are settled while the callable is built, often by recursing into another
 * mode, so the per-pixel work is just the formula. Alpha modes that extend an opaque one wrap it
 * in AlphaRule, which blends by source alpha; the mask modes derive a weight per pixel from source
 * alpha and level. Callables capture their numbers by value and do not keep the name pointer.
 */
#pragma once
// Definitions of ref::Opaque, ref::Alpha and ref::MaskOp.

#include <cstring>

namespace ref {

inline PixelFn Opaque(const char* name, Family family, uint32_t param) {
    const int L = static_cast<int32_t>(param);
    const uint32_t k = param;
    auto is = [&](const char* n) { return std::strcmp(name, n) == 0; };
    auto keep = [](uint32_t, uint32_t d, int, int) { return d; };
    if (is("Copy")) return [](uint32_t s, uint32_t, int, int) { return s; };
    if (is("Color")) return [k](uint32_t, uint32_t, int, int) { return k; };
    if (is("Gray")) return [](uint32_t s, uint32_t, int, int) { return Grey(s); };
    if (is("HalfColor")) return [k](uint32_t, uint32_t d, int, int) { return Half(k, d); };
    if (is("Invert")) return [](uint32_t s, uint32_t, int, int) { return ~s; };
    if (is("Dither")) {
        if ((L >> 4) <= 0) return keep;
        // The dither table holds 0 to 15 and draws where entry < L >> 4, so at 15 the formula
        // would still skip one cell in sixteen; this shortcut fills it.
        if ((L >> 4) >= 15) return Opaque("Copy", family, 0);
        return [L](uint32_t s, uint32_t d, int x, int y) { return DitherDraws(L, x, y) ? s : d; };
    }
    if (is("Darken")) {
        if (L <= 0) return Opaque("Color", family, 0);
        // Copy keeps the source alpha, while Scale returns alpha 0, so the shortcut differs from
        // the formula in the top byte.
        if (L >= 256) return Opaque("Copy", family, 0);
        return [L](uint32_t s, uint32_t, int, int) { return Scale(s, L); };
    }
    if (is("Lighten")) {
        if (L <= 0) return Opaque("Copy", family, 0);
        if (L >= 256) return Opaque("Color", family, 0x00FFFFFF);
        return [L](uint32_t s, uint32_t, int, int) { return Lighten(s, L); };
    }
    if (is("Half")) return [](uint32_t s, uint32_t d, int, int) { return Half(s, d); };
    if (is("Blend")) {
        if (L <= 0) return keep;
        if (L >= 256) return Opaque("Copy", family, 0);
        // Not the same as Lerp at 128: Half floors each side first, so s = 1 and d = 1 give 0,
        // where Lerp gives 1.
        if (L == 128 && family != STRETCH) return Opaque("Half", family, 0);
        return [L](uint32_t s, uint32_t d, int, int) { return Lerp(s, d, 256 - L); };
    }
    if (is("Add") || is("Sub")) {
        if (L <= 0) return keep;
        bool add = is("Add");
        return [L, add](uint32_t s, uint32_t d, int, int) {
            // Scale clears alpha, so below 256 the destination alpha survives the add or subtract;
            // from 256 on the source alpha takes part too, modulo 256.
            uint32_t v = L >= 256 ? s : Scale(s, L);
            return add ? SatAdd(d, v) : SatSub(d, v);
        };
    }
    if (is("MulColor")) return [k](uint32_t s, uint32_t, int, int) { return Mul(s, k); };
    if (is("ScreenColor")) {
        if (k == 0 && family != QUAD) return Opaque("Copy", family, 0);
        return [k](uint32_t s, uint32_t, int, int) { return Screen(s, k); };
    }
    if (is("GrayColor")) return [k](uint32_t s, uint32_t, int, int) { return Tint(s, k); };
    if (is("AddColor") || is("SubColor")) {
        bool add = is("AddColor");
        if (add && k == 0) return keep;
        bool plus1 = family == STRETCH;
        return [k, add, plus1](uint32_t s, uint32_t d, int, int) {
            // With a colour channel of 255, MulPlus1 keeps 200 as 200, while Mul gives 200 * 255 /
            // 256 = 199.
            uint32_t v = plus1 ? MulPlus1(s, k) : Mul(s, k);
            return add ? SatAdd(d, v) : SatSub(d, v);
        };
    }
    // An unknown name yields an empty function, which throws std::bad_function_call when called.
    return nullptr;
}

// The alpha rule around the opaque result P with destination weight W = base - a.
inline PixelFn AlphaRule(PixelFn op, int base) {
    return [op, base](uint32_t s, uint32_t d, int x, int y) {
        int a = Ch(s, 3);
        if (a == 0) return d;
        uint32_t p = op(s, d, x, y);
        // Returned as it is, because Lerp would set the alpha byte to 0 and, with base 256, still
        // mix in 1/256 of the destination.
        if (a == 255) return p;
        return Lerp(p, d, base - a);
    };
}

inline PixelFn Alpha(const char* name, Family family, uint32_t param) {
    const int L = static_cast<int32_t>(param);
    auto is = [&](const char* n) { return std::strcmp(name, n) == 0; };
    auto keep = [](uint32_t, uint32_t d, int, int) { return d; };
    // The base shifts the destination weight by one: for a = 128, p = 0 and d = 200, base 255
    // gives 200 * 127 / 256 = 99 and base 256 gives 100.
    const int copyBase = family == STRETCH ? 256 : 255;
    if (is("Copy")) return AlphaRule(Opaque("Copy", family, 0), copyBase);
    if (is("Color")) return AlphaRule(Opaque("Color", family, param), copyBase);
    if (is("HalfColor")) return AlphaRule(Opaque("HalfColor", family, param), copyBase);
    if (is("Gray")) return AlphaRule(Opaque("Gray", family, 0), 255);
    if (is("Invert")) return AlphaRule(Opaque("Invert", family, 0), 255);
    if (is("Darken")) {
        // Goes through the alpha version so that source alpha still shapes the black, and so takes
        // copyBase instead of the 255 used between the limits.
        if (L <= 0) return Alpha("Color", family, 0);
        if (L >= 256) return Alpha("Copy", family, 0);
        return AlphaRule(Opaque("Darken", family, param), 255);
    }
    if (is("Lighten")) {
        if (L <= 0) return Alpha("Copy", family, 0);
        if (L >= 256) return Alpha("Color", family, 0x00FFFFFF);
        return AlphaRule(Opaque("Lighten", family, param), 255);
    }
    if (is("GrayColor")) return AlphaRule(Opaque("GrayColor", family, param), 256);
    if (is("MulColor")) return AlphaRule(Opaque("MulColor", family, param), 256);
    if (is("ScreenColor")) {
        // Screen with colour 0 returns the source unchanged, but the switch to Copy still matters:
        // outside STRETCH it changes the base from 256 to 255.
        if (param == 0 && family != QUAD) return Alpha("Copy", family, 0);
        return AlphaRule([param](uint32_t s, uint32_t, int, int) { return Screen(s, param); }, 256);
    }
    if (is("Blend")) {
        if (L <= 0) return keep;
        if (L >= 256) return Alpha("Copy", family, 0);
        return [L](uint32_t s, uint32_t d, int, int) {
            // Alpha 255 at level 128 gives e = 127 and destination weight 128. When e is 0 the
            // destination stays whole, its alpha included.
            int e = FloorDiv(Ch(s, 3) * L, 256);
            return e == 0 ? d : Lerp(s, d, 255 - e);
        };
    }
    if (is("Shadow")) {
        if (L <= 0) return keep;
        // The clamp keeps e at 255 or less, so the factor 255 - e cannot go negative; only the
        // source's alpha is used, not its colour.
        int l = L > 256 ? 256 : L;
        return [l](uint32_t s, uint32_t d, int, int) {
            int e = FloorDiv(Ch(s, 3) * l, 256);
            return e == 0 ? d : Scale(d, 255 - e);
        };
    }
    if (is("CopyKeepDestAlpha")) {
        return [](uint32_t s, uint32_t d, int, int) {
            int a = Ch(s, 3);
            if (a == 0) return d;
            // There is no shortcut for a = 255: the weight is then 0 and Lerp already returns the
            // exact source colour.
            return (Lerp(s, d, 255 - a) & 0xFFFFFFu) | (d & 0xFF000000u);
        };
    }
    return nullptr;
}

inline PixelFn MaskOp(const char* name, uint32_t param) {
    const int L = static_cast<int32_t>(param);
    auto is = [&](const char* n) { return std::strcmp(name, n) == 0; };
    if (is("Darken")) {
        if (L <= 0) return Opaque("Color", BLT, 0);
        if (L >= 256) return Opaque("Copy", BLT, 0);
        return [L](uint32_t s, uint32_t, int, int) -> uint32_t {
            // The level slides a window over the mask: at L = 64, alpha 128 gives c = 0 (black)
            // and alpha 255 gives 127; at L = 192, alpha 128 already gives 256 (full source).
            int c = Ch(s, 3) + 2 * L - 256;
            if (c <= 0) return 0;
            if (c >= 256) return s;
            return Scale(s, c);
        };
    }
    if (is("Lighten")) {
        if (L <= 0) return Opaque("Copy", BLT, 0);
        if (L >= 256) return Opaque("Color", BLT, 0x00FFFFFF);
        return [L](uint32_t s, uint32_t, int, int) -> uint32_t {
            int c = Ch(s, 3) + 2 * L - 256;
            if (c <= 0) return s;
            if (c >= 256) return 0x00FFFFFF;
            return Lighten(s, c);
        };
    }
    if (is("Blend")) {
        if (L <= 0) return [](uint32_t, uint32_t d, int, int) { return d; };
        if (L >= 256) return Opaque("Copy", BLT, 0);
        return [L](uint32_t s, uint32_t d, int, int) -> uint32_t {
            // Here c is the destination's weight, so high mask values change first: at L = 64,
            // alpha 128 gives 256 and keeps d, while alpha 200 gives 184 and blends.
            int c = 512 - Ch(s, 3) - 2 * L;
            if (c <= 0) return s;
            if (c >= 256) return d;
            return Lerp(s, d, c);
        };
    }
    return nullptr;
}

}  // namespace ref
