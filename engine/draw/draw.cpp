#include "engine/draw/draw.h"

#include "engine/draw/d3d_draw.h"

#include "platform/window.h"

// --- CResolution ---------------------------------------------------------------------------------

CResolution::CResolution(platform::Window* window) : m_window(window), m_modes(platform::GetDisplayMode) {}

CResolution::~CResolution() {
    Restore();
}

int CResolution::FindMode(int width, int height, int bpp, platform::DisplayMode* out, int refresh) {
    int found = 0;
    platform::DisplayMode mode;
    for (int i = 0; m_modes(m_window, i, &mode); ++i) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel != bpp) continue;
        if (refresh != 0 && mode.refreshRate != refresh) continue;
        *out = mode;
        if (refresh == 0) return 1;
        found = 1;  // with a refresh rate the last match in the list wins
    }
    return found;
}

int CResolution::Change(int width, int height, int bpp, int refresh) {
    if (bpp == 0) bpp = platform::GetDesktopBitsPerPixel(m_window);
    platform::DisplayMode mode;
    if (!FindMode(width, height, bpp, &mode, refresh)) return 0;
    // Where the system refuses the listed mode the window still goes full screen, over the desktop in
    // its own mode; either way the mode counts as changed and Restore puts the window back.
    platform::EnterFullScreen(m_window, &mode);
    m_changed = 1;
    return 1;
}

void CResolution::Restore() {
    if (!m_changed) return;
    platform::LeaveFullScreen(m_window);
    m_changed = 0;
}

// --- CDraw ---------------------------------------------------------------------------------------

int CDraw::SetDisplayMode(int refresh) {
    if (!m_resolution) return 0;
    if (m_resolution->Change(m_width, m_height, 0, refresh)) {
        m_desktopFullScreen = false;
        return 1;
    }
    // No mode of the game's size: the window covers the desktop, the frame scaled into it.
    m_desktopFullScreen = platform::EnterFullScreen(m_window, nullptr);
    return 0;
}

void CDraw::RestoreDisplayMode() {
    if (m_resolution) m_resolution->Restore();
    if (m_desktopFullScreen) platform::LeaveFullScreen(m_window);
    m_desktopFullScreen = false;
}

// --- CDIBDraw ------------------------------------------------------------------------------------

CDIBDraw::~CDIBDraw() {
    Release();
}

int CDIBDraw::Init(platform::Window* window, int fullScreen, int width, int height) {
    Release();
    m_window = window;
    m_fullScreen = fullScreen;
    m_width = width;
    m_height = height;
    m_resolution = new CResolution(window);
    if (fullScreen && !m_resolution->Change(width, height, 0, 0)) return 0;
    m_backSurface = new CDIBSurface();
    if (!m_backSurface->Create(width, height, SK_TEXTURE)) return 0;
    return m_output.Open(window, width, height) ? 1 : 0;
}

void CDIBDraw::Release() {
    delete m_backSurface;
    m_backSurface = nullptr;
    if (m_desktopFullScreen) platform::LeaveFullScreen(m_window);
    m_desktopFullScreen = false;
    // Deleting the switcher gives the desktop its mode back.
    delete m_resolution;
    m_resolution = nullptr;
    m_output.Close();
}

void CDIBDraw::Show(int srcX, int srcY, int width, int height, int x, int y) {
    if (!m_backSurface || !m_backSurface->GetPixels()) return;
    m_output.Present(m_backSurface->GetPixels(), m_backSurface->GetPitch(), m_backSurface->GetWidth(),
                     m_backSurface->GetHeight(), srcX, srcY, width, height, x, y);
}

void CDIBDraw::Present() {
    Show(0, 0, m_width, m_height, 0, 0);
}

void CDIBDraw::PresentAt(int x, int y) {
    Show(0, 0, m_width, m_height, x, y);
}

void CDIBDraw::PresentRect(int x, int y, const Rect* source) {
    if (!source) return;
    Show(source->left, source->top, source->right - source->left, source->bottom - source->top, x, y);
}

CDraw* CreateDirect3DDraw() {
    return new CD3DDraw;
}
