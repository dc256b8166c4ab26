#pragma once
// CMouseCursor: the game's own mouse pointer, a cell of "Mouse.ani" drawn at the pointer's hot spot in
// LAYER_CURSOR (after everything else). It fades in while the mouse is in use and the script allows it,
// and out when the mouse idles or the script hides it. Over the client area the system pointer stays
// hidden, except in mode 2, which shows the system pointer instead of the game's.

#include "scene/core/object.h"

enum { CURSOR_MODE_SYSTEM = 2 };

class CMouseCursor : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Show() override;
    void Hide() override;
    // The cursor mode (the setting): 0 or 1 draw that row of the animation, 2 the system pointer.
    void SetId(int mode) override;

    int shown = 0;               // the script allows the pointer (commands 15 and 16)
    int systemPointerShown = 0;  // this object has made the system pointer visible (one show at most)

private:
    void ShowSystemPointer();
    void HideSystemPointer();
};
