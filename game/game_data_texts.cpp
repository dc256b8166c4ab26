/*
 * Serves the loader's message texts and archive names from static storage; callers free nothing.
 */
#include "game/game_data_texts.h"

// Stand-ins until the edition tables land.
const char* GameDataText(int id) {
    switch (id) {
        case TEXT_LOAD_FAILED:
            return "game data cannot be read";
        case TEXT_TABLE_MISSING:
            return "cannot open data table %s";
        // TEXT_BUTTON_TABLE_FAILED and any unknown id land here, so null is never returned.
        default:
            return "cannot build the button table";
    }
}

const char* const* GameDataUpdateArchives() {
    static const char* const kNames[] = {"Update4", "Update3", "Update2", "Update", nullptr};
    return kNames;
}
