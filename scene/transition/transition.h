#pragma once
// The transitions: scene objects of LAYER_TRANSITION that stand in for the scene for a number of
// frames. Each captures the scene when it is created (a cross-fade also the scene after the change) and
// then draws those captures with an effect that runs with the progress p = value x 256 / frames (q =
// 256 - p). At most one runs, g_transition; the object manager draws it instead of the background and
// the standing pictures. A transition that ends on a plain colour leaves the screen-fill state on.
//
// CTransition holds what all nine classes share: the length in frames, the skippable flag, the one
// Update, the end test of Draw, and the fill state their Kill leaves.

#include <cstdint>
#include <vector>

#include "scene/core/object.h"

class CSprite;
class CSurface;

enum {
    FADEKIND_IN_BLACK = 0,
    FADEKIND_IN_WHITE = 1,
    FADEKIND_OUT_BLACK = 2,
    FADEKIND_OUT_WHITE = 3,
    FADEKIND_WHITE_ADD_IN = 4,
    FADEKIND_WHITE_ADD_OUT = 5,
    FADEKIND_TONE = 6,
};

enum {
    SCROLLDIR_NONE = 0,
    SCROLLDIR_RIGHT = 1,
    SCROLLDIR_DOWN_RIGHT = 2,
    SCROLLDIR_DOWN = 3,
    SCROLLDIR_DOWN_LEFT = 4,
    SCROLLDIR_LEFT = 5,
    SCROLLDIR_UP_LEFT = 6,
    SCROLLDIR_UP = 7,
    SCROLLDIR_UP_RIGHT = 8,
};

// The filter word of the mask transitions: the mask number - 1 in the low 16 bits, then mirror, flip
// and invert.
enum {
    FILTER_MIRROR = 0x10000,
    FILTER_FLIP = 0x20000,
    FILTER_INVERT = 0x40000,
};
// "FadeFilter%02d.fil" of a filter word (number = low 16 bits + 1) into out.
void FilterMaskName(int filter, char* out, int size);

// The unit vector of a scroll direction 0 .. 8; false for any other value.
bool ScrollVector(int direction, int* dx, int* dy);

// Creation record words of the transitions; times are in 1/100 s, zooms in percent.
// The fade (CFade): the centre in the x and y words, the kind (FADEKIND_), the time, the camera's angle
// and zooms, the target tone % of FADEKIND_TONE and the skippable flag.
enum {
    FADE_WORD_KIND = 9,
    FADE_WORD_TIME = 10,
    FADE_WORD_ANGLE = 11,
    FADE_WORD_ZOOM_X = 12,
    FADE_WORD_ZOOM_Y = 13,
    FADE_WORD_TONE = 14,
    FADE_WORD_SKIPPABLE = 15,
};
// The plain fades (mosaic, curtain, mask, wave): the kind, the time and the skippable flag; the mask
// fade's filter word in the id word.
enum {
    KINDFADE_WORD_FILTER = ObjectParams::WORD_ID,
    KINDFADE_WORD_KIND = 9,
    KINDFADE_WORD_TIME = 10,
    KINDFADE_WORD_SKIPPABLE = 11,
};
// The scroll (CScrollFade): the kind, the time, the direction (SCROLLDIR_; above 8 the vector in the x
// and y words) and the skippable flag.
enum {
    SCROLL_WORD_KIND = 9,
    SCROLL_WORD_TIME = 10,
    SCROLL_WORD_DIRECTION = 11,
    SCROLL_WORD_SKIPPABLE = 12,
};
// The cross-fade (CCrossFade): the new scene's centre in the x and y words, the old one's, the time,
// the new scene's angle and zooms, the old one's and the skippable flag.
enum {
    CROSS_WORD_OLD_X = 5,
    CROSS_WORD_OLD_Y = 6,
    CROSS_WORD_TIME = 9,
    CROSS_WORD_NEW_ANGLE = 10,
    CROSS_WORD_NEW_ZOOM_X = 11,
    CROSS_WORD_NEW_ZOOM_Y = 12,
    CROSS_WORD_OLD_ANGLE = 13,
    CROSS_WORD_OLD_ZOOM_X = 14,
    CROSS_WORD_OLD_ZOOM_Y = 15,
    CROSS_WORD_SKIPPABLE = 16,
};
// The mask cross-fade (CFilterCrossFade): the filter word, the time and the skippable flag.
enum {
    FILTERCROSS_WORD_FILTER = ObjectParams::WORD_ID,
    FILTERCROSS_WORD_TIME = 9,
    FILTERCROSS_WORD_SKIPPABLE = 10,
};
// The scroll cross-fade (CScrollCrossFade): the time, the new scene's direction (above 8 the vector in
// the x and y words), the old scene's and the skippable flag.
enum {
    SCROLLCROSS_WORD_TIME = 9,
    SCROLLCROSS_WORD_NEW_DIRECTION = 10,
    SCROLLCROSS_WORD_OLD_DIRECTION = 11,
    SCROLLCROSS_WORD_SKIPPABLE = 12,
};

// The states of a transition: running counts the drawn frames; the Draw that shows the last picture
// sets done, and the next update kills the transition.
enum { TRANSITION_RUNNING = 0, TRANSITION_DONE = 1 };

class CTransition : public CObject {
public:
    void Update() override;
    void Kill() override;
    // The capture goes back to the cache; a class with more surfaces releases them first.
    void Release() override;

    int kind = 0;
    int frames = 0;
    int skippable = 0;

protected:
    enum FillRule {
        FILL_FADE,     // black or white after an "out", black when nothing is left to show
        FILL_CURTAIN,  // black after the curtain's "out"
        FILL_NONE,     // the cross-fades leave the fill alone
    };
    explicit CTransition(FillRule rule) : m_fillRule(rule) {}

    // What every transition's Create begins with: the layer, the length from a time in 1/100 s, and
    // the end of the running transition (not by the cross-fades, whose creators did that).
    void Begin(int time, bool killRunning);
    // Before the capture: the stands take the background's colour, and what the script created or killed
    // joins or leaves its layer before the capture.
    static void SettleScene();
    // What every Create ends with: a length of 0 frames, or a skippable one while skipping, is drawn once.
    void Finish();
    // The end test of every Draw: true (and done, value = frames) when this call draws the last
    // picture.
    bool AtEnd();
    // The start of a Draw of the classes that draw only while running: false when nothing is drawn;
    // otherwise the end test has run (done when this call draws the last picture).
    bool Running(CSurface* target);
    // The start of a cross-fade's Draw, in every state: true when this call drew its last picture, the
    // new scene whole at (0, 0).
    bool DrewEnd(CSurface* target, CSurface* newScene);
    int Progress() const;
    // The creation words, all 0 without any.
    static const ObjectParams& Words(const ObjectParams* params);
    // The mask of a filter word (number, mirror, flip, invert) into the surface's alpha.
    static void LoadMask(CSurface* surface, int filter);

    // A surface of the cache (NULL when none can be made) and its scene rendered at (ox, oy).
    static CSurface* Capture(int width, int height, int kind, int ox, int oy);
    // The two captures of the mask and scroll cross-fades, both of the screen at (0, 0): the old scene
    // into image, then (once the script's changes have joined the scene and the fill has gone over a
    // background) the new one.
    void CaptureChange(int oldKind, CSurface** newScene);
    static void ReleaseSurface(CSurface*& surface);

private:
    FillRule m_fillRule;
};

class CFade : public CTransition {
public:
    CFade() : CTransition(FILL_FADE) {}
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    int toneFrom = 100, toneTo = 100;
    int angle = 0, zoomX = 256, zoomY = 256;
    CSprite* sprite = nullptr;
};

class CCrossFade : public CTransition {
public:
    CCrossFade() : CTransition(FILL_NONE) {}
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    CSurface* newCapture = nullptr;
    CSprite* newSprite = nullptr;
    CSprite* oldSprite = nullptr;
    int newAngle = 0, newZoomX = 100, newZoomY = 100;
    int oldAngle = 0, oldZoomX = 100, oldZoomY = 100;
    int oldCentreX = 0, oldCentreY = 0;
};

class CMosaicFade : public CTransition {
public:
    CMosaicFade() : CTransition(FILL_FADE) {}
    // Kinds 0 .. 3.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    CSurface* work = nullptr;
};

class CCurtainFade : public CTransition {
public:
    CCurtainFade() : CTransition(FILL_CURTAIN) {}
    // Kind 0 uncovers, the others cover.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    CSurface* tile = nullptr;
    CSurface* tileWork = nullptr;
};

class CFilterFade : public CTransition {
public:
    CFilterFade() : CTransition(FILL_FADE) {}
    // Kinds 0 .. 3.
    void Create(ObjectParams* params) override;
    void Draw(CSurface* target) override;
};

class CFilterCrossFade : public CTransition {
public:
    CFilterCrossFade() : CTransition(FILL_NONE) {}
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    CSurface* newCapture = nullptr;
};

class CScrollFade : public CTransition {
public:
    CScrollFade() : CTransition(FILL_FADE) {}
    // Kinds 0 .. 3.
    void Create(ObjectParams* params) override;
    void Draw(CSurface* target) override;
};

class CScrollCrossFade : public CTransition {
public:
    CScrollCrossFade() : CTransition(FILL_NONE) {}
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;

    CSurface* newCapture = nullptr;
    int oldDx = 0, oldDy = 0;
};

class CWaveFade : public CTransition {
public:
    CWaveFade() : CTransition(FILL_FADE) {}
    // Kinds 0 .. 3.
    void Create(ObjectParams* params) override;
    void Draw(CSurface* target) override;

    enum { MARGIN = 32 };

private:
    // Per pixel of the screen: its ring (whole pixels from the centre) and its direction (14-bit).
    std::vector<uint16_t> m_ring;
    std::vector<int16_t> m_unitX, m_unitY;
    std::vector<int32_t> m_heights;  // this frame's displacement by ring
};
