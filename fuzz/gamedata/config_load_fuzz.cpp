// "Save\Config.dat" from arbitrary bytes over a small game. Whatever loads must write and load again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/gamedata/fuzz_game.h"
#include "game/data/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::InScratchFolder scratch;
    fuzzgame::LoadSmallGame();
    if (!fuzzgame::WriteWhole("Save/Config.dat", data, size)) return 0;
    if (LoadConfig()) {
        if (!SaveConfig() || !LoadConfig()) std::abort();
    }
    return 0;
}
