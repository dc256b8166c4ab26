#pragma once
// CScriptObject: a free picture that the script places on the scene (a still image, a cell animation
// or a colour rectangle) and animates with up to thirteen tweens at once. Positions are 24.8 fixed
// point so that slow tweens move smoothly; scales are 1/256, angles 1/65,536 of a turn. Script times
// arrive in 1/100 second (scene/core/tween.h).

#include "scene/core/object.h"
#include "scene/core/tween.h"

// Flags of a script picture (the creator's flags word, also written whole by the script).
enum {
    SOBJ_OPAQUE = 0x01,             // drawn with the non-alpha operations
    SOBJ_FRONT = 0x02,              // layer 4 instead of 2
    SOBJ_DURING_TRANSITION = 0x04,  // keeps updating and drawing while a transition runs
    SOBJ_NO_CAPTURE = 0x08,         // left out of captures made without effects
    SOBJ_FIXED = 0x10,              // the pan camera does not move it
    SOBJ_OVER_FILL = 0x20,          // still drawn while the screen is filled
};

// Creation words a script picture reads besides layer, id, row, x, y, width and height.
enum { SOBJ_WORD_FLAGS = 9, SOBJ_WORD_COLOUR = 10 };

// Sets a tween of one value going towards to over frames: it starts from the value it has now, or, with
// no frames, at its target at once.
inline void StartTween(int frames, int& value, int& start, int& target, int to) {
    start = frames == 0 ? to : value;
    target = to;
    value = start;
}

class CScriptObject : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    // What Draw reads; false while it shakes or follows the music, which move it as it draws.
    bool AddDrawState(DrawState& out) override;
    void DrawCapture(CSurface* target, int withEffects) override;
    int HitTest(int px, int py) override;
    int HitTestRect(int px, int py) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Kill and Release clear the object's own slot of g_scriptObjects (particles share their emitter's
    // id but never sit in a slot).
    void Kill() override;

    // Tweens; times in 1/100 second, positions in pixels, percentages, degrees.
    void MoveTo(int timeEase, int px, int py);
    void SetVelocity(int time, int vx, int vy);
    void SetOrbit(int time, int speed, int direction);
    void ZoomTo(int timeEase, int percentX, int percentY);
    void ZoomPulse(int period, int percentX, int percentY);
    void RotateTo(int timeEase, int degrees);
    void SetSpin(int time, int speed);
    void Shake(int time, int amplitude, int mode);
    void SetWave(int time, int amplitude, int frequency, int speed);
    void FadeTo(int time, int mode, int level, int killAtEnd);
    void AlphaPulse(int period, int levelA, int levelB);
    void SetCameraFollow(int a, int b, int c, int d);
    void SetMusicSync(int a, int b, int c, int d);

    int IsMoving() const { return move.Running() || velocity.Running(); }
    int IsZooming() const { return zoom.Running(); }
    int IsRotating() const { return rotate.Running() || spinTween.Running(); }
    int IsShaking() const { return shakeAmplitude != 0; }
    int IsFading() const { return fade.Running(); }
    // The waits' question: busy with a tween of the kind (TWEEN_ kinds; 0 any of them).
    int IsBusy(int kind) const;

    // The width and height of what is drawn now (the image, or the cell shown); 0 without a picture.
    int GetPictureSize(int* w, int* h);

    // Each tween's clock; the values it moves are kept beside it, from (Start) and to (Target).
    Tween move, velocity, orbit, zoom, rotate, spinTween, wave, fade;
    int moveStartX = 0, moveStartY = 0;
    int moveTargetX = 0, moveTargetY = 0;
    int velocityX = 0, velocityY = 0;
    int velocityStartX = 0, velocityStartY = 0, velocityTargetX = 0, velocityTargetY = 0;
    int orbitStartRadius = 0, orbitTargetRadius = 0;
    int orbitStartAngle = 0, orbitTargetAngle = 0;
    int zoomX = 256, zoomY = 256;
    int zoomStartX = 256, zoomStartY = 256, zoomTargetX = 256, zoomTargetY = 256;
    int zoomPulsePeriod = 0, zoomPulseCounter = 0;
    int zoomPulseFromX = 0, zoomPulseFromY = 0, zoomPulseToX = 0, zoomPulseToY = 0;
    int angle = 0;
    int rotateStart = 0, rotateTarget = 0;
    int spin = 0;
    int spinStart = 0, spinTarget = 0;
    int waveAmplitude = 0;
    int waveStart = 0, waveTarget = 0;
    int waveFrequency = 0;
    int waveSpeed = 0;
    int wavePhase = 0;
    int shakeFrames = 0;
    int shakeLeft = 0;
    int shakePhase = 0;
    int shakeSpeed = 512;
    int shakeMode = 0;
    int shakeOffsetX = 0, shakeOffsetY = 0;
    int shakeAmplitude = 0;
    int fadeFrom = 0, fadeTo = 0;
    int alphaPulse = 0;
    int alphaPulsePeriod = 0, alphaPulseCounter = 0;
    int alphaPulseFrom = 0, alphaPulseTo = 0;
    int cameraFollow[4] = {};
    int musicSync[4] = {};
    int flags = 0;
    int tileX = 0, tileY = 0;
    int selectable = 0, enabled = 0, pixelHitTest = 0, pushSnapshot = 0;
    int killAtFadeEnd = 0;
    int paused = 0;

    // The orbit's current speed and direction live in the base's param4 and param3.
    int& orbitRadius() { return param4; }
    int& orbitAngle() { return param3; }

protected:
    void ClearSlot();
    void DrawAt(CSurface* target, int capture);
    // The current music position in milliseconds, while music track A exists; false without one.
    static bool MusicPosition(int* ms);
    // The music-sync offset of one axis for the music position p.
    int MusicOffset(int p, int amount) const;
};

// 1 while a transition is in its layer.
bool TransitionRunning();
