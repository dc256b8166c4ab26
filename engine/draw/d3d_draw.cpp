/*
 * Runs the life of the graphics device behind the frame: start, suitability test, showing frames,
 * recovery after a loss and teardown. Init opens the device and lends it, with the surface
 * registry, to all CD3DSurface objects, then makes the back surface. CheckCaps judges the device
 * already opened, so it comes after Init. Present shows the back surface, or hands over to Reset
 * when the device reports anything but GPU_OK.
 */
#include "engine/draw/d3d_draw.h"

#include <cctype>
#include <cstdlib>

#include "engine/draw/d3d_debug.h"
#include "platform/window.h"

CD3DDraw::~CD3DDraw() {
    Release();
}

int CD3DDraw::Init(platform::Window* window, int fullScreen, int width, int height) {
    // A repeated Init starts from nothing: the earlier device, back surface and resolution go
    // first.
    Release();
    m_window = window;
    m_fullScreen = fullScreen;
    m_width = width;
    m_height = height;
    m_resolution = new CResolution(window);
    if (fullScreen && !m_resolution->Change(width, height, 0, 0)) {
        m_why = "no display mode for full screen";
        return 0;
    }
    if (!m_device.Create(window, &m_why)) return 0;
    const std::string opened =
        "drawing: OpenGL on " + m_device.RendererName() +
        (m_device.IsRobust() ? ", told of device resets\n" : ", not told of device resets\n");
    D3DDebugText(opened.c_str());
    m_device.SetFilter(true);
    CD3DSurface* back = new CD3DSurface;
    // Stored before Create is tried, so that Release frees it even when Init fails below.
    m_backSurface = back;
    CD3DSurface::SetDevice(&m_device, &m_surfaces);
    // Without its back surface the back-end has nothing to draw on: that is a failed start.
    if (!back->Create(width, height, SK_RENDERTARGET)) {
        m_why = "no render target of the frame's size";
        return 0;
    }
    BeginScene();
    return 1;
}

int CD3DDraw::CapsSuffice(const platform::GpuCaps& caps) {
    if (caps.maxTextureWidth < 2048 || caps.maxTextureHeight < 2048) return 0;
    if (!caps.blendFactors || !caps.stageOps) return 0;
    if (!caps.alphaTextures || caps.squareOnly) return 0;
    // Memory is rounded down to whole MiB and compared with 100 MiB (0x6400000): 99.5 counts as 99
    // and fails, 100.5 as 100 and passes. The 64-bit mask keeps the high bits of sizes from 4 GiB
    // up.
    if ((caps.textureMemory & ~uint64_t(0xFFFFF)) < 0x6400000u) return 0;
    return 1;
}

int CD3DDraw::RendererCounts(const std::string& renderer, bool acceptSoftware) {
    if (acceptSoftware) return 1;
    std::string name;
    for (char c : renderer)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa names them so in every version ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", the classic
    // "Software Rasterizer", and "swrast" where it is reached through its driver's name).
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos) return 0;
    return 1;
}

bool CD3DDraw::AcceptSoftwareRasteriser() {
    const char* value = std::getenv("ZERAL_ACCEPT_SOFTWARE_GL");
    // Just the exact text "1" counts; unset, empty or "true" means no.
    return value && std::string(value) == "1";
}

int CD3DDraw::CheckCaps() {
    // Cleared first, so that a failure for lack of caps is not taken for a software rasteriser.
    m_softwareRasteriser = false;
    if (!RendererCounts(m_device.RendererName(), AcceptSoftwareRasteriser())) {
        m_softwareRasteriser = true;
        m_why = "OpenGL is " + m_device.RendererName() + ", a software rasteriser";
        D3DDebugText(("drawing: " + m_why + "; drawing in software\n").c_str());
        return 0;
    }
    platform::GpuCaps caps;
    if (!m_device.GetCaps(&caps)) return 0;
    if (!CapsSuffice(caps)) {
        m_why = "the device lacks what the drawing needs";
        return 0;
    }
    return 1;
}

void CD3DDraw::BeginScene() {
    // The device draws whenever it is asked to; a frame needs no opening.
}

void CD3DDraw::Present() {
    // On a lost device this frame is neither shown nor counted.
    if (m_device.TestCooperativeLevel() != platform::GPU_OK) {
        Reset();
        m_needsFrame = true;
        BeginScene();
        return;
    }
    CD3DSurface* back = static_cast<CD3DSurface*>(m_backSurface);
    if (!back) return;
    m_device.Present(back->DeviceSurface());
    m_needsFrame = false;
    ++m_presented;
    BeginScene();
}

void CD3DDraw::Reset() {
    if (m_device.TestCooperativeLevel() == platform::GPU_NOT_RESET) {
        // Every registered surface lets go of its device objects before the device is reset. If
        // the reset fails they stay released, and a later Present tries again while the device
        // still reports GPU_NOT_RESET.
        for (CD3DSurface* surface : m_surfaces)
            surface->ReleaseDeviceObjects();
        if (!m_device.Reset()) {
            D3DDebugText("CD3DDraw::Reset() > ResetFailture\n");
        } else {
            D3DDebugText("CD3DDraw::Reset() > DeviceRestore\n");
            CD3DSurface::DeviceRestored();
            // Made again empty, in the order they were registered (a copy: Create may not change
            // the registry while it is walked).
            const std::vector<CD3DSurface*> surfaces = m_surfaces;
            for (CD3DSurface* surface : surfaces)
                surface->Create(surface->GetWidth(), surface->GetHeight(), surface->GetKind());
        }
    }
    m_device.SetFilter(true);
}

void CD3DDraw::SetFilter(int linear) {
    m_device.SetFilter(linear != 0);
}

void CD3DDraw::Release() {
    if (m_desktopFullScreen) platform::LeaveFullScreen(m_window);
    m_desktopFullScreen = false;
    delete m_resolution;
    m_resolution = nullptr;
    delete m_backSurface;
    m_backSurface = nullptr;
    m_device.Destroy();
    // The shared pointer is cleared only while it still names this device, so a back-end that has
    // since set its own keeps it.
    if (CD3DSurface::Device() == &m_device) CD3DSurface::SetDevice(nullptr, nullptr);
}
