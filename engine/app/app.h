#pragma once
// CApp: the application frame. It keeps the command line and the lists of windows and dialogs, and
// runs the message loop, which hands each event to its window and calls the idle operation whenever
// nothing is waiting: the game's frame runs there.

#include "engine/util/list.h"
#include "platform/window.h"

class CWindow;
class CDialog;

extern const char* g_cmdLine;
extern CList* g_windowList;  // every CWindow in existence
extern CList* g_dialogList;  // every CDialog in existence, modal ones included
extern CStack g_modalDialogStack;

class CApp : public CBase {
public:
    CApp() = default;
    ~CApp() override;  // deletes the window and dialog lists

    // Keeps the command line, creates the two lists and returns whether InitInstance succeeded.
    int Init(const char* cmdLine);
    // The message loop, until a QUIT event (a posted quit or a termination signal).
    void Run();

    virtual int InitInstance() { return 1; }
    virtual int ExitInstance() { return 0; }
    virtual void OnIdle() {}

    // 1 when a dialog takes the event before its window sees it. No dialog here has a window of its
    // own, so none does.
    int PreTranslateMessage(const platform::WindowEvent& event);
    // Routes an event to the window it belongs to.
    static void DispatchEvent(const platform::WindowEvent& event);

    int GetExitCode() const { return m_exitCode; }
    int EndedBySignal() const { return m_endedBySignal; }

private:
    int m_exitCode = 0;
    int m_endedBySignal = 0;
};

void RegisterWindow(CWindow* window);
void UnregisterWindow(CWindow* window);
void RegisterDialog(CDialog* dialog);
void UnregisterDialog(CDialog* dialog);
