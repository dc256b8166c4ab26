/*
 * Advances the effect state once per frame and turns it into pictures. UpdateSceneEffects steps
 * each running counter and derives the current offsets, scales and levels from it.
 * EffectsUseWorkSurface then tells whether the scene has to pass through a work surface, and
 * ComposeScreenEffects stretches or blends that surface onto the target. The quake takes no part
 * in composing: it acts only through the global offsets, so these must be updated before anything
 * is drawn.
 */
#include "scene/core/screen_effects.h"

#include <algorithm>
#include <climits>

#include "engine/draw/surface.h"

int g_sceneOffsetX = 0, g_sceneOffsetY = 0;
int g_textOffsetX = 0, g_textOffsetY = 0;
// Kept outside ScreenEffects, so Reset does not rewind it and a new oscillating quake goes on from
// the phase the last one left.
int g_quakePhase = 0;

namespace {

// The script runner's wait values of the effects: a click while the script waits for one ends it.
constexpr uint32_t kWaitQuake = 0x4000;
constexpr uint32_t kWaitScreenWave = 0x8000;
constexpr uint32_t kWaitZoom = 0x10000;
constexpr uint32_t kWaitAfterimage = 0x20000;
constexpr uint32_t kWaitPan = 0x40000;

constexpr int kRedrawAll = 0xF;
// Scales past 256 times (the picture's pixels many screens wide) look the same as 256 times and would
// only make the stretch tables huge.
constexpr int kMaxZoomScale = 256 * 256;

int ClampToInt(int64_t value) {
    return static_cast<int>(std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, value)));
}

// An angle into 0 ... 0xFFFF whatever its sign or size.
int WrapAngle(int64_t angle) {
    // The remainder takes the sign of angle, so a turn is added and the sum reduced again: -0x2000
    // becomes 0xE000. The result is used directly as an index into cosTable.
    return static_cast<int>(((angle % 0x10000) + 0x10000) % 0x10000);
}

// Skip ends whichever effect asks; a click ends only the one whose value equals the wait exactly,
// so other effects run on through it.
bool EndedByClick(const EffectFrame& frame, uint32_t waitValue) {
    return frame.skip || (frame.wait == waitValue && frame.clicked);
}

}  // namespace

void ScreenEffects::Reset(int screenWidth, int screenHeight) {
    *this = ScreenEffects{};
    // These are the fields whose neutral value is not zero. A scale of 0 would count as a zoom
    // that draws nothing, and an afterimage level of 0 would count as switched on. The counters
    // and totals stay 0, which means that no tween is running.
    zoomX = zoomY = zoomFromX = zoomToX = zoomFromY = zoomToY = 256;
    zoomCentreX = zoomCentreFromX = zoomCentreToX = screenWidth / 2;
    zoomCentreY = zoomCentreFromY = zoomCentreToY = screenHeight / 2;
    afterimageLevel = afterimageFrom = afterimageTo = 256;
}

// Each tween steps its counter first and reads its values afterwards, so the frame that reaches
// the total also shows the exact target value. A finished effect adds no redraw bits.
int UpdateSceneEffects(ScreenEffects& fx, const EffectFrame& frame, const int32_t* cosTable,
                       int (*random)()) {
    int redraw = 0;

    // Quake.
    if (fx.quakeAmplitude == 0 || frame.menuMode) {
        // Only the offsets are cleared here; quakeLeft and the amplitude are kept, so a quake
        // interrupted by a menu carries on afterwards.
        g_sceneOffsetX = g_sceneOffsetY = g_textOffsetX = g_textOffsetY = 0;
    } else {
        int64_t a = fx.quakeAmplitude;
        if (fx.quakeFrames > 0) {
            // The amplitude falls linearly: 8 pixels over 4 frames, with quakeLeft starting at 4,
            // shake with 8, 6, 4 and 2. A quake without a length never gets here and keeps its
            // full amplitude.
            a = int64_t{fx.quakeAmplitude} * fx.quakeLeft / fx.quakeFrames;
            fx.quakeLeft -= 1;
            // This frame still shakes with a.
            if (fx.quakeLeft <= 0 || EndedByClick(frame, kWaitQuake))
                fx.quakeLeft = fx.quakeAmplitude = fx.quakeFrames = 0;
        }
        // The mask keeps the phase inside the 65536 entries of cosTable.
        g_quakePhase = (g_quakePhase + 0x2000) & 0xFFFF;
        int dx = 0, dy = 0;
        if (fx.quakeFlags & QUAKE_RANDOM) {
            // Offsets in -a/2 ... a - a/2; a negative amplitude from the script shakes nothing.
            if (a > 0) {
                // With a = 5 the remainder is 0 ... 5 and a / 2 is 2, so the offset lies in -2 ...
                // 3. The two axes are drawn separately.
                dx = ClampToInt(random() % (a + 1) - a / 2);
                dy = ClampToInt(random() % (a + 1) - a / 2);
            }
        } else if (fx.quakeFlags & QUAKE_HORIZONTAL) {
            // The cosine is 16.16, so the shift brings the product back to pixels: 10 times 0x8000
            // (one half) gives 5.
            dx = ClampToInt((a * cosTable[g_quakePhase]) >> 16);
        } else {
            dy = ClampToInt((a * cosTable[g_quakePhase]) >> 16);
        }
        // All four offsets are written on each quake frame, so a part whose flag is not set goes
        // back to 0 instead of keeping an old offset.
        g_sceneOffsetX = (fx.quakeFlags & QUAKE_SCENE) ? dx : 0;
        g_sceneOffsetY = (fx.quakeFlags & QUAKE_SCENE) ? dy : 0;
        g_textOffsetX = (fx.quakeFlags & QUAKE_TEXT) ? dx : 0;
        g_textOffsetY = (fx.quakeFlags & QUAKE_TEXT) ? dy : 0;
        redraw |= kRedrawAll;
    }

    // In the menu screens everything else stands still and resumes where it stood.
    if (frame.menuMode) return redraw;

    // Wave: the phase keeps turning, at any speed inside one turn.
    fx.wavePhase = WrapAngle(int64_t{fx.wavePhase} + int64_t{fx.waveSpeed} * 64);
    if (fx.waveCounter < fx.waveFrames) {
        // The wave is always linear and needs no weight. Ending it early moves the counter to
        // waveFrames, where TweenValue gives waveTo; if that is 1 or more, the wave goes on at
        // that amplitude after its tween is done.
        fx.waveCounter = EndedByClick(frame, kWaitScreenWave) ? fx.waveFrames : fx.waveCounter + 1;
        fx.waveAmplitude = TweenValue(fx.waveFrom, fx.waveTo, fx.waveCounter, fx.waveFrames);
        redraw |= kRedrawAll;
    }

    // Zoom.
    if (fx.zoomCounter < fx.zoomTotal) {
        // Both scales and the centre share this one counter, so they arrive at their targets in
        // the same frame.
        TweenStep(&fx.zoomCounter, &fx.zoomWeight, fx.zoomAccel, fx.zoomTotal,
                  EndedByClick(frame, kWaitZoom));
        fx.zoomX = TweenValue(fx.zoomFromX, fx.zoomToX, fx.zoomCounter, fx.zoomTotal);
        fx.zoomY = TweenValue(fx.zoomFromY, fx.zoomToY, fx.zoomCounter, fx.zoomTotal);
        fx.zoomCentreX = TweenValue(fx.zoomCentreFromX, fx.zoomCentreToX, fx.zoomCounter, fx.zoomTotal);
        fx.zoomCentreY = TweenValue(fx.zoomCentreFromY, fx.zoomCentreToY, fx.zoomCounter, fx.zoomTotal);
        redraw |= kRedrawAll;
    }

    // Afterimage.
    if (fx.afterimageCounter < fx.afterimageFrames) {
        fx.afterimageCounter =
            EndedByClick(frame, kWaitAfterimage) ? fx.afterimageFrames : fx.afterimageCounter + 1;
        fx.afterimageLevel =
            TweenValue(fx.afterimageFrom, fx.afterimageTo, fx.afterimageCounter, fx.afterimageFrames);
        redraw |= kRedrawAll;
    }

    // Pan.
    if (fx.panCounter < fx.panTotal) {
        TweenStep(&fx.panCounter, &fx.panWeight, fx.panAccel, fx.panTotal, EndedByClick(frame, kWaitPan));
        // The camera is written only while a pan runs; at other times a value set elsewhere is
        // left alone.
        fx.cameraX = fx.panX = TweenValue(fx.panFromX, fx.panToX, fx.panCounter, fx.panTotal);
        fx.cameraY = fx.panY = TweenValue(fx.panFromY, fx.panToY, fx.panCounter, fx.panTotal);
        redraw |= kRedrawAll;
    }
    return redraw;
}

// The zoom is tested before the menu because it is still applied there. These conditions match the
// branches of ComposeScreenEffects and have to change together with them.
bool EffectsUseWorkSurface(const ScreenEffects& fx, bool menuMode) {
    if (fx.zoomX != 256 || fx.zoomY != 256) return true;
    if (menuMode) return false;
    return fx.waveAmplitude >= 1 || fx.afterimageLevel < 256;
}

void DrawWave(CSurface* scene, CSurface* dest, int amplitude, int phase, int lineFrequency,
              const int32_t* cosTable, uint32_t mode, uint32_t level) {
    int width = scene->GetWidth();
    int height = scene->GetHeight();
    // The amplitude is held below half the width: at most 319 for a scene 640 wide. A very narrow
    // scene would make the limit negative, hence the 0 below.
    int64_t a = std::min(amplitude, width / 2 - 1);
    if (a < 0) a = 0;
    for (int y = 0; y < height; ++y) {
        int theta = WrapAngle(int64_t{phase} + int64_t{lineFrequency} * y * 8);
        // x0 lies in -2a ... 0 and the row is 2a wider than the scene, so no gap opens at either
        // edge. With width 640 and a = 10, a cosine of 1 gives -20 ... 640, 0 gives -10 ... 650
        // and -1 gives 0 ... 660.
        int x0 = ClampToInt(-(a + ((a * cosTable[theta]) >> 16)));
        Rect source = MakeRect(0, y, width, y + 1);
        Rect row = MakeRect(x0, y, ClampToInt(int64_t{x0} + width + 2 * a), y + 1);
        scene->StretchBlt(dest, row, source, mode, level);
    }
}

// Each edge is placed at its scaled distance from the centre. With width 640, centre 320 and scale
// 512, the left edge is 320 - 640 = -320 and the right edge 320 + 640 = 960.
void DrawZoom(CSurface* scene, CSurface* dest, int scaleX, int scaleY, int centreX, int centreY,
              uint32_t mode, uint32_t level) {
    if (scaleX == 0 || scaleY == 0) return;
    int64_t sx = std::min(std::max(scaleX, -kMaxZoomScale), kMaxZoomScale);
    int64_t sy = std::min(std::max(scaleY, -kMaxZoomScale), kMaxZoomScale);
    int width = scene->GetWidth();
    int height = scene->GetHeight();
    // The picture's point (centreX, centreY) stays where it is; products shifted toward minus infinity.
    Rect to = MakeRect(ClampToInt(centreX - ((int64_t{centreX} * sx) >> 8)),
                       ClampToInt(centreY - ((int64_t{centreY} * sy) >> 8)),
                       ClampToInt(centreX + (((int64_t{width} - centreX) * sx) >> 8)),
                       ClampToInt(centreY + (((int64_t{height} - centreY) * sy) >> 8)));
    scene->StretchBlt(dest, to, MakeRect(0, 0, width, height), mode, level);
}

void ComposeScreenEffects(const ScreenEffects& fx, bool menuMode, CSurface* workA, CSurface* workB,
                          CSurface* target, int* afterimageHeld, const int32_t* cosTable) {
    bool afterimage = fx.afterimageLevel < 256 && !menuMode;
    // With the afterimage the new frame goes over the previous one in workB, blended at its level
    // (copied when workB holds nothing yet), and workB then becomes the frame.
    CSurface* dest = afterimage ? workB : target;
    // The old value of afterimageHeld decides here, before it is updated at the end. A frame
    // without the afterimage, or in a menu, sets it to 0, so the next afterimage starts with a
    // copy and not with a stale picture.
    bool blend = afterimage && *afterimageHeld;
    uint32_t mode = blend ? DM_BLEND : DM_COPY;
    uint32_t level = blend ? static_cast<uint32_t>(fx.afterimageLevel) : 256;
    bool drawn = true;
    // Wave and zoom exclude each other: while a wave is visible the zoom is not applied.
    if (fx.waveAmplitude >= 1 && !menuMode) {
        DrawWave(workA, dest, fx.waveAmplitude, fx.wavePhase, fx.waveLineFrequency, cosTable, mode, level);
    } else if (fx.zoomX != 256 || fx.zoomY != 256) {
        DrawZoom(workA, dest, fx.zoomX, fx.zoomY, fx.zoomCentreX, fx.zoomCentreY, mode, level);
    } else if (afterimage) {
        workA->BltAll(workB, 0, 0, mode, level);
    } else {
        // Nothing is written to target in this case, the same one for which EffectsUseWorkSurface
        // returns false.
        drawn = false;
    }
    // workB is copied and not handed over, because it must still hold this frame when the next one
    // is blended over it.
    if (drawn && afterimage) workB->BltAll(target, 0, 0, DM_COPY, 256);
    *afterimageHeld = afterimage ? 1 : 0;
}
