// The program of the Shift-JIS edition.
#include "game/edition.h"

const Edition& GetEdition() {
    return kEditionSjis;
}
