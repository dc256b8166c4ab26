/*
 * Implements what scene objects share: start values, hit tests, the opening and closing animations
 * and the handover to the object manager. EaseShow, EaseHide and EaseClose set up state, value,
 * step and total; EaseUpdate then advances them once per call until the object is shown, hidden or
 * killed, and EaseLevel scales value to a range. StepUpdate drives the same states at a fixed rate
 * and uses neither step nor total.
 */
#include "scene/core/object.h"

#include "engine/anime/anime.h"
#include "engine/draw/surface.h"
#include "scene/core/object_manager.h"

// Pointers are overwritten without being freed, so this must run before Create takes any
// resources.
void CObject::Init() {
    image = nullptr;
    extra = nullptr;
    anime = nullptr;
    layer = LAYER_DEFAULT;
    id = 0;
    x = y = 0;
    param1 = param2 = param3 = param4 = 0;
    animeRow = animeTick = 0;
    blendMode = 0;
    alpha = 0;
    state = 0;
    value = 0;
    dead = 0;
}

int CObject::HitTest(int px, int py) {
    if (anime) return anime->HitTestCell(px, py, x, y, animeRow, animeTick);
    return HitTestRect(px, py);
}

int CObject::HitTestRect(int px, int py) {
    if (!image) return 0;
    // Compared in 64 bits so that position plus size cannot overflow. At x = 10 a picture 5 wide
    // covers 10 to 14.
    return int64_t(px) >= x && int64_t(px) < int64_t(x) + image->GetWidth() && int64_t(py) >= y &&
                   int64_t(py) < int64_t(y) + image->GetHeight()
               ? 1
               : 0;
}

namespace {

// The total of the eased fade of n frames.
int EaseTotal(int n) {
    // The sum of the steps n, n-1 .. 1, for example 4+3+2+1 = 10 for n = 4.
    return n * (n + 1) / 2;
}

}  // namespace

int CObject::EaseShow(int n, bool instant) {
    step = n;
    total = EaseTotal(n);
    if (instant) {
        state = EASE_SHOWN;
        value = total;
    } else {
        state = EASE_APPEARING;
        value = 0;
    }
    return 1;
}

// Starts from the full total even if the object was still appearing; with n = 4 value runs 10, 6,
// 3, 1, 0.
int CObject::EaseHide(int n, bool instant) {
    step = n;
    total = EaseTotal(n);
    value = instant ? 0 : total;
    state = instant ? EASE_HIDDEN : EASE_HIDING;
    return 1;
}

int CObject::EaseClose(int n, bool instant) {
    if (state == EASE_HIDDEN || instant) {
        Kill();
        return 1;
    }
    state = EASE_CLOSING;
    step = n;
    total = EaseTotal(n);
    value = total;
    return 1;
}

int CObject::EaseUpdate() {
    if (state != EASE_APPEARING && state != EASE_CLOSING && state != EASE_HIDING) return 0;
    // The step used in this update decides the end: after the step of 1, value is exactly total or
    // 0. With n = 4 an appearing object goes 4, 7, 9, 10 and is shown on the fourth update.
    const int old = step;
    value += state == EASE_APPEARING ? step : -step;
    step -= 1;
    if (old <= 1) {
        if (state == EASE_APPEARING)
            state = EASE_SHOWN;
        else if (state == EASE_HIDING)
            state = EASE_HIDDEN;
        else
            Kill();
    }
    return 1;
}

// Clamps at both ends, so full need not be a multiple of by: 30 towards 100 gives 30, 60, 90, 100.
int CObject::StepUpdate(int by, int full) {
    if (state == EASE_APPEARING) {
        value += by;
        if (value >= full) {
            value = full;
            state = EASE_SHOWN;
        }
        return 1;
    }
    if (state != EASE_CLOSING && state != EASE_HIDING) return 0;
    value -= by;
    if (value <= 0) {
        value = 0;
        if (state == EASE_CLOSING)
            Kill();
        else
            state = EASE_HIDDEN;
    }
    return 1;
}

int CObject::EaseLevel(int full) const {
    if (total <= 0) return 0;
    // Widened before multiplying; value 7 of total 10 with full 256 gives 179.
    return int(int64_t(value) * full / total);
}

// The caller gives up the object in every case: without a manager it is deleted here, so the
// caller's own pointer must not be used after a null result.
CObject* AddObject(CObject* object, ObjectParams* params) {
    if (!object) return nullptr;
    if (!g_objectManager) {
        delete object;
        return nullptr;
    }
    return g_objectManager->AddObject(object, params);
}
