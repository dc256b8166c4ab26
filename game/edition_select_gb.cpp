// The program of the GB2312 edition.
#include "game/edition.h"

const Edition& GetEdition() {
    return kEditionGb;
}
