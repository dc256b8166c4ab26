#pragma once
// CSlider: the live object of a slider entry (the settings' sliders and the auto-mode bar's speed).
// A knob of the system slider animation moves along a track of the entry's width; the value runs
// from 0 to the maximum (the base object's total). The controller drags it (SetFromPointerX,
// SetValue) and writes the entry's setting from `value`.

#include "menu/button.h"

class CSlider : public CButton {
public:
    enum { AUTO_SLIDER_ID = 30 };

    // Creation words: the entry's id (word 1), the value (word 9), the maximum (word 10) and the
    // parent (word 19). Always in the widget layer.
    void Create(ObjectParams* params) override;
    // The knob belongs to the system animations: nothing to give back.
    void Release() override {}
    void Update() override;
    void Draw(CSurface* target) override;
    // The auto-mode bar's knob while the keys do not drag it; a page's knob while its page is closed.
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    // The whole track with a margin of 6 pixels at either end and 12 above and below the line.
    int HitTest(int px, int py) override;

    // value := v clamped to 0 .. maximum.
    void SetValue(int v);
    // The step nearest to a pointer x on the track, clamped. A slider without a track length keeps
    // its value.
    void SetFromPointerX(int px);
    // Where the knob is drawn: the slider's x plus width x value / maximum (at the start while the
    // maximum is 0).
    int KnobX();
    int Maximum() const { return total; }

    int width = 0;  // the track's length in pixels (the entry's third cell field)
    int value = 0;  // 0 .. maximum; the hover level stays in CObject::value

private:
    void DrawKnob(CSurface* target, int level);
    void DrawLit(CSurface* target);
};
