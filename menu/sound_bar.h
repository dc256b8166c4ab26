#pragma once
// CSoundBar: the bottom bar of the extra mode with the music buttons and the exit (buttons 40..44).
// The extra mode opens and closes it.

#include "menu/bar.h"

class CSoundBar : public CBar {
public:
    enum { LAYER = 5, BUTTON_LAYER = 9, FIRST_BUTTON = 40, LAST_BUTTON = 44 };

    void Create(ObjectParams* params) override;
    bool AddDrawState(DrawState& out) override;
    void Release() override;
};

extern CSoundBar* g_soundBar;
