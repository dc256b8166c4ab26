// The program of the GB2312 edition.
#include "game/data/edition.h"

const Edition& GetEdition() {
    return kEditionGb;
}
