/*
 * Holds the work that needs nothing from a surface but its size, its pixel pointer and its Lock:
 * converting DIBs, replacing alpha, clipping blits and turning quadrilateral edges into row spans.
 * The code that touches pixels locks first, then steps from row to row by GetBufferWidth rather
 * than m_width, and unlocks on each way out after a lock that succeeded. Input is measured before
 * the first pixel is written, so a refused mask changes nothing, while a refused DIB leaves the
 * surface released. The whole-surface and null-rectangle shorthands end in the virtual blits and
 * fills of the concrete class. ScanQuadEdge is called once per edge on a shared table, which must
 * hold fresh rows before the first edge.
 */
#include "engine/draw/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "engine/util/endian.h"

namespace {

// C++ division rounds toward zero, which is wrong for negative row positions, so a remainder with
// differing signs takes one more off: -7 / 2 gives -3 and becomes -4.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}
// Rounding up is rounding the negated value down: 7 over 2 is -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

}  // namespace

// Frees no pixels: m_pixels is a plain pointer here, and releasing what it points to is the duty
// of the concrete class.
CSurface::~CSurface() = default;

// Only describes the surface and leaves m_pixels alone. The clip rectangle goes back to the whole
// surface, so a clip set earlier does not survive a new size.
void CSurface::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_pitch = width;
    m_clip = Rect{0, 0, width, height};
    m_info = InfoHeader{};
    m_info.size = 40;
    m_info.width = width;
    // Negative because the rows run top to bottom, which a DIB header expresses by the sign of its
    // height.
    m_info.height = -height;
    m_info.planes = 1;
    m_info.bitCount = 32;
    m_info.compression = 0;
    // Counts each row rounded up to four pixels of 16 bytes together: a width of 5 counts as 32
    // bytes.
    m_info.sizeImage = static_cast<uint32_t>(height) * static_cast<uint32_t>((width + 3) / 4) * 16u;
}

// The rectangle is changed even when 0 is returned; its edges may then have crossed, so it must
// not be used.
int CSurface::ClampToSurface(Rect* src) const {
    src->left = std::max(src->left, 0);
    src->top = std::max(src->top, 0);
    src->right = std::min(src->right, m_width);
    src->bottom = std::min(src->bottom, m_height);
    return src->left < src->right && src->top < src->bottom;
}

int CSurface::CreateFromDib(const void* info, const void* bits, uint32_t bitsSize, int kind) {
    // Comes before the checks, so the former picture is given up even when the new one is refused.
    Release();
    if (!info || !bits) return 0;
    const uint8_t* header = static_cast<const uint8_t*>(info);
    int32_t width = ReadLeInt32(header + 4);
    int32_t height = ReadLeInt32(header + 8);
    int bitCount = ReadLe16(header + 14);
    // A negative height is a top-down DIB: its rows are taken in order.
    bool topDown = height < 0;
    // INT32_MIN has no positive counterpart; it becomes 0 and is refused by the next check.
    if (topDown) height = height == INT32_MIN ? 0 : -height;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return 0;
    // Multiplied in 64 bits. Two sides of 16384 each pass the check above but make 2^28 pixels,
    // over the limit of 2^25.
    if (int64_t(width) * height > MAX_PIXELS) return 0;
    // DIB rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which gives 16
    // bytes.
    uint64_t stride = (uint64_t(bitCount) * uint64_t(width) + 31) / 32 * 4;
    bool converts =
        bitCount == 32 || bitCount == 24 || bitCount == 16 || bitCount == 8 || bitCount == 4 || bitCount == 1;
    // Keeps the row loop below inside bits. Depths that are not converted read no rows, so their
    // size does not matter.
    if (converts && stride * uint64_t(height) > bitsSize) return 0;
    if (!Create(width, height, kind)) return 0;
    if (!converts) return 1;
    if (!Lock()) {
        Release();
        return 0;
    }
    const int rowStride = GetBufferWidth();
    // The palette follows the 40-byte header directly, four bytes an entry in the order blue,
    // green, red, unused.
    const uint8_t* palette = header + 40;
    for (int r = 0; r < height; r++) {
        const uint8_t* in = static_cast<const uint8_t*>(bits) + stride * uint64_t(r);
        // Bottom-up input fills the surface from its last row: for a height of 10, input row 0
        // lands in row 9.
        uint32_t* out = m_pixels + int64_t(topDown ? r : height - 1 - r) * rowStride;
        switch (bitCount) {
            case 32:
                // This depth brings its own alpha, so pixels are taken whole and black gets no
                // special treatment.
                for (int i = 0; i < width; i++)
                    out[i] = ReadLe32(in + i * 4);
                break;
            case 24:
                for (int i = 0; i < width; i++) {
                    uint32_t c = in[i * 3] | (in[i * 3 + 1] << 8) | (in[i * 3 + 2] << 16);
                    // Black turns into fully transparent 0; any other colour becomes opaque.
                    out[i] = c ? c | 0xFF000000u : 0;
                }
                break;
            case 16:
                for (int i = 0; i < width; i++) {
                    uint32_t p = ReadLe16(in + i * 2);
                    // Moves the 5, 6 and 5 bits to the top of their channels and leaves the low
                    // bits zero, so 0xFFFF becomes 0xFFF8FCF8.
                    out[i] =
                        p ? 0xFF000000u | ((p >> 11) << 19) | (((p >> 5) & 0x3F) << 10) | ((p & 0x1F) << 3)
                          : 0;
                }
                break;
            case 8:
            case 4:
            case 1:
                // Palette pictures; 4 and 1 bits hold their leftmost pixel in the high bits.
                for (int i = 0; i < width; i++) {
                    // For 4 bits, pixel 0 is the high half of byte 0 and pixel 1 the low half. For
                    // 1 bit, pixel 9 is bit 6 of byte 1.
                    int index = bitCount == 8   ? in[i]
                                : bitCount == 4 ? (in[i >> 1] >> (i & 1 ? 0 : 4)) & 0x0F
                                                : (in[i >> 3] >> (7 - (i & 7))) & 1;
                    const uint8_t* q = palette + index * 4;
                    uint32_t c = q[0] | (q[1] << 8) | (q[2] << 16);
                    out[i] = c ? c | 0xFF000000u : 0;
                }
                break;
        }
    }
    Unlock();
    return 1;
}

void CSurface::BltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param) {
    Blt(dest, x, y, Rect{0, 0, m_width, m_height}, mode, param);
}

// Fallback for surfaces without a stretch of their own on a device: the ordinary StretchBlt does
// it.
void CSurface::DeviceStretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                uint32_t param) {
    StretchBlt(dest, destRect, src, mode, param);
}

void CSurface::AlphaBltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param) {
    AlphaBlt(dest, x, y, Rect{0, 0, m_width, m_height}, mode, param);
}

void CSurface::MaskBltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param) {
    MaskBlt(dest, x, y, Rect{0, 0, m_width, m_height}, mode, param);
}

void CSurface::FillRectR(const Rect* rect, uint32_t colour, uint32_t mode, uint32_t param) {
    if (rect)
        FillRect(rect->left, rect->top, rect->right, rect->bottom, colour, mode, param);
    else
        FillRect(0, 0, m_width, m_height, colour, mode, param);
}

void CSurface::FrameRectR(const Rect* rect, uint32_t colour, uint32_t mode, uint32_t param) {
    if (rect)
        FrameRect(rect->left, rect->top, rect->right, rect->bottom, colour, mode, param);
    else
        FrameRect(0, 0, m_width, m_height, colour, mode, param);
}

int CSurface::LoadAlphaFromStream(CFile* stream, int mirror, int flip, int invert) {
    // Device surfaces have their pixels only while locked: the size says whether there are any.
    if (!stream || m_width <= 0 || m_height <= 0) return 0;
    const size_t count = size_t(m_width) * size_t(m_height);
    // Read takes a 32-bit length, so a larger count would be cut by the cast below.
    if (count > 0xFFFFFFFFu) return 0;
    uint8_t* mask = new (std::nothrow) uint8_t[count];
    if (!mask) return 0;
    // A mask shorter than the surface would leave alpha undefined: refuse it whole.
    if (stream->Read(mask, static_cast<uint32_t>(count)) != count || !Lock()) {
        delete[] mask;
        return 0;
    }
    // Lock can succeed on a surface that has no pixels, so the pointer is tested separately.
    if (!m_pixels) {
        Unlock();
        delete[] mask;
        return 0;
    }
    const int rowStride = GetBufferWidth();
    for (int i = 0; i < m_height; i++) {
        // Flip and mirror change where the mask is read, while the surface is written in order.
        // With a width of 4, mirrored pixel 0 takes mask byte 3.
        const uint8_t* row = mask + size_t(flip ? m_height - 1 - i : i) * m_width;
        uint32_t* out = m_pixels + int64_t(i) * rowStride;
        for (int k = 0; k < m_width; k++) {
            uint32_t a = row[mirror ? m_width - 1 - k : k];
            if (invert) a = 255 - a;
            // Replaces the top byte only; the colour stays as it was.
            out[k] = (out[k] & 0xFFFFFFu) | (a << 24);
        }
    }
    Unlock();
    delete[] mask;
    return 1;
}

int CSurface::LoadAlphaFromPack(CPack* pack, const char* name, int mirror, int flip, int invert) {
    CFile file;
    if (!file.OpenPack(pack, name)) {
        ReportUnusableMember(MEMBER_MASK, pack, name,
                             "it is damaged (its bytes cannot be read from its archive)");
        return 0;
    }
    // A mask has one byte a pixel of the picture it goes on (whose own failure is said for it).
    if (m_width > 0 && m_height > 0)
        MemberCoversPixels(MEMBER_MASK, pack, name, file.GetSize(), m_width, m_height, "picture");
    return LoadAlphaFromStream(&file, mirror, flip, invert);
}

// Unlike the pack version it reports nothing: a file that cannot be opened just gives 0.
int CSurface::LoadAlphaFromFile(const char* path, int mirror, int flip, int invert) {
    CFile file;
    if (!file.Open(path)) return 0;
    return LoadAlphaFromStream(&file, mirror, flip, invert);
}

// Copies the alpha byte only, between surfaces of equal size. Both are locked at once, and each
// failure undoes just the locks already taken.
int CSurface::CopyAlphaTo(CSurface* other) {
    if (!other || other->m_width != m_width || other->m_height != m_height) return 0;
    if (!Lock()) return 0;
    if (!other->Lock()) {
        Unlock();
        return 0;
    }
    // Either side may have been released (its size stays, its pixels are gone).
    if ((!m_pixels || !other->m_pixels) && m_width * m_height != 0) {
        other->Unlock();
        Unlock();
        return 0;
    }
    // The two surfaces may have different row steps, so each is walked by its own.
    const int from = GetBufferWidth(), to = other->GetBufferWidth();
    for (int y = 0; y < m_height; y++) {
        const uint32_t* in = m_pixels + int64_t(y) * from;
        uint32_t* out = other->m_pixels + int64_t(y) * to;
        for (int x = 0; x < m_width; x++)
            out[x] = (out[x] & 0xFFFFFFu) | (in[x] & 0xFF000000u);
    }
    other->Unlock();
    Unlock();
    return 1;
}

// Gives 1 on every path, also when nothing could be locked or there are no pixels, so the result
// does not tell whether alpha was cleared.
int CSurface::ClearAlpha() {
    if (!Lock()) return 1;
    if (!m_pixels) {
        Unlock();
        return 1;
    }
    const int stride = GetBufferWidth();
    for (int y = 0; y < m_height; y++) {
        uint32_t* row = m_pixels + int64_t(y) * stride;
        for (int x = 0; x < m_width; x++)
            row[x] &= 0xFFFFFFu;
    }
    Unlock();
    return 1;
}

void CSurface::Clear() {
    FillRect(0, 0, m_width, m_height, 0, DM_COPY, 256);
}

void CSurface::SetClipRectR(const Rect* rect) {
    if (rect)
        SetClipRect(rect->left, rect->top, rect->right, rect->bottom);
    else
        SetClipRect(0, 0, m_width, m_height);
}

// Each edge is limited to the surface:
void CSurface::SetClipRect(int left, int top, int right, int bottom) {
    m_clip.left = std::max(left, 0);
    m_clip.top = std::max(top, 0);
    m_clip.right = std::min(right, m_width);
    m_clip.bottom = std::min(bottom, m_height);
}

// Trims the source by as much as the destination sticks out of clip. For x = -5, a source of 0 ..
// 20 and a clip of 0 .. 10, x becomes 0 and the source 5 .. 15. When 0 is returned, nothing has
// been changed.
int CSurface::ClipBltRect(int* x, int* y, Rect* src, const Rect& clip) {
    // Taken in 64 bits, since a position plus a width can pass the int32 range.
    const int64_t w = int64_t(src->right) - src->left;
    const int64_t h = int64_t(src->bottom) - src->top;
    const int64_t x0 = *x, y0 = *y;
    // Edges are exclusive, so a blit that merely touches the clip rectangle counts as invisible.
    if (clip.left >= x0 + w || clip.top >= y0 + h || x0 >= clip.right || y0 >= clip.bottom) return 0;
    if (x0 < clip.left) {
        src->left = static_cast<int32_t>(src->left + (clip.left - x0));
        *x = clip.left;
    }
    if (y0 < clip.top) {
        src->top = static_cast<int32_t>(src->top + (clip.top - y0));
        *y = clip.top;
    }
    // Uses the original x0 and w, not the values moved above: x0 + w is still the true right edge,
    // whatever was cut on the left.
    if (clip.right < x0 + w) src->right = static_cast<int32_t>(src->right - (x0 + w - clip.right));
    if (clip.bottom < y0 + h) src->bottom = static_cast<int32_t>(src->bottom - (y0 + h - clip.bottom));
    return 1;
}

// The walk visits one point per step; a point lands in the table when its row exists. Values are
// 64-bit, and only the steps that reach existing rows are computed: for a walk along x the points of
// one row are consecutive columns, so only the first and the last of each row can widen it.
void CSurface::ScanQuadEdge(EdgeRow* table, int rows, int x1, int y1, int x2, int y2, int uFrom, int vFrom,
                            int uTo, int vTo) {
    if (!table || rows <= 0) return;
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    // An edge with no extent along an axis still counts one step, which keeps the divisors below
    // nonzero and lets a single point be visited.
    if (ax == 0) ax = 1;
    if (ay == 0) ay = 1;
    const int64_t u0 = int64_t(uFrom) * 256, v0 = int64_t(vFrom) * 256;
    const int64_t du = int64_t(uTo) - uFrom, dv = int64_t(vTo) - vFrom;

    // Keeps the outermost columns of a row together with their source points. On equal columns the
    // point that came first stays.
    auto widen = [&](int64_t row, int64_t col, int64_t u, int64_t v) {
        if (row < 0 || row >= rows) return;
        EdgeRow& e = table[row];
        if (col < e.minX) {
            e.minX = static_cast<int32_t>(col);
            e.uMin = static_cast<int32_t>(u);
            e.vMin = static_cast<int32_t>(v);
        }
        // Not an else: the first point in a fresh row must set both ends.
        if (col > e.maxX) {
            e.maxX = static_cast<int32_t>(col);
            e.uMax = static_cast<int32_t>(u);
            e.vMax = static_cast<int32_t>(v);
        }
    };

    // A flat edge steps by column, a steep one by row, so the walk leaves no gaps. Either way the
    // end point is not visited; in an outline walked corner to corner, the next edge begins there.
    if (ax >= ay) {
        // Row change per column in 16.16 fixed point: 8 columns across and 2 rows down give 16384,
        // a quarter of a row.
        const int64_t stepY = (dy * 65536) / ax;
        const int64_t stepU = dx ? (du * 256) / (dx < 0 ? -dx : dx) : 0;
        const int64_t stepV = dx ? (dv * 256) / (dx < 0 ? -dx : dx) : 0;
        const int64_t y0 = int64_t(y1) * 65536;
        const int64_t last = ax - 1;
        auto visit = [&](int64_t t) {
            widen((y0 + t * stepY) >> 16, x1 + t * sx, u0 + t * stepU, v0 + t * stepV);
        };
        // Steps ta .. tb lie on one row. They are cut to the steps that exist, and an empty run is
        // dropped.
        auto visitRun = [&](int64_t ta, int64_t tb) {
            ta = std::max<int64_t>(ta, 0);
            tb = std::min(tb, last);
            if (ta > tb) return;
            visit(ta);
            if (tb != ta) visit(tb);
        };
        // The whole walk stays on one row, and the divisions by the step below would have a zero
        // divisor.
        if (stepY == 0) {
            visitRun(0, last);
        } else if (stepY > 0) {
            // Row r holds the steps whose position lies from r * 65536 up to, but not including,
            // (r + 1) * 65536. From y1 = 0 with a step of 16384, row 1 gets steps 4 .. 7.
            int64_t rLo = std::max<int64_t>(y0 >> 16, 0);
            int64_t rHi = std::min<int64_t>((y0 + last * stepY) >> 16, rows - 1);
            for (int64_t r = rLo; r <= rHi; r++)
                visitRun(CeilDiv(r * 65536 - y0, stepY), CeilDiv((r + 1) * 65536 - y0, stepY) - 1);
        } else {
            // Going up, a row is entered at its last fraction, hence the 65535. From y1 = 2 with s
            // = 16384, row 1 gets steps 1 .. 4, and the run ends just before row 0 begins at step
            // 5.
            const int64_t s = -stepY;
            int64_t rHi = std::min<int64_t>(y0 >> 16, rows - 1);
            int64_t rLo = std::max<int64_t>((y0 + last * stepY) >> 16, 0);
            for (int64_t r = rLo; r <= rHi; r++)
                visitRun(CeilDiv(y0 - r * 65536 - 65535, s), CeilDiv(y0 - (r - 1) * 65536 - 65535, s) - 1);
        }
    } else {
        // Every step moves to another row, so each visited row receives exactly one point from
        // this edge.
        const int64_t stepX = (dx * 65536) / ay;
        const int64_t stepU = (du * 256) / ay;
        const int64_t stepV = (dv * 256) / ay;
        const int64_t xs = int64_t(x1) * 65536;
        // Rows y1 + t * sy for t in 0 .. ay - 1, limited to 0 .. rows - 1.
        int64_t ta, tb;
        // Skips steps outside the table without walking them: from y1 = -3 to y2 = 5 with 4 rows,
        // only t = 3 .. 6 remain, which are rows 0 .. 3.
        if (sy > 0) {
            ta = std::max<int64_t>(0, -int64_t(y1));
            tb = std::min<int64_t>(ay - 1, int64_t(rows) - 1 - y1);
        } else {
            // The same limits going up: t must be large enough to come down to row rows - 1 and
            // must stop at row 0, where t equals y1.
            ta = std::max<int64_t>(0, int64_t(y1) - rows + 1);
            tb = std::min<int64_t>(ay - 1, y1);
        }
        for (int64_t t = ta; t <= tb; t++)
            widen(y1 + t * sy, (xs + t * stepX) >> 16, u0 + t * stepU, v0 + t * stepV);
    }
}

// Pixels from one row to the next, as the row loops here use it. A class whose stored rows are
// longer than the picture must override it.
int CSurface::GetBufferWidth() {
    return m_width;
}

int CSurface::GetBufferHeight() {
    return m_height;
}

bool MemberCoversPixels(MemberUse use, CPack* pack, const char* name, uint64_t bytes, int width, int height,
                        const char* covers) {
    // A negative side counts as 0, so nothing is needed and any size suffices. The product is
    // 64-bit; 640 x 480 needs 307200 bytes.
    const uint64_t needed = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
    if (bytes >= needed) return true;
    char why[160];
    // Bounded by the buffer, so a long covers text shortens the message.
    std::snprintf(why, sizeof why, "it holds %llu bytes and needs %llu: one a pixel of its %s of %d x %d",
                  static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(needed), covers,
                  width, height);
    ReportUnusableMember(use, pack, name, why);
    return false;
}
