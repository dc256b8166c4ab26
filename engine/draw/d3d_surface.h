#pragma once
// CD3DSurface: a surface on the graphics device. A picture is a texture that is drawn from
// (SK_TEXTURE, kept in a CPU shadow from which the device's copy is brought up to date before it is
// drawn), a render target that is drawn on (SK_RENDERTARGET, the back surface), or a render texture
// that is both (SK_RENDERTEXTURE, the work surfaces). A drawing operation takes one of three paths:
// textured quads drawn by the device when a texture is drawn onto a render kind, the device's copy
// when the back surface is copied onto a render kind, and otherwise the software operations of
// CMemorySurface on memory views of the locked surfaces (CMemorySurfaceSupport).
//
// Render kinds register themselves with the back-end, which rebuilds them after the device was lost.

#include <vector>

#include "engine/draw/memory_surface.h"
#include "engine/draw/surface.h"
#include "platform/gpu.h"

class CD3DSurface : public CSurface {
public:
    CD3DSurface() = default;
    ~CD3DSurface() override;

    // The device every CD3DSurface lives on and the registry of the render kinds (the back-end's).
    static void SetDevice(platform::GpuDevice* device, std::vector<CD3DSurface*>* registry);
    static platform::GpuDevice* Device() { return s_device; }
    // After each reset of the device: a picture that cannot be made again is reported once more.
    static void DeviceRestored() { s_reportedUnmade = false; }
    // Linear (1) or unfiltered (0) sampling of the device the surfaces live on, when there is one.
    static void SetFilter(int linear) {
        if (s_device) s_device->SetFilter(linear != 0);
    }

    // Texture kinds get power-of-two buffers, the render target one of its exact size. Another kind
    // has nothing on the device to draw on and is refused (0).
    int Create(int width, int height, int kind) override;
    void Release() override;

    void QuadBlt(CSurface* dest, const Point corners[4], const Rect& src, uint32_t mode,
                 uint32_t param) override;
    void StretchBlt(CSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode,
                    uint32_t param) override;
    void Blt(CSurface* dest, int x, int y, const Rect& src, uint32_t mode, uint32_t param) override;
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

    // Textures lock their shadow; render kinds read the device's pixels back and write them up again
    // on Unlock. Locks are not nested.
    int Lock() override;
    void Unlock() override;
    void UnlockRows(int first, int end) override;
    void GetDC(void** dc) override;
    void ReleaseDC(void* dc) override {}
    void SetPixel(int x, int y, uint32_t colour) override;
    uint32_t GetPixel(int x, int y) override;
    int GetBufferWidth() override { return m_bufferWidth; }
    int GetBufferHeight() override { return m_bufferHeight; }

    int GetKind() const { return m_kind; }
    // The device object drawn on (render kinds), NULL for textures and while the device is lost.
    platform::GpuTexture* DeviceSurface() const { return m_surface; }
    // Frees the device objects only; the surface stays registered (before a device reset).
    void ReleaseDeviceObjects();
    // 1 when the surface was added at the end of the registry, 0 when it was there already.
    int Register();
    void Unregister();

    // The vertex builders and state setters of the passes.
    void MakeRectVertices(platform::GpuVertex vertices[4], const Rect& src, const Rect& dst);
    static void PointsToVertices(const Point* points, platform::GpuVertex* vertices, int n);
    static void OffsetHalfPixel(platform::GpuVertex* vertices, int n);
    static void SetViewportFromRect(const Rect& rect);
    static void SetTextureAndBlend(CD3DSurface* texture, bool enable, platform::GpuBlend src,
                                   platform::GpuBlend dst);
    static void SetAlphaStage(platform::GpuArg arg1, platform::GpuArg arg2, platform::GpuOp op);

    // The passes of each mode, called on the source with the destination D; the form is that of the
    // blit (1:1, stretched or quadrilateral), whose kernels differ in a few modes.
    void DrawOpaqueQuad(CD3DSurface* dest, platform::GpuVertex vertices[4], uint32_t mode, uint32_t param,
                        platform::GpuForm form);
    void DrawAlphaQuad(CD3DSurface* dest, platform::GpuVertex vertices[4], uint32_t mode, uint32_t param,
                       platform::GpuForm form);
    void DrawMaskQuad(CD3DSurface* dest, platform::GpuVertex vertices[4], uint32_t mode, uint32_t param,
                      platform::GpuForm form);

    // Brings the device's copy of a texture up to date with its shadow: the rows changed since the
    // last upload, once, however often the texture was locked meanwhile.
    void FlushUpload();

private:
    enum Family { FAMILY_OPAQUE, FAMILY_ALPHA, FAMILY_MASK };
    bool IsRenderKind() const { return (m_kind & SK_RENDERTARGET) != 0; }
    static bool TextureToRender(const CD3DSurface* s, const CD3DSurface* d);
    // The device object to sample (textures made again from their shadow after a reset).
    platform::GpuTexture* Sampled();
    void RectQuad(CD3DSurface* dest, const Rect& destRect, const Rect& src, uint32_t mode, uint32_t param,
                  Family family, platform::GpuForm form);
    void CornerQuad(CD3DSurface* dest, const Point corners[4], const Rect& src, uint32_t mode, uint32_t param,
                    Family family);
    void DrawFamily(CD3DSurface* dest, platform::GpuVertex vertices[4], uint32_t mode, uint32_t param,
                    Family family, platform::GpuForm form);
    // The memory kernel that the blits of a family and form choose for an operation, as a formula;
    // false when they have none (they draw nothing).
    static bool FormulaOf(Family family, platform::GpuForm form, uint32_t op, uint32_t param,
                          platform::GpuFormula* formula);
    // Sets the destination and its clip for the passes of a quad; false when there is nothing to
    // draw on.
    static bool BeginQuad(CD3DSurface* dest);
    // One strip through the formula of the operation (nothing when the family has none).
    void FormulaPass(platform::GpuVertex vertices[4], Family family, platform::GpuForm form, uint32_t op,
                     uint32_t param);
    void Fill(int left, int top, int right, int bottom, uint32_t colour, uint32_t mode, uint32_t level,
              bool line);
    template <class Op>
    void Software(CSurface* dest, Op op);
    // A software operation on this surface alone, through one view.
    template <class Op>
    void OnView(Op op);
    // The device's copy between render kinds (the back surface onto another render kind).
    void CopyRect(CD3DSurface* dest, const Rect& src, const Rect& destRect);

    int m_kind = 0;
    platform::GpuTexture* m_texture = nullptr;  // what is sampled: texture kinds
    platform::GpuTexture* m_surface = nullptr;  // what is drawn on: render kinds (a render texture's own)
    std::vector<uint32_t> m_shadow;             // SK_TEXTURE: the pixels, bufferWidth x bufferHeight
    std::vector<uint32_t> m_lockCopy;           // render kinds while locked
    int m_dirtyFirst = 0, m_dirtyEnd = 0;       // shadow rows not yet on the device
    // Marks rows first .. end - 1 of the picture as not yet on the device.
    void MarkDirty(int first, int end);
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;

    static Rect s_blurArea;        // the source texels the smoothing of the next opaque quad reads
    static bool s_reportedUnmade;  // since the last reset, a texture that could not be made again
    static platform::GpuDevice* s_device;
    static std::vector<CD3DSurface*>* s_registry;
};

// A memory view of a locked CD3DSurface for one software operation: it locks the target when made and
// unlocks it (writing a render kind back to the device) when destroyed. It never owns pixels.
class CMemorySurfaceSupport : public CMemorySurface {
public:
    explicit CMemorySurfaceSupport(CD3DSurface* target);
    ~CMemorySurfaceSupport() override;
    void Attach(uint32_t* pixels, int width, int height, const Rect* clip);

private:
    CD3DSurface* m_target;
};
