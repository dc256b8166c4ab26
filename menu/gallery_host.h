#pragma once
// What the event chart, the gallery cells and the extra mode ask of the game controller beyond the
// scene's door (g_controller, which gives them the focus and the camera): the status message, the
// chips, the bar focus, the background and its fades, and the story's history. The controller
// installs its own at start-up; while none is installed (a test of one object) the menus do without.

class CObject;

class CGalleryHost {
public:
    // A one-line status message; isError 1 shows it in red.
    virtual void ShowInfoMessage(const char* text, int isError) = 0;
    // The event chip at (x, y) for event; mode 1 opens it above the point, 2 below.
    virtual void ShowEventInfo(int x, int y, int event, int mode) = 0;
    virtual void CloseHelpChip() = 0;
    // Gives the controller's focus to the live object of button id (it must exist).
    virtual void FocusButton(int id) = 0;
    // 1 while the scroll bar's thumb is being dragged.
    virtual int ScrollDragging() = 0;
    // The background: record visual shown at once, or none, and the gallery's cross-fade to it.
    virtual void ShowVisual(int visual) = 0;
    virtual void KillVisual() = 0;
    virtual void CrossFade() = 0;
    // The fade to black over 16 hundredths of a second that closes the extra mode.
    virtual void FadeOutToBlack() = 0;
    // The backlog and the snapshots of choices are forgotten.
    virtual void ClearHistory() = 0;

protected:
    ~CGalleryHost() = default;
};

extern CGalleryHost* g_galleryHost;
