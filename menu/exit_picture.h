#pragma once
// CExit: the picture shown while the program quits. It slides in from the right edge into the
// bottom-right corner, 6 pixels from either edge, while it fades in over 64 frames, and stays.

#include "scene/core/object.h"

class CExit : public CObject {
public:
    enum { LAYER = 13, STEPS = 64, TOTAL = 2080, MARGIN = 6, FULL_ALPHA = 256 };
    enum { ARRIVING = 0, ARRIVED = 1 };

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;

    // Where the picture is drawn and how strongly now.
    int Left() const;
    int Top() const;
    int Level() const;
};

// A new exit picture into the scene (the quit sequence).
void ShowExitPicture();
