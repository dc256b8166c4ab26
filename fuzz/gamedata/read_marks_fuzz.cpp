// "Save\Script.dat" from arbitrary bytes: the nodes that read whole are written back and read again
// to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/gamedata/fuzz_game.h"
#include "game/data/read_marks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::InScratchFolder scratch;
    if (!fuzzgame::WriteWhole("Save/Script.dat", data, size)) return 0;
    int count = 0;
    {
        CReadMarks marks;
        ReadMarkNode* node = marks.LoadReadMarks("start.bin", 3);
        marks.SetChoiceFlag(1, 2);
        const int32_t flags[4] = {1, 0, 1, 1};
        marks.SaveReadMarks("start.bin", flags, 4);
        count = marks.readMarks->GetCount();
        if (!node || node->markCount != 3) std::abort();
    }
    CReadMarks again;
    again.LoadReadMarks("start.bin", 3);
    if (again.readMarks->GetCount() != count || !again.GetChoiceFlag(1, 2) || !again.IsMarked(2))
        std::abort();
    return 0;
}
