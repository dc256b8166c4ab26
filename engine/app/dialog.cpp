/*
 * Shows a modal dialog as a series of platform boxes and feeds each answer back to the dialog's
 * own handlers. Create opens the dialog on top of g_modalDialogStack, builds a box from the
 * template and passes the answer to OnCommand, round after round until a handler calls Destroy.
 * The constructor pushes and the destructor pops without checking which object leaves, so modal
 * dialogs must be destroyed in reverse order of construction.
 */
#include "engine/app/dialog.h"

#include <algorithm>
#include <string>

#include "engine/app/app.h"

namespace {
// The answer of a check-box button is its id above this base.
const int kCheckAnswerBase = 0x10000;
// A dialog that does not close itself after this many answers is closed for it.
const int kMaxRounds = 16;
}  // namespace

CDialog::CDialog() {
    RegisterDialog(this);
}

CDialog::~CDialog() {
    UnregisterDialog(this);
}

int CDialog::Create(const DialogTemplate* dialogTemplate, CWindowBase* parent) {
    return 0;
}

void CDialog::Open(const DialogTemplate* dialogTemplate) {
    m_template = dialogTemplate;
    m_title = dialogTemplate && dialogTemplate->caption ? dialogTemplate->caption : "";
    m_checked.clear();
    m_result = 0;
    m_open = 1;
}

void CDialog::Destroy() {
    if (!m_open) return;
    // The handler runs while m_open is still 1, so IsWindow holds inside it.
    OnDestroy();
    m_open = 0;
}

int CDialog::IsChecked(int controlId) const {
    return std::find(m_checked.begin(), m_checked.end(), controlId) != m_checked.end();
}

void CDialog::SetChecked(int controlId, int checked) {
    // Removing the id first keeps it in the list at most once, however often it is ticked.
    m_checked.erase(std::remove(m_checked.begin(), m_checked.end(), controlId), m_checked.end());
    if (checked) m_checked.push_back(controlId);
}

void CDialog::SetText(const char* caption) {
    m_title = caption ? caption : "";
}

CModalDialog::CModalDialog() {
    g_modalDialogStack.Push(this);
}

CModalDialog::~CModalDialog() {
    g_modalDialogStack.Pop();
}

int CModalDialog::Create(const DialogTemplate* dialogTemplate, CWindowBase* parent) {
    CModalDialog* dialog = static_cast<CModalDialog*>(g_modalDialogStack.Top());
    if (!dialog || !dialogTemplate) return 0;
    dialog->Open(dialogTemplate);
    // Comes after Open, which clears the ticks and resets the title; what the handler sets would
    // otherwise be lost.
    dialog->OnInitDialog();

    // Without a default button the answer falls back to DIALOG_OK; with several, the last one in
    // the template wins.
    int defaultId = DIALOG_OK;
    for (int i = 0; i < dialogTemplate->controlCount; ++i) {
        if (dialogTemplate->controls[i].kind == DialogControl::DEFAULT_BUTTON)
            defaultId = dialogTemplate->controls[i].id;
    }
    platform::Window* owner = parent ? parent->GetWindow() : nullptr;
    for (int round = 0; dialog->m_open && round < kMaxRounds; ++round) {
        platform::BoxRequest request;
        // Read anew each round, so a title changed by OnCommand shows in the next box.
        request.rawCaption = dialog->m_title;
        request.type = platform::BOX_ICON_INFORMATION;
        request.defaultAnswer = defaultId;
        request.escapeAnswer = DIALOG_CANCEL;
        for (int i = 0; i < dialogTemplate->controlCount; ++i) {
            const DialogControl& control = dialogTemplate->controls[i];
            const char* text = control.text ? control.text : "";
            switch (control.kind) {
                case DialogControl::STATIC_TEXT:
                    if (!request.rawText.empty()) request.rawText += "\n\n";
                    request.rawText += text;
                    break;
                case DialogControl::CHECK_BOX:
                    request.buttons.push_back({text, kCheckAnswerBase + control.id, true});
                    break;
                default:
                    request.buttons.push_back({text, control.id});
                    break;
            }
        }
        int answer = platform::ShowBox(owner, request);
        // Control 5 answers 0x10005, which gives back id 5; push-button ids must therefore stay
        // below the base.
        if (answer >= kCheckAnswerBase) {
            // The check-box button: the box is ticked, then the dialog is confirmed.
            int id = answer - kCheckAnswerBase;
            dialog->SetChecked(id, 1);
            dialog->OnCommand(id, 0);
            answer = defaultId;
        }
        dialog->m_result = answer;
        dialog->OnCommand(answer, 0);
    }
    // Does nothing if a handler has already closed the dialog; m_result survives because only Open
    // resets it.
    dialog->Destroy();
    return dialog->m_result;
}
