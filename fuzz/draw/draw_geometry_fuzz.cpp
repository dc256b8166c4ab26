// Blits, fills and lines with rectangles, corners, clip rectangles and modes from the input (source
// rectangles come from animation cells, which are file data): nothing may read or write outside the
// surfaces.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/draw/memory_surface.h"

namespace {

// Turns the input into a sequence of drawing calls on two small surfaces. One Reader supplies the
// surface sizes and the clip rectangle, then the operation, mode, parameter and coordinates of
// each pass, until its bytes run out. Reads past the end give zero, so a last operation cut short
// still runs with zero bytes for the rest. Pixels carry over from pass to pass, so later
// operations draw over earlier results.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    // Mostly small values around the surfaces, sometimes anything at all.
    int32_t Coord() {
        uint8_t kind = Byte();
        // Gives -64 to 191, which reaches past every edge of surfaces at most 48 pixels wide and
        // high.
        if (kind < 200) return int32_t(Byte()) - 64;
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v = (v << 8) | Byte();
        return v;
    }
};

const uint32_t kModes[] = {DM_COPY,     DM_COLOR,    DM_GRAY,        DM_HALFCOLOR, DM_DITHER,
                           DM_DARKEN,   DM_LIGHTEN,  DM_HALF,        DM_BLEND,     DM_ADD,
                           DM_SUB,      DM_MULCOLOR, DM_SCREENCOLOR, DM_GRAYCOLOR, DM_ADDCOLOR,
                           DM_SUBCOLOR, DM_INVERT,   DM_BLUR,        DM_SHADOW,    0x40000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    CMemorySurface src, dst;
    // The remainder plus one keeps each side between 1 and 48: a byte of 47 gives 48, and 48 gives
    // 1.
    if (!src.Create(1 + r.Byte() % 48, 1 + r.Byte() % 48, SK_TEXTURE)) return 0;
    if (!dst.Create(1 + r.Byte() % 48, 1 + r.Byte() % 48, SK_RENDERTEXTURE)) return 0;
    // Gives neighbouring pixels different values in all four bytes: pixel 0 is 0x80FF00FF, pixel 1
    // is 0x81FD03FB.
    for (int i = 0; i < src.GetWidth() * src.GetHeight(); i++)
        src.GetPixels()[i] = 0x01020304u * uint32_t(i) ^ 0x80FF00FFu;
    dst.SetClipRect(r.Coord(), r.Coord(), r.Coord(), r.Coord());
    // Ends because each pass takes at least the operation byte.
    while (r.n) {
        uint8_t op = r.Byte();
        uint32_t mode = kModes[r.Byte() % (sizeof kModes / sizeof kModes[0])];
        uint8_t flags = r.Byte();
        if (flags & 1) mode |= DM_MIRROR;
        if (flags & 2) mode |= DM_FLIP;
        uint32_t param = (flags & 4) ? r.Word() : r.Byte();
        // Braces fix the reading order from left to right. The sides are not sorted, so empty and
        // inverted rectangles occur too.
        Rect a{r.Coord(), r.Coord(), r.Coord(), r.Coord()};
        Rect b{r.Coord(), r.Coord(), r.Coord(), r.Coord()};
        Point p[4] = {
            {r.Coord(), r.Coord()}, {r.Coord(), r.Coord()}, {r.Coord(), r.Coord()}, {r.Coord(), r.Coord()}};
        switch (op % 13) {
            case 0:
                src.Blt(&dst, a.left, a.top, b, mode, param);
                break;
            case 1:
                src.AlphaBlt(&dst, a.left, a.top, b, mode, param);
                break;
            case 2:
                src.MaskBlt(&dst, a.left, a.top, b, mode, param);
                break;
            case 3:
                src.StretchBlt(&dst, a, b, mode, param);
                break;
            case 4:
                src.StretchAlphaBlt(&dst, a, b, mode, param);
                break;
            case 5:
                src.StretchMaskBlt(&dst, a, b, mode, param);
                break;
            case 6:
                src.QuadBlt(&dst, p, b, mode, param);
                break;
            case 7:
                src.QuadAlphaBlt(&dst, p, b, mode, param);
                break;
            case 8:
                src.QuadMaskBlt(&dst, p, b, mode, param);
                break;
            case 9:
                // The last argument reuses the upper bits of param: 0x11223344 passes 0x112233,
                // while a one-byte param passes 0.
                dst.FillRect(a.left, a.top, a.right, a.bottom, param, mode & ~DM_FLAGS, param >> 8);
                break;
            case 10:
                dst.FrameRect(a.left, a.top, a.right, a.bottom, param, mode & ~DM_FLAGS, param >> 8);
                break;
            case 11:
                dst.HLine(a.left, a.right, a.top, param, mode & ~DM_FLAGS, param >> 8);
                break;
            case 12:
                dst.VLine(a.left, a.top, a.bottom, param, mode & ~DM_FLAGS, param >> 8);
                break;
        }
        // Source and destination may overlap here, and the changed pixels feed the next pass.
        src.Blt(&src, a.right, a.bottom, b, mode, param);  // a surface onto itself
    }
    return 0;
}
