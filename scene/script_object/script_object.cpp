// Script pictures: creation, the tweens and their frame update, drawing with the shake, tiling, music
// sync and camera, and the hit tests.

#include "scene/script_object/script_object.h"

#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/util/list.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/random.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"

namespace {

// Sine and cosine of any angle, taken modulo a turn.
int64_t Cos(int a) {
    // ReduceAngle brings the angle into the table's range first. Entries are scaled by 65,536, so
    // users shift the product right by 16, and the 64-bit result keeps that product from
    // overflowing.
    return g_cosTable[ReduceAngle(a)];
}

// Turns a percentage into 1/256 units: 100 gives 256, 50 gives 128, and 33 gives 84 because the
// division drops the fraction.
int Percent(int value) {
    return static_cast<int>(int64_t(value) * 256 / 100);
}
// Turns degrees into 1/65,536 of a turn: 90 gives 16,384. The result is not reduced to one turn,
// so 720 gives 131,072 and RotateTo can make two full turns.
int Degrees(int value) {
    return static_cast<int>(int64_t(value) * 65536 / 360);
}

// Null without a controller; the users then leave the camera out.
const ScreenEffects* Effects() {
    return g_controller ? &g_controller->Effects() : nullptr;
}

}  // namespace

bool TransitionRunning() {
    if (g_transition) return true;
    CList* layer = g_objectManager ? g_objectManager->GetLayer(LAYER_TRANSITION) : nullptr;
    return layer && layer->GetCount() > 0;
}

// Puts every tween back to rest before the picture is chosen. Null parameters are replaced by
// default ones, so the code below needs no further check.
void CScriptObject::Create(ObjectParams* params) {
    ObjectParams empty;
    if (!params) params = &empty;
    id = params->word[ObjectParams::WORD_ID];
    // The creation position is stored unscaled, so it must already be 24.8 fixed point, unlike the
    // pixels that MoveTo takes.
    x = params->word[ObjectParams::WORD_X];
    y = params->word[ObjectParams::WORD_Y];
    animeRow = params->word[ObjectParams::WORD_ROW];
    flags = params->word[SOBJ_WORD_FLAGS];
    // Every tween at rest; the scale at 100 %.
    move = velocity = orbit = zoom = rotate = spinTween = wave = fade = Tween{};
    moveStartX = moveStartY = moveTargetX = moveTargetY = 0;
    velocityX = velocityY = 0;
    velocityStartX = velocityStartY = velocityTargetX = velocityTargetY = 0;
    orbitStartRadius = orbitTargetRadius = orbitStartAngle = orbitTargetAngle = 0;
    param3 = param4 = 0;
    zoomX = zoomY = zoomTargetX = zoomTargetY = 256;
    zoomStartX = zoomStartY = 0;
    zoomPulsePeriod = zoomPulseCounter = zoomPulseFromX = zoomPulseFromY = zoomPulseToX = zoomPulseToY = 0;
    angle = rotateStart = rotateTarget = 0;
    spin = spinStart = spinTarget = 0;
    waveAmplitude = waveStart = waveTarget = waveFrequency = waveSpeed = wavePhase = 0;
    shakeFrames = shakeLeft = shakeMode = shakeOffsetX = shakeOffsetY = shakeAmplitude = 0;
    // A random start keeps pictures that begin to shake together from swinging in step.
    shakePhase = platform::Random();
    shakeSpeed = 512;
    fadeFrom = fadeTo = 0;
    alphaPulse = alphaPulsePeriod = alphaPulseCounter = alphaPulseFrom = alphaPulseTo = 0;
    for (int i = 0; i < 4; ++i)
        cameraFollow[i] = musicSync[i] = 0;
    tileX = tileY = selectable = enabled = pixelHitTest = pushSnapshot = 0;
    killAtFadeEnd = paused = 0;

    // The layer is picked once from the creation flags; writing the flags later does not run this
    // choice again.
    layer = (flags & SOBJ_FRONT) ? LAYER_OBJECT_FRONT : LAYER_OBJECT_BACK;

    const char* name = params->text ? params->text : "";
    // The name and the row select one of three kinds: no name makes a colour rectangle, a name
    // with a negative row a still image, and a name with a row from 0 up an animation.
    if (!name[0]) {
        int w = params->word[ObjectParams::WORD_WIDTH];
        int h = params->word[ObjectParams::WORD_HEIGHT];
        // A size outside 1 to MAX_SIDE leaves image null. The object still exists and runs its
        // tweens, but GetPictureSize reports nothing to draw.
        if (g_surfaceManager && w > 0 && h > 0 && w <= CSurface::MAX_SIDE && h <= CSurface::MAX_SIDE) {
            image = g_surfaceManager->Create(w, h, 1);
            if (image) {
                image->FillRectR(nullptr, static_cast<uint32_t>(params->word[SOBJ_WORD_COLOUR]), DM_COPY,
                                 256);
            }
        }
        flags |= SOBJ_OPAQUE;
    } else if (animeRow < 0) {
        if (g_surfaceManager) image = g_surfaceManager->LoadFromPack(g_systemPack, name, 1);
    } else {
        if (g_animeManager) anime = g_animeManager->Get(g_systemPack, name, 1);
    }
}

// Only marks the object and gives up its slot, so the script's id is free at once; the picture is
// held until Release.
void CScriptObject::Kill() {
    dead = 1;
    ClearSlot();
}

void CScriptObject::ClearSlot() {
    // The comparison with this matters: after a Kill another object may already hold the slot, and
    // the later Release of the old one must not empty it.
    if (id >= 0 && id < SCRIPT_OBJECT_SLOTS && g_scriptObjects[id] == this) g_scriptObjects[id] = nullptr;
}

// Hands the picture back to the manager it came from. The pointers are cleared so that a second
// call gives nothing back twice.
void CScriptObject::Release() {
    ClearSlot();
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

// A move still running is first finished at its target, so the new one starts there: halfway from
// 0 to 100 pixels, a call for 200 travels from 100 to 200.
void CScriptObject::MoveTo(int timeEase, int px, int py) {
    if (move.Running()) {
        x = moveTargetX;
        y = moveTargetY;
    }
    // Both steps are needed: Update adds any nonzero velocity even when its tween is at rest, and
    // a running velocity tween would write the velocity again.
    velocityX = velocityY = 0;
    velocity.Stop();
    move.StartTimed(timeEase);
    // Pixels become 24.8 here, 100 giving 25,600. With no frames, StartTween puts x on the target
    // now, without waiting for Update.
    StartTween(move.frames, x, moveStartX, moveTargetX, static_cast<int>(int64_t(px) * 256));
    StartTween(move.frames, y, moveStartY, moveTargetY, static_cast<int>(int64_t(py) * 256));
}

// The velocities are 24.8 steps per update, so 256 is one pixel. The tween only ramps from the
// present velocity to the new one; the motion then goes on until the velocity is set to 0 or
// MoveTo clears it.
void CScriptObject::SetVelocity(int time, int vx, int vy) {
    if (move.Running()) {
        x = moveTargetX;
        y = moveTargetY;
    }
    move.Stop();
    velocity.Start(TimeToFrames(time), Tween::LINEAR);
    StartTween(velocity.frames, velocityX, velocityStartX, velocityTargetX, vx);
    StartTween(velocity.frames, velocityY, velocityStartY, velocityTargetY, vy);
}

// Despite the name this is motion along a direction: a speed of 100 becomes 256, one pixel per
// update, and direction 0 points right. It adds to any velocity, which is left as it was.
void CScriptObject::SetOrbit(int time, int speed, int direction) {
    if (move.Running()) {
        x = moveTargetX;
        y = moveTargetY;
    }
    move.Stop();
    orbit.Start(TimeToFrames(time), Tween::LINEAR);
    // The two accessors return references, so StartTween writes the present speed and direction
    // straight into the base's param4 and param3.
    StartTween(orbit.frames, orbitRadius(), orbitStartRadius, orbitTargetRadius, Percent(speed));
    StartTween(orbit.frames, orbitAngle(), orbitStartAngle, orbitTargetAngle, Degrees(direction));
}

// As in MoveTo, a running zoom jumps to its target before the new one starts from there.
void CScriptObject::ZoomTo(int timeEase, int percentX, int percentY) {
    if (zoom.Running()) {
        zoomX = zoomTargetX;
        zoomY = zoomTargetY;
    }
    zoom.StartTimed(timeEase);
    StartTween(zoom.frames, zoomX, zoomStartX, zoomTargetX, Percent(percentX));
    StartTween(zoom.frames, zoomY, zoomStartY, zoomTargetY, Percent(percentY));
}

// Swings between the scale at the time of the call and the given one. A period of no frames turns
// the pulse off, since Update tests for a positive one, and the scale stays as it stands.
void CScriptObject::ZoomPulse(int period, int percentX, int percentY) {
    zoomPulsePeriod = TimeToFrames(period);
    zoomPulseCounter = 0;
    zoomPulseFromX = zoomX;
    zoomPulseFromY = zoomY;
    zoomPulseToX = Percent(percentX);
    zoomPulseToY = Percent(percentY);
}

// The turn follows the plain difference between the two angles, not the shorter way round: from 0,
// a call for 270 goes through three quarters of a turn.
void CScriptObject::RotateTo(int timeEase, int degrees) {
    if (rotate.Running()) angle = rotateTarget;
    spinTween.Stop();
    rotate.StartTimed(timeEase);
    rotateStart = angle;
    rotateTarget = Degrees(degrees);
    angle = rotate.frames == 0 ? rotateTarget : rotateStart;
}

// The speed is added to the angle on each update in 1/65,536 of a turn, so 182 is about one
// degree. A running rotation is finished first so that the two do not compete for the angle.
void CScriptObject::SetSpin(int time, int speed) {
    if (rotate.Running()) angle = rotateTarget;
    rotate.Stop();
    spinTween.Start(TimeToFrames(time), Tween::LINEAR);
    StartTween(spinTween.frames, spin, spinStart, spinTarget, speed);
}

void CScriptObject::Shake(int time, int amplitude, int mode) {
    shakeAmplitude = amplitude;
    int n = TimeToFrames(time);
    // Zero frames means a shake without an end: Update counts down only when this is positive, and
    // DrawAt then keeps the full amplitude. A later call with amplitude 0 stops it.
    shakeFrames = n < 0 ? 0 : n;
    shakeMode = mode;
    shakeLeft = shakeFrames;
}

void CScriptObject::SetWave(int time, int amplitude, int frequency, int speed) {
    wave.Start(TimeToFrames(time), Tween::LINEAR);
    // The old target is the new start, so the two lines that read waveTarget must come before it
    // is overwritten. A change during a ramp therefore jumps to the earlier target first.
    waveStart = waveTarget;
    waveFrequency = frequency;
    waveSpeed = speed;
    waveAmplitude = wave.frames == 0 ? amplitude : waveTarget;
    waveTarget = amplitude;
}

// The blend mode changes at once, while the level starts from the present alpha, so a fade that
// interrupts another continues without a jump.
void CScriptObject::FadeTo(int time, int mode, int level, int killAtEnd) {
    fade.Start(TimeToFrames(time), Tween::LINEAR);
    blendMode = mode;
    fadeFrom = alpha;
    fadeTo = level;
    killAtFadeEnd = killAtEnd;
    // The level applies now, but killAtEnd still waits for the next Update, which finds the fade
    // not running and kills the object.
    if (fade.frames == 0) alpha = level;
}

// The pulse starts at levelA and is kept apart from alpha; DrawAt multiplies the two, so a fade
// and a pulse can run together.
void CScriptObject::AlphaPulse(int period, int levelA, int levelB) {
    alphaPulsePeriod = TimeToFrames(period);
    alphaPulseCounter = 0;
    alphaPulseFrom = levelA;
    alphaPulseTo = levelB;
    alphaPulse = levelA;
}

// The first two values divide for the horizontal and vertical axis and the last two multiply. A
// divisor of 0 turns that axis's follow off.
void CScriptObject::SetCameraFollow(int a, int b, int c, int d) {
    cameraFollow[0] = a;
    cameraFollow[1] = b;
    cameraFollow[2] = c;
    cameraFollow[3] = d;
}

// The first two values are the start and end positions in milliseconds; the last two are the
// pixels of offset in x and y reached at the end.
void CScriptObject::SetMusicSync(int a, int b, int c, int d) {
    musicSync[0] = a;
    musicSync[1] = b;
    musicSync[2] = c;
    musicSync[3] = d;
}

// Waves and pulses are not counted, and steady velocity or spin counts only while it ramps. A
// shake without an end stays busy until its amplitude is 0. An unknown kind answers 0.
int CScriptObject::IsBusy(int kind) const {
    switch (kind) {
        case TWEEN_ANY:
            return IsMoving() || IsZooming() || IsRotating() || IsShaking() || IsFading();
        case TWEEN_MOVE:
            return IsMoving();
        case TWEEN_ZOOM:
            return IsZooming();
        case TWEEN_ROTATE:
            return IsRotating();
        case TWEEN_SHAKE:
            return IsShaking();
        case TWEEN_FADE:
            return IsFading();
    }
    return 0;
}

void CScriptObject::Update() {
    if (paused || dead) return;
    if (g_mode & GMODE_MENU_MASK) return;
    if (!(flags & SOBJ_DURING_TRANSITION) && TransitionRunning()) return;
    const bool skip = g_skip != 0;
    bool changed = false;

    // The move comes first because it sets the position outright; velocity and orbit then add to
    // it.
    if (move.Running()) {
        move.Advance(skip);
        x = move.Value(moveStartX, moveTargetX);
        y = move.Value(moveStartY, moveTargetY);
        changed = true;
    }
    if (velocity.Running()) {
        velocity.Advance(skip);
        velocityX = velocity.Value(velocityStartX, velocityTargetX);
        velocityY = velocity.Value(velocityStartY, velocityTargetY);
    }
    // Outside the tween's block, so that motion continues after the ramp is over.
    if (velocityX != 0 || velocityY != 0) {
        x += velocityX;
        y += velocityY;
        changed = true;
    }
    if (orbit.Running()) {
        orbit.Advance(skip);
        orbitRadius() = orbit.Value(orbitStartRadius, orbitTargetRadius);
        orbitAngle() = orbit.Value(orbitStartAngle, orbitTargetAngle);
        changed = true;
    }
    // Splits the speed into its two axes: 256 at 45 degrees gives about 181 for each, or 0.7 of a
    // pixel per update.
    if (orbitRadius() != 0) {
        x += static_cast<int>((int64_t(orbitRadius()) * Cos(orbitAngle())) >> 16);
        y += static_cast<int>((int64_t(orbitRadius()) * g_sinTable[ReduceAngle(orbitAngle())]) >> 16);
        changed = true;
    }
    if (zoom.Running()) {
        zoom.Advance(skip);
        zoomX = zoom.Value(zoomStartX, zoomTargetX);
        zoomY = zoom.Value(zoomStartY, zoomTargetY);
        changed = true;
    }
    if (zoomPulsePeriod > 0) {
        // With a period of 30, counts 1 to 29 move between the ends. At 30 the ends swap and the
        // count returns to 0, which gives the new start, the end just reached, so the swing turns
        // without a jump.
        if (++zoomPulseCounter >= zoomPulsePeriod) {
            std::swap(zoomPulseFromX, zoomPulseToX);
            std::swap(zoomPulseFromY, zoomPulseToY);
            zoomPulseCounter = 0;
        }
        // Written after the zoom tween, so a running pulse overrides ZoomTo.
        zoomX = TweenValue(zoomPulseFromX, zoomPulseToX, zoomPulseCounter, zoomPulsePeriod);
        zoomY = TweenValue(zoomPulseFromY, zoomPulseToY, zoomPulseCounter, zoomPulsePeriod);
        changed = true;
    }
    if (rotate.Running()) {
        rotate.Advance(skip);
        angle = rotate.Value(rotateStart, rotateTarget);
        changed = true;
    }
    if (spinTween.Running()) {
        spinTween.Advance(skip);
        spin = spinTween.Value(spinStart, spinTarget);
    }
    // The wrap does not show: 2 to the power of 32 is a whole number of turns. Unsigned addition
    // is used because signed overflow is undefined in C++.
    if (spin != 0) {
        // The angle is not wrapped; it runs on as a 32-bit value.
        angle = static_cast<int>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(spin));
        changed = true;
    }
    if (shakeAmplitude != 0) {
        if (shakeFrames > 0) {
            // Skip ends a timed shake at once. Clearing the amplitude is what makes IsShaking
            // false, and this update still asks for a redraw so that the picture settles in place.
            shakeLeft = skip ? 0 : shakeLeft - 1;
            if (shakeLeft <= 0) {
                shakeLeft = 0;
                shakeAmplitude = shakeFrames = 0;
            }
        }
        // At the speed of 512 set by Create, a full swing takes 128 updates.
        shakePhase += shakeSpeed;
        while (shakePhase >= 65536)
            shakePhase -= 65536;
        changed = true;
    }
    if (shakeAmplitude == 0) shakeOffsetX = shakeOffsetY = 0;
    // A wave speed of 16 adds 1,024, one cycle in 64 updates. The remainder keeps the sign of a
    // negative speed, so the next line lifts it back into 0 to 65,535.
    wavePhase = static_cast<int>((int64_t(wavePhase) + int64_t(waveSpeed) * 64) % 65536);
    if (wavePhase < 0) wavePhase += 65536;
    if (wave.Running()) {
        // The wave's ramp does not follow skip, unlike the other tweens.
        wave.Advance(false);
        waveAmplitude = wave.Value(waveStart, waveTarget);
    }
    if (fade.Running()) {
        fade.Advance(skip);
        alpha = fade.Value(fadeFrom, fadeTo);
        // The update that finishes the fade takes the branch above, so the kill comes one update
        // later, after the final level has been set.
        changed = true;
    } else if (killAtFadeEnd) {
        Kill();
    }
    if (alphaPulsePeriod > 0) {
        if (++alphaPulseCounter >= alphaPulsePeriod) {
            std::swap(alphaPulseFrom, alphaPulseTo);
            alphaPulseCounter = 0;
        }
        alphaPulse = TweenValue(alphaPulseFrom, alphaPulseTo, alphaPulseCounter, alphaPulsePeriod);
        changed = true;
    }
    if (anime) {
        int before = animeTick;
        // An animation of no ticks (or a row it lacks) stays on tick 0 instead of counting forever.
        if (++animeTick >= anime->GetTotalTicks(animeRow)) animeTick = 0;
        if (animeTick != before) changed = true;
    }
    if (changed) {
        bool invisible = (blendMode & (DM_BLEND | DM_ADD)) && alpha == 0;
        if (!invisible) g_redraw |= 0xF;
    }
}

int CScriptObject::GetPictureSize(int* w, int* h) {
    *w = *h = 0;
    // Create fills at most one of the two pointers. The size of an animation is that of the cell
    // shown now and can change from tick to tick; a missing cell leaves 0 by 0.
    if (image) {
        *w = image->GetWidth();
        *h = image->GetHeight();
    } else if (anime) {
        CSprite* sprite = anime->GetSprite(animeRow, animeTick);
        if (sprite) {
            *w = sprite->GetWidth();
            *h = sprite->GetHeight();
        }
    }
    return *w > 0 && *h > 0;
}

bool CScriptObject::MusicPosition(int* ms) {
    // Fails without the track or without a probe to ask, and the caller then leaves the picture
    // unshifted.
    if (!g_bgmA || !g_waitProbes.bgmPositionMs) return false;
    *ms = g_waitProbes.bgmPositionMs(g_bgmA);
    return true;
}

int CScriptObject::MusicOffset(int p, int amount) const {
    int64_t span = int64_t(musicSync[1]) - musicSync[0];
    // A sync whose end is its start has no length to spread the offset over: it gives none.
    if (span == 0) return 0;
    // With a sync from 1,000 to 3,000 ms and an amount of 200, position 2,000 gives 100. Nothing
    // is clamped: position 4,000 gives 300.
    return static_cast<int>((int64_t(p) - musicSync[0]) * amount / span);
}

// The common path of Draw and DrawCapture. The capture argument matters only to fixed pictures, in
// the camera step.
void CScriptObject::DrawAt(CSurface* target, int capture) {
    if (!target) return;
    // 1. Shake offsets.
    int a = shakeAmplitude;
    // A timed shake dies away evenly: amplitude 20 over 60 frames is 5 with 15 left.
    if (shakeFrames > 0) a = static_cast<int>(int64_t(a) * shakeLeft / shakeFrames);
    if (shakeMode & 0x1) {
        // A negative amplitude shakes as its size would.
        int size = a < 0 ? -a : a;
        // For size 10, a random 21 gives 21 % 11 - 5 = 5. The added 1 keeps both ends reachable
        // and avoids a division by zero at size 0.
        shakeOffsetX = platform::Random() % (size + 1) - size / 2;
        shakeOffsetY = platform::Random() % (size + 1) - size / 2;
    } else if (shakeMode & 0x2) {
        shakeOffsetX = static_cast<int>((int64_t(a) * Cos(shakePhase)) >> 16);
        shakeOffsetY = 0;
    } else {
        shakeOffsetX = 0;
        shakeOffsetY = static_cast<int>((int64_t(a) * Cos(shakePhase)) >> 16);
    }
    // 2. Size; an object without a picture draws nothing.
    int w, h;
    // The tiling below also depends on this check: it divides by w and h and steps by them, so a
    // zero would divide by zero or never end.
    if (!GetPictureSize(&w, &h)) return;
    const int screenWidth = g_system.screenWidth > 0 ? g_system.screenWidth : target->GetWidth();
    const int screenHeight = g_system.screenHeight > 0 ? g_system.screenHeight : target->GetHeight();
    // 3. Extent.
    int64_t left, right, top, bottom;
    if (!tileX) {
        left = (x >> 8) + shakeOffsetX + g_sceneOffsetX;
        right = left + w;
    } else {
        // Starts at or left of the screen's edge. With w 100, x at pixel 30 gives -70 and pixel
        // -30 gives -30, before the shake and scene offsets; the second remainder makes negative
        // positions come out right.
        left = ((int64_t(x >> 8) + 10000000) % w + w) % w - w + shakeOffsetX + g_sceneOffsetX;
        // The two extra widths cover the start left of the screen and leave room for small shifts.
        right = left + screenWidth + 2 * w;
    }
    if (!tileY) {
        top = (y >> 8) + shakeOffsetY + g_sceneOffsetY;
        bottom = top + h;
    } else {
        top = ((int64_t(y >> 8) + 10000000) % h + h) % h - h + shakeOffsetY + g_sceneOffsetY;
        bottom = top + screenHeight + 2 * h;
    }
    // 4. Music sync, read afresh for each use.
    int p;
    if (musicSync[2] != 0 && MusicPosition(&p)) {
        int d = MusicOffset(p, musicSync[2]);
        left += d;
        right += d;
    }
    if (musicSync[3] != 0 && MusicPosition(&p)) {
        int d = MusicOffset(p, musicSync[3]);
        top += d;
        bottom += d;
    }
    // 5. Camera.
    if (const ScreenEffects* fx = Effects()) {
        // The tests are exclusive: a horizontal follow shuts out the vertical one and the ordinary
        // camera shift. The test for nonzero also guards the division. With values 100 and 50 and
        // both pan and camera at 40, the shift is 20; with pan at 40 and the camera elsewhere it
        // is 60.
        if (cameraFollow[0] != 0) {
            int64_t d = fx->panX != fx->cameraX
                            ? fx->panX + int64_t(cameraFollow[2]) * fx->panX / cameraFollow[0]
                            : int64_t(cameraFollow[2]) * fx->cameraX / cameraFollow[0];
            left += d;
            right += d;
        } else if (cameraFollow[1] != 0) {
            int64_t d = fx->panY != fx->cameraY
                            ? fx->panY + int64_t(cameraFollow[3]) * fx->panY / cameraFollow[1]
                            : int64_t(cameraFollow[3]) * fx->cameraY / cameraFollow[1];
            top += d;
            bottom += d;
        } else if (!(flags & SOBJ_FIXED)) {
            // An ordinary picture moves against the camera: when the camera goes right, the
            // picture goes left.
            left -= fx->cameraX;
            right -= fx->cameraX;
            top -= fx->cameraY;
            bottom -= fx->cameraY;
        } else if (capture) {
            left += fx->prevCameraX;
            right += fx->prevCameraX;
            top += fx->prevCameraY;
            bottom += fx->prevCameraY;
        }
    }
    // 6. Opacity.
    int level = alpha;
    // The pulse scales the level: 128 of 256 with alpha 128 draws at 64.
    if (alphaPulsePeriod > 0) level = static_cast<int>(int64_t(alphaPulse) * alpha / 256);
    const uint32_t mode = static_cast<uint32_t>(blendMode);
    const uint32_t param = static_cast<uint32_t>(level);
    const bool opaque = (flags & SOBJ_OPAQUE) != 0;
    const bool rotated = ReduceAngle(angle) != 0;
    const bool zoomed = zoomX != 256 || zoomY != 256;
    // 7. Each tile.
    for (int64_t X = left; X < right; X += w) {
        // Without tiling each loop runs exactly once, because the extent is then one picture wide
        // and high.
        for (int64_t Y = top; Y < bottom; Y += h) {
            const int ix = static_cast<int>(X), iy = static_cast<int>(Y);
            if (image) {
                const Rect whole = MakeRect(0, 0, w, h);
                const int cx = ix + w / 2, cy = iy + h / 2;
                // Half sizes are scaled so that the centre stays put: w 200 at zoomX 128 gives 50,
                // a picture 100 wide.
                const int hx = static_cast<int>((int64_t(w / 2) * zoomX) >> 8);
                const int hy = static_cast<int>((int64_t(h / 2) * zoomY) >> 8);
                // Turn, scale and wave are tried in this order. The turned corners already include
                // the scale, but the wave appears only on an image neither turned nor scaled.
                if (rotated) {
                    Point in[4] = {
                        {cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
                    Point q[4];
                    for (int i = 0; i < 4; ++i)
                        RotatePoint(&q[i], in[i], angle, cx, cy);
                    if (opaque)
                        image->QuadBlt(target, q, whole, mode, param);
                    else
                        image->QuadAlphaBlt(target, q, whole, mode, param);
                } else if (zoomed) {
                    const Rect d = MakeRect(cx - hx, cy - hy, cx + hx, cy + hy);
                    if (opaque)
                        image->StretchBlt(target, d, whole, mode, param);
                    else
                        image->StretchAlphaBlt(target, d, whole, mode, param);
                } else if (waveAmplitude > 0) {
                    // Keeps the swing below half the width; for very narrow images this limit goes
                    // negative and the next line makes it 0.
                    int wa = waveAmplitude < w / 2 - 1 ? waveAmplitude : w / 2 - 1;
                    if (wa < 0) wa = 0;
                    for (int r = 0; r < h; ++r) {
                        // The phase depends on the target row, iy + r, so the wave runs on
                        // unbroken from one vertical tile to the next. A frequency of 32 advances
                        // 256 per row, one wave in 256 rows.
                        int64_t k = (int64_t(wavePhase) + int64_t(waveFrequency) * 8 * (iy + r)) % 65536;
                        if (k < 0) k += 65536;
                        // The row is stretched by 2 * wa and slides over that slack. With wa 10 it
                        // starts between ix - 20 and ix, so it covers the picture's own width at
                        // every phase and no gap opens at the sides.
                        int e = ix - static_cast<int>((int64_t(g_cosTable[k]) * wa) >> 16) - wa;
                        const Rect s = MakeRect(0, r, w, r + 1);
                        const Rect d = MakeRect(e, iy + r, e + w + 2 * wa, iy + r + 1);
                        if (opaque)
                            image->StretchBlt(target, d, s, mode, param);
                        else
                            image->StretchAlphaBlt(target, d, s, mode, param);
                    }
                } else if (opaque) {
                    image->BltAll(target, ix, iy, mode, param);
                } else {
                    image->AlphaBltAll(target, ix, iy, mode, param);
                }
            } else if (anime) {
                // The animation's own calls take the corner, scale and angle. The wave is not
                // applied to cells.
                if (rotated) {
                    if (opaque)
                        anime->DrawRotated(target, ix, iy, angle, zoomX, zoomY, animeRow, animeTick, mode,
                                           param);
                    else
                        anime->DrawAlphaRotated(target, ix, iy, angle, zoomX, zoomY, animeRow, animeTick,
                                                mode, param);
                } else if (zoomed) {
                    if (opaque)
                        anime->DrawStretch(target, ix, iy, zoomX, zoomY, animeRow, animeTick, mode, param);
                    else
                        anime->DrawAlphaStretch(target, ix, iy, zoomX, zoomY, animeRow, animeTick, mode,
                                                param);
                } else if (opaque) {
                    anime->Draw(target, ix, iy, animeRow, animeTick, mode, param);
                } else {
                    anime->DrawAlpha(target, ix, iy, animeRow, animeTick, mode, param);
                }
            }
        }
    }
}

void CScriptObject::Draw(CSurface* target) {
    if (!(flags & SOBJ_DURING_TRANSITION) && TransitionRunning()) return;
    if (g_visual && g_fillMode && !(flags & SOBJ_OVER_FILL)) return;
    if (dead) return;
    DrawAt(target, 0);
}

bool CScriptObject::AddDrawState(DrawState& out) {
    // A derived class may draw from state not listed here, so only the exact class answers.
    if (typeid(*this) != typeid(CScriptObject)) return false;
    // A shake draws at random or by its phase, music sync at the music's position read as it draws.
    if (shakeAmplitude != 0 || musicSync[2] != 0 || musicSync[3] != 0) return false;
    // Repeats the three tests of Draw and must change with them. A hidden picture adds nothing
    // more, since its other values cannot affect the screen.
    const bool shown = !dead && ((flags & SOBJ_DURING_TRANSITION) || !TransitionRunning()) &&
                       !(g_visual && g_fillMode && !(flags & SOBJ_OVER_FILL));
    out.Add(shown);
    if (!shown) return true;
    // The picture: a cell of an animation is one of its fixed sprites.
    out.Add(image);
    out.Add(anime);
    // The cell's address is added instead of the tick, so ticks that show the same cell give the
    // same state.
    out.Add(anime ? static_cast<const void*>(anime->GetSprite(animeRow, animeTick)) : nullptr);
    int w = 0, h = 0;
    out.Add(GetPictureSize(&w, &h));
    out.Add(w);
    out.Add(h);
    // Where and how: the whole pixels of the position, the tiles, the camera, the scale, the turn, the
    // wave and the opacity.
    out.Add(x >> 8);
    // Whole pixels only, as in DrawAt: 2,560 and 2,600 both give 10, so a move within one pixel
    // does not count as a change.
    out.Add(y >> 8);
    out.Add(tileX);
    out.Add(tileY);
    out.Add(g_system.screenWidth);
    out.Add(g_system.screenHeight);
    out.Add(g_sceneOffsetX);
    out.Add(g_sceneOffsetY);
    out.Add(flags);
    const ScreenEffects* fx = Effects();
    out.Add(fx != nullptr);
    if (fx) {
        out.Add(fx->cameraX);
        out.Add(fx->cameraY);
        out.Add(fx->panX);
        out.Add(fx->panY);
    }
    for (int follow : cameraFollow)
        out.Add(follow);
    out.Add(zoomX);
    out.Add(zoomY);
    // Reduced as DrawAt reduces it, so angles a full turn apart count as equal.
    out.Add(ReduceAngle(angle));
    out.Add(waveAmplitude);
    // Update advances the phase even with no wave, so adding it then would report changes that
    // cannot be seen.
    if (waveAmplitude > 0) {
        out.Add(wavePhase);
        out.Add(waveFrequency);
    }
    out.Add(blendMode);
    out.Add(alpha);
    out.Add(alphaPulsePeriod > 0 ? alphaPulse : -1);
    return true;
}

void CScriptObject::DrawCapture(CSurface* target, int withEffects) {
    // With effects this draws whatever the fade and flags say. Without them, a picture still
    // fading or marked SOBJ_NO_CAPTURE is left out. The tests in Draw are not made here.
    if (withEffects || (fade.Done() && !(flags & SOBJ_NO_CAPTURE))) DrawAt(target, 1);
}

// Still images and colour rectangles use their rectangle; animations test the current cell, by
// pixel or by its area as pixelHitTest says.
int CScriptObject::HitTest(int px, int py) {
    if (!anime) return HitTestRect(px, py);
    if (pixelHitTest) return anime->HitTestCell(px, py, x >> 8, y >> 8, animeRow, animeTick);
    return anime->CellContains(px, py, x >> 8, y >> 8, animeRow, animeTick);
}

int CScriptObject::HitTestRect(int px, int py) {
    if (!image) return 0;
    const int64_t left = x >> 8, top = y >> 8;
    // The right and bottom edges are outside: an image 20 wide at pixel 10 is hit from 10 to 29.
    return px >= left && px < left + image->GetWidth() && py >= top && py < top + image->GetHeight() ? 1 : 0;
}

void CScriptObject::OnMouseEnter() {
    // Event 0 is the mouse entering and 1 its leaving; the id tells the script which picture it
    // was.
    if (g_controller) g_controller->RunScriptEvent(0, id);
}

void CScriptObject::OnMouseLeave() {
    if (g_controller) g_controller->RunScriptEvent(1, id);
}
