#include "engine/draw/memory_surface.h"

#include "engine/draw/stretch_walk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The tables of the stretched and four-corner blits are kept between calls, one set per thread, so
// that drawing a frame allocates nothing once they have grown to the largest blit.
template <class T>
std::vector<T>& Scratch(size_t count, const T& fill) {
    thread_local std::vector<T> table;
    table.assign(count, fill);
    return table;
}

// The column steps of a stretch of sw source pixels over dw destination pixels for the destination
// pixels start .. start + count - 1: step i is the source advance from pixel start + i to the next,
// negative when mirrored. The steps of a whole row are kept for the next stretch of the same sizes (the
// lines of a wave, the zoom of every frame), whose pixels start anywhere along it.
const int* ColumnSteps(int64_t sw, int64_t dw, int64_t start, int count, bool mirror) {
    struct Kept {
        int64_t sw = 0, dw = 0;
        bool mirror = false;
        std::vector<int> steps;
    };
    thread_local Kept kept;
    const int64_t kKeepMax = 1 << 16;
    const bool keep = dw <= kKeepMax;
    if (keep && kept.sw == sw && kept.dw == dw && kept.mirror == mirror) return kept.steps.data() + start;
    const int64_t from = keep ? 0 : start, n = keep ? dw : count;
    std::vector<int>& steps = keep ? kept.steps : Scratch<int>(size_t(n), 0);
    steps.resize(size_t(n));
    CStretchWalk walk(sw, dw, from);
    for (int64_t i = 0; i < n; i++) {
        const int64_t step = walk.Step();
        steps[size_t(i)] = static_cast<int>(mirror ? -step : step);
    }
    if (!keep) return steps.data();
    kept.sw = sw, kept.dw = dw, kept.mirror = mirror;
    return steps.data() + start;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// In a stretch of sw source pixels over dw destination pixels, the first destination pixel that shows
// source offset o (0 <= o <= sw): ceil(o * dw / sw). The product needs up to 64 unsigned bits.
int64_t FirstShowing(int64_t o, int64_t dw, int64_t sw) {
    return static_cast<int64_t>((uint64_t(o) * uint64_t(dw) + uint64_t(sw) - 1) / uint64_t(sw));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) == (b < 0)) ? q + 1 : q;
}

// The steps k of a span, 0 <= k < n, whose sample (start + k * step) >> 8 lies in lo ... hi (texels,
// inclusive): an interval, since the sample moves one way. Empty when first > last.
void SpanOnSource(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t n, int64_t* first,
                  int64_t* last) {
    const int64_t a = lo * 256 - start, b = hi * 256 + 255 - start;  // a <= k * step <= b
    int64_t kFirst = 0, kLast = n - 1;
    if (step > 0) {
        kFirst = CeilDiv(a, step);
        kLast = FloorDiv(b, step);
    } else if (step < 0) {
        kFirst = CeilDiv(b, step);
        kLast = FloorDiv(a, step);
    } else if (a > 0 || b < 0) {
        kFirst = 1;
        kLast = 0;
    }
    *first = std::max(*first, kFirst);
    *last = std::min(*last, kLast);
}

}  // namespace

CMemorySurface::~CMemorySurface() {
    Release();
}

int CMemorySurface::Create(int width, int height, int kind) {
    Release();
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return 0;
    if (int64_t(width) * height > MAX_PIXELS) return 0;
    // calloc: memory fresh from the system is zero already and stays untouched until drawn on, so a
    // screen-sized work surface that no effect uses costs nothing at start-up.
    uint32_t* pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), sizeof(uint32_t)));
    if (!pixels) return 0;
    m_pixels = pixels;
    SetSize(width, height);
    return 1;
}

void CMemorySurface::Release() {
    std::free(m_pixels);
    m_pixels = nullptr;
}

void CMemorySurface::GetDC(void** dc) {
    if (dc) *dc = nullptr;
}

void CMemorySurface::Line(int, int, int, int, uint32_t, uint32_t, uint32_t) {}

void CMemorySurface::DeviceStretchBlt(CSurface*, const Rect&, const Rect&, uint32_t, uint32_t) {}

// ---- 1:1 blits

void CMemorySurface::Blt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    Blt1(dest, x, y, src, mode, param, FAMILY_OPAQUE);
}
void CMemorySurface::AlphaBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    Blt1(dest, x, y, src, mode, param, FAMILY_ALPHA);
}
void CMemorySurface::MaskBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) {
    Blt1(dest, x, y, src, mode, param, FAMILY_MASK);
}

void CMemorySurface::Blt1(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param,
                          Family family) {
    if (!dest || !m_pixels || !dest->GetPixels()) return;
    const bool mirror = (mode & DM_MIRROR) != 0, flip = (mode & DM_FLIP) != 0;
    // Source rectangles come from file data: only the part on this surface is drawn, each pixel where
    // it would have been drawn.
    Rect s = src;
    if (!ClampToSurface(&s)) return;
    int64_t x0 = int64_t(x) + (mirror ? int64_t(src.right) - s.right : int64_t(s.left) - src.left);
    int64_t y0 = int64_t(y) + (flip ? int64_t(src.bottom) - s.bottom : int64_t(s.top) - src.top);
    if (x0 > INT32_MAX || y0 > INT32_MAX) return;
    int cx = static_cast<int>(x0), cy = static_cast<int>(y0);
    Rect r = s;
    if (!ClipBltRect(&cx, &cy, &r, dest->GetClipRect())) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;

    const int dpitch = dest->GetPitch(), p = m_pitch;
    uint32_t* dst = dest->GetPixels() + int64_t(cy) * dpitch + cx;
    const int dstStep = dpitch - w;
    const int firstCol = mirror ? s.left + s.right - 1 - r.left : r.left;
    const int firstRow = flip ? s.top + s.bottom - 1 - r.top : r.top;
    const int colStep = mirror ? -1 : 1;
    const int srcStep = mirror ? (flip ? w - p : p + w) : (flip ? -p - w : p - w);
    const uint32_t* sp = m_pixels + int64_t(firstRow) * p + firstCol;
    const int level = static_cast<int32_t>(param);

#define ZERAL_ARGS dst, sp, w, h, dstStep, srcStep, colStep
    const uint32_t op = mode & ~uint32_t(DM_FLAGS);
    if (family == FAMILY_MASK) {
        switch (op) {
            case DM_DARKEN:
                return MaskDarken(ZERAL_ARGS, level);
            case DM_LIGHTEN:
                return MaskLighten(ZERAL_ARGS, level);
            case DM_BLEND:
                return MaskBlend(ZERAL_ARGS, level);
        }
        return;
    }
    const bool alpha = family == FAMILY_ALPHA;
    switch (op) {
        case DM_COPY:
            return alpha ? AlphaCopy(ZERAL_ARGS) : BltCopy(ZERAL_ARGS);
        case DM_COLOR:
            return alpha ? AlphaColor(ZERAL_ARGS, param) : BltColor(ZERAL_ARGS, param);
        case DM_GRAY:
            return alpha ? AlphaGray(ZERAL_ARGS) : BltGray(ZERAL_ARGS);
        case DM_HALFCOLOR:
            return alpha ? AlphaHalfColor(ZERAL_ARGS, param) : BltHalfColor(ZERAL_ARGS, param);
        case DM_DITHER:
            return BltDither(ZERAL_ARGS, level, cx, cy);
        case DM_DARKEN:
            return alpha ? AlphaDarken(ZERAL_ARGS, level) : BltDarken(ZERAL_ARGS, level);
        case DM_LIGHTEN:
            return alpha ? AlphaLighten(ZERAL_ARGS, level) : BltLighten(ZERAL_ARGS, level);
        case DM_HALF:
            return BltHalf(ZERAL_ARGS);
        case DM_BLEND:
            return alpha ? AlphaBlend(ZERAL_ARGS, level) : BltBlend(ZERAL_ARGS, level);
        case DM_ADD:
            return BltAdd(ZERAL_ARGS, level);
        case DM_SUB:
            return BltSub(ZERAL_ARGS, level);
        case DM_MULCOLOR:
            return alpha ? AlphaMulColor(ZERAL_ARGS, param) : BltMulColor(ZERAL_ARGS, param);
        case DM_SCREENCOLOR:
            return alpha ? AlphaScreenColor(ZERAL_ARGS, param) : BltScreenColor(ZERAL_ARGS, param);
        case DM_GRAYCOLOR:
            return alpha ? AlphaGrayColor(ZERAL_ARGS, param) : BltGrayColor(ZERAL_ARGS, param);
        case DM_ADDCOLOR:
            return BltAddColor(ZERAL_ARGS, param);
        case DM_SUBCOLOR:
            return BltSubColor(ZERAL_ARGS, param);
        case DM_INVERT:
            return alpha ? AlphaInvert(ZERAL_ARGS) : BltInvert(ZERAL_ARGS);
        case DM_BLUR:
            if (!alpha) BltBlur(ZERAL_ARGS);
            return;
        case DM_SHADOW:
            if (alpha) AlphaShadow(ZERAL_ARGS, level);
            return;
    }
#undef ZERAL_ARGS
}

// ---- Stretched blits

void CMemorySurface::StretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                uint32_t param) {
    Stretch(dest, destRect, src, mode, param, FAMILY_OPAQUE);
}
void CMemorySurface::StretchAlphaBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                     uint32_t param) {
    Stretch(dest, destRect, src, mode, param, FAMILY_ALPHA);
}
void CMemorySurface::StretchMaskBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                    uint32_t param) {
    Stretch(dest, destRect, src, mode, param, FAMILY_MASK);
}

// Nearest-neighbour: destination column X shows source offset (X - D.left) x sw / dw (mirrored from
// the right edge), row Y likewise. The tables cover the visible part only.
void CMemorySurface::Stretch(CSurface* dest, const Rect& d, const Rect& src, uint32_t mode, uint32_t param,
                             Family family) {
    if (!dest || !m_pixels || !dest->GetPixels()) return;
    const bool mirror = (mode & DM_MIRROR) != 0, flip = (mode & DM_FLIP) != 0;
    const Rect& clip = dest->GetClipRect();
    if (clip.left >= d.right || clip.top >= d.bottom || clip.right <= d.left || clip.bottom <= d.top) return;
    const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
    const int64_t sw = int64_t(src.right) - src.left, sh = int64_t(src.bottom) - src.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // Source rectangles come from file data: as in the 1:1 blit, the stretch keeps the scale and the
    // positions of the whole rectangle, and only the destination pixels whose source pixel lies on
    // this surface are drawn. Source offsets s.left - src.left ... are those on it (from the right
    // edge when mirrored, from the bottom when flipped).
    Rect s = src;
    if (!ClampToSurface(&s)) return;
    const int64_t colFrom = mirror ? int64_t(src.right) - s.right : int64_t(s.left) - src.left;
    const int64_t colTo = mirror ? int64_t(src.right) - s.left : int64_t(s.right) - src.left;
    const int64_t rowFrom = flip ? int64_t(src.bottom) - s.bottom : int64_t(s.top) - src.top;
    const int64_t rowTo = flip ? int64_t(src.bottom) - s.top : int64_t(s.bottom) - src.top;
    const int64_t xa = std::max<int64_t>({d.left, clip.left, d.left + FirstShowing(colFrom, dw, sw)});
    const int64_t xb = std::min<int64_t>({d.right, clip.right, d.left + FirstShowing(colTo, dw, sw)});
    const int64_t ya = std::max<int64_t>({d.top, clip.top, d.top + FirstShowing(rowFrom, dh, sh)});
    const int64_t yb = std::min<int64_t>({d.bottom, clip.bottom, d.top + FirstShowing(rowTo, dh, sh)});
    if (xa >= xb || ya >= yb) return;
    const int vw = static_cast<int>(xb - xa), vh = static_cast<int>(yb - ya);

    const CStretchWalk colWalk(sw, dw, xa - d.left);
    const int64_t first = colWalk.Offset();
    const int* colSteps = ColumnSteps(sw, dw, xa - d.left, vw, mirror);
    std::vector<const uint32_t*>& rows = Scratch<const uint32_t*>(size_t(vh), nullptr);
    CStretchWalk rowWalk(sh, dh, ya - d.top);
    for (int j = 0; j < vh; j++, rowWalk.Step()) {
        int64_t off = rowWalk.Offset();
        int64_t row = flip ? int64_t(src.bottom) - 1 - off : int64_t(src.top) + off;
        rows[j] = m_pixels + row * m_pitch;
    }
    const int startCol =
        static_cast<int>(mirror ? int64_t(src.right) - 1 - first : int64_t(src.left) + first);
    const int dpitch = dest->GetPitch();
    uint32_t* dst = dest->GetPixels() + ya * dpitch + xa;
    const int dstStep = dpitch - vw;
    const int level = static_cast<int32_t>(param);
    const int x = static_cast<int>(xa), y = static_cast<int>(ya);

#define ZERAL_ARGS dst, vw, vh, dstStep, startCol, colSteps, rows.data()
    const uint32_t op = mode & ~uint32_t(DM_FLAGS);
    if (family == FAMILY_MASK) {
        switch (op) {
            case DM_DARKEN:
                return StretchDarken(ZERAL_ARGS, level);
            case DM_LIGHTEN:
                return StretchLighten(ZERAL_ARGS, level);
            case DM_BLEND:
                return StretchBlend(ZERAL_ARGS, level);
        }
        return;
    }
    const bool alpha = family == FAMILY_ALPHA;
    switch (op) {
        case DM_COPY:
            return alpha ? StretchAlphaCopy(ZERAL_ARGS) : StretchCopy(ZERAL_ARGS);
        case DM_COLOR:
            return alpha ? StretchAlphaColor(ZERAL_ARGS, param) : StretchColor(ZERAL_ARGS, param);
        case DM_GRAY:
            return alpha ? StretchAlphaGray(ZERAL_ARGS) : StretchGray(ZERAL_ARGS);
        case DM_HALFCOLOR:
            return alpha ? StretchAlphaHalfColor(ZERAL_ARGS, param) : StretchHalfColor(ZERAL_ARGS, param);
        case DM_DITHER:
            return StretchDither(ZERAL_ARGS, level, x, y);
        case DM_DARKEN:
            return alpha ? StretchAlphaDarken(ZERAL_ARGS, level) : StretchDarken(ZERAL_ARGS, level);
        case DM_LIGHTEN:
            return alpha ? StretchAlphaLighten(ZERAL_ARGS, level) : StretchLighten(ZERAL_ARGS, level);
        case DM_HALF:
            return StretchHalf(ZERAL_ARGS);
        case DM_BLEND:
            return alpha ? StretchAlphaBlend(ZERAL_ARGS, level) : StretchBlend(ZERAL_ARGS, level);
        case DM_ADD:
            return StretchAdd(ZERAL_ARGS, level);
        case DM_SUB:
            return StretchSub(ZERAL_ARGS, level);
        case DM_MULCOLOR:
            return alpha ? StretchAlphaMulColor(ZERAL_ARGS, param) : StretchMulColor(ZERAL_ARGS, param);
        case DM_SCREENCOLOR:
            return alpha ? StretchAlphaScreenColor(ZERAL_ARGS, param) : StretchScreenColor(ZERAL_ARGS, param);
        case DM_GRAYCOLOR:
            return alpha ? StretchAlphaGrayColor(ZERAL_ARGS, param) : StretchGrayColor(ZERAL_ARGS, param);
        case DM_ADDCOLOR:
            return StretchAddColor(ZERAL_ARGS, param);
        case DM_SUBCOLOR:
            return StretchSubColor(ZERAL_ARGS, param);
        case DM_INVERT:
            return alpha ? StretchAlphaInvert(ZERAL_ARGS) : StretchInvert(ZERAL_ARGS);
        case DM_SHADOW:
            if (alpha) StretchAlphaShadow(ZERAL_ARGS, level);
            return;
    }
#undef ZERAL_ARGS
}

// ---- Quadrilateral blits

void CMemorySurface::QuadBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                             uint32_t param) {
    Quad(dest, corners, src, mode, param, FAMILY_OPAQUE);
}
void CMemorySurface::QuadAlphaBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                                  uint32_t param) {
    Quad(dest, corners, src, mode, param, FAMILY_ALPHA);
}
void CMemorySurface::QuadMaskBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                                 uint32_t param) {
    Quad(dest, corners, src, mode, param, FAMILY_MASK);
}

// The four edges widen an edge table of the visible rows (entry 0 is the clip top); each row is then
// filled from its leftmost to its rightmost edge point. P0 gets the source's top-left texel, P1 the
// top-right, P2 the bottom-right, P3 the bottom-left.
void CMemorySurface::Quad(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                          uint32_t param, Family family) {
    if (!dest || !corners || !m_pixels || !dest->GetPixels()) return;
    // Source rectangles come from file data: the corners get the texels of the rectangle as given, and
    // only the pixels whose texel lies on this surface are drawn, as in the 1:1 blit.
    Rect s = src;
    if (!ClampToSurface(&s)) return;
    const Rect clip = dest->GetClipRect();
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    const int rows = clip.bottom - clip.top;
    // Fresh rows: minX above and maxX below every column (wider than the classic 9999 so that wide
    // surfaces work).
    std::vector<EdgeRow>& table = Scratch<EdgeRow>(size_t(rows), EdgeRow{INT32_MAX, INT32_MIN, 0, 0, 0, 0});
    int uA = src.left, uB = src.right - 1, vA = src.top, vB = src.bottom - 1;
    if (mode & DM_MIRROR) std::swap(uA, uB);
    if (mode & DM_FLIP) std::swap(vA, vB);
    int px[4], py[4];
    for (int i = 0; i < 4; i++) {
        px[i] = corners[i].x;
        py[i] = Saturate(int64_t(corners[i].y) - clip.top);
    }
    ScanQuadEdge(table.data(), rows, px[0], py[0], px[1], py[1], uA, vA, uB, vA);
    ScanQuadEdge(table.data(), rows, px[1], py[1], px[2], py[2], uB, vA, uB, vB);
    ScanQuadEdge(table.data(), rows, px[2], py[2], px[3], py[3], uB, vB, uA, vB);
    ScanQuadEdge(table.data(), rows, px[3], py[3], px[0], py[0], uA, vB, uA, vA);
    // Each span is cut to the pixels whose sample, as the kernel takes it, lies on the surface. The cut
    // span keeps the kernel's step: its ends move by whole steps, so every pixel left reads exactly
    // what it would have, and no read leaves the surface.
    for (EdgeRow& e : table) {
        if (e.minX > e.maxX) continue;
        const int64_t n = int64_t(e.maxX) - e.minX + 1;
        const int64_t du = (int64_t(e.uMax) - e.uMin) / n, dv = (int64_t(e.vMax) - e.vMin) / n;
        int64_t first = 0, last = n - 1;
        SpanOnSource(int64_t(e.uMin) + 128, du, s.left, int64_t(s.right) - 1, n, &first, &last);
        SpanOnSource(int64_t(e.vMin) + 128, dv, s.top, int64_t(s.bottom) - 1, n, &first, &last);
        if (first > last) {
            e.minX = INT32_MAX;
            e.maxX = INT32_MIN;
            continue;
        }
        if (first == 0 && last == n - 1) continue;
        const int64_t m = last - first + 1;
        e.minX = static_cast<int32_t>(e.minX + first);
        e.maxX = static_cast<int32_t>(e.minX + m - 1);
        e.uMin = static_cast<int32_t>(e.uMin + first * du);
        e.vMin = static_cast<int32_t>(e.vMin + first * dv);
        e.uMax = static_cast<int32_t>(e.uMin + m * du);
        e.vMax = static_cast<int32_t>(e.vMin + m * dv);
    }
    const int level = static_cast<int32_t>(param);

#define ZERAL_ARGS dest->GetPixels(), m_pixels, dest->GetPitch(), m_pitch, table.data(), clip
    const uint32_t op = mode & ~uint32_t(DM_FLAGS);
    if (family == FAMILY_MASK) {
        switch (op) {
            case DM_DARKEN:
                return QuadAlphaDarken(ZERAL_ARGS, level);
            case DM_LIGHTEN:
                return QuadAlphaLighten(ZERAL_ARGS, level);
            case DM_BLEND:
                return QuadAlphaBlend(ZERAL_ARGS, level);
        }
        return;
    }
    const bool alpha = family == FAMILY_ALPHA;
    switch (op) {
        case DM_COPY:
            return alpha ? QuadAlphaCopy(ZERAL_ARGS) : QuadCopy(ZERAL_ARGS);
        case DM_COLOR:
            return alpha ? QuadAlphaColor(ZERAL_ARGS, param) : QuadColor(ZERAL_ARGS, param);
        case DM_GRAY:
            return alpha ? QuadAlphaGray(ZERAL_ARGS) : QuadGray(ZERAL_ARGS);
        case DM_HALFCOLOR:
            return alpha ? QuadAlphaHalfColor(ZERAL_ARGS, param) : QuadHalfColor(ZERAL_ARGS, param);
        case DM_DARKEN:
            return alpha ? QuadAlphaDarken(ZERAL_ARGS, level) : QuadDarken(ZERAL_ARGS, level);
        case DM_LIGHTEN:
            return alpha ? QuadAlphaLighten(ZERAL_ARGS, level) : QuadLighten(ZERAL_ARGS, level);
        case DM_HALF:
            return alpha ? QuadAlphaBlend(ZERAL_ARGS, 128) : QuadHalf(ZERAL_ARGS);
        case DM_BLEND:
            return alpha ? QuadAlphaBlend(ZERAL_ARGS, level) : QuadBlend(ZERAL_ARGS, level);
        case DM_ADD:
            return QuadAdd(ZERAL_ARGS, level);
        case DM_SUB:
            return QuadSub(ZERAL_ARGS, level);
        case DM_MULCOLOR:
            return alpha ? QuadAlphaMulColor(ZERAL_ARGS, param) : QuadMulColor(ZERAL_ARGS, param);
        case DM_SCREENCOLOR:
            return alpha ? QuadAlphaScreenColor(ZERAL_ARGS, param) : QuadScreenColor(ZERAL_ARGS, param);
        case DM_GRAYCOLOR:
            return alpha ? QuadAlphaGrayColor(ZERAL_ARGS, param) : QuadGrayColor(ZERAL_ARGS, param);
        case DM_ADDCOLOR:
            return QuadAddColor(ZERAL_ARGS, param);
        case DM_SUBCOLOR:
            return QuadSubColor(ZERAL_ARGS, param);
        case DM_INVERT:
            return alpha ? QuadAlphaInvert(ZERAL_ARGS) : QuadInvert(ZERAL_ARGS);
        case DM_SHADOW:
            if (alpha) QuadAlphaShadow(ZERAL_ARGS, level);
            return;
    }
#undef ZERAL_ARGS
}

// ---- Fills and lines

void CMemorySurface::FillRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                              uint32_t param) {
    if (!m_pixels) return;
    if (right < m_clip.left || bottom < m_clip.top || left >= m_clip.right || top >= m_clip.bottom) return;
    left = std::max(left, m_clip.left);
    top = std::max(top, m_clip.top);
    right = std::min(right, m_clip.right);
    bottom = std::min(bottom, m_clip.bottom);
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    uint32_t* first = m_pixels + int64_t(top) * m_pitch + left;
    const int level = static_cast<int32_t>(param);
    switch (mode) {
        case DM_COPY:
            return FillSolid(first, w, h, m_pitch, colour, level);
        case DM_DITHER:
            return FillDither(first, w, h, m_pitch, colour, level, left, top);
        case DM_HALF:
            return FillHalf(first, w, h, m_pitch, colour, level);
        case DM_BLEND:
            return FillBlend(first, w, h, m_pitch, colour, level);
        case DM_ADD:
            return FillAdd(first, w, h, m_pitch, colour, level);
        case DM_SUB:
            return FillSub(first, w, h, m_pitch, colour, level);
        case DM_INVERT:
            return FillInvert(first, w, h, m_pitch, colour, level);
    }
}

void CMemorySurface::HLine(int x1, int x2, int y, uint32_t colour, uint32_t mode, uint32_t param) {
    if (!m_pixels) return;
    if (x2 < m_clip.left || y < m_clip.top || x1 >= m_clip.right || y >= m_clip.bottom) return;
    x1 = std::max(x1, m_clip.left);
    const int64_t count = std::min<int64_t>(int64_t(m_clip.right) - 1, x2) - x1 + 1;
    if (count <= 0) return;
    uint32_t* first = m_pixels + int64_t(y) * m_pitch + x1;
    const int n = static_cast<int>(count), level = static_cast<int32_t>(param);
    switch (mode) {
        case DM_COPY:
            return HLineSolid(first, n, colour, level);
        case DM_HALF:
            return HLineHalf(first, n, colour, level);
        case DM_BLEND:
            return HLineBlend(first, n, colour, level);
        case DM_ADD:
            return HLineAdd(first, n, colour, level);
        case DM_SUB:
            return HLineSub(first, n, colour, level);
    }
}

void CMemorySurface::VLine(int x, int y1, int y2, uint32_t colour, uint32_t mode, uint32_t param) {
    if (!m_pixels) return;
    if (x < m_clip.left || y2 < m_clip.top || x >= m_clip.right || y1 >= m_clip.bottom) return;
    y1 = std::max(y1, m_clip.top);
    const int64_t count = std::min<int64_t>(int64_t(m_clip.bottom) - 1, y2) - y1 + 1;
    if (count <= 0) return;
    uint32_t* first = m_pixels + int64_t(y1) * m_pitch + x;
    const int n = static_cast<int>(count), level = static_cast<int32_t>(param);
    switch (mode) {
        case DM_COPY:
            return VLineSolid(first, n, m_pitch, colour, level);
        case DM_HALF:
            return VLineHalf(first, n, m_pitch, colour, level);
        case DM_BLEND:
            return VLineBlend(first, n, m_pitch, colour, level);
        case DM_ADD:
            return VLineAdd(first, n, m_pitch, colour, level);
        case DM_SUB:
            return VLineSub(first, n, m_pitch, colour, level);
    }
}

void CMemorySurface::FrameRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                               uint32_t param) {
    const int r1 = Saturate(int64_t(right) - 1), b1 = Saturate(int64_t(bottom) - 1);
    const int t1 = Saturate(int64_t(top) + 1), b2 = Saturate(int64_t(bottom) - 2);
    HLine(left, r1, top, colour, mode, param);
    HLine(left, r1, b1, colour, mode, param);
    VLine(left, t1, b2, colour, mode, param);
    VLine(r1, t1, b2, colour, mode, param);
}
