#pragma once
// CD3DDraw: the back-end that composes each frame on the graphics device. It opens the device on the
// game's window, draws every frame on a render target of the frame's size (the back surface), copies
// that to the window and presents it, keeps the registry of the surfaces whose device objects go with
// a lost device so that they can be rebuilt, and switches texture sampling between linear and
// unfiltered. Full screen is the display-mode switch the back-ends share.

#include <string>
#include <vector>

#include "engine/draw/d3d_surface.h"
#include "engine/draw/draw.h"
#include "platform/gpu.h"

class CD3DDraw : public CDraw {
public:
    CD3DDraw() = default;
    ~CD3DDraw() override;

    // 0 when a requested full screen has no mode, the device cannot start, or the back surface cannot
    // be made; what was made stays until Release. Why it failed is kept (FailureReason).
    int Init(platform::Window* window, int fullScreen, int width, int height) override;
    void Release() override;
    void Present() override;
    void BeginScene() override;
    // After a reset, until a frame is presented again: the reset made the surfaces again empty.
    bool WindowNeedsFrame() const override { return m_needsFrame; }

    // 1 when the device is a graphics device (RendererCounts) with what the passes use: textures of
    // 2048 x 2048, the blend factors and stage operations, alpha textures of any shape and 100 MiB of
    // texture memory.
    int CheckCaps();
    // CheckCaps failed because OpenGL is a software rasteriser (the start-up falls back silently).
    bool OnSoftwareRasteriser() const { return m_softwareRasteriser; }
    // Linear (1) or unfiltered (0) sampling; a reset makes it linear again.
    void SetFilter(int linear);

    platform::GpuDevice* GetDevice() { return &m_device; }
    const std::vector<CD3DSurface*>& Surfaces() const { return m_surfaces; }
    const std::string& FailureReason() const { return m_why; }
    // Frames shown in the window since Init.
    unsigned long PresentedCount() const { return m_presented; }

    // The test CheckCaps applies to what the device reports.
    static int CapsSuffice(const platform::GpuCaps& caps);
    // 1 when OpenGL of the renderer so named counts as a graphics device. Mesa's software rasterisers
    // (llvmpipe, softpipe, swrast) draw on the processor, far slower than the software back-end: they
    // count only when acceptSoftware says so.
    static int RendererCounts(const std::string& renderer, bool acceptSoftware);
    // ZERAL_ACCEPT_SOFTWARE_GL=1 in the environment: a software rasteriser counts as the device (the
    // tests and scripts that try the accelerated back-end on a machine without a graphics card).
    static bool AcceptSoftwareRasteriser();

private:
    void Reset();

    platform::GpuDevice m_device;
    std::vector<CD3DSurface*> m_surfaces;  // registered render kinds, not owned
    std::string m_why;
    unsigned long m_presented = 0;
    bool m_needsFrame = true;
    bool m_softwareRasteriser = false;
};
