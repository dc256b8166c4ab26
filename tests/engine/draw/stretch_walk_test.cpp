#include "engine/draw/stretch_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

// The walk must give exactly the sampling the stretched blits always had: the start offset as
// start * sw / dw, each column step by dividing a running sum (one division per pixel), and each
// row offset by its own division.
void ExpectSameAsDividing(int64_t sw, int64_t dw, int64_t start, int count) {
    CStretchWalk walk(sw, dw, start);
    ASSERT_EQ(start * sw / dw, walk.Offset()) << sw << "/" << dw << " from " << start;
    int64_t acc = start * sw % dw;
    for (int i = 0; i < count; i++) {
        acc += sw;
        const int64_t n = acc / dw;
        acc -= n * dw;
        ASSERT_EQ(n, walk.Step()) << sw << "/" << dw << " from " << start << " step " << i;
        ASSERT_EQ((start + i + 1) * sw / dw, walk.Offset()) << sw << "/" << dw << " from " << start;
    }
}

}  // namespace

TEST(StretchWalk, SmallSizesMatchDividingEveryPixel) {
    for (int64_t sw = 1; sw <= 40; sw++)
        for (int64_t dw = 1; dw <= 40; dw++)
            for (int64_t start = 0; start < dw; start++)
                ExpectSameAsDividing(sw, dw, start, int(dw - start));
}

TEST(StretchWalk, RandomAndHugeSizesMatchDividingEveryPixel) {
    std::mt19937_64 rng(20261216);
    const int64_t kMaxSource = INT32_MAX;          // a clamped source rectangle's side
    const int64_t kMaxDest = int64_t(UINT32_MAX);  // int rectangle edges from INT_MIN to INT_MAX
    for (int trial = 0; trial < 20000; trial++) {
        // Mix tiny, screen-sized and huge sides so that every ratio class (shrink, grow, equal,
        // a remainder of zero) turns up.
        auto side = [&](int64_t max) {
            switch (rng() % 4) {
                case 0:
                    return int64_t(1 + rng() % 8);
                case 1:
                    return int64_t(1 + rng() % 2048);
                case 2:
                    return int64_t(1 + rng() % max);
                default:
                    return max - int64_t(rng() % 4);
            }
        };
        const int64_t sw = side(kMaxSource);
        const int64_t dw = trial % 50 == 0 ? sw * int64_t(1 + rng() % 3) % kMaxDest + 1 : side(kMaxDest);
        const int64_t start = rng() % 3 == 0 ? int64_t(rng() % 4) : int64_t(rng() % uint64_t(dw));
        const int count = int(std::min<int64_t>(dw - start, int64_t(1 + rng() % 600)));
        ExpectSameAsDividing(sw, dw, start, count);
    }
    // The clip of a two-billion-pixel destination, near its start, middle and end.
    const int64_t dw = 2000000000;
    for (int64_t sw : {int64_t(1), int64_t(1000), int64_t(999983), kMaxSource})
        for (int64_t start : {int64_t(0), dw / 2 - 3, dw - 640})
            ExpectSameAsDividing(sw, dw, start, 640);
}
