/*
 * Runs the program's event loop and keeps the lists that windows and dialogs join when constructed
 * and leave when destroyed. Init must come before a window or dialog that is to be listed, since
 * registration does nothing while its list is null. Run then takes one event at a time through
 * DispatchEvent to the owner's WindowProc, and calls OnIdle when none waits.
 */
#include "engine/app/app.h"

#include "engine/app/dialog.h"
#include "engine/app/window.h"

const char* g_cmdLine = "";
CList* g_windowList = nullptr;
CList* g_dialogList = nullptr;
CStack g_modalDialogStack;

CApp::~CApp() {
    delete g_windowList;
    // Null from here on, so a window destroyed later does not touch the deleted list.
    g_windowList = nullptr;
    delete g_dialogList;
    g_dialogList = nullptr;
}

int CApp::Init(const char* cmdLine) {
    // Only the pointer is kept, so the caller's string must outlive its use through g_cmdLine.
    g_cmdLine = cmdLine ? cmdLine : "";
    if (!g_windowList) g_windowList = new CList;
    if (!g_dialogList) g_dialogList = new CList;
    return InitInstance() != 0;
}

void CApp::Run() {
    platform::WindowEvent event;
    for (;;) {
        if (!platform::PollEvent(event)) {
            OnIdle();
            continue;
        }
        if (event.kind == platform::WindowEvent::QUIT) {
            m_exitCode = event.a;
            m_endedBySignal = event.b;
            return;
        }
        if (!PreTranslateMessage(event)) DispatchEvent(event);
    }
}

int CApp::PreTranslateMessage(const platform::WindowEvent& event) {
    return 0;
}

void CApp::DispatchEvent(const platform::WindowEvent& event) {
    if (!event.window) return;
    CWindow* window = static_cast<CWindow*>(event.window->Owner());
    if (window) window->WindowProc(event);
}

void RegisterWindow(CWindow* window) {
    if (g_windowList && window) g_windowList->AddTail(window);
}

void UnregisterWindow(CWindow* window) {
    if (g_windowList && window) g_windowList->Remove(window);
}

void RegisterDialog(CDialog* dialog) {
    if (g_dialogList && dialog) g_dialogList->AddTail(dialog);
}

void UnregisterDialog(CDialog* dialog) {
    if (g_dialogList && dialog) g_dialogList->Remove(dialog);
}
