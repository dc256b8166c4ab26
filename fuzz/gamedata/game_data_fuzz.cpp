// The game-data loader on arbitrary members: the input is a list of chunks, each one byte naming a
// member (System.dat, the fourteen tables or Button.dat) and two bytes of length; the members are
// indexed as one archive and loaded, the configuration defaults are set over what was loaded, and the
// keyboard's walk among the controls goes over the button table it gave.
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
        // The keyboard's walk over the table from each of its first ids, at the places the table gives
        // and at those the settings' page gives, which moves its entries down by up to three pictures of
        // the largest size.
        const int lowered = 3 * 16384;
        for (int shift : {0, lowered}) {
            auto place = [shift](int id, int* x, int* y) {
                const ButtonEntry* e = GetButton(id);
                if (!e || !e->ani[0]) return false;
                *x = e->x;
                *y = e->y + (e->kind & (BTN_CONFIG | BTN_CONFIGSLIDER) ? shift : 0);
                return true;
            };
            for (int id = 0; id < g_system.buttonCount && id < 256; ++id) {
                for (bool forward : {false, true}) {
                    NearestButtonRow(id, 0, g_system.buttonCount, forward, place);
                    NearestButtonInRow(id, 0, g_system.buttonCount, forward, place);
                }
            }
        }
    }
    FreeGameData();
    return 0;
}
