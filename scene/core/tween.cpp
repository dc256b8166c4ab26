/*
 * Converts script times to frames and moves values along a counter in integer arithmetic. Tween
 * and the free functions share the same steps: the total and first weight are fixed at the start,
 * TweenStep moves the counter, and TweenValue reads a value at it. Products are computed in 64
 * bits and clamped to int.
 */
#include "scene/core/tween.h"

#include <algorithm>
#include <climits>

namespace {

int ClampToInt(int64_t value) {
    return static_cast<int>(std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, value)));
}

}  // namespace

int TimeToFrames(int64_t time) {
    // The product of any 32-bit time fits; a wider one is clamped after the division.
    if (time > INT64_MAX / 3) return INT_MAX;
    if (time < INT64_MIN / 3) return INT_MIN;
    // 100 gives 60 frames; 1 gives 0, a tween that is done at once.
    return ClampToInt(time * 3 / 5);
}

int TweenValue(int from, int to, int64_t counter, int64_t total) {
    if (total <= 0) return to;
    // C++ division truncates toward zero, as the 32-bit form did; counter and total stay within int.
    return ClampToInt(int64_t{from} + (int64_t{to} - from) * counter / total);
}

void Tween::Start(int n, int withEase) {
    frames = n;
    ease = withEase;
    counter = 0;
    total = TweenTotal(n, withEase);
    weight = TweenStartWeight(n, withEase);
}

void Tween::StartTimed(int timeEase) {
    Start(TimeToFrames(timeEase & 0xFFFF), EaseOf(timeEase));
}

void Tween::Advance(bool end) {
    TweenStep(&counter, &weight, ease, total, end);
}

int Tween::EaseOf(int timeEase) {
    if (timeEase & TIME_ACCELERATE) return ACCELERATE;
    if (timeEase & TIME_DECELERATE) return DECELERATE;
    return LINEAR;
}

int TweenTotal(int n, int withEase) {
    if (n <= 0) return 0;
    if (withEase == Tween::LINEAR) return n;
    // For n = 4 this is 10, reached by the decelerating steps 4, 3, 2, 1 or the accelerating steps
    // 0, 1, 2, 3, 4.
    return ClampToInt(int64_t{n} * (int64_t{n} + 1) / 2);
}

int TweenStartWeight(int n, int withEase) {
    return withEase < 0 ? std::max(n, 0) : 0;
}

void TweenStep(int* counter, int* weight, int withEase, int total, bool end) {
    if (withEase == Tween::LINEAR) {
        *counter = ClampToInt(int64_t{*counter} + 1);
    } else {
        *counter = ClampToInt(int64_t{*counter} + *weight);
        *weight = ClampToInt(int64_t{*weight} + withEase);
    }
    // Landing exactly on the total makes TweenValue return the target itself.
    if (end || *counter > total) *counter = total;
}
