#pragma once
// Script times and the tween every moving value of the scene runs on. A script time is in 1/100 second
// and becomes frames (60 a second) as time x 3 / 5, truncated toward zero. A time-and-ease word carries
// the time in its low 16 bits and the ease above it.

#include <cstdint>

// A script time and ease word: bit 16 accelerates, bit 17 decelerates, the low 16 bits are the time.
enum { TIME_ACCELERATE = 0x10000, TIME_DECELERATE = 0x20000 };

// Frames of a script time, truncated toward zero; computed wide, so any time a script can give has its
// frames (clamped to int).
int TimeToFrames(int64_t time);

// value = from + (to - from) x counter / total, computed wide so that long or large tweens do not
// overflow; truncated toward zero, clamped to int. total <= 0 gives to.
int TweenValue(int from, int to, int64_t counter, int64_t total);

// A linear or eased tween of a value's counter. An eased tween of n frames runs its counter against
// n (n + 1) / 2 by a weight that grows from 0 (accelerating) or shrinks from n (decelerating) by 1 a
// frame; a linear one runs it by 1 against n. The owner keeps the values it moves (from and to for each)
// and reads them at the counter with Value.
struct Tween {
    enum Ease { LINEAR = 0, ACCELERATE = 1, DECELERATE = -1 };

    int frames = 0;   // as asked, before any clamping
    int counter = 0;  // 0 .. total
    int weight = 0;   // the eased counter's next step
    int total = 0;
    int ease = LINEAR;

    // A tween of frames frames from counter 0 (none, and so done, for frames <= 0).
    void Start(int frames, int ease);
    // The same from a time-and-ease word: the low 16 bits are the time, accelerating winning over
    // decelerating when a word has both.
    void StartTimed(int timeEase);
    // At rest, and done.
    void Stop() { *this = Tween{}; }
    bool Running() const { return counter < total; }
    bool Done() const { return counter >= total; }
    // One frame: the counter moves by 1 or by the weight, never past the total; end puts it there.
    void Advance(bool end);
    // The value at the counter between from and to.
    int Value(int from, int to) const { return TweenValue(from, to, counter, total); }

    // The ease of a time-and-ease word.
    static int EaseOf(int timeEase);
};

// The parts of a tween, for the tweens whose fields are laid out elsewhere (the screen effects): the
// total of frames frames (frames when linear, frames (frames + 1) / 2 eased, 0 for none), the weight it
// starts with (0 accelerating, frames decelerating), and one frame of its counter, as Tween::Advance.
int TweenTotal(int frames, int ease);
int TweenStartWeight(int frames, int ease);
void TweenStep(int* counter, int* weight, int ease, int total, bool end);
