#pragma once
// CTitleBar: the title strip across the top of a menu or gallery, one animation of the system title
// animation per screen (its row: 0 save menu, 1 load menu, 2 settings, 3..6 the galleries, 7 the
// event chart), played tick by tick. It drops in from 35 pixels above the screen while it fades in,
// and on Close rises away the same way and dies.

#include "scene/core/object.h"

class CTitleBar : public CObject {
public:
    enum { LAYER = 13, STEPS = 8, TOTAL = 36, DROP = 35, FULL_ALPHA = 256 };
    enum { DROPPING = 0, SHOWN = 1, RISING = 2 };

    // Creation word 1: the row.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // Rises away from the full strip, then dies.
    void Close() override;

    // Where the strip is drawn and how strongly, for the current state and value.
    int Top() const;
    int Level() const;
};

extern CTitleBar* g_titleBar;
