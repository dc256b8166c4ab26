#pragma once
// CVisual: the background picture, the scene's bottom layer (LAYER_VISUAL), reached through g_visual.
// It shows the picture of one Visual.dat record, optionally with the record's overlay and pictures the
// script adds, all drawn with the mode word's colour effect and mirror, then a vignette and a tone. The
// picture is composed once into the object's own surface; drawing a frame is one opaque copy of it.

#include <cstdint>

#include "scene/core/object.h"

class CSurface;

// The mode word: the colour effect in the low 16 bits, then the mirror, vignette and stand-tone bits.
enum {
    VFX_NONE = 0,
    VFX_DARKEN = 1,
    VFX_BRIGHTEN = 2,
    VFX_SEPIA = 3,
    VFX_GREY = 4,
    VFX_RED = 5,
    VFX_GREEN = 6,
    VFX_BLUE = 7,
    VFX_TINT = 8,
    VFX_TINT_B = 9,
    VFX_TINT_C = 10,
    VFX_NEGATIVE = 11,
    VFX_ZOOM = 13,
};
enum {
    VISUAL_MIRROR_X = 0x10000,
    VISUAL_MIRROR_Y = 0x20000,
    VISUAL_SPOT_BLACK = 0x40000,
    VISUAL_SPOT_BLACK_HALF = 0x80000,
    VISUAL_SPOT_WHITE = 0x100000,
    VISUAL_SPOT_WHITE_HALF = 0x200000,
    VISUAL_CINEMA = 0x400000,
    VISUAL_VIGNETTES = 0x7C0000,
    VISUAL_STAND_TONE = 0x800000,
};

// The draw mode and parameter of one colour effect (the low 16 bits of a mode word) with its values;
// false for an effect that draws nothing (12, and above 13). VFX_ZOOM answers DM_COPY, 256.
bool VisualEffectMode(int effect, int p1, int p2, int p3, uint32_t* mode, uint32_t* param);

// The vignette a mode word asks for: its file and its blending (DM_COPY 256 or DM_BLEND 128); NULL when
// it asks for none. The first of these bits that is set decides: SpotB full, SpotB half, SpotW half,
// SpotW full, Cinema full (so both white bits give the half white vignette, both black bits the full
// black one).
const char* VisualVignette(int mode, uint32_t* drawMode, uint32_t* param);

// The states of a background: shown draws the composed picture; tone capture draws the untinted one
// once, for the capture of a tone change, and then is shown again.
enum { VISUAL_SHOWN = 0, VISUAL_TONE_CAPTURE = 1 };

// Creation record words of a background: the Visual.dat record (negative: no picture), the mode word
// and the colour effect's values.
enum {
    VISUAL_WORD_RECORD = ObjectParams::WORD_ID,
    VISUAL_WORD_MODE = 9,
    VISUAL_WORD_P1 = 10,
    VISUAL_WORD_P2 = 11,
    VISUAL_WORD_P3 = 12,
};

class CVisual : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Kill() override;

    // Draws a picture of the system archive onto the composed picture with the current effect; alpha 0
    // is an opaque blit, any other value an alpha blit. The first picture drawn sizes the composed one.
    void DrawImage(const char* name, int x, int y, int alpha);
    // A tone in percent over the composed picture (100 as composed, 0 black, 200 white), always redrawn
    // from the untinted copy that the first call keeps. Without a picture nothing happens.
    void SetBrightness(int percent);

    CSurface* untinted = nullptr;
    int revealed = 0;
    int blitFlags = 0;
    int mode = 0;
    int brightness = 100;
    int effectParam1 = 0, effectParam2 = 0, effectParam3 = 0;
    // Counts the changes of the composed picture's pixels (a new picture, an image drawn on it, a tone).
    int pictureVersion = 0;
};

// g_visual as a background, NULL when there is none (or the slot holds something else).
CVisual* CurrentVisual();

// The level of a tone in percent: DM_LIGHTEN's (percent - 100) x 256 / 100 above 99, else DM_DARKEN's
// percent x 256 / 100, kept within 0 .. 256 (a tone beyond 200 % stays white, below 0 black).
int ToneLevel(int percent);

// The screen size of the system record and the camera of the pan (0 without a controller); every scene
// object of the pictures draws at (scene offset - camera).
int ScreenWidth();
int ScreenHeight();
int PanCameraX();
int PanCameraY();
