#pragma once
// CWindowBase turns window events into virtual operations, one per event; CWindow is a top-level
// window of the platform. Handlers that no platform event reaches (timers, notifications, scroll bars,
// dropped files) are left out.

#include "engine/util/base.h"
#include "platform/window.h"

// Show commands.
enum { SHOW_HIDE = 0, SHOW_SHOW = 5 };

class CWindowBase : public CBase {
public:
    CWindowBase() = default;
    ~CWindowBase() override = default;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    virtual void OnKeyDown(int key) {}
    virtual void OnActivateApp(int active) {}
    virtual void OnCommand(int wParam, int lParam) {}
    virtual void OnClose() {}  // closing is entirely the handler's decision
    virtual void OnDestroy() {}
    virtual void OnMove(int x, int y) {}
    virtual void OnSize(int type, int width, int height) {}
    virtual void OnMouseMove(int x, int y) {}
    virtual void OnLButtonDown(int x, int y) {}
    virtual void OnLButtonUp(int x, int y) {}
    virtual void OnLButtonDblClk(int x, int y) {}
    virtual void OnRButtonDown(int x, int y) {}
    virtual void OnRButtonUp(int x, int y) {}
    virtual void OnRButtonDblClk(int x, int y) {}
    // delta: the wheel delta as the unsigned 16 bits it arrives in; handlers read it as signed.
    virtual void OnMouseWheel(unsigned delta) {}
    virtual void OnPaint() {}
    // Destroys the window (its OnDestroy first) when it exists.
    virtual void Destroy();

    virtual int IsWindow() const { return m_window.IsOpen(); }
    void Show(int command);
    int MessageBox(const char* text, const char* caption, int type, const platform::BoxWords& words = {});
    void Move(int x, int y, int width, int height, int repaint);
    void Minimize();

    platform::Window* GetWindow() { return &m_window; }

protected:
    platform::Window m_window;  // the window handle; not open until created
};

class CWindow : public CWindowBase {
public:
    CWindow();  // joins g_windowList
    ~CWindow() override;

    // Creates the window (hidden) with the title and client size, calls OnCreate, then gives it the
    // client size again centred on the desktop. The class name names the window to the desktop.
    int Create(const char* className, const char* title, int clientWidth, int clientHeight);
    void SetClientSize(int width, int height);

    // Routes one event to its handler; 0.
    virtual int WindowProc(const platform::WindowEvent& event);
    virtual void OnCreate() {}
};
