// The game-data loader on arbitrary members: the input is a list of chunks, each one byte naming a
// member (System.dat, the fourteen tables or Button.dat) and two bytes of length; the members are
// indexed as one archive and loaded, and the configuration defaults are set over what was loaded.
#include <cstddef>
#include <cstdint>

#include "engine/util/endian.h"
#include "fuzz/gamedata/fuzz_game.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::InScratchFolder scratch;
    static const char* const kNames[16] = {
        "System.dat",       "BGM.dat",       "CGMode.dat",     "MusicMode.dat",
        "ReplayMode.dat",   "EventMode.dat", "EventSheet.dat", "Visual.dat",
        "Stand.dat",        "Char.dat",      "FontColor.dat",  "SystemVoice.dat",
        "ConfigString.dat", "Event.dat",     "EventGroup.dat", "Button.dat"};
    gamedata::Members members;
    size_t pos = 0;
    while (pos + 3 <= size) {
        const char* name = kNames[data[pos] & 15];
        size_t length = ReadLe16(data + pos + 1);
        pos += 3;
        if (length > size - pos) length = size - pos;
        members[name].assign(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
    }
    CPack pack;
    if (!fuzzgame::IndexMembers(members, "game.pac", pack)) return 0;
    if (LoadGameDataFrom(&pack)) {
        SetConfigDefaults();
        ResetGameStateBlock(g_gameState);
        ValidateGameState(g_gameState);
        for (int id = 0; id < g_system.buttonCount; ++id) {
            const ButtonEntry* e = GetButton(id);
            // Every setting a control points at is writable.
            if (e->target) *e->target = *e->target + 0;
        }
    }
    FreeGameData();
    return 0;
}
