/*
 * Builds, moves and draws the standing pictures, which are found by slot through g_stands.
 * BuildImage composes cell, overlay and mask into image with the background's tone and sets the
 * rest position baseX, baseY; the other methods then pick a state. Update advances counters and
 * positions and ends moves, hops, sinks, shakes and offset moves, while Draw ends entering,
 * leaving and cross-fades when their count runs out, so both have to run for a stand to come to
 * rest. The script offset is kept apart from x and y and added when drawing.
 */
#include "scene/visual/stand.h"

#include <algorithm>
#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/core/tween.h"
#include "scene/visual/visual.h"

namespace {

// Horizontal places in eighths of the screen width from the centre. At a width of 800, slot 2 is
// 400 pixels to the left and slot 10 is central, while slots 0 and 1 lie a whole screen width
// away, where a moving stand is removed on arrival.
const int kOffsets[11] = {-8, 8, -4, 4, -3, 3, -2, 2, -1, 1, 0};
// By frame 1 ...; the frame after the last returns to the base.
const int kHop[] = {3, 5, 6, 7, 8, 8, 7, 6, 5, 3, 0, -2, -3, -2, -1};
const int kSink[] = {2, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 4, 3, 2, 1};
const int kShake[] = {3, 5, 6, 7, 6, 5, 3, 0, -2, -3, -4, -3, -2, 0, 1, 2, 1, 0, -1};
// One more than the entries of each table: at that frame TableAt gives 0, so the picture is back
// on its base when the state ends.
enum { HOP_FRAMES = 16, SINK_FRAMES = 20, SHAKE_FRAMES = 20 };

template <size_t N>
int TableAt(const int (&table)[N], int frame) {
    // Frames count from 1, so frame 1 reads the first entry; 0 and frames past the end mean no
    // displacement.
    return frame >= 1 && frame <= int(N) ? table[frame - 1] : 0;
}

bool SlotInRange(int slot) {
    return slot >= 0 && slot < STAND_SLOTS;
}

// The colour treatment of a stand's cell and overlay for a tone mode, from the current background.
void StandTone(int toneMode, bool overlay, uint32_t* mode, uint32_t* param) {
    *mode = DM_COPY;
    *param = 256;
    CVisual* visual = CurrentVisual();
    if (!visual) return;
    if (toneMode & VISUAL_STAND_TONE) {
        const int effect = toneMode & 0xFFFF;
        // effectParam1 does double duty: a percentage for darken and brighten, where 50 gives 128,
        // and the red byte of the colour for the tints.
        const int level = int(int64_t(visual->effectParam1) * 256 / 100);
        const uint32_t colour = (uint32_t(visual->effectParam1 & 0xFF) << 16) |
                                (uint32_t(visual->effectParam2 & 0xFF) << 8) |
                                uint32_t(visual->effectParam3 & 0xFF);
        switch (effect) {
            case VFX_DARKEN:
                *mode = DM_DARKEN, *param = uint32_t(std::clamp(level, 0, 256));
                return;
            case VFX_BRIGHTEN:
                *mode = DM_LIGHTEN, *param = uint32_t(std::clamp(level, 0, 256));
                return;
            case VFX_SEPIA:
                *mode = DM_GRAYCOLOR, *param = 0xFFF0C8;
                return;
            case VFX_GREY:
                *mode = DM_GRAY, *param = 0;
                return;
            case VFX_RED:
                *mode = DM_GRAYCOLOR, *param = 0xFF0000;
                return;
            case VFX_GREEN:
                *mode = DM_GRAYCOLOR, *param = 0x00FF00;
                return;
            case VFX_BLUE:
                *mode = DM_GRAYCOLOR, *param = 0x0000FF;
                return;
            case VFX_TINT:
                *mode = DM_GRAYCOLOR, *param = colour;
                return;
            case VFX_TINT_B:
                *mode = DM_MULCOLOR, *param = colour;
                return;
            case VFX_TINT_C:
                *mode = DM_SCREENCOLOR, *param = colour;
                return;
            case VFX_NEGATIVE:
                *mode = DM_INVERT, *param = 0;
                return;
            // An effect not listed goes on to the background's own tint below; the listed ones
            // return and so replace that tint.
            default:
                break;
        }
    }
    // The stand tint of the background's record.
    const VisualRecord* record = TableRecord(g_visualTable, TABLE_VISUAL, visual->id);
    if (!record) return;
    // With 255 in all three parts the cell stays a plain copy, while the overlay, tested against
    // 256, still takes DM_MULCOLOR.
    const int limit = overlay ? 256 : 255;
    if (record->tint[0] < limit || record->tint[1] < limit || record->tint[2] < limit) {
        *mode = DM_MULCOLOR;
        *param = (uint32_t(record->tint[0] & 0xFF) << 16) | (uint32_t(record->tint[1] & 0xFF) << 8) |
                 uint32_t(record->tint[2] & 0xFF);
    }
}

// A fixed-width name of a record with its terminator.
template <size_t N>
void Name(char (&out)[N + 1], const char (&field)[N]) {
    // A field that fills all N characters carries no zero of its own; the extra element of out
    // leaves room for one.
    size_t i = 0;
    for (; i < N && field[i]; ++i)
        out[i] = field[i];
    out[i] = '\0';
}

// value / frames as a blend level 0 .. 256.
int FadeLevel(int value, int frames) {
    // 3 of 12 frames gives 64. A length of 0 counts as finished, and the clamp catches counts
    // beyond either end.
    return frames > 0 ? std::clamp(int(int64_t(value) * 256 / frames), 0, 256) : 256;
}

bool InstantStands() {
    // g_skip wins outright; noSkip holds back only the player's setting.
    return g_skip || (g_config.instantStands && !g_gameState.noSkip);
}

}  // namespace

int StandOffset(int slot) {
    // Places repeat in groups of eleven, so slot 13, if in range, shares the place of slot 2. A
    // slot out of range reads as the centre.
    return SlotInRange(slot) ? kOffsets[slot % 11] : 0;
}
int StandHop(int frame) {
    return TableAt(kHop, frame);
}
int StandSink(int frame) {
    return TableAt(kSink, frame);
}
int StandShake(int frame) {
    return TableAt(kShake, frame);
}

CStand* StandInSlot(int slot) {
    // Null for a slot out of range, an empty one or an object of another class, so one test by the
    // caller covers all three.
    return SlotInRange(slot) ? dynamic_cast<CStand*>(g_stands[slot]) : nullptr;
}

void RefreshStands() {
    CVisual* visual = CurrentVisual();
    if (!visual) return;
    for (int i = 0; i < STAND_SLOTS; ++i) {
        CStand* stand = StandInSlot(i);
        // A rebuild loads and composes the pictures again, so stands that already match the
        // background's mode and brightness are left alone.
        if (stand && (stand->toneMode != visual->mode || stand->brightness != visual->brightness))
            stand->BuildImage();
    }
}

int CStand::ClampFrames(int n) {
    // Two frames is the floor, also when stands are instant, so the eased states always have a
    // length to divide by.
    return n < 2 || InstantStands() ? 2 : n;
}

void CStand::StartEase(int n, int newState) {
    // value begins at the full length because leaving fades by value / frames down to 0.
    frames = value = n;
    slide.Start(n, Tween::DECELERATE);
    state = newState;
}

void CStand::Create(ObjectParams* params) {
    layer = LAYER_STAND;
    slot = params ? params->word[STAND_WORD_SLOT] : -1;
    id = params ? params->word[STAND_WORD_RECORD] : 0;
    // A slot from the script outside the table places nothing.
    if (!SlotInRange(slot)) {
        Kill();
        return;
    }
    g_stands[slot] = this;
    cache = capture = untinted = nullptr;
    toneMode = 0;
    // 100 is the neutral brightness: BuildImage tones the new picture only if the background's
    // differs from it.
    brightness = 100;
    frames = params ? params->word[STAND_WORD_FRAMES] : 0;
    cacheValid = 0;
    offsetX = offsetY = 0;
    offset.Stop();
    offsetStartX = offsetStartY = offsetTargetX = offsetTargetY = 0;
    // An instant stand still enters, over 2 frames, since the test below passes over the entry
    // only when frames is under 2.
    if (InstantStands()) frames = 2;
    // Has to come before the slide is set up, as it gives x, y and the base position that the
    // start points are measured from.
    BuildImage();
    state = STAND_ENTERING;
    // With no entry to show, or while a transition runs, the stand is at rest from the start.
    if (frames < 2 || g_transition) {
        state = STAND_IDLE;
        value = 1;
        frames = 2;
    }
    startX = x;
    startY = y;
    // The word names the side the stand comes from: LEFT begins 50 pixels to the left and slides
    // right into place. In StartExit the same word names the side it leaves towards.
    switch (params ? params->word[STAND_WORD_SLIDE] : 0) {
        case STANDSLIDE_LEFT:
            startX = x - 50;
            break;
        case STANDSLIDE_RIGHT:
            startX = x + 50;
            break;
        case STANDSLIDE_DOWN:
            startY = y + 200;
            break;
        default:
            break;
    }
    targetX = x;
    targetY = y;
    slide.Start(frames, Tween::DECELERATE);
    g_redraw |= 7;
}

// capture is not touched here, because a rebuild during a cross-fade must not lose the old picture
// that is still fading out.
void CStand::ReleasePictures() {
    if (g_surfaceManager) {
        g_surfaceManager->Release(image);
        g_surfaceManager->Release(untinted);
        g_surfaceManager->Release(cache);
    }
    image = untinted = cache = nullptr;
    cacheValid = 0;
}

void CStand::BuildImage() {
    const int w = ScreenWidth(), h = ScreenHeight();
    const StandRecord* record = TableRecord(g_standTable, TABLE_STAND, id);
    CVisual* visual = CurrentVisual();
    if (visual) toneMode = visual->mode;
    ReleasePictures();
    // Counted here as well as at the end, so that the early return without a picture is also seen
    // as a change.
    ++pictureVersion;

    CAnime* cell = nullptr;
    CSprite* sprite = nullptr;
    if (record && g_animeManager) {
        char ani[sizeof record->ani + 1];
        Name(ani, record->ani);
        cell = g_animeManager->Get(g_standPack, ani, SK_TEXTURE);
        if (cell) sprite = cell->GetSprite(0, 0);
    }
    if (!sprite || !g_surfaceManager) {
        // No picture: the stand draws nothing but keeps its place and its states.
        if (cell) g_animeManager->Release(cell);
        x = baseX = int(int64_t(StandOffset(slot)) * w / 8);
        y = baseY = g_system.standBaseY;
        return;
    }
    // The layout is done in screen pixels as if the stand were in the central slot; the slot's
    // shift is added at the end. An overlay that reaches beyond the cell widens the rectangle:
    // with cellLeft 250 and overlayX 200, r.left becomes 200, so the overlay starts at column 0 of
    // the picture and the cell at column 50.
    const int cellLeft = w / 2 - sprite->GetAnchorX();
    const int cellTop = h - sprite->GetHeight() - sprite->GetAnchorY();
    Rect r = {cellLeft, cellTop, cellLeft + sprite->GetWidth(), cellTop + sprite->GetHeight()};
    CSurface* overlay = nullptr;
    if (record->overlay[0]) {
        char name[sizeof record->overlay + 1];
        Name(name, record->overlay);
        overlay = g_surfaceManager->LoadFromPack(g_standPack, name, SK_TEXTURE);
        if (overlay) {
            r.left = std::min(r.left, record->overlayX);
            r.top = std::min(r.top, record->overlayY);
            r.right = std::max<int32_t>(r.right, record->overlayX + overlay->GetWidth());
            r.bottom = std::max<int32_t>(r.bottom, record->overlayY + overlay->GetHeight());
        }
    }
    image = g_surfaceManager->Create(r.right - r.left, r.bottom - r.top, SK_TEXTURE);
    if (image) {
        uint32_t cellMode = 0, cellParam = 0, overlayMode = 0, overlayParam = 0;
        StandTone(toneMode, false, &cellMode, &cellParam);
        StandTone(toneMode, true, &overlayMode, &overlayParam);
        // One routine for the toned and the plain composition, so that both have the same layout
        // and the alpha taken from the plain one fits pixel for pixel.
        auto compose = [&](CSurface* into, bool toned) {
            into->Clear();
            cell->Draw(into, w / 2 - r.left, h - sprite->GetHeight() - r.top, 0, 0,
                       toned ? cellMode : DM_COPY, toned ? cellParam : 256);
            if (overlay)
                overlay->AlphaBltAll(into, record->overlayX - r.left, record->overlayY - r.top,
                                     toned ? overlayMode : DM_COPY, toned ? overlayParam : 256);
        };
        compose(image, true);
        // Most tones give colour without alpha; the picture keeps the alpha of its untoned composition.
        if (cellMode != DM_COPY || (overlay && overlayMode != DM_COPY)) {
            if (CSurface* plain =
                    g_surfaceManager->Create(image->GetWidth(), image->GetHeight(), SK_TEXTURE)) {
                compose(plain, false);
                plain->CopyAlphaTo(image);
                g_surfaceManager->Release(plain);
            }
        }
        // Has to follow the alpha copy above, which would otherwise overwrite the alpha loaded
        // from the mask.
        if (record->mask[0]) {
            char mask[sizeof record->mask + 1];
            Name(mask, record->mask);
            image->LoadAlphaFromPack(g_standPack, mask, 0, 0, 0);
        }
    }
    g_animeManager->Release(cell);
    g_surfaceManager->Release(overlay);

    // The rectangle's left edge plus the slot's shift: an edge of 200 in slot 4 on a screen 800
    // wide gives 200 - 300 = -100.
    x = baseX = int(r.left + int64_t(StandOffset(slot)) * w / 8);
    y = baseY = r.top + g_system.standBaseY;
    if (visual && visual->brightness != brightness) SetBrightness(visual->brightness);
    // Only the room is made here; Draw fills it once the stand is at rest, and until then
    // cacheValid must stay 0.
    if (image) cache = g_surfaceManager->Create(image->GetWidth(), image->GetHeight(), SK_TEXTURE);
    cacheValid = 0;
    ++pictureVersion;
}

void CStand::SetBrightness(int percent) {
    // A stand whose animation could not be loaded has nothing to tone.
    if (!image || !g_surfaceManager) return;
    // The copy is made once, before the first toning, and later calls tone from it. Brightness 50
    // after 80 is therefore 50 percent of the original, not a darkening of an already darkened
    // picture.
    if (!untinted) {
        untinted = g_surfaceManager->Create(image->GetWidth(), image->GetHeight(), SK_TEXTURE);
        if (!untinted) return;
        image->BltAll(untinted, 0, 0, DM_COPY, 256);
    }
    brightness = percent;
    untinted->BltAll(image, 0, 0, percent > 99 ? DM_LIGHTEN : DM_DARKEN, uint32_t(ToneLevel(percent)));
    untinted->CopyAlphaTo(image);
    cacheValid = 0;
    // image is rewritten in place, so its pointer stays the same; the version is what shows the
    // change to AddDrawState.
    ++pictureVersion;
}

void CStand::StartExit(int slide, int n) {
    StartEase(ClampFrames(n), STAND_LEAVING);
    // The exit begins where the picture is now, which may be in the middle of a move, and not at
    // the base.
    startX = x;
    startY = y;
    switch (slide) {
        case STANDSLIDE_NONE:
            targetX = startX, targetY = startY;
            break;
        case STANDSLIDE_LEFT:
            targetX = startX - 50, targetY = startY;
            break;
        case STANDSLIDE_RIGHT:
            targetX = startX + 50, targetY = startY;
            break;
        case STANDSLIDE_DOWN:
            targetX = startX, targetY = startY + 200;
            break;
        default:
            break;  // the previous target stays
    }
}

void CStand::MoveToSlot(int newSlot, int n) {
    if (!SlotInRange(newSlot)) return;
    StartEase(ClampFrames(n), STAND_MOVING);
    startX = x;
    // Reckoned from baseX and not from x, so a move that interrupts another still ends on the
    // right place. At a width of 800, slot 4 to slot 7 adds (2 + 3) * 100 = 500. slot may change
    // only after this line, which needs the old one.
    targetX = baseX = int(baseX + int64_t(StandOffset(newSlot) - StandOffset(slot)) * ScreenWidth() / 8);
    slot = newSlot;
}

void CStand::ChangeImage(int standIndex, int time) {
    // Brings x and y to the base first, so that the rendered scene and the old rectangle below
    // agree on where the picture is.
    FinishTransition();
    const int w = ScreenWidth(), h = ScreenHeight();
    CSurface* scene = g_surfaceManager ? g_surfaceManager->Create(w, h, SK_RENDERTEXTURE) : nullptr;
    // Rendered before id changes and BuildImage runs, so it holds the old picture together with
    // what lies behind it.
    if (scene && g_objectManager) g_objectManager->RenderScene(scene, 0, 0, 0, 1);
    if (time < 2 || InstantStands()) time = 2;
    frames = value = std::max(1, TimeToFrames(time));

    const int oldW = image ? image->GetWidth() : 0, oldH = image ? image->GetHeight() : 0;
    Rect old = {x + offsetX, y + offsetY, x + offsetX + oldW, y + offsetY + oldH};
    id = standIndex;
    state = STAND_CROSSFADE;
    // BuildImage tones only when the background's brightness differs from this field. 256 makes
    // the two differ for any ordinary percentage, so the new picture is toned afresh.
    brightness = 256;
    BuildImage();
    const int newW = image ? image->GetWidth() : 0, newH = image ? image->GetHeight() : 0;
    Rect region = {old.left, old.top, std::max<int32_t>(old.right, old.left + newW),
                   std::max<int32_t>(old.bottom, old.top + newH)};
    // Kept without the offset, since Draw adds the current one: with x 100 and offsetX 20 the
    // region starts at 120 and captureX is 100. The capture so follows an offset that changes
    // during the fade.
    captureX = region.left - offsetX;
    captureY = region.top - offsetY;
    if (region.left < 0) region.left = 0, captureX = 0;
    if (region.top < 0) region.top = 0, captureY = 0;
    region.right = std::min<int32_t>(region.right, w);
    region.bottom = std::min<int32_t>(region.bottom, h);

    // A finished cross-fade leaves its capture behind; it is given back here or in Release.
    if (g_surfaceManager) g_surfaceManager->Release(capture);
    capture = nullptr;
    if (scene && region.right > region.left && region.bottom > region.top) {
        capture = g_surfaceManager->Create(region.right - region.left, region.bottom - region.top,
                                           SK_RENDERTEXTURE);
        if (capture) scene->Blt(capture, 0, 0, region, DM_COPY, 256);
    }
    if (g_surfaceManager) g_surfaceManager->Release(scene);
    g_redraw |= 7;
}

void CStand::StartHop() {
    state = STAND_HOP;
    value = 0;
}
void CStand::StartSink() {
    state = STAND_SINK;
    value = 0;
}
void CStand::StartShake() {
    state = STAND_SHAKE;
    value = 0;
}

void CStand::StartOffsetMove(int timeAndEase, int dx, int dy) {
    // A move still running is cut short at its target, so the new one starts from there and not
    // from a point halfway.
    if (offset.Running()) {
        offsetX = offsetTargetX;
        offsetY = offsetTargetY;
    }
    offset.StartTimed(timeAndEase);
    offsetStartX = offsetX;
    offsetStartY = offsetY;
    // dx and dy are the offset to arrive at, not a step added to the present one: from 30, a dx of
    // 50 moves by 20.
    offsetTargetX = dx;
    offsetTargetY = dy;
    if (offset.frames == 0) {
        offsetStartX = offsetX = dx;
        offsetStartY = offsetY = dy;
        state = STAND_IDLE;
    } else {
        state = STAND_OFFSET_MOVE;
    }
    cacheValid = 0;
    g_redraw |= 7;
}

// Ends entering, leaving and cross-fades at once. A move, hop, sink or shake keeps its state, and
// its next Update sets x or y again from its own counter.
void CStand::FinishTransition() {
    x = baseX;
    y = baseY;
    switch (state) {
        case STAND_ENTERING:
            value = frames;
            state = STAND_IDLE;
            break;
        case STAND_LEAVING:
            value = 0;
            Kill();
            break;
        case STAND_CROSSFADE:
            value = 0;
            state = STAND_IDLE;
            cacheValid = 0;
            break;
        default:
            break;
    }
}

void CStand::StepEase() {
    slide.Advance(false);
    value += 1;
    // One axis is eased at a time, and x has precedence. During a sideways slide y is held at the
    // base plus standSlideY, and the end of the state puts it back on the base.
    if (startX != targetX) {
        x = slide.Value(startX, targetX);
        y = baseY + g_system.standSlideY;
    } else if (startY != targetY) {
        y = slide.Value(startY, targetY);
    }
}

void CStand::Update() {
    // The state at entry is kept because the last step sets STAND_IDLE, and that step must still
    // ask for a redraw to show the picture back on its base.
    const int before = state;
    switch (state) {
        case STAND_ENTERING:
            StepEase();
            break;
        case STAND_LEAVING:
            StepEase();
            // StepEase has just added 1, so the net change is -1: a 10-frame exit goes 10, 9, 8
            // and so on, and Draw kills the stand at 0.
            value -= 2;  // as entering, but the frame counter runs down
            break;
        case STAND_CROSSFADE:
            value -= 1;
            break;
        case STAND_MOVING:
            value += 1;
            StepEase();
            if (slide.weight <= 0 || g_skip) {
                // These two places are a whole screen width from the centre, so a stand that
                // arrives there has left the screen and is removed.
                if (slot % 11 == 0 || slot % 11 == 1) {
                    Kill();
                } else {
                    x = baseX;
                    y = baseY;
                    value = frames;
                    state = STAND_IDLE;
                }
            }
            break;
        case STAND_HOP:
            value += 1;
            // Screen y grows downwards, so positive entries lift the picture: frame 5 puts it 8
            // pixels above the base. STAND_SINK adds its table instead and goes down.
            y = baseY - StandHop(value);
            if (value >= HOP_FRAMES || g_skip) y = baseY, value = 0, state = STAND_IDLE;
            break;
        case STAND_SINK:
            value += 1;
            y = baseY + StandSink(value);
            if (value >= SINK_FRAMES || g_skip) y = baseY, value = 0, state = STAND_IDLE;
            break;
        case STAND_SHAKE:
            value += 1;
            x = baseX + StandShake(value);
            if (value >= SHAKE_FRAMES || g_skip) x = baseX, value = 0, state = STAND_IDLE;
            break;
        case STAND_OFFSET_MOVE:
            if (offset.Running()) offset.Advance(g_skip != 0);
            if (offset.Done()) state = STAND_IDLE;
            offsetX = offset.Value(offsetStartX, offsetTargetX);
            offsetY = offset.Value(offsetStartY, offsetTargetY);
            break;
        default:
            break;
    }
    // Every state that moves or fades the picture makes the scene be drawn again.
    if (before != STAND_IDLE && before != STAND_TONE_CAPTURE && before != STAND_OFFSET_MOVE) g_redraw |= 7;
}

void CStand::Draw(CSurface* target) {
    // x and y are the stand's own place; the script offset and the scene's offset are added and
    // the camera's pan taken off for drawing alone, so none of them disturbs the base position.
    const int px = x + offsetX + g_sceneOffsetX - PanCameraX();
    const int py = y + offsetY + g_sceneOffsetY - PanCameraY();
    switch (state) {
        case STAND_ENTERING:
            // The entry ends here and not in Update. With value set to frames the level below is
            // 256, so this same call draws the picture in full.
            if (value >= frames || g_skip) {
                x = baseX, y = baseY, value = frames, state = STAND_IDLE;
            }
            if (image) image->AlphaBltAll(target, px, py, DM_BLEND, uint32_t(FadeLevel(value, frames)));
            break;
        case STAND_IDLE: {
            if (!image) break;
            // The cache holds screen pixels for one fixed place over an unchanged background, so
            // an offset, a pan or a full redraw rules it out.
            const bool still = offsetX == 0 && offsetY == 0 && g_sceneOffsetX == 0 && g_sceneOffsetY == 0 &&
                               PanCameraX() == 0 && PanCameraY() == 0 && (g_redraw & 7) != 7 &&
                               !g_config.useDirect3D && cache;
            if (!still) {
                image->AlphaBltAll(target, px, py, DM_COPY, 256);
                // What was cached may no longer match the screen, so the next still frame has to
                // fill it again.
                cacheValid = 0;
            } else if (cacheValid) {
                cache->BltAll(target, x, y, DM_COPY, 256);
            } else {
                image->AlphaBltAll(target, x, y, DM_COPY, 256);
                // What the screen shows under the picture, for the frames while nothing changes.
                Rect under = {std::max(x, 0), std::max(y, 0), std::min(x + image->GetWidth(), ScreenWidth()),
                              std::min(y + image->GetHeight(), ScreenHeight())};
                under.right = std::min<int32_t>(under.right, target->GetWidth());
                under.bottom = std::min<int32_t>(under.bottom, target->GetHeight());
                if (under.right > under.left && under.bottom > under.top) {
                    // Taken after the picture was drawn, so the cache holds stand and background
                    // together and later frames need one plain copy. The clipped part keeps its
                    // place: at x -30, under.left is 0 and goes to column 30 of the cache, which
                    // lands on screen column 0 again when drawn at x.
                    target->Blt(cache, under.left - x, under.top - y, under, DM_COPY, 256);
                    cacheValid = 1;
                }
            }
            break;
        }
        case STAND_LEAVING:
            if (value <= 0 || g_skip) {
                x = baseX, y = baseY, value = 0;
                // Kill just frees the slot and marks the object dead; the surfaces stay until
                // Release, so calling it in the middle of a Draw leaves them intact.
                Kill();
                break;
            }
            if (image) image->AlphaBltAll(target, px, py, DM_BLEND, uint32_t(FadeLevel(value, frames)));
            break;
        case STAND_CROSSFADE:
            if (value <= 0 || g_skip) {
                value = 0, state = STAND_IDLE, cacheValid = 0;
                if (image) image->AlphaBltAll(target, px, py, DM_COPY, 256);
                break;
            }
            // The new picture is drawn in full from the first frame, and the capture of the old
            // scene fades out on top: with 9 of 12 frames left its level is 192.
            if (image) image->AlphaBltAll(target, px, py, DM_COPY, 256);
            if (capture)
                capture->BltAll(target, captureX + offsetX + g_sceneOffsetX - PanCameraX(),
                                captureY + offsetY + g_sceneOffsetY - PanCameraY(), DM_BLEND,
                                uint32_t(FadeLevel(value, frames)));
            break;
        case STAND_TONE_CAPTURE: {
            // Lasts for a single Draw, which shows the picture without the brightness toning if an
            // untoned copy exists, and then returns to rest.
            CSurface* picture = untinted ? untinted : image;
            if (picture) picture->AlphaBltAll(target, px, py, DM_COPY, 256);
            state = STAND_IDLE;
            break;
        }
        default:
            // Moves, hops, sinks, shakes and offset moves change the place alone, so the picture
            // is drawn at full strength.
            if (image) image->AlphaBltAll(target, px, py, DM_COPY, 256);
            break;
    }
}

bool CStand::AddDrawState(DrawState& out) {
    // Only a stand at rest; the other states move, fade or change as they draw.
    if (typeid(*this) != typeid(CStand) || state != STAND_IDLE) return false;
    out.Add(image);
    if (!image) return true;
    out.Add(pictureVersion);
    out.Add(x);
    out.Add(y);
    out.Add(offsetX);
    out.Add(offsetY);
    out.Add(g_sceneOffsetX);
    out.Add(g_sceneOffsetY);
    out.Add(PanCameraX());
    out.Add(PanCameraY());
    // This value and the next three decide whether Draw uses the picture or the cache, so they
    // belong to the state even though they do not move the stand.
    out.Add((g_redraw & 7) == 7);
    out.Add(g_config.useDirect3D);
    out.Add(cache);
    out.Add(cacheValid);
    return true;
}

void CStand::Kill() {
    // Create overwrites the slot's entry without asking, so a later stand may already be there;
    // the comparison keeps the old one from removing it.
    if (SlotInRange(slot) && g_stands[slot] == this) g_stands[slot] = nullptr;
    dead = 1;
}

void CStand::Release() {
    // Repeated from Kill for a stand that is released without having been killed; after a Kill the
    // test fails and nothing happens.
    if (SlotInRange(slot) && g_stands[slot] == this) g_stands[slot] = nullptr;
    ReleasePictures();
    if (g_surfaceManager) g_surfaceManager->Release(capture);
    capture = nullptr;
}
