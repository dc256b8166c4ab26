#pragma once
// CDirect3DDialog: the notice shown once at start-up when the accelerated drawing runs, which the player
// can turn off for good (noticeDismissed).

#include "engine/app/dialog.h"

enum { NOTICE_CHECK_ID = 1000 };

class CDirect3DDialog : public CModalDialog, public CCommon {
public:
    CDirect3DDialog() = default;
    ~CDirect3DDialog() override;

    void OnCommand(int wParam, int lParam) override;
    void OnDestroy() override;
    void OnInitDialog() override;
};

// The notice's template with the edition's texts.
const DialogTemplate* NoticeTemplate();
