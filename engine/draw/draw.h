#pragma once
// CDraw: the presentation interface. It owns the back surface every frame is composed on, shows it in
// the game's window and switches the display for full-screen play. CDIBDraw composes in memory and
// shows the frame through the platform's frame output; CResolution switches display modes.

#include "engine/draw/memory_surface.h"
#include "engine/util/base.h"
#include "platform/display.h"

namespace platform {
class Window;
}

// Display-mode switching for the game's window. Full screen is the mode of the game's size when the
// display lists one and takes it; where it is refused, the desktop's own mode with the frame
// letterboxed.
class CResolution : public CBase {
public:
    explicit CResolution(platform::Window* window = nullptr);
    ~CResolution() override;

    // The modes of the window's display, in the system's order (tests give a list of their own).
    using ModeSource = bool (*)(const platform::Window* window, int index, platform::DisplayMode* mode);
    void SetModeSource(ModeSource source) { m_modes = source; }

    // The first mode of width x height at bpp bits (refresh 0), or the last of them at refresh Hz;
    // 1 when one was found (copied to out), 0 with out unchanged.
    int FindMode(int width, int height, int bpp, platform::DisplayMode* out, int refresh);
    // Full screen in that mode (bpp 0: the present depth); 0 with nothing changed when no such mode is
    // listed. A switch that the system then refuses still counts: the window goes over the desktop.
    int Change(int width, int height, int bpp, int refresh);
    // Back to the window when this object changed the mode.
    void Restore();
    int IsChanged() const { return m_changed; }

private:
    platform::Window* m_window;
    ModeSource m_modes;
    int m_changed = 0;
};

class CDraw : public CBase {
public:
    ~CDraw() override = default;

    virtual int Init(platform::Window* window, int fullScreen, int width, int height) = 0;
    virtual void Release() = 0;
    // Shows the source rectangle of the back surface at (x, y) of the window's frame.
    virtual void PresentRect(int x, int y, const Rect* source) {}
    // Shows the whole back surface with its corner at (x, y).
    virtual void PresentAt(int x, int y) {}
    virtual void Present() = 0;
    // Full screen at the game's size (refresh 0: the first mode of that size). 1 when the display has
    // a mode of the game's size; 0 when it lists none, and the window then covers the desktop in its own
    // mode with the frame letterboxed (on this platform the window's full-screen state and the display
    // mode are switched together). Shared by the back-ends.
    virtual int SetDisplayMode(int refresh);
    // Back to the window in the desktop's mode.
    virtual void RestoreDisplayMode();
    virtual void BeginScene() {}
    // The window may not show the last presented frame (it was exposed, resized or its device was
    // reset), so the frame is to be presented even when it did not change. True when the back-end
    // cannot tell.
    virtual bool WindowNeedsFrame() const { return true; }

    int IsFullScreen() const { return m_fullScreen; }
    CSurface* GetSurface() const { return m_backSurface; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

protected:
    CSurface* m_backSurface = nullptr;  // owned
    platform::Window* m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_fullScreen = 0;
    CResolution* m_resolution = nullptr;  // owned
    bool m_desktopFullScreen = false;     // full screen without a mode switch
};

// The back surface of the software back-end: a memory surface whose pixels the frame output shows.
class CDIBSurface : public CMemorySurface {};

class CDIBDraw : public CDraw {
public:
    CDIBDraw() = default;
    ~CDIBDraw() override;

    int Init(platform::Window* window, int fullScreen, int width, int height) override;
    void Release() override;
    void PresentRect(int x, int y, const Rect* source) override;
    void PresentAt(int x, int y) override;
    void Present() override;
    bool WindowNeedsFrame() const override { return m_output.NeedsShow(); }

    // What the window shows now (tests).
    platform::FrameOutput* GetOutput() { return &m_output; }

private:
    void Show(int srcX, int srcY, int width, int height, int x, int y);

    platform::FrameOutput m_output;
};

// A new accelerated back-end (CD3DDraw, engine/draw/d3d_draw.h) as a CDraw, for a caller that needs no
// more of it; its Init opens the OpenGL context on the window.
CDraw* CreateDirect3DDraw();
