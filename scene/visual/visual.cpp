/*
 * Composes the background once into a surface the object owns and afterwards only copies that
 * surface to the frame. Create decodes the mode word first, because DrawImage reads the mirror
 * flags and effect from the object, then draws the record's image, its overlay and the vignette,
 * and publishes the object in g_visual. SetBrightness rewrites the composed pixels from a copy
 * kept aside. Each of these steps bumps pictureVersion, which AddDrawState reports together with
 * the scroll offset. The free functions turn percentages and mode bits into draw modes and levels.
 */
#include "scene/visual/visual.h"

#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/game_data.h"
#include "scene/core/controller.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"

namespace {

// Packs to 0xRRGGBB; each channel keeps only its low 8 bits, so 256 becomes 0 instead of
// saturating at 255.
uint32_t Colour(int r, int g, int b) {
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// A level of 0 .. 256 from a percentage, as the effects and tones compute it.
int PercentLevel(int percent) {
    // The product is formed in 64 bits so a large percentage cannot overflow. Nothing is clamped
    // here: 50 gives 128 and 150 gives 384, which the zoom uses as an enlarging scale.
    return int(int64_t(percent) * 256 / 100);
}

}  // namespace

int ToneLevel(int percent) {
    // The scale restarts at 100: 50 gives 128, 99 gives 253, 100 gives 0 (nothing to lighten) and
    // 150 gives (38400 - 25600) / 100 = 128.
    int64_t level = percent > 99 ? (int64_t(percent) * 256 - 25600) / 100 : int64_t(percent) * 256 / 100;
    return level < 0 ? 0 : level > 256 ? 256 : int(level);
}

int ScreenWidth() {
    return g_system.screenWidth;
}
int ScreenHeight() {
    return g_system.screenHeight;
}
int PanCameraX() {
    return g_controller ? g_controller->Effects().cameraX : 0;
}
int PanCameraY() {
    return g_controller ? g_controller->Effects().cameraY : 0;
}

CVisual* CurrentVisual() {
    return dynamic_cast<CVisual*>(g_visual);
}

bool VisualEffectMode(int effect, int p1, int p2, int p3, uint32_t* mode, uint32_t* param) {
    uint32_t m = DM_COPY, v = 256;
    switch (effect) {
        case VFX_NONE:
        case VFX_ZOOM:
            break;
        case VFX_DARKEN:
            m = DM_DARKEN, v = uint32_t(PercentLevel(p1));
            break;
        case VFX_BRIGHTEN:
            m = DM_LIGHTEN, v = uint32_t(PercentLevel(p1));
            break;
        case VFX_SEPIA:
            m = DM_GRAYCOLOR;
            // The value scales a fixed warm colour: 100 gives (255, 240, 200), 50 gives (127, 120,
            // 100).
            v = Colour(int(int64_t(p1) * 255 / 100), int(int64_t(p1) * 240 / 100),
                       int(int64_t(p1) * 200 / 100));
            break;
        case VFX_GREY:
            m = DM_GRAY, v = 0;
            break;
        case VFX_RED:
            m = DM_GRAYCOLOR, v = 0xFF0000;
            break;
        case VFX_GREEN:
            m = DM_GRAYCOLOR, v = 0x00FF00;
            break;
        case VFX_BLUE:
            m = DM_GRAYCOLOR, v = 0x0000FF;
            break;
        case VFX_TINT:
            m = DM_GRAYCOLOR, v = Colour(p1, p2, p3);
            break;
        case VFX_TINT_B:
            m = DM_MULCOLOR, v = Colour(p1, p2, p3);
            break;
        case VFX_TINT_C:
            m = DM_SCREENCOLOR, v = Colour(p1, p2, p3);
            break;
        case VFX_NEGATIVE:
            m = DM_INVERT, v = 0;
            break;
        default:
            // The outputs are written only on success, so after false the caller's variables keep
            // their old values.
            return false;
    }
    *mode = m;
    *param = v;
    return true;
}

const char* VisualVignette(int mode, uint32_t* drawMode, uint32_t* param) {
    struct Vignette {
        int bit;
        const char* file;
        bool half;
    };
    static const Vignette kOrder[] = {
        {VISUAL_SPOT_BLACK, "SpotB.png", false},     {VISUAL_SPOT_BLACK_HALF, "SpotB.png", true},
        {VISUAL_SPOT_WHITE_HALF, "SpotW.png", true}, {VISUAL_SPOT_WHITE, "SpotW.png", false},
        {VISUAL_CINEMA, "Cinema.png", false},
    };
    for (const Vignette& v : kOrder) {
        if (mode & v.bit) {
            *drawMode = v.half ? DM_BLEND : DM_COPY;
            *param = v.half ? 128 : 256;
            return v.file;
        }
    }
    return nullptr;
}

void CVisual::Create(ObjectParams* params) {
    layer = LAYER_VISUAL;
    // Without params the record is -1 and the mode 0, which leaves a background with no picture.
    id = params ? params->word[VISUAL_WORD_RECORD] : -1;
    mode = params ? params->word[VISUAL_WORD_MODE] : 0;
    effectParam1 = params ? params->word[VISUAL_WORD_P1] : 0;
    effectParam2 = params ? params->word[VISUAL_WORD_P2] : 0;
    effectParam3 = params ? params->word[VISUAL_WORD_P3] : 0;
    brightness = 100;
    untinted = nullptr;
    revealed = 0;
    blitFlags = 0;
    if (mode & VISUAL_MIRROR_X) blitFlags |= int(DM_MIRROR);
    if (mode & VISUAL_MIRROR_Y) blitFlags |= int(DM_FLIP);

    if (const VisualRecord* record = TableRecord(g_visualTable, TABLE_VISUAL, id)) {
        // A name may fill its whole field without a terminator; the extra zeroed byte ends the
        // copy in that case.
        char name[sizeof record->image + 1] = {};
        for (size_t i = 0; i < sizeof record->image && record->image[i]; ++i)
            name[i] = record->image[i];
        DrawImage(name, 0, 0, 0);
        // The overlay needs the base picture: drawn alone, it would be the first picture and would
        // size the composed surface.
        if (image && record->overlay[0]) {
            char overlay[sizeof record->overlay + 1] = {};
            for (size_t i = 0; i < sizeof record->overlay && record->overlay[i]; ++i)
                overlay[i] = record->overlay[i];
            DrawImage(overlay, record->overlayX, record->overlayY, 1);
        }
    }

    uint32_t vignetteMode = 0, vignetteParam = 0;
    const char* vignette = VisualVignette(mode, &vignetteMode, &vignetteParam);
    if (vignette && image && g_surfaceManager) {
        if (CSurface* picture = g_surfaceManager->LoadFromPack(g_systemPack, vignette, SK_TEXTURE)) {
            // The vignette is stretched over the whole composed picture and bypasses DrawImage, so
            // the colour effect and mirror do not touch it. Pictures added by later DrawImage
            // calls lie on top of it.
            Rect whole = {0, 0, image->GetWidth(), image->GetHeight()};
            Rect source = {0, 0, picture->GetWidth(), picture->GetHeight()};
            picture->StretchAlphaBlt(image, whole, source, vignetteMode, vignetteParam);
            g_surfaceManager->Release(picture);
        }
    }
    g_visual = this;
    g_redraw |= 0xF;
    ++pictureVersion;
}

void CVisual::DrawImage(const char* name, int px, int py, int withAlpha) {
    if (!g_surfaceManager || !name || !name[0]) return;
    CSurface* picture = g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE);
    if (!picture) return;
    if (!image) {
        image = g_surfaceManager->Create(picture->GetWidth(), picture->GetHeight(), SK_TEXTURE);
        if (!image) {
            g_surfaceManager->Release(picture);
            return;
        }
        // A zoom below 100 percent, or an effect that draws nothing, leaves parts of the new
        // surface uncovered, so it must start cleared.
        image->Clear();
    }
    const int w = ScreenWidth(), h = ScreenHeight();
    // Mirroring also moves the picture to the opposite side of the screen: 200 pixels wide at x 50
    // on an 800 wide screen lands at 550.
    if (blitFlags & int(DM_MIRROR)) px = w - picture->GetWidth() - px;
    if (blitFlags & int(DM_FLIP)) py = h - picture->GetHeight() - py;

    const int effect = mode & 0xFFFF;
    uint32_t drawMode = 0, param = 0;
    if (effect == VFX_ZOOM) {
        // The sprite covers the screen's rectangle of the picture, never more than the picture holds.
        const int sw = picture->GetWidth() < w ? picture->GetWidth() : w;
        const int sh = picture->GetHeight() < h ? picture->GetHeight() : h;
        // The sprite record and the draw call both use the screen's centre as the reference point,
        // so the picture scales about the middle.
        CSprite sprite(picture, SpriteRecord{0, 0, sw, sh, w / 2, h / 2});
        const int scaleX = PercentLevel(effectParam1), scaleY = PercentLevel(effectParam2);
        if (withAlpha)
            sprite.DrawAlphaStretch(image, w / 2, h / 2, scaleX, scaleY, uint32_t(blitFlags), 256);
        else
            sprite.DrawStretch(image, w / 2, h / 2, scaleX, scaleY, uint32_t(blitFlags), 256);
    } else if (VisualEffectMode(effect, effectParam1, effectParam2, effectParam3, &drawMode, &param)) {
        if (withAlpha)
            picture->AlphaBltAll(image, px, py, uint32_t(blitFlags) | drawMode, param);
        else
            picture->BltAll(image, px, py, uint32_t(blitFlags) | drawMode, param);
    }
    g_surfaceManager->Release(picture);
    g_redraw |= 0xF;
    ++pictureVersion;
}

void CVisual::SetBrightness(int percent) {
    // A background whose picture could not be loaded has nothing to tone.
    if (!image || !g_surfaceManager) return;
    // The copy is taken before the first tone, so tones never accumulate: 50 followed by 100
    // brings back the composed picture. If it cannot be created, brightness keeps its old value.
    if (!untinted) {
        untinted = g_surfaceManager->Create(image->GetWidth(), image->GetHeight(), SK_TEXTURE);
        if (!untinted) return;
        image->BltAll(untinted, 0, 0, DM_COPY, 256);
    }
    brightness = percent;
    // This split must stay the same as the one in ToneLevel, since level 128 means 150 percent
    // when lightening but 50 percent when darkening.
    if (percent > 99)
        untinted->BltAll(image, 0, 0, DM_LIGHTEN, uint32_t(ToneLevel(percent)));
    else
        untinted->BltAll(image, 0, 0, DM_DARKEN, uint32_t(ToneLevel(percent)));
    g_redraw |= 0xF;
    ++pictureVersion;
}

void CVisual::Draw(CSurface* target) {
    const int dx = g_sceneOffsetX - PanCameraX(), dy = g_sceneOffsetY - PanCameraY();
    if (state == VISUAL_SHOWN) {
        if (image) image->BltAll(target, dx, dy, DM_COPY, 256);
    } else if (state == VISUAL_TONE_CAPTURE) {
        // Until a first tone has been set there is no separate copy, and the composed picture is
        // itself untinted.
        CSurface* picture = untinted ? untinted : image;
        if (picture) picture->BltAll(target, dx, dy, DM_COPY, 256);
        state = VISUAL_SHOWN;
    }
}

bool CVisual::AddDrawState(DrawState& out) {
    // A tone capture changes its state as it draws.
    if (typeid(*this) != typeid(CVisual) || state != VISUAL_SHOWN) return false;
    // These four values are everything the shown branch of Draw depends on; any new input to that
    // branch has to be added here too.
    out.Add(image);
    out.Add(pictureVersion);
    out.Add(g_sceneOffsetX - PanCameraX());
    out.Add(g_sceneOffsetY - PanCameraY());
    return true;
}

void CVisual::Kill() {
    // A newer background overwrites g_visual in its Create, so an older one must clear the pointer
    // only while it is still its own. The surfaces stay until Release.
    if (g_visual == this) g_visual = nullptr;
    dead = 1;
}

void CVisual::Release() {
    if (g_visual == this) g_visual = nullptr;
    if (g_surfaceManager) {
        g_surfaceManager->Release(image);
        g_surfaceManager->Release(untinted);
    }
    // Cleared so that a repeated Release does not hand the same surfaces back twice.
    image = nullptr;
    untinted = nullptr;
}
