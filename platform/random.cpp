#include "platform/random.h"

namespace platform {

namespace {
uint32_t g_state = 1;
}

void SeedRandom(uint32_t seed) {
    g_state = seed;
}

int Random() {
    // The classic 214013 / 2531011 generator, taking bits 16..30 of the state.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

}  // namespace platform
