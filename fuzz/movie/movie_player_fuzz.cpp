// The movie player on arbitrary bytes, read through its own reader as a movie stored in an archive is:
// opened, started at the beginning or (for inputs of odd length) half a second in, and decoded with no
// clock until it ends or breaks off at damage (a hang is found by the fuzzer's time-out); every frame
// is taken as the movie object takes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/movie.h"

namespace {

constexpr int W = 32, H = 24;

void Look(const uint32_t* frame) {
    if (!frame) return;
    // Every pixel of the frame is there to be read.
    volatile uint32_t sum = 0;
    for (int i = 0; i < W * H; ++i)
        sum = sum + frame[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    platform::MoviePlayer* player =
        platform::MoviePlayer::Open(platform::MemorySource(data, size), nullptr, W, H, &error);
    if (!player) return 0;
    if (size % 2) player->Seek(500);
    player->RunUnpaced();
    while (!player->Poll(4))
        Look(player->TakeFrame());
    Look(player->TakeFrame());
    delete player;
    return 0;
}
