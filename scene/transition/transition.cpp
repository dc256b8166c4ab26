/*
 * Carries the screen from one scene to the next over a counted number of frames. A Create calls
 * Begin first and Finish last; between them SettleScene lets waiting objects join the scene, so a
 * capture taken before it holds the old scene and one taken after it the new. Update counts value
 * up, Draw turns value over frames into a level from 0 to 256 and mixes the captures with it. Draw
 * also detects the end, so the closing picture is shown before the next Update kills the object.
 * Single-picture fades kill a transition that is still running, while cross-fades leave it alive
 * and take over g_transition. Kill can leave a fill colour behind, and Release gives the surfaces
 * back.
 */
#include "scene/transition/transition.h"

#include <algorithm>
#include <cstdio>

#include "engine/anime/anime.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/d3d_surface.h"
#include "engine/draw/kernels.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "game/data/game_state.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/core/tween.h"
#include "scene/visual/stand.h"
#include "scene/visual/visual.h"

namespace {

// Steps in x and y by direction number, counted in whole screens; entry 0 does not move.
const int kScroll[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Blend levels run from 0 to 256 inclusive, so 256 is full strength and 128 exactly half.
int Level(int64_t level) {
    return int(std::clamp<int64_t>(level, 0, 256));
}

// Clamps to half the int range, so that adding two such results, or one and a screen offset,
// cannot overflow.
int ToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

// The draw mode and level of the four fade kinds that darken or lighten: 0 up from black, 1 up from
// white, 2 down to black, 3 up to white.
bool FadeMode(int kind, int p, uint32_t* mode, uint32_t* level) {
    // Darkening leaves the picture as it is at 256 and lightening leaves it at 0, which is why two
    // of the kinds take p and the other two q.
    const int q = 256 - p;
    switch (kind) {
        case FADEKIND_IN_BLACK:
            *mode = DM_DARKEN, *level = uint32_t(p);
            return true;
        case FADEKIND_IN_WHITE:
            *mode = DM_LIGHTEN, *level = uint32_t(q);
            return true;
        case FADEKIND_OUT_BLACK:
            *mode = DM_DARKEN, *level = uint32_t(q);
            return true;
        case FADEKIND_OUT_WHITE:
            *mode = DM_LIGHTEN, *level = uint32_t(p);
            return true;
        default:
            // The tone and white-add kinds end up here with mode and level untouched; a caller
            // either handles them itself or draws nothing.
            return false;
    }
}

// Scale of a camera move: (zoom - 256) x f / 256 + 256, divisions toward zero.
int MoveScale(int zoom, int f) {
    // A zoom of 512 at f 128 gives 256 * 128 / 256 + 256 = 384, halfway between double and normal
    // size; f 0 gives 256 whatever the zoom.
    return ToInt(int64_t(zoom - 256) * f / 256 + 256);
}

int CameraX() {
    return PanCameraX();
}
int CameraY() {
    return PanCameraY();
}

// The fill is global state that outlives the transition: Kill sets it at the end of a fade, and a
// later transition may clear it.
void FillBlack() {
    g_fillMode = 1;
    g_fillColour = 0;
}
void FillWhite() {
    g_fillMode = 1;
    g_fillColour = 0xFFFFFF;
}

void ClearFill() {
    g_fillMode = 0;
    g_fillColour = 0;
}

// Clears the caller's pointer as well, so a second Release finds null and deletes nothing.
void DeleteSprite(CSprite*& sprite) {
    delete sprite;
    sprite = nullptr;
}

}  // namespace

// The low 16 bits count from 0 and the file names from 1: filter 0 gives FadeFilter01.fil and 9
// gives FadeFilter10.fil. LoadMask tests the same value for its mirror, flip and invert flags.
void FilterMaskName(int filter, char* out, int size) {
    std::snprintf(out, size_t(size), "FadeFilter%02d.fil", (filter & 0xFFFF) + 1);
}

// Returns false outside 0 to 8 and leaves dx and dy untouched, so the caller must then set them
// itself. Direction 0 succeeds with a zero step.
bool ScrollVector(int direction, int* dx, int* dy) {
    if (direction < 0 || direction > 8) return false;
    *dx = kScroll[direction][0];
    *dy = kScroll[direction][1];
    return true;
}

namespace {

// The height of the ripple's rings at a distance from the centre (in whole pixels): rings 64 pixels
// apart that run outwards four times over the transition, their height falling with the factor to
// nothing at the unblended end.
int64_t RingHeight(int c, int factor, int ring) {
    // 64 rings of 1024 make 65536, one full turn, and c going from 0 to 256 shifts the phase by
    // four turns.
    const int phase = ReduceAngle(c * 1024 - ring * 1024);
    // The shift takes off 8 bits for the factor and 16 for the sine, so the height stays within
    // MARGIN, the border that the capture has to spare.
    return int64_t(CWaveFade::MARGIN) * factor * g_sinTable[phase] >> 24;
}

}  // namespace

// ---- the common frame

void CTransition::Begin(int time, bool killRunning) {
    // First step of a Create. With killRunning the previous transition dies here, before the new
    // capture, so its Kill has already settled the fill. Without it the old object lives on and
    // merely loses g_transition in Finish.
    layer = LAYER_TRANSITION;
    frames = TimeToFrames(time);
    if (killRunning && g_transition && g_transition != this) {
        g_transition->Kill();
        g_transition = nullptr;
    }
}

// Must follow a capture of the old scene and precede one of the new: flushing brings in the
// objects that were waiting, and removing the dead takes out those that were replaced.
void CTransition::SettleScene() {
    RefreshStands();
    if (g_objectManager) {
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
}

// Last step of a Create, once the captures exist: makes this the current transition and asks for a
// redraw.
void CTransition::Finish() {
    // A time that gives no frames (or a negative one) is drawn once, as its end.
    if (frames <= 0 || ((g_skip || g_config.instantTransitions) && skippable)) {
        // With value equal to frames the first Draw already counts as the end. It also leaves
        // frames at 1 or more, which the divisions by frames in the Draw methods rely on.
        frames = 1;
        value = 1;
    }
    g_transition = this;
    g_redraw |= 0xF;
}

// Called from Draw, not Update, so a transition cannot finish without its end having been drawn. A
// skip in mid-run jumps value to frames, which makes Progress 256 for the closing picture.
bool CTransition::AtEnd() {
    if (value >= frames || (g_skip && skippable)) {
        value = frames;
        state = TRANSITION_DONE;
        return true;
    }
    return false;
}

// Still returns true in the frame that reaches the end: AtEnd's result is dropped because the
// caller draws the closing picture itself from value == frames. Once the state is done it returns
// false and nothing more is drawn.
bool CTransition::Running(CSurface* target) {
    if (state != TRANSITION_RUNNING || !target) return false;
    AtEnd();
    return true;
}

// End test of the cross-fades. Unlike Running it stays true when drawn again after the end, and
// repeats the plain copy of the new scene. It does not check target, so the caller must.
bool CTransition::DrewEnd(CSurface* target, CSurface* newScene) {
    if (!AtEnd()) return false;
    if (newScene) newScene->BltAll(target, 0, 0, DM_COPY, 256);
    return true;
}

// A null record is replaced by one shared default record, so the Create methods can read words
// without testing the pointer.
const ObjectParams& CTransition::Words(const ObjectParams* params) {
    static const ObjectParams none;
    return params ? *params : none;
}

// The mask goes into the surface's own alpha, so the surface has to be created first; a failed
// capture is passed over.
void CTransition::LoadMask(CSurface* surface, int filter) {
    if (!surface) return;
    char name[32];
    FilterMaskName(filter, name, sizeof name);
    surface->LoadAlphaFromPack(g_systemPack, name, (filter & FILTER_MIRROR) ? 1 : 0,
                               (filter & FILTER_FLIP) ? 1 : 0, (filter & FILTER_INVERT) ? 1 : 0);
}

// Captures both sides of a change, and the order is the point: old picture, SettleScene, then the
// new one. The caller owns newScene, which may come back null, and gives it back in its own
// Release.
void CTransition::CaptureChange(int oldKind, CSurface** newScene) {
    const int w = ScreenWidth(), h = ScreenHeight();
    image = Capture(w, h, oldKind, 0, 0);
    SettleScene();
    *newScene = g_surfaceManager ? g_surfaceManager->Create(w, h, SK_TEXTURE) : nullptr;
    if (g_visual) ClearFill();
    if (*newScene && g_objectManager) g_objectManager->RenderScene(*newScene, 0, 0, 0, 0);
}

void CTransition::Release() {
    ReleaseSurface(image);
    // A newer transition may have taken g_transition already, and its pointer must not be cleared
    // here.
    if (g_transition == this) g_transition = nullptr;
}

int CTransition::Progress() const {
    // Value 8 of 32 frames gives 64. The clamp covers a value that Update has counted past frames
    // before the next Draw.
    return frames > 0 ? Level(int64_t(value) * 256 / frames) : 256;
}

// Renders the scene as it stands now, shifted by ox and oy, into a new surface that the caller
// owns. Returns null when there is no surface manager or the creation fails.
CSurface* CTransition::Capture(int width, int height, int kindOfSurface, int ox, int oy) {
    if (!g_surfaceManager) return nullptr;
    CSurface* surface = g_surfaceManager->Create(width, height, kindOfSurface);
    if (surface && g_objectManager) g_objectManager->RenderScene(surface, ox, oy, 0, 0);
    return surface;
}

// Sets the pointer to null in either case, so releasing twice is harmless.
void CTransition::ReleaseSurface(CSurface*& surface) {
    if (g_surfaceManager && surface) g_surfaceManager->Release(surface);
    surface = nullptr;
}

// Only counts while running; the done state set by Draw leads to Kill one Update later.
void CTransition::Update() {
    if (state == TRANSITION_RUNNING)
        value += 1;
    else if (state == TRANSITION_DONE)
        Kill();
    g_redraw |= 0xF;
}

// Leaves the screen in the state the fade ended in. The dead test lets the fill be set once only,
// even if Kill is called again. A transition killed early by Begin goes through the same steps as
// one that ran to its end.
void CTransition::Kill() {
    if (!dead) {
        if (m_fillRule == FILL_FADE) {
            if (kind == FADEKIND_OUT_BLACK) {
                FillBlack();
            } else if (kind == FADEKIND_OUT_WHITE || kind == FADEKIND_WHITE_ADD_OUT) {
                FillWhite();
                if (!g_visual) g_gameState.visualLevel = 100;
            } else if (!g_fillMode && g_objectManager &&
                       g_objectManager->GetLayer(LAYER_VISUAL)->GetCount() == 0) {
                // Reached by the remaining kinds: with no fill set and an empty visual layer there
                // is no picture behind, so black is set as the fill.
                FillBlack();
            }
        } else if (m_fillRule == FILL_CURTAIN && kind == FADEKIND_OUT_BLACK) {
            FillBlack();
        }
    }
    if (g_transition == this) g_transition = nullptr;
    dead = 1;
}

// ---- CFade

void CFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[FADE_WORD_TIME], true);
    x = p.word[ObjectParams::WORD_X];
    y = p.word[ObjectParams::WORD_Y];
    kind = p.word[FADE_WORD_KIND];
    angle = p.word[FADE_WORD_ANGLE];
    // Turns percent into 256ths: 100 gives 256, meaning no zoom, and 150 gives 384. Draw picks its
    // path by comparing with 256.
    zoomX = int(int64_t(p.word[FADE_WORD_ZOOM_X]) * 256 / 100);
    zoomY = int(int64_t(p.word[FADE_WORD_ZOOM_Y]) * 256 / 100);
    skippable = p.word[FADE_WORD_SKIPPABLE];
    SettleScene();
    const int w = ScreenWidth(), h = ScreenHeight();
    int cw = w, ch = h;
    CVisual* visual = CurrentVisual();
    // Without zoom the whole visual is captured, not just a screenful, so the camera can go on
    // panning across the capture while the fade runs.
    if (g_visual && visual && visual->image && zoomX == 256 && zoomY == 256) {
        cw = visual->image->GetWidth();
        ch = visual->image->GetHeight();
    }
    image = Capture(cw, ch, SK_RENDERTEXTURE, 0, 0);
    if (image) {
        // The sprite never reaches past a capture smaller than the screen.
        sprite = new CSprite(image, SpriteRecord{0, 0, std::min(w, cw), std::min(h, ch), x, y});
    }
    if (kind == FADEKIND_TONE) {
        // The old level has to be read before it is overwritten. The game state takes the target
        // tone at once, and only the drawing moves there gradually.
        toneFrom = g_gameState.visualLevel;
        toneTo = p.word[FADE_WORD_TONE];
        g_gameState.visualLevel = toneTo;
    }
    Finish();
}

void CFade::Release() {
    // The sprite draws from image, so it goes before the base class releases that surface.
    DeleteSprite(sprite);
    CTransition::Release();
}

void CFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    if (!image) return;
    const int p = Progress(), q = 256 - p;
    const int w = target->GetWidth(), h = target->GetHeight();
    uint32_t mode = 0, level = 0;
    if (angle == 0 && zoomX == 256 && zoomY == 256) {
        // The capture was taken at offset 0, so scene offset and camera are applied here and
        // follow both during the fade.
        const int px = g_sceneOffsetX - CameraX(), py = g_sceneOffsetY - CameraY();
        if (FadeMode(kind, p, &mode, &level)) {
            image->BltAll(target, px, py, mode, level);
        } else if (kind == FADEKIND_WHITE_ADD_IN || kind == FADEKIND_WHITE_ADD_OUT) {
            image->BltAll(target, px, py, DM_COPY, 256);
            target->FillRect(0, 0, w, h, 0xFFFFFF, DM_ADD, uint32_t(kind == FADEKIND_WHITE_ADD_IN ? q : p));
        } else if (kind == FADEKIND_TONE) {
            // From 100 to 0, value 8 of 32 gives 100 - 25 = 75. Tones of 100 and more lighten,
            // lower ones darken.
            const int t = ToInt(toneFrom + int64_t(toneTo - toneFrom) * value / frames);
            image->BltAll(target, px, py, t > 99 ? DM_LIGHTEN : DM_DARKEN, uint32_t(ToneLevel(t)));
        }
        return;
    }
    // A tone change has no rotated or zoomed form, so together with a camera move it draws
    // nothing.
    if (kind == FADEKIND_TONE || kind < 0 || kind > FADEKIND_WHITE_ADD_OUT || !sprite) return;
    // The camera move returns to normal as the scene comes up and leaves it as the scene goes.
    const int f = kind <= FADEKIND_IN_WHITE ? q : p;
    const int rotation = ToInt(int64_t(angle) * f / 256);
    const int sx = MoveScale(zoomX, f), sy = MoveScale(zoomY, f);
    const int cx = x + g_sceneOffsetX - CameraX(), cy = y + g_sceneOffsetY - CameraY();
    if (FadeMode(kind, p, &mode, &level)) {
        // A turned or shrunken picture may not cover the target, and the last frame would show
        // around it. An upright one at 256 or more skips the clear.
        if (rotation != 0 || sx < 256 || sy < 256) target->Clear();
        sprite->DrawRotated(target, cx, cy, rotation, sx, sy, mode, level);
    } else {
        // DM_ADD adds to what is already there, so the target must be cleared first for the
        // picture to come out unchanged.
        target->Clear();
        sprite->DrawRotated(target, cx, cy, rotation, sx, sy, DM_ADD, 256);
        target->FillRect(0, 0, w, h, 0xFFFFFF, DM_ADD, uint32_t(kind == FADEKIND_WHITE_ADD_IN ? q : p));
    }
}

// ---- CCrossFade

void CCrossFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    // The running transition is not killed, as this one starts from the scene as it stands.
    Begin(p.word[CROSS_WORD_TIME], false);
    x = p.word[ObjectParams::WORD_X];
    y = p.word[ObjectParams::WORD_Y];
    oldCentreX = p.word[CROSS_WORD_OLD_X];
    oldCentreY = p.word[CROSS_WORD_OLD_Y];
    newAngle = p.word[CROSS_WORD_NEW_ANGLE];
    newZoomX = p.word[CROSS_WORD_NEW_ZOOM_X];
    newZoomY = p.word[CROSS_WORD_NEW_ZOOM_Y];
    oldAngle = p.word[CROSS_WORD_OLD_ANGLE];
    oldZoomX = p.word[CROSS_WORD_OLD_ZOOM_X];
    oldZoomY = p.word[CROSS_WORD_OLD_ZOOM_Y];
    skippable = p.word[CROSS_WORD_SKIPPABLE];
    const int w = ScreenWidth(), h = ScreenHeight();
    // The old scene as the camera showed it before the change; nothing new has joined its layer yet.
    const int prevX = g_controller ? g_controller->Effects().prevCameraX : 0,
              prevY = g_controller ? g_controller->Effects().prevCameraY : 0;
    image = Capture(w, h, SK_RENDERTEXTURE, -prevX, -prevY);
    // From here on the scene is the new one, so the old capture above must already be done.
    SettleScene();
    newCapture = g_surfaceManager ? g_surfaceManager->Create(w, h, SK_TEXTURE) : nullptr;
    CVisual* visual = CurrentVisual();
    if (g_controller && visual && visual->image) {
        ScreenEffects& fx = g_controller->Effects();
        // Keeps the camera within the new visual: 1000 pixels wide on an 800 pixel screen allows
        // 200 at most. This has to come before the new capture, which is rendered at the camera's
        // position.
        fx.cameraX = fx.panX = std::min(fx.cameraX, visual->image->GetWidth() - w);
        fx.cameraY = fx.panY = std::min(fx.cameraY, visual->image->GetHeight() - h);
        g_gameState.panX = fx.cameraX;
        g_gameState.panY = fx.cameraY;
    }
    if (image) oldSprite = new CSprite(image, SpriteRecord{0, 0, w, h, oldCentreX, oldCentreY});
    if (newCapture) newSprite = new CSprite(newCapture, SpriteRecord{0, 0, w, h, x, y});
    if (g_visual) ClearFill();
    if (newCapture && g_objectManager) g_objectManager->RenderScene(newCapture, -CameraX(), -CameraY(), 0, 0);
    Finish();
}

void CCrossFade::Release() {
    // Both sprites go before the surfaces they draw from.
    DeleteSprite(oldSprite);
    DeleteSprite(newSprite);
    ReleaseSurface(newCapture);
    CTransition::Release();
}

void CCrossFade::Draw(CSurface* target) {
    if (!target || DrewEnd(target, newCapture)) return;
    const int p = Progress(), q = 256 - p;
    // The old scene moves away from normal by p, while the new one below returns to normal by q,
    // so both moves run at the same pace.
    if (oldSprite) {
        const int rotation = ToInt(int64_t(oldAngle) * p / 256);
        const int sx = MoveScale(int(int64_t(oldZoomX) * 256 / 100), p);
        const int sy = MoveScale(int(int64_t(oldZoomY) * 256 / 100), p);
        const int cx = oldCentreX + g_sceneOffsetX, cy = oldCentreY + g_sceneOffsetY;
        // When the old picture covers the target it is copied at full strength, and the new one
        // blended over it does the fading. Otherwise it is darkened by q over a cleared target.
        if (rotation == 0 && sx >= 256 && sy >= 256) {
            oldSprite->DrawRotated(target, cx, cy, rotation, sx, sy, DM_COPY, 256);
        } else {
            target->Clear();
            oldSprite->DrawRotated(target, cx, cy, rotation, sx, sy, DM_DARKEN, uint32_t(q));
        }
    }
    if (newSprite) {
        const int rotation = ToInt(int64_t(newAngle) * q / 256);
        const int sx = MoveScale(int(int64_t(newZoomX) * 256 / 100), q);
        const int sy = MoveScale(int(int64_t(newZoomY) * 256 / 100), q);
        newSprite->DrawRotated(target, x + g_sceneOffsetX, y + g_sceneOffsetY, rotation, sx, sy, DM_BLEND,
                               uint32_t(p));
    }
}

// ---- CMosaicFade

void CMosaicFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[KINDFADE_WORD_TIME], true);
    kind = p.word[KINDFADE_WORD_KIND];
    skippable = p.word[KINDFADE_WORD_SKIPPABLE];
    SettleScene();
    const int w = ScreenWidth(), h = ScreenHeight();
    image = Capture(w, h, SK_TEXTURE, 0, 0);
    // Holds the shrunken picture between the two stretches in Draw.
    work = g_surfaceManager ? g_surfaceManager->Create(w, h, SK_RENDERTEXTURE) : nullptr;
    Finish();
}

void CMosaicFade::Release() {
    ReleaseSurface(work);
    CTransition::Release();
}

void CMosaicFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    target->Clear();
    uint32_t mode = 0, level = 0;
    const int p = Progress();
    if (!image || !work || !FadeMode(kind, p, &mode, &level)) return;
    // Block size in pixels: coming in it falls from 65 at p 0 to 1 at p 256, going out it rises
    // from 1 to 65.
    const int block = kind <= FADEKIND_IN_WHITE ? 65 - p / 4 : p / 4 + 1;
    const int w = ScreenWidth(), h = ScreenHeight();
    // At block 65 an 800 pixel width shrinks to 12 cells. The minimum of 1 keeps the rectangle
    // from becoming empty on a small screen.
    const int sw = std::max(1, w / block), sh = std::max(1, h / block);
    // The blocks need unfiltered stretching; the accelerated back-end filters unless told.
    if (g_config.useDirect3D) CD3DSurface::SetFilter(0);
    // The fade is applied while shrinking, on the small picture; the stretch back up is a plain
    // copy. Only the top left sw by sh of work is valid.
    image->StretchBlt(work, Rect{0, 0, sw, sh}, Rect{0, 0, w, h}, mode, level);
    work->StretchBlt(target, Rect{0, 0, w, h}, Rect{0, 0, sw, sh}, DM_COPY, 256);
    // The filter setting is shared by the surfaces, so it must be switched back on before leaving.
    if (g_config.useDirect3D) CD3DSurface::SetFilter(1);
}

// ---- CCurtainFade

void CCurtainFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[KINDFADE_WORD_TIME], true);
    kind = p.word[KINDFADE_WORD_KIND];
    skippable = p.word[KINDFADE_WORD_SKIPPABLE];
    SettleScene();
    int cw = ScreenWidth(), ch = ScreenHeight();
    CVisual* visual = CurrentVisual();
    // A visual larger than the screen is captured whole, so Draw can follow the camera across it.
    if (visual && visual->image) {
        cw = visual->image->GetWidth();
        ch = visual->image->GetHeight();
    }
    image = Capture(cw, ch, SK_RENDERTEXTURE, 0, 0);
    if (g_surfaceManager) {
        tile = g_surfaceManager->LoadFromPack(g_systemPack, "CurtainFade.bmp", SK_TEXTURE);
        // Scratch copy the size of one tile cell; Draw lightens the tile into it without changing
        // the tile itself.
        tileWork = g_surfaceManager->Create(20, 20, SK_TEXTURE);
    }
    Finish();
}

void CCurtainFade::Release() {
    ReleaseSurface(tileWork);
    ReleaseSurface(tile);
    CTransition::Release();
}

void CCurtainFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    const int w = ScreenWidth(), h = ScreenHeight();
    // Running may just have set the done state, so this must be read after it.
    const bool end = state == TRANSITION_DONE;
    // The front travels the screen's width plus 256, because a column needs 256 steps to change
    // completely and the last one must finish too.
    const int64_t progress = frames > 0 ? int64_t(value) * (w + 256) / frames : w + 256;
    const int px = g_sceneOffsetX - CameraX(), py = g_sceneOffsetY - CameraY();
    if (end || progress >= w + 256) {
        state = TRANSITION_DONE;
        if (kind == 0) {
            if (image) image->BltAll(target, px, py, DM_COPY, 256);
        } else {
            target->Clear();
        }
        return;
    }
    if (image) image->BltAll(target, px, py, DM_COPY, 256);
    const Rect cell = {0, 0, 20, 20};
    for (int cx = 0; cx < w; cx += 20) {
        // Darkness of this column. For kind 0, column 0 goes from 256 at progress 0 to 0 at
        // progress 256, with later columns following behind; the other kinds darken in the same
        // left to right order.
        const int64_t l = kind == 0 ? 256 + cx - progress : progress - cx;
        if (l >= 256) {
            target->FillRect(cx, 0, cx + 20, h, 0, DM_COPY, 256);
        } else if (l > 128) {
            if (!tile || !tileWork) continue;
            // In the upper half the tile is lightened before being subtracted in full, which takes
            // away more and more: l 192 gives a level of 128.
            tile->BltAll(tileWork, 0, 0, DM_LIGHTEN, uint32_t(2 * l - 256));
            for (int cy = 0; cy < h; cy += 20)
                tileWork->Blt(target, cx, cy, cell, DM_SUB, 256);
        } else if (l > 0) {
            if (!tile) continue;
            // In the lower half the tile itself fades in: l 64 subtracts it at 128 and l 128 at
            // 256, which is where the lightened half takes over without a step.
            for (int cy = 0; cy < h; cy += 20)
                tile->Blt(target, cx, cy, cell, DM_SUB, uint32_t(2 * l));
        }
    }
}

// ---- CFilterFade

void CFilterFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[KINDFADE_WORD_TIME], true);
    id = p.word[KINDFADE_WORD_FILTER];
    kind = p.word[KINDFADE_WORD_KIND];
    skippable = p.word[KINDFADE_WORD_SKIPPABLE];
    SettleScene();
    // A mask runs in the same order toward white as toward black.
    if (kind == FADEKIND_IN_WHITE || kind == FADEKIND_OUT_WHITE) id ^= FILTER_INVERT;
    // The camera is applied in the capture and not in Draw, so that the mask, which lies in the
    // capture's alpha, stays aligned with the screen.
    image = Capture(ScreenWidth(), ScreenHeight(), SK_RENDERTEXTURE, -CameraX(), -CameraY());
    LoadMask(image, id);
    Finish();
}

void CFilterFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    uint32_t mode = 0, level = 0;
    if (image && FadeMode(kind, Progress(), &mode, &level))
        image->MaskBltAll(target, g_sceneOffsetX, g_sceneOffsetY, mode, level);
}

// ---- CFilterCrossFade

void CFilterCrossFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[FILTERCROSS_WORD_TIME], false);
    id = p.word[FILTERCROSS_WORD_FILTER];
    skippable = p.word[FILTERCROSS_WORD_SKIPPABLE];
    CaptureChange(SK_RENDERTEXTURE, &newCapture);
    // The mask belongs to the new scene, as that is what Draw blends over the old one.
    LoadMask(newCapture, id);
    Finish();
}

void CFilterCrossFade::Release() {
    ReleaseSurface(newCapture);
    CTransition::Release();
}

void CFilterCrossFade::Draw(CSurface* target) {
    if (!newCapture || !target || DrewEnd(target, newCapture)) return;
    // The old scene is laid down whole again before the new one is blended over it; otherwise the
    // blend would build up on what the target held.
    if (image) image->BltAll(target, g_sceneOffsetX, g_sceneOffsetY, DM_COPY, 256);
    newCapture->MaskBltAll(target, g_sceneOffsetX, g_sceneOffsetY, DM_BLEND, uint32_t(Progress()));
}

// ---- CScrollFade

void CScrollFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[SCROLL_WORD_TIME], true);
    kind = p.word[SCROLL_WORD_KIND];
    skippable = p.word[SCROLL_WORD_SKIPPABLE];
    const int direction = p.word[SCROLL_WORD_DIRECTION];
    if (!ScrollVector(direction, &x, &y)) {
        // Directions above 8 take the record's own x and y as the vector, in whole screens; a
        // negative direction gives no movement.
        x = direction > 8 ? p.word[ObjectParams::WORD_X] : 0;
        y = direction > 8 ? p.word[ObjectParams::WORD_Y] : 0;
    }
    SettleScene();
    image = Capture(ScreenWidth(), ScreenHeight(), SK_TEXTURE, 0, 0);
    Finish();
}

void CScrollFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    target->Clear();
    uint32_t mode = 0, level = 0;
    if (!image || !FadeMode(kind, Progress(), &mode, &level)) return;
    // Coming in, the distance runs from a full step down to 0; going out, from 0 up to a full
    // step.
    const int64_t t = kind <= FADEKIND_IN_WHITE ? frames - value : value;
    // With x 1, t 8 of 32 frames and a width of 800, the picture is 200 pixels to the side.
    const int ox = ToInt(int64_t(x) * t * ScreenWidth() / frames);
    const int oy = ToInt(int64_t(y) * t * ScreenHeight() / frames);
    image->BltAll(target, g_sceneOffsetX + ox, g_sceneOffsetY + oy, mode, level);
}

// ---- CScrollCrossFade

void CScrollCrossFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[SCROLLCROSS_WORD_TIME], false);
    skippable = p.word[SCROLLCROSS_WORD_SKIPPABLE];
    if (!ScrollVector(p.word[SCROLLCROSS_WORD_NEW_DIRECTION], &x, &y)) {
        x = p.word[SCROLLCROSS_WORD_NEW_DIRECTION] > 8 ? p.word[ObjectParams::WORD_X] : 0;
        y = p.word[SCROLLCROSS_WORD_NEW_DIRECTION] > 8 ? p.word[ObjectParams::WORD_Y] : 0;
    }
    // The old scene has no free vector: a direction out of range leaves it standing still.
    if (!ScrollVector(p.word[SCROLLCROSS_WORD_OLD_DIRECTION], &oldDx, &oldDy)) oldDx = oldDy = 0;
    CaptureChange(SK_TEXTURE, &newCapture);
    Finish();
}

void CScrollCrossFade::Release() {
    ReleaseSurface(newCapture);
    CTransition::Release();
}

void CScrollCrossFade::Draw(CSurface* target) {
    if (!target) return;
    target->Clear();
    if (DrewEnd(target, newCapture)) return;
    const int w = ScreenWidth(), h = ScreenHeight();
    const int p = Progress(), q = 256 - p;
    // Widened to 64 bits so the products of step, frame and screen size below cannot overflow.
    const int64_t t = value, n = frames;
    if (image) {
        // An old scene that stands still is covered by the blend of the new one, so it needs no
        // darkening; a moving one darkens as it leaves.
        if (oldDx == 0 && oldDy == 0) {
            image->BltAll(target, g_sceneOffsetX, g_sceneOffsetY, DM_COPY, 256);
        } else {
            target->Clear();
            image->BltAll(target, g_sceneOffsetX + ToInt(oldDx * t * w / n),
                          g_sceneOffsetY + ToInt(oldDy * t * h / n), DM_DARKEN, uint32_t(q));
        }
    }
    if (newCapture) {
        // The new scene starts a full step away and reaches its place as value reaches frames.
        newCapture->BltAll(target, g_sceneOffsetX + ToInt(x * (n - t) * w / n),
                           g_sceneOffsetY + ToInt(y * (n - t) * h / n), DM_BLEND, uint32_t(p));
    }
}

// ---- CWaveFade

void CWaveFade::Create(ObjectParams* params) {
    const ObjectParams& p = Words(params);
    Begin(p.word[KINDFADE_WORD_TIME], true);
    kind = p.word[KINDFADE_WORD_KIND];
    skippable = p.word[KINDFADE_WORD_SKIPPABLE];
    SettleScene();
    // The capture is larger than the screen by MARGIN on each side, so that a pixel displaced by
    // the ripple still finds picture at the edges.
    image = Capture(ScreenWidth() + 2 * MARGIN, ScreenHeight() + 2 * MARGIN, SK_TEXTURE, MARGIN, MARGIN);
    // Each pixel's ring and direction, once: a frame then needs no table of a full turn.
    const int w = ScreenWidth(), h = ScreenHeight();
    EnsurePolarTables();
    // Tables of another size do not fit the screen's pixels. m_ring then stays empty, and Draw
    // fades without the ripple.
    if (g_polarAngle && g_polarRadius && g_polarWidth == w && g_polarHeight == h) {
        const size_t count = size_t(w) * size_t(h);
        m_ring.resize(count);
        m_unitX.resize(count);
        m_unitY.resize(count);
        int maxRing = 0;
        for (size_t i = 0; i < count; ++i) {
            const int ring = std::clamp(g_polarRadius[i] >> 16, 0, 65535);
            const int a = ReduceAngle(g_polarAngle[i]);
            m_ring[i] = uint16_t(ring);
            // Two bits are dropped so that the direction fits a signed 16-bit value.
            m_unitX[i] = int16_t(g_cosTable[a] >> 2);
            m_unitY[i] = int16_t(g_sinTable[a] >> 2);
            maxRing = std::max(maxRing, ring);
        }
        // One height for each ring from 0 to maxRing, so a value from m_ring is a valid index.
        m_heights.resize(size_t(maxRing) + 1);
    }
    Finish();
}

void CWaveFade::Draw(CSurface* target) {
    if (!Running(target)) return;
    if (!image || kind < 0 || kind > 3) return;
    const int p = Progress();
    // c is the fade level handed to the kernel, the same as FadeMode gives: p for kinds 0 and 3, q
    // for 1 and 2.
    const int c = (kind == 0 || kind == 3) ? p : 256 - p;
    // Works out as 256 - p for kinds 0 and 1 and p for 2 and 3, so the ripple dies down as a scene
    // comes in and grows as it goes out.
    const int factor = (kind == 0 || kind == 2) ? 256 - c : c;
    const bool darken = kind == 0 || kind == 2;
    const int w = std::min(ScreenWidth(), target->GetWidth());
    const int h = std::min(ScreenHeight(), target->GetHeight());
    if (!image->Lock()) return;
    // The image is locked by now, so a failure here has to unlock it before leaving.
    if (!target->Lock()) {
        image->Unlock();
        return;
    }
    const uint32_t* src = image->GetPixels();
    uint32_t* dst = target->GetPixels();
    // At factor 0 the rings are flat; the map then carries no heights.
    const bool displaced = factor != 0 && !m_ring.empty();
    if (displaced) {
        // Heights depend on the ring alone, so they are worked out once a frame per ring rather
        // than per pixel.
        for (size_t r = 0; r < m_heights.size(); ++r)
            m_heights[r] = int32_t(RingHeight(c, factor, int(r)));
    }
    // The map's rows are the screen's: the kernel reads it only where the drawn area lies on it.
    const draw::RingMap map = {m_ring.data(), m_unitX.data(), m_unitY.data(),
                               displaced ? m_heights.data() : nullptr, ScreenWidth()};
    if (src && dst)
        draw::Kernels().ring[darken ? draw::RING_DARKEN : draw::RING_LIGHTEN](
            dst, target->GetBufferWidth(), src, image->GetBufferWidth(), image->GetWidth(),
            image->GetHeight(), w, h, MARGIN, map, uint32_t(c));
    // Reached even when a pixel pointer was null, so that both locks are given up.
    target->Unlock();
    image->Unlock();
}
