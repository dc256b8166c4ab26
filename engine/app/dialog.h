#pragma once
// Dialogs. A dialog is described by a template of its caption and controls; a modal dialog is shown as
// one box of the platform: its static texts as the message, its push buttons as buttons, and each check
// box as a check box of the box; a box closed with it ticked ticks it in the dialog and then presses
// the default button. The dialog's own handlers (OnInitDialog, OnCommand, OnDestroy) run as they would
// around a real dialog window.

#include <vector>

#include "engine/app/window.h"

enum { DIALOG_OK = 1, DIALOG_CANCEL = 2 };  // command ids of the OK button and of closing the dialog

struct DialogControl {
    enum Kind { PUSH_BUTTON = 0, DEFAULT_BUTTON = 1, CHECK_BOX = 2, STATIC_TEXT = 3 };
    int id;
    int kind;
    const char* text;  // code page
};

struct DialogTemplate {
    const char* caption;  // code page
    const char* fontName;
    int pointSize;
    int charSet;
    int width, height;  // dialog units
    const DialogControl* controls;
    int controlCount;
};

class CDialog : public CWindowBase {
public:
    CDialog();  // joins g_dialogList
    ~CDialog() override;

    virtual void OnInitDialog() {}
    // A modeless dialog: there is no platform form for one and nothing in the game makes one; 0.
    virtual int Create(const DialogTemplate* dialogTemplate, CWindowBase* parent);

    void Destroy() override;
    int IsWindow() const override { return m_open; }
    int IsChecked(int controlId) const;
    void SetChecked(int controlId, int checked);
    void SetText(const char* caption);  // the dialog's title

protected:
    // The dialog window comes into being for this template.
    void Open(const DialogTemplate* dialogTemplate);

    const DialogTemplate* m_template = nullptr;
    const char* m_title = "";
    std::vector<int> m_checked;  // ids of the ticked check boxes
    int m_open = 0;
    int m_result = 0;
};

class CModalDialog : public CDialog {
public:
    CModalDialog();            // pushed on g_modalDialogStack
    ~CModalDialog() override;  // pops the stack

    // Shows the dialog and returns when it is destroyed: the command that ended it (DIALOG_CANCEL when
    // it was closed). The most recently constructed modal dialog serves the box.
    int Create(const DialogTemplate* dialogTemplate, CWindowBase* parent) override;
};
