#pragma once
// The game's random numbers: a linear congruential generator of our own that yields 0..32767, the
// range the scripts were written for. Seeded with the time at start-up; tests seed it themselves.

#include <cstdint>

namespace platform {

void SeedRandom(uint32_t seed);
// The next number, 0..32767.
int Random();

}  // namespace platform
