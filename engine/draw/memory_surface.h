#pragma once
// CMemorySurface: a surface in system memory on which every blit, fill and line is computed in
// software. Each operation lays out its geometry once (clipping, mirroring and flipping, stretch
// tables, the edge table of a quadrilateral) and hands the whole area to one kernel of its draw mode.
// The destination of a blit may be any surface whose pixels are addressable.

#include "engine/draw/surface.h"

class CMemorySurface : public CSurface {
public:
    CMemorySurface() = default;
    ~CMemorySurface() override;

    // Sizes outside 1 .. MAX_SIDE, or of more than MAX_PIXELS, are refused (0).
    int Create(int width, int height, int kind) override;
    void Release() override;

    void QuadBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                 uint32_t param) override;
    void StretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                    uint32_t param) override;
    void Blt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) override;
    void DeviceStretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                          uint32_t param) override;
    void QuadAlphaBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                      uint32_t param) override;
    void StretchAlphaBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                         uint32_t param) override;
    void AlphaBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) override;
    void QuadMaskBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                     uint32_t param) override;
    void StretchMaskBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                        uint32_t param) override;
    void MaskBlt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) override;

    void FillRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                  uint32_t param) override;
    void FrameRect(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode,
                   uint32_t param) override;
    void HLine(int x1, int x2, int y, uint32_t colour, uint32_t mode, uint32_t param) override;
    void VLine(int x, int y1, int y2, uint32_t colour, uint32_t mode, uint32_t param) override;
    void Line(int x1, int y1, int x2, int y2, uint32_t colour, uint32_t mode, uint32_t param) override;

    int Lock() override { return 1; }
    void Unlock() override {}
    void GetDC(void** dc) override;
    void ReleaseDC(void* dc) override {}
    void SetPixel(int x, int y, uint32_t colour) override { m_pixels[x + y * m_pitch] = colour; }
    uint32_t GetPixel(int x, int y) override { return m_pixels[x + y * m_pitch]; }

private:
    enum Family { FAMILY_OPAQUE, FAMILY_ALPHA, FAMILY_MASK };
    void Blt1(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param, Family family);
    void Stretch(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode, uint32_t param,
                 Family family);
    void Quad(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode, uint32_t param,
              Family family);
};
