// A stand-in for the extra mode, which is not built: it says so once on stderr and leaves g_extraMode
// empty, so that a script that opens a gallery goes on at once, as from a gallery closed at once.

#include "game/controller/main.h"
#include "game/controller/main_mode.h"

void CMain::OpenExtraMode(int gallery) {
    (void)gallery;
    ReportNotBuilt("extra mode");
}
