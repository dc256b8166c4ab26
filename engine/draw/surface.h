#pragma once
// CSurface: every picture of the program. The base class holds what works on any surface through its
// pixel pointer (conversion from DIBs, alpha masks, the clip rectangle, the shorthands, the BMP writer,
// the quadrilateral edge scanner) and the per-pixel kernels of every draw mode; storage and the blits
// belong to the concrete classes (CMemorySurface and the device surfaces).
//
// A blit is called on the source surface with the destination as its first argument and is clipped
// against the destination's clip rectangle. Fills, lines, Clear, the pixel accessors, the clip
// rectangle and the alpha operations act on the surface they are called on.
//
// Pixels are 0xAARRGGBB (bytes B, G, R, A in memory), rows top to bottom, alpha 255 opaque.

#include <cstdint>

#include "engine/draw/rect.h"
#include "engine/file/member_report.h"
#include "engine/util/base.h"

class CFile;
class CPack;
class CImagePlugin;
class CImagePluginList;

// Draw modes: one operation in the low 28 bits, optionally with DM_MIRROR and DM_FLIP. Blits choose
// their kernel by the mode with both flags cleared; fills and lines compare the whole word.
constexpr uint32_t DM_COPY = 0x0;
constexpr uint32_t DM_COLOR =
    0x1;                           // colour: opaque blits fill with it, alpha blits draw it through the alpha
constexpr uint32_t DM_GRAY = 0x2;  // grey (R + G + B) / 3 of the source
constexpr uint32_t DM_HALFCOLOR = 0x4;  // colour: destination averaged with it
constexpr uint32_t DM_DITHER = 0x8;     // level 0..255: ordered 4 x 4 dither, (level >> 4) of every 16 pixels
constexpr uint32_t DM_DARKEN = 0x10;    // level 0..256: source toward black (0 black, 256 unchanged)
constexpr uint32_t DM_LIGHTEN = 0x20;   // level 0..256: source toward white (0 unchanged, 256 white)
constexpr uint32_t DM_HALF = 0x40;      // 50 % of source and destination
constexpr uint32_t DM_BLEND = 0x80;     // level 0..256: source over destination with weight level / 256
constexpr uint32_t DM_ADD = 0x100;      // level 0..256: saturating add of source x level / 256
constexpr uint32_t DM_SUB = 0x200;      // level 0..256: saturating subtraction of source x level / 256
constexpr uint32_t DM_MULCOLOR = 0x400;     // colour: each channel multiplied by the colour's
constexpr uint32_t DM_SCREENCOLOR = 0x800;  // colour: each channel screened toward 255 by the colour's
constexpr uint32_t DM_GRAYCOLOR = 0x1000;   // colour: grey of the source tinted by the colour
constexpr uint32_t DM_ADDCOLOR = 0x2000;    // colour: saturating add of source x colour
constexpr uint32_t DM_SUBCOLOR = 0x4000;    // colour: saturating subtraction of source x colour
constexpr uint32_t DM_INVERT = 0x8000;      // blits write the inverted source, fills invert the destination
constexpr uint32_t DM_BLUR = 0x10000;       // 1:1 opaque blits only: five-point smoothing of the source
constexpr uint32_t DM_SHADOW =
    0x20000;  // level 0..256, alpha blits only: destination darkened by the source alpha
constexpr uint32_t DM_MIRROR = 0x10000000;  // the source is read right to left
constexpr uint32_t DM_FLIP = 0x20000000;    // the source is read bottom to top
constexpr uint32_t DM_FLAGS = DM_MIRROR | DM_FLIP;

// The kind argument of Create and of the picture loads; memory surfaces ignore it.
constexpr int SK_TEXTURE = 0x1;
constexpr int SK_RENDERTARGET = 0x10000;
constexpr int SK_RENDERTEXTURE = 0x10001;

// One destination row of the edge table of the quadrilateral blits. Source coordinates are 24.8
// fixed point (source pixel x 256).
struct EdgeRow {
    int32_t minX;  // 9999 in a fresh row
    int32_t maxX;  // -9999 in a fresh row
    int32_t uMin, vMin;
    int32_t uMax, vMax;
};
static_assert(sizeof(EdgeRow) == 24, "EdgeRow is six int32");

class CSurface : public CBase {
public:
    // The pixels described as a 32-bit top-down DIB header (the 40-byte BITMAPINFOHEADER layout).
    struct InfoHeader {
        uint32_t size;
        int32_t width;
        int32_t height;
        uint16_t planes;
        uint16_t bitCount;
        uint32_t compression;
        uint32_t sizeImage;
        int32_t xPelsPerMeter;
        int32_t yPelsPerMeter;
        uint32_t clrUsed;
        uint32_t clrImportant;
    };
    static_assert(sizeof(InfoHeader) == 40, "the DIB header is 40 bytes");

    // Largest width or height a surface or a picture may have, and the most pixels in all (128 MB).
    enum { MAX_SIDE = 16384, MAX_PIXELS = 1 << 25 };

    CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Picture loading: Release, read into a CBitmap, CreateFromDib. 1 only when both succeeded.
    virtual int LoadViaPlugins(CImagePluginList* plugins, const char* name, int kind);
    virtual int LoadViaPlugin(CImagePlugin* plugin, const char* name, int kind);
    virtual int LoadFromResource(int id, int kind);
    virtual int LoadFromPack(CPack* pack, const char* name, int kind);
    virtual int LoadFromFile(const char* path, int kind);
    // info: the 40-byte DIB header followed by its palette (256 entries room for 8-bit pictures);
    // bits: bitsSize bytes of rows, bottom-up (top-down for a negative height). Converts 32, 24, 16
    // (5-6-5), 8, 4 and 1-bit DIBs; without an alpha channel pure black becomes 0x00000000. Other depths
    // leave the surface cleared. 0 when the header or the bits do not hold up.
    virtual int CreateFromDib(const void* info, const void* bits, uint32_t bitsSize, int kind);
    virtual int Create(int width, int height, int kind) = 0;
    virtual void Release() = 0;

    // Blits (called on the source surface).
    virtual void QuadBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                         uint32_t param) = 0;
    virtual void StretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                            uint32_t param) = 0;
    virtual void Blt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) = 0;
    virtual void BltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param);
    virtual void DeviceStretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                  uint32_t param);
    virtual void QuadAlphaBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                              uint32_t param) = 0;
    virtual void StretchAlphaBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                 uint32_t param) = 0;
    virtual void AlphaBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) = 0;
    virtual void AlphaBltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param);
    virtual void QuadMaskBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                             uint32_t param) = 0;
    virtual void StretchMaskBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                                uint32_t param) = 0;
    virtual void MaskBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) = 0;
    virtual void MaskBltAll(CSurface* dest, int x, int y, uint32_t mode, uint32_t param);

    // Fills and lines (on this surface). Right and bottom exclusive; HLine's x2 and VLine's y2 inclusive.
    virtual void FillRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                          uint32_t param) = 0;
    virtual void FillRectR(const Rect* rect, uint32_t colour, uint32_t mode, uint32_t param);
    virtual void FrameRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                           uint32_t param) = 0;
    virtual void FrameRectR(const Rect* rect, uint32_t colour, uint32_t mode, uint32_t param);
    virtual void HLine(int x1, int x2, int y, uint32_t colour, uint32_t mode, uint32_t param) = 0;
    virtual void VLine(int x, int y1, int y2, uint32_t colour, uint32_t mode, uint32_t param) = 0;
    virtual void Line(int x1, int y1, int x2, int y2, uint32_t colour, uint32_t mode, uint32_t param) = 0;

    // Alpha masks: width x height bytes, rows top to bottom, become the alpha of the pixels. A mask
    // shorter than the surface is refused (0) and leaves the surface unchanged.
    virtual int LoadAlphaFromStream(CFile* stream, int mirror, int flip, int invert);
    virtual int LoadAlphaFromPack(CPack* pack, const char* name, int mirror, int flip, int invert);
    virtual int LoadAlphaFromFile(const char* path, int mirror, int flip, int invert);
    virtual int CopyAlphaTo(CSurface* other);
    virtual int ClearAlpha();

    virtual int Lock() = 0;
    virtual void Unlock() = 0;
    // Unlock after writing only rows first .. end - 1: a surface whose pixels are also kept on a
    // device brings just those rows up to date there (a glyph drawn into a text's picture).
    virtual void UnlockRows(int first, int end) {
        (void)first;
        (void)end;
        Unlock();
    }
    // An opaque device context for back-ends that have one; no surface here has one, and each gives
    // null.
    virtual void GetDC(void** dc) = 0;
    virtual void ReleaseDC(void* dc) = 0;
    virtual void SetPixel(int x, int y, uint32_t colour) = 0;
    virtual uint32_t GetPixel(int x, int y) = 0;
    virtual void Clear();
    virtual void SetClipRectR(const Rect* rect);
    virtual void SetClipRect(int left, int top, int right, int bottom);
    // Clips the blit of src at (x, y) against clip, moving x, y and the edges of src. 0: nothing visible.
    virtual int ClipBltRect(int* x, int* y, Rect* src, const Rect& clip);
    virtual int SaveBmp(const char* path);
    // Walks one edge of a destination quadrilateral from (x1, y1) toward (x2, y2), the source point
    // moving from (uFrom, vFrom) toward (uTo, vTo), widening rows 0 .. rows - 1 of the table.
    virtual void ScanQuadEdge(EdgeRow* table, int rows, int x1, int y1, int x2, int y2, int uFrom, int vFrom,
                              int uTo, int vTo);

    // 1:1 kernels: each row processes width pixels (destination +1, source +colStep), then adds the
    // row steps.
    virtual void BltCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep);
    virtual void BltColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, uint32_t colour);
    virtual void BltGray(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep);
    virtual void BltHalfColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, uint32_t colour);
    virtual void BltInvert(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep);
    virtual void BltDither(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level, int x, int y);
    virtual void BltDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level);
    virtual void BltLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, int level);
    virtual void BltHalf(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep);
    virtual void BltBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                          int colStep, int level);
    virtual void BltAdd(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                        int colStep, int level);
    virtual void BltSub(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                        int colStep, int level);
    virtual void BltGrayColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, uint32_t colour);
    virtual void BltMulColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, uint32_t colour);
    virtual void BltScreenColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                int srcStep, int colStep, uint32_t colour);
    virtual void BltAddColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, uint32_t colour);
    virtual void BltSubColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, uint32_t colour);
    virtual void BltBlur(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep, int srcStep,
                         int colStep);

    // Stretch kernels: row j reads from rowTable[j] + startCol, advancing the source by colTable[i]
    // after pixel i.
    virtual void StretchCopy(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                              const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchGray(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchHalfColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchInvert(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchDither(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, int level, int x, int y);
    virtual void StretchDarken(uint32_t* dst, int width, int height, int dstStep, int startCol,
                               const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchLighten(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchHalf(uint32_t* dst, int width, int height, int dstStep, int startCol,
                             const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchBlend(uint32_t* dst, int width, int height, int dstStep, int startCol,
                              const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchAdd(uint32_t* dst, int width, int height, int dstStep, int startCol,
                            const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchSub(uint32_t* dst, int width, int height, int dstStep, int startCol,
                            const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchGrayColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchMulColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                 const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchScreenColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                    const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchAddColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                 const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchSubColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                 const int* colTable, const uint32_t* const* rowTable, uint32_t colour);

    // Quad kernels: fill the spans of the edge table (table[0] is the row clip.top) within clip.
    virtual void QuadCopy(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                          const EdgeRow* table, const Rect& clip);
    virtual void QuadColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                           const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadGray(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                          const EdgeRow* table, const Rect& clip);
    virtual void QuadHalfColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadInvert(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip);
    virtual void QuadDarken(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                            const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadLighten(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                             const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadHalf(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                          const EdgeRow* table, const Rect& clip);
    virtual void QuadBlend(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                           const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadAdd(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                         const Rect& clip, int level);
    virtual void QuadSub(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch, const EdgeRow* table,
                         const Rect& clip, int level);
    virtual void QuadGrayColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadMulColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                              const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadScreenColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                 const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadAddColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                              const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadSubColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                              const EdgeRow* table, const Rect& clip, uint32_t colour);

    // 1:1 alpha kernels.
    virtual void AlphaCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep);
    virtual void AlphaCopyKeepDestAlpha(uint32_t* dst, const uint32_t* src, int width, int height,
                                        int dstStep, int srcStep, int colStep);
    virtual void AlphaColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, uint32_t colour);
    virtual void AlphaGray(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep);
    virtual void AlphaHalfColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                int srcStep, int colStep, uint32_t colour);
    virtual void AlphaInvert(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep);
    virtual void AlphaBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, int level);
    virtual void AlphaDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, int level);
    virtual void AlphaLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                              int srcStep, int colStep, int level);
    virtual void AlphaShadow(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, int level);
    virtual void AlphaGrayColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                int srcStep, int colStep, uint32_t colour);
    virtual void AlphaMulColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                               int srcStep, int colStep, uint32_t colour);
    virtual void AlphaScreenColor(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                                  int srcStep, int colStep, uint32_t colour);

    // Stretched alpha kernels.
    virtual void StretchAlphaCopy(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchAlphaColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                   const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchAlphaGray(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                  const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchAlphaHalfColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                       const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchAlphaInvert(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                    const int* colTable, const uint32_t* const* rowTable);
    virtual void StretchAlphaBlend(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                   const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchAlphaDarken(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                    const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchAlphaLighten(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                     const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchAlphaShadow(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                    const int* colTable, const uint32_t* const* rowTable, int level);
    virtual void StretchAlphaGrayColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                       const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchAlphaMulColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                      const int* colTable, const uint32_t* const* rowTable, uint32_t colour);
    virtual void StretchAlphaScreenColor(uint32_t* dst, int width, int height, int dstStep, int startCol,
                                         const int* colTable, const uint32_t* const* rowTable,
                                         uint32_t colour);

    // Quadrilateral alpha kernels.
    virtual void QuadAlphaCopy(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip);
    virtual void QuadAlphaColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadAlphaGray(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                               const EdgeRow* table, const Rect& clip);
    virtual void QuadAlphaHalfColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                    const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadAlphaInvert(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                 const EdgeRow* table, const Rect& clip);
    virtual void QuadAlphaDarken(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                 const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadAlphaLighten(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                  const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadAlphaBlend(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadAlphaShadow(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                 const EdgeRow* table, const Rect& clip, int level);
    virtual void QuadAlphaGrayColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                    const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadAlphaMulColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                   const EdgeRow* table, const Rect& clip, uint32_t colour);
    virtual void QuadAlphaScreenColor(uint32_t* dst, const uint32_t* src, int dstPitch, int srcPitch,
                                      const EdgeRow* table, const Rect& clip, uint32_t colour);

    // Mask kernels (1:1): the source alpha orders the pixels of a transition.
    virtual void MaskDarken(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                            int srcStep, int colStep, int level);
    virtual void MaskLighten(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                             int srcStep, int colStep, int level);
    virtual void MaskBlend(uint32_t* dst, const uint32_t* src, int width, int height, int dstStep,
                           int srcStep, int colStep, int level);

    // Fill kernels.
    virtual void FillSolid(uint32_t* first, int width, int height, int step, uint32_t colour, int level);
    virtual void FillDither(uint32_t* first, int width, int height, int step, uint32_t colour, int level,
                            int x, int y);
    virtual void FillHalf(uint32_t* first, int width, int height, int step, uint32_t colour, int level);
    virtual void FillBlend(uint32_t* first, int width, int height, int step, uint32_t colour, int level);
    virtual void FillAdd(uint32_t* first, int width, int height, int step, uint32_t colour, int level);
    virtual void FillSub(uint32_t* first, int width, int height, int step, uint32_t colour, int level);
    virtual void FillInvert(uint32_t* first, int width, int height, int step, uint32_t colour, int level);

    // Line kernels.
    virtual void HLineSolid(uint32_t* first, int count, uint32_t colour, int level);
    virtual void HLineHalf(uint32_t* first, int count, uint32_t colour, int level);
    virtual void HLineBlend(uint32_t* first, int count, uint32_t colour, int level);
    virtual void HLineAdd(uint32_t* first, int count, uint32_t colour, int level);
    virtual void HLineSub(uint32_t* first, int count, uint32_t colour, int level);
    virtual void VLineSolid(uint32_t* first, int count, int step, uint32_t colour, int level);
    virtual void VLineHalf(uint32_t* first, int count, int step, uint32_t colour, int level);
    virtual void VLineBlend(uint32_t* first, int count, int step, uint32_t colour, int level);
    virtual void VLineAdd(uint32_t* first, int count, int step, uint32_t colour, int level);
    virtual void VLineSub(uint32_t* first, int count, int step, uint32_t colour, int level);

    virtual int GetBufferWidth();
    virtual int GetBufferHeight();
    ~CSurface() override;

    uint32_t* GetPixels() const { return m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitch() const { return m_pitch; }
    const Rect& GetClipRect() const { return m_clip; }
    int GetCacheBucket() const { return m_cacheBucket; }
    void SetCacheBucket(int bucket) { m_cacheBucket = bucket; }
    const InfoHeader& GetInfoHeader() const { return m_info; }

protected:
    // Sets the size fields, the clip rectangle and the info header for a width x height surface.
    void SetSize(int width, int height);
    // The part of src that lies on this surface (0 when none).
    int ClampToSurface(Rect* src) const;

    uint32_t* m_pixels = nullptr;
    Rect m_clip = {0, 0, 0, 0};
    int32_t m_pitch = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_cacheBucket = 0;
    InfoHeader m_info = {};
};

// A member of one byte a pixel (a mask, a glyph's levels) for width x height pixels of what it covers
// ("picture", "cell"): one that holds fewer bytes than that is said once as use, with what it holds and
// what it needs, and gives false; one that holds enough gives true.
bool MemberCoversPixels(MemberUse use, CPack* pack, const char* name, uint64_t bytes, int width, int height,
                        const char* covers);
