// The movie player on arbitrary bytes, read through its own reader as a movie stored in an archive is:
// opened, started at the beginning or (for inputs of odd length) half a second in, and decoded with no
// clock until it ends or breaks off at damage (a hang is found by the fuzzer's time-out); every frame
// is taken as the movie object takes it. The sound goes through a real device, SDL's disk driver into
// nothing at many times a sound card's pace, so that its decoder, its resampler and its ring are
// fuzzed with the pictures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/movie.h"
#include "platform/sound.h"

namespace {

constexpr int W = 32, H = 24;

void Look(const uint32_t* frame) {
    if (!frame) return;
    // Every pixel of the frame is there to be read.
    volatile uint32_t sum = 0;
    for (int i = 0; i < W * H; ++i)
        sum = sum + frame[i];
}

platform::SoundDevice* Device() {
    static platform::SoundDevice* device = [] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);  // a millisecond a period of 1,024 frames
        platform::SoundDevice* opened = platform::OpenSoundDevice();
        if (!opened) {
            // Without it the sound would go unfuzzed, unnoticed.
            std::fprintf(stderr, "fuzz_movie_player: SDL's disk sound driver did not open\n");
            std::abort();
        }
        return opened;
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    platform::MoviePlayer* player =
        platform::MoviePlayer::Open(platform::MemorySource(data, size), Device(), W, H, &error);
    if (!player) return 0;
    if (size % 2) player->Seek(500);
    player->RunUnpaced();
    while (!player->Poll(4))
        Look(player->TakeFrame());
    Look(player->TakeFrame());
    delete player;
    return 0;
}
