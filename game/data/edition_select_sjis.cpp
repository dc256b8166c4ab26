// The program of the Shift-JIS edition.
#include "game/data/edition.h"

const Edition& GetEdition() {
    return kEditionSjis;
}
