// A save file from arbitrary bytes. Whatever decodes must code again into a file that decodes to the
// same header, state and snapshots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/data/edition.h"
#include "game/data/save_file.h"
#include "platform/codepage.h"

// The clang build has no edition of its own; decoding reads none of its texts.
const Edition& GetEdition() {
    static const Edition edition = [] {
        Edition e{};
        e.name = "fuzz";
        e.codePage = &platform::kCodePage932;
        e.iconvName = "CP932";
        return e;
    }();
    return edition;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SaveContents* first = new SaveContents;
    static SaveContents* second = new SaveContents;
    if (!DecodeSave(data, size, *first)) return 0;
    const GameState* snapshots[SAVE_SNAPSHOT_MAX] = {};
    for (int i = 0; i < first->snapshotCount; ++i)
        snapshots[i] = &first->snapshots[i];
    std::vector<uint8_t> again;
    if (!EncodeSave(first->header, first->state, snapshots, first->snapshotCount, again)) std::abort();
    if (!DecodeSave(again.data(), again.size(), *second)) std::abort();
    if (second->snapshotCount != first->snapshotCount ||
        std::memcmp(&second->header, &first->header, sizeof first->header) != 0 ||
        std::memcmp(&second->state, &first->state, sizeof first->state) != 0)
        std::abort();
    for (int i = 0; i < first->snapshotCount; ++i) {
        if (std::memcmp(&second->snapshots[i], &first->snapshots[i], sizeof(GameState)) != 0) std::abort();
    }
    return 0;
}
