#pragma once
// CExtraModeBar: the gallery tabs at the top of the extra mode (buttons 45..48). It drops in from
// above when the extra mode opens it. A tab whose entry names no animation is never made.

#include "menu/bar.h"

class CExtraModeBar : public CBar {
public:
    enum { LAYER = 5, BUTTON_LAYER = 9, FIRST_BUTTON = 45, LAST_BUTTON = 48 };

    void Create(ObjectParams* params) override;
    bool AddDrawState(DrawState& out) override;
    void Release() override;
};

extern CExtraModeBar* g_extraModeBar;
