// The rotation tables hold, entry for entry, what sin, cos and atan2 in double precision give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/anime/rotation.h"

namespace {

// The angle factor is the short 6.28318, so a quarter turn falls just under its true value: index
// 16384 gives a sine a hair below 1, and the cast, which cuts toward zero, makes it 65535 and not
// 65536.
TEST(RotationTables, SineAndCosineAreTheDirectFormulaInEveryEntry) {
    ASSERT_EQ(InitRotationTables(640, 480), 1);
    int differences = 0;
    for (int i = 0; i < ANGLE_STEPS; i++) {
        const double a = i * (1.0 / 65536.0) * 6.28318;
        const int32_t s = static_cast<int32_t>(std::sin(a) * 65536.0);
        const int32_t c = static_cast<int32_t>(std::cos(a) * 65536.0);
        if (g_sinTable[i] != s || g_cosTable[i] != c) {
            ADD_FAILURE() << "entry " << i << ": " << g_sinTable[i] << " " << g_cosTable[i] << " for " << s
                          << " " << c;
            if (++differences > 10) break;
        }
    }
    FreeRotationTables();
}

TEST(RotationTables, PolarTablesAreTheDirectFormulaForEachSize) {
    const int sizes[][2] = {{640, 480}, {800, 600}, {7, 5}, {1, 1}, {2, 9}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        // No free comes between sizes, so a new Init has to put the old polar tables out of use,
        // or the comparison would read entries laid out for another width.
        ASSERT_EQ(InitRotationTables(w, h), 1);
        ASSERT_EQ(EnsurePolarTables(), 1);
        const int32_t* radius = g_polarRadius;
        ASSERT_EQ(EnsurePolarTables(), 1);  // built once
        EXPECT_EQ(g_polarRadius, radius);
        int differences = 0;
        // The limit is tested between rows only, so a bad row reports each of its bad columns
        // first.
        for (int r = 0; r < h && differences <= 10; r++) {
            for (int c = 0; c < w; c++) {
                const int dx = w / 2 - c, dy = h / 2 - r;
                const int32_t rad = static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy) * dy)) << 16;
                // Adding 65536 keeps the value positive before the remainder. With dx = 0 and dy =
                // -1 the sum is about 81920.003, which ends as 16384.
                const int32_t ang =
                    static_cast<int32_t>(std::atan2(double(-dy), double(dx)) * 10430.380520449504 + 65536.0) %
                    65536;
                if (g_polarRadius[r * w + c] != rad || g_polarAngle[r * w + c] != ang) {
                    ADD_FAILURE() << w << "x" << h << " at " << c << "," << r;
                    ++differences;
                }
            }
        }
    }
    FreeRotationTables();
    EXPECT_EQ(g_polarRadius, nullptr);
    EXPECT_EQ(EnsurePolarTables(), 0);  // no size any more
}

}  // namespace
