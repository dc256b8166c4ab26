// Emitters: the spawning of particles, their culling, the range tweens and the fade with its run ahead.

#include "scene/script_object/object_set.h"

#include <cstdint>
#include <cstdio>

#include "engine/anime/anime_manager.h"
#include "engine/util/list.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "platform/random.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/script_object/buffer_object.h"
#include "scene/script_object/script_object.h"

namespace {

const int kMaxParticles = 4096;
const int kMaxPrerun = 3600;

}  // namespace

// Variables and not the constants themselves, so the limits can be changed at run time;
// ResetScriptObjectGlobals puts the defaults back.
int g_emitterMaxParticles = kMaxParticles;
int g_emitterMaxPrerun = kMaxPrerun;

namespace {

// The list stores void pointers made from CObject*, so the way back has to go through CObject*
// before the cast down. Spawn adds its particles in that form.
CScriptObject* AsParticle(void* p) {
    return static_cast<CScriptObject*>(static_cast<CObject*>(p));
}

}  // namespace

// Both ends are included: 3 and 7 give a span of 5 and results 3 ... 7. An empty or reversed range
// gives a without drawing a random number.
int RandomIn(int a, int b) {
    if (a >= b) return a;
    // Computed in 64 bits because the distance between two ints can exceed int.
    int64_t span = int64_t(b) - a + 1;
    return static_cast<int>(a + platform::Random() % span);
}

void CScriptObjectSet::Create(ObjectParams* params) {
    ObjectParams empty;
    if (!params) params = &empty;
    id = params->word[ObjectParams::WORD_ID];
    flags = params->word[SET_WORD_FLAGS];
    rowFirst = params->word[SET_WORD_ROW_FIRST];
    rowLast = params->word[SET_WORD_ROW_LAST];
    // With value at -1 the countdown in Update never reaches its spawning step, so the emitter
    // stays idle until SetInterval is called.
    intervalMin = intervalMax = value = -1;
    const int w = g_system.screenWidth, h = g_system.screenHeight;
    // The bounds are in 1/256 pixel, like the particle positions they are compared with, and lie
    // 100 pixels outside the screen. The spawn area below is in whole pixels and is converted in
    // Spawn.
    boundLeft = -100 * 256;
    boundTop = -100 * 256;
    boundRight = (w + 100) * 256;
    boundBottom = (h + 100) * 256;
    spawnLeft = spawnTop = 0;
    spawnRight = w;
    spawnBottom = h;
    zoomXMin = zoomXMax = zoomYMin = zoomYMax = 256;
    speed = spinTween = Tween{};
    speedMin = speedMax = directionMin = directionMax = 0;
    speedMinStart = speedMaxStart = speedMinTarget = speedMaxTarget = 0;
    directionMinStart = directionMaxStart = directionMinTarget = directionMaxTarget = 0;
    angleMin = angleMax = 0;
    spinMin = spinMax = 0;
    spinMinStart = spinMinTarget = spinMaxStart = spinMaxTarget = 0;
    paused = 0;
    m_reportedCaps = 0;
    layer = (flags & SOBJ_FRONT) ? LAYER_OBJECT_FRONT : LAYER_OBJECT_BACK;
    // The name is copied because Spawn needs it for each particle, long after the parameters were
    // passed in.
    platform::CopyText(name, sizeof name, params->text ? params->text : "");
    if (g_animeManager && name[0]) anime = g_animeManager->Get(g_systemPack, name, 1);
    particles = new CList;
}

void CScriptObjectSet::ClearSlot() {
    // The slot is emptied only while it still points to this emitter, so one that has since taken
    // the id stays registered.
    if (id >= 0 && id < OBJECT_SET_SLOTS && g_objectSets[id] == this) g_objectSets[id] = nullptr;
}

void CScriptObjectSet::Release() {
    ClearSlot();
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
    delete particles;
    particles = nullptr;
}

// Ends the particles together with the emitter. Each is taken off the list as it is killed, and
// the slot is freed at once, so the id can be used again before this object is released.
void CScriptObjectSet::Kill() {
    if (particles) {
        for (void* p = particles->GetFirst(); p; p = particles->RemoveCurrent())
            AsParticle(p)->Kill();
    }
    dead = 1;
    ClearSlot();
}

void CScriptObjectSet::SetInterval(int min, int max) {
    intervalMin = min;
    intervalMax = max;
    // The first wait is drawn at once. A result of 1 spawns on the next Update; 0 or less stops
    // the spawning.
    value = RandomIn(min, max);
}

void CScriptObjectSet::SetBounds(int left, int top, int right, int bottom) {
    boundLeft = static_cast<int>(int64_t(left) * 256);
    boundTop = static_cast<int>(int64_t(top) * 256);
    boundRight = static_cast<int>(int64_t(right) * 256);
    boundBottom = static_cast<int>(int64_t(bottom) * 256);
}

void CScriptObjectSet::SetSpawnArea(int left, int top, int right, int bottom) {
    spawnLeft = left;
    spawnTop = top;
    spawnRight = right;
    spawnBottom = bottom;
}

void CScriptObjectSet::SetVelocityRange(int time, int sMin, int sMax, int dMin, int dMax) {
    // The tween is started first because the four range ends below take their length from
    // speed.frames. They share this one counter and so arrive together.
    speed.Start(TimeToFrames(time), Tween::LINEAR);
    StartTween(speed.frames, speedMin, speedMinStart, speedMinTarget, sMin);
    StartTween(speed.frames, speedMax, speedMaxStart, speedMaxTarget, sMax);
    StartTween(speed.frames, directionMin, directionMinStart, directionMinTarget, dMin);
    StartTween(speed.frames, directionMax, directionMaxStart, directionMaxTarget, dMax);
}

void CScriptObjectSet::SetZoomRange(int xMin, int xMax, int yMin, int yMax) {
    zoomXMin = xMin;
    zoomXMax = xMax;
    zoomYMin = yMin;
    zoomYMax = yMax;
}

void CScriptObjectSet::SetRotationRange(int min, int max) {
    angleMin = min;
    angleMax = max;
}

void CScriptObjectSet::SetSpinRange(int time, int min, int max) {
    spinTween.Start(TimeToFrames(time), Tween::LINEAR);
    StartTween(spinTween.frames, spinMin, spinMinStart, spinMinTarget, min);
    StartTween(spinTween.frames, spinMax, spinMaxStart, spinMaxTarget, max);
}

// The particles are paused along with the emitter. None can be added unpaused meanwhile, because
// Update returns before it spawns.
void CScriptObjectSet::SetPaused(int valuePaused) {
    paused = valuePaused;
    if (!particles) return;
    for (void* p = particles->GetFirst(); p; p = particles->GetNext())
        AsParticle(p)->paused = valuePaused;
}

// The walk uses the list's own current position, so this must not be called from inside another
// walk over the same list, even though it is const.
int CScriptObjectSet::IsAnyParticleFading() const {
    if (!particles) return 0;
    CList* list = particles;
    for (void* p = list->GetFirst(); p; p = list->GetNext())
        if (AsParticle(p)->IsFading()) return 1;
    return 0;
}

int CScriptObjectSet::IsBusyWith(int kind) const {
    switch (kind) {
        case TWEEN_ANY:
            return IsBusy() || IsSpinTweening() || IsAnyParticleFading();
        case TWEEN_MOVE:
            return IsBusy();
        case TWEEN_ROTATE:
            return IsSpinTweening();
        case TWEEN_FADE:
            return IsAnyParticleFading();
    }
    return 0;
}

int CScriptObjectSet::GetParticleCount() const {
    return particles ? particles->GetCount() : 0;
}

bool CScriptObjectSet::OutOfBounds(CObject* particle) const {
    const int px = particle->GetX(), py = particle->GetY();
    // Left and top belong to the area, right and bottom do not. Only the particle's position
    // counts, not the size of its picture.
    return px < boundLeft || py < boundTop || px >= boundRight || py >= boundBottom;
}

// The ranges move first, then finished particles are removed, and only then is a new one made. A
// new particle therefore gets this frame's ranges and is not tested before the next Update. Any of
// the early returns freezes the tweens and the countdown too.
void CScriptObjectSet::Update() {
    if (dead || paused) return;
    if (g_mode & GMODE_MENU_MASK) return;
    if (!(flags & SOBJ_DURING_TRANSITION) && TransitionRunning()) return;
    const bool skip = g_skip != 0;
    if (speed.Running()) {
        speed.Advance(skip);
        speedMin = speed.Value(speedMinStart, speedMinTarget);
        speedMax = speed.Value(speedMaxStart, speedMaxTarget);
        directionMin = speed.Value(directionMinStart, directionMinTarget);
        directionMax = speed.Value(directionMaxStart, directionMaxTarget);
    }
    if (spinTween.Running()) {
        spinTween.Advance(skip);
        spinMin = spinTween.Value(spinMinStart, spinMinTarget);
        spinMax = spinTween.Value(spinMaxStart, spinMaxTarget);
    }
    if (particles) {
        const bool moving = speedMin != 0 || speedMax != 0;
        void* p = particles->GetFirst();
        while (p) {
            CScriptObject* particle = AsParticle(p);
            // Moving particles end when they leave the bounds. Still ones would never do so, and
            // end when their fade is over; the test of total is needed because a tween that was
            // never started also counts as done.
            bool gone = moving ? OutOfBounds(particle) : particle->fade.total > 0 && particle->fade.Done();
            if (gone) {
                particle->Kill();
                // RemoveCurrent already gives the next particle, so GetNext must not be called
                // after it or one would be passed over.
                p = particles->RemoveCurrent();
            } else {
                p = particles->GetNext();
            }
        }
    }
    // A value of 3 counts to 2, then to 1, and the third Update spawns and draws the next wait. An
    // interval of n thus means one particle in n updates.
    if (value > 1) {
        --value;
    } else if (value == 1) {
        value = RandomIn(intervalMin, intervalMax);
        Spawn();
    }
}

void CScriptObjectSet::Spawn() {
    if (!particles) return;
    // At the limit the particle is dropped, but the countdown goes on, so spawning resumes once
    // others have ended. The bit in m_reportedCaps keeps the message to one per Create.
    if (particles->GetCount() >= g_emitterMaxParticles) {
        if (!(m_reportedCaps & 1)) {
            m_reportedCaps |= 1;
            std::fprintf(stderr, "emitter %d: %d live particles, no more are made\n", id,
                         g_emitterMaxParticles);
        }
        return;
    }
    ObjectParams p;
    p.word[ObjectParams::WORD_LAYER] = layer;
    p.word[ObjectParams::WORD_ID] = id;
    p.word[ObjectParams::WORD_ROW] = RandomIn(rowFirst, rowLast);
    p.word[ObjectParams::WORD_X] = static_cast<int>(int64_t(RandomIn(spawnLeft, spawnRight)) * 256);
    p.word[ObjectParams::WORD_Y] = static_cast<int>(int64_t(RandomIn(spawnTop, spawnBottom)) * 256);
    p.word[SOBJ_WORD_FLAGS] = flags;
    p.text = name;
    CScriptObject* particle = static_cast<CScriptObject*>(AddObject(new CScriptObject, &p));
    // Without an object there is nothing to set up or to put on the list; this spawn is lost.
    if (!particle) return;
    if (speedMax > 0)
        particle->SetOrbit(0, RandomIn(speedMin, speedMax), RandomIn(directionMin, directionMax));
    if (zoomXMin != 256 || zoomXMax != 256 || zoomYMin != 256 || zoomYMax != 256) {
        int zx = RandomIn(zoomXMin, zoomXMax);
        // A negative bound in the vertical range means that the height follows the width: the same
        // random scale is used for both, which keeps the proportions.
        int zy = zoomYMin < 0 || zoomYMax < 0 ? zx : RandomIn(zoomYMin, zoomYMax);
        particle->ZoomTo(0, zx, zy);
    }
    if (angleMin != 0 || angleMax != 0) particle->RotateTo(0, RandomIn(angleMin, angleMax));
    if (spinMin != 0 || spinMax != 0) particle->SetSpin(0, RandomIn(spinMin, spinMax));
    // The particle takes on the emitter's current blend mode and level, as last stored by FadeTo.
    particle->FadeTo(0, blendMode, alpha, 0);
    // A particle without speed fades out from the start; the end of this fade is what Update waits
    // for before removing it.
    if (speedMax == 0) particle->FadeTo(100, blendMode, 0, 0);
    particles->AddTail(static_cast<CObject*>(particle));
}

void CScriptObjectSet::FadeTo(int time, int mode, int level) {
    // The run ahead is only for an emitter that is spawning, has moving particles and has none
    // alive yet. Still particles never reach the bounds, so they could not end the loop.
    if (particles && particles->GetCount() == 0 && intervalMax > 0 && (speedMin != 0 || speedMax != 0)) {
        // Run ahead until the stream reaches the bounds, so that a fade-in starts on a full screen.
        bool reached = false;
        int frames = 0;
        while (!reached && !dead) {
            // The limit also ends the loop when Update returns early, as in a menu or while
            // paused, since then no particle appears that could reach the bounds.
            if (frames++ >= g_emitterMaxPrerun) {
                if (!(m_reportedCaps & 2)) {
                    m_reportedCaps |= 2;
                    std::fprintf(stderr, "emitter %d: its run ahead stopped after %d frames\n", id,
                                 g_emitterMaxPrerun);
                }
                break;
            }
            Update();
            for (void* p = particles->GetFirst(); p && !reached; p = particles->GetNext()) {
                CScriptObject* particle = AsParticle(p);
                // The particles are stepped by hand here because these frames all pass within this
                // one call.
                particle->Update();
                if (OutOfBounds(particle)) reached = true;
            }
        }
    }
    if (particles) {
        for (void* p = particles->GetFirst(); p; p = particles->GetNext())
            AsParticle(p)->FadeTo(time, mode, level, 0);
    }
    // Stored after the run ahead, so the particles made there start at the old level and fade to
    // the new one with the loop above. Those spawned later start at the new level directly, even
    // while that fade is still running.
    blendMode = mode;
    alpha = level;
}

// The preload slots are only emptied; the references the objects hold are given back by their own
// Release, which accepts finding its slot already cleared.
void ResetScriptObjectGlobals() {
    g_emitterMaxParticles = kMaxParticles;
    g_emitterMaxPrerun = kMaxPrerun;
    for (CObject*& p : g_preloads)
        p = nullptr;
}
