/*
 * Passes calls on to the platform window and turns its events into virtual handler calls. A
 * CWindow registers itself when constructed, and Create opens the platform window and names the
 * object as its owner. From then on events can find their way to WindowProc, which picks the
 * handler by event kind.
 */
#include "engine/app/window.h"

#include "engine/app/app.h"

void CWindowBase::Destroy() {
    if (!m_window.IsOpen()) return;
    // The handler runs before the platform window goes, so it can still use it.
    OnDestroy();
    m_window.Destroy();
}

void CWindowBase::Show(int command) {
    // Every command other than SHOW_HIDE shows the window.
    m_window.Show(command != SHOW_HIDE);
}

int CWindowBase::MessageBox(const char* text, const char* caption, int type,
                            const platform::BoxWords& words) {
    return platform::ShowMessageBox(&m_window, text, caption, type, words);
}

void CWindowBase::Move(int x, int y, int width, int height, int repaint) {
    int w = 0, h = 0;
    // A width or height of 0 or less leaves the size alone and only moves the window; an unchanged
    // size is not set again.
    if (width > 0 && height > 0 && m_window.GetClientSize(w, h) && (w != width || h != height)) {
        m_window.SetClientSize(width, height);
    }
    // The position is set last, so a resize cannot override it.
    m_window.Move(x, y);
}

void CWindowBase::Minimize() {
    m_window.Minimize();
}

CWindow::CWindow() {
    RegisterWindow(this);
}

CWindow::~CWindow() {
    // Closes the platform window directly, without OnDestroy; a class that needs its handler run
    // calls Destroy earlier.
    m_window.Destroy();
    UnregisterWindow(this);
}

int CWindow::Create(const char* className, const char* title, int clientWidth, int clientHeight) {
    if (!m_window.Create(title, clientWidth, clientHeight)) return 0;
    // Events that come before the owner is set are not dispatched, as those during creation.
    OnCreate();
    m_window.SetOwner(this);
    SetClientSize(clientWidth, clientHeight);
    return 1;
}

void CWindow::SetClientSize(int width, int height) {
    m_window.SetClientSize(width, height);
}

int CWindow::WindowProc(const platform::WindowEvent& event) {
    using platform::WindowEvent;
    switch (event.kind) {
        case WindowEvent::CLOSE:
            OnClose();
            break;
        case WindowEvent::ACTIVATE:
            OnActivateApp(event.a);
            break;
        case WindowEvent::PAINT:
            OnPaint();
            break;
        case WindowEvent::WHEEL:
            // Keeps the low 16 bits: a delta of -120 arrives as 0xFF88, or 65416.
            OnMouseWheel(static_cast<unsigned>(event.a) & 0xFFFFu);
            break;
        case WindowEvent::MOVE:
            OnMove(event.a, event.b);
            break;
        case WindowEvent::SIZE:
            OnSize(0, event.a, event.b);
            break;
        case WindowEvent::MOUSE_MOVE:
            OnMouseMove(event.a, event.b);
            break;
        case WindowEvent::KEY_DOWN:
            OnKeyDown(event.a);
            break;
        case WindowEvent::BUTTON_DOWN:
            // Buttons other than left and right reach no handler.
            if (event.c == WindowEvent::BUTTON_LEFT) OnLButtonDown(event.a, event.b);
            if (event.c == WindowEvent::BUTTON_RIGHT) OnRButtonDown(event.a, event.b);
            break;
        case WindowEvent::BUTTON_UP:
            if (event.c == WindowEvent::BUTTON_LEFT) OnLButtonUp(event.a, event.b);
            if (event.c == WindowEvent::BUTTON_RIGHT) OnRButtonUp(event.a, event.b);
            break;
        case WindowEvent::BUTTON_DOUBLE:
            if (event.c == WindowEvent::BUTTON_LEFT) OnLButtonDblClk(event.a, event.b);
            if (event.c == WindowEvent::BUTTON_RIGHT) OnRButtonDblClk(event.a, event.b);
            break;
        default:
            break;
    }
    return 0;
}
