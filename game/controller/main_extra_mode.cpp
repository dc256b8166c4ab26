// The extra mode on the controller's side: commands 5 to 8 open it on their gallery (the script waits
// until it has gone), and the scroll bar and the tabs reach its items and galleries.

#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "menu/extra_mode.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

void CMain::OpenExtraMode(int gallery) {
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = gallery;
    AddObject(new CExtraMode, &p);
}

void ExtraRefreshItems() {
    if (g_extraMode) static_cast<CExtraMode*>(g_extraMode)->RefreshItems();
}

void ExtraSwitchGallery(int mode) {
    if (g_extraMode) static_cast<CExtraMode*>(g_extraMode)->SwitchGallery(mode);
}
