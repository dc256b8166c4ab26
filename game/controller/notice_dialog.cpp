/*
 * Builds the notice dialog from the current edition's texts and remembers whether the player
 * ticked its check box. NoticeTemplate supplies the layout, OnInitDialog captions and shows the
 * window, and OK or cancel destroys it, with the tick read in OnDestroy.
 */
#include "game/controller/notice_dialog.h"

#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"

CDirect3DDialog::~CDirect3DDialog() = default;

const DialogTemplate* NoticeTemplate() {
    // Static because the returned pointer leads to them after the call; each call refills the same
    // storage.
    static DialogControl controls[4];
    static DialogTemplate dialogTemplate;
    const Edition& edition = GetEdition();
    controls[0] = {DIALOG_OK, DialogControl::DEFAULT_BUTTON, edition.Text(TEXT_NOTICE_OK)};
    controls[1] = {NOTICE_CHECK_ID, DialogControl::CHECK_BOX, edition.Text(TEXT_NOTICE_CHECK)};
    controls[2] = {-1, DialogControl::STATIC_TEXT, edition.Text(TEXT_NOTICE_FIRST_LINE)};
    controls[3] = {-1, DialogControl::STATIC_TEXT, edition.Text(TEXT_NOTICE_ADVICE)};
    dialogTemplate = {edition.Text(TEXT_NOTICE_CAPTION),
                      edition.Text(TEXT_NOTICE_FONT),
                      edition.notice.pointSize,
                      edition.notice.charset,
                      edition.notice.width,
                      edition.notice.height,
                      controls,
                      4};
    return &dialogTemplate;
}

void CDirect3DDialog::OnInitDialog() {
    SetText(g_system.caption);
    Show(SHOW_SHOW);
}

void CDirect3DDialog::OnCommand(int wParam, int lParam) {
    int id = wParam & 0xFFFF;
    if (id == DIALOG_OK || id == DIALOG_CANCEL) Destroy();
}

void CDirect3DDialog::OnDestroy() {
    // Ticking sets the setting; an empty box leaves it unchanged.
    if (IsChecked(NOTICE_CHECK_ID)) g_config.noticeDismissed = 1;
}
