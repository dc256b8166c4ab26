#pragma once
// CScriptObjectSet: an emitter. It throws out particles, script pictures of one animation, at random
// intervals and places inside its spawn rectangle, with random rows, speeds, directions, zooms, angles
// and spins from ranges that can themselves be tweened. Moving particles die when they leave the
// bounding rectangle; still ones fade out over one second and die. It draws nothing itself.
//
// A script can ask for far more particles than any scene shows, so the live particles and the fade's
// run ahead are capped (g_emitterMaxParticles, g_emitterMaxPrerun); a cap that cuts says so once on
// stderr.

#include "scene/core/object.h"
#include "scene/core/tween.h"

class CList;
class CScriptObject;

// Live particles of one emitter, no spawn beyond them (4,096; a full screen of snow has a few hundred);
// frames that the fade's run ahead may take (3,600, a minute of the game). Tests lower them.
extern int g_emitterMaxParticles;
extern int g_emitterMaxPrerun;

// The emitters' limits back at their defaults and the preload slots empty, as in a fresh process.
void ResetScriptObjectGlobals();

// Creation words of an emitter besides the id.
enum { SET_WORD_FLAGS = 9, SET_WORD_ROW_FIRST = 10, SET_WORD_ROW_LAST = 11 };

class CScriptObjectSet : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // It draws nothing: its particles are script pictures of its layer, and each says what it draws.
    bool AddDrawState(DrawState&) override { return true; }
    void Kill() override;

    void SetInterval(int min, int max);
    void SetBounds(int left, int top, int right, int bottom);
    void SetSpawnArea(int left, int top, int right, int bottom);
    void SetVelocityRange(int time, int speedMin, int speedMax, int directionMin, int directionMax);
    void SetZoomRange(int xMin, int xMax, int yMin, int yMax);
    void SetRotationRange(int min, int max);
    void SetSpinRange(int time, int min, int max);
    void FadeTo(int time, int mode, int level);
    void SetPaused(int value);
    int IsBusy() const { return speed.Running(); }
    int IsSpinTweening() const { return spinTween.Running(); }
    int IsAnyParticleFading() const;
    // The waits' question for a TWEEN_ kind (0: any of the three).
    int IsBusyWith(int kind) const;
    int GetParticleCount() const;

    CList* particles = nullptr;
    char name[128] = {};
    int boundLeft = 0, boundTop = 0, boundRight = 0, boundBottom = 0;
    int spawnLeft = 0, spawnTop = 0, spawnRight = 0, spawnBottom = 0;
    int rowFirst = 0, rowLast = 0;
    int intervalMin = -1, intervalMax = -1;
    Tween speed;
    int speedMin = 0, speedMax = 0;
    int directionMin = 0, directionMax = 0;
    int speedMinStart = 0, speedMaxStart = 0, speedMinTarget = 0, speedMaxTarget = 0;
    int directionMinStart = 0, directionMaxStart = 0, directionMinTarget = 0, directionMaxTarget = 0;
    int zoomXMin = 256, zoomXMax = 256, zoomYMin = 256, zoomYMax = 256;
    int angleMin = 0, angleMax = 0;
    Tween spinTween;
    int spinMin = 0, spinMax = 0;
    int spinMinStart = 0, spinMinTarget = 0, spinMaxStart = 0, spinMaxTarget = 0;
    int flags = 0;
    int paused = 0;

private:
    bool OutOfBounds(CObject* particle) const;
    void Spawn();
    void ClearSlot();
    int m_reportedCaps = 0;  // 1 particles, 2 run ahead: each cap says so once per emitter
};

// A random value in [a, b]: a + rand() mod (b - a + 1) when a < b, else a.
int RandomIn(int a, int b);
