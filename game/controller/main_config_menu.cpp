// The screens of the settings and of the text history as the controller opens and closes them, and
// what the input asks of them: the backlog's pages and scroll.

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "menu/backlog.h"
#include "scene/core/object.h"

// ---- The backlog screen

void OpenBacklogScreen() {
    ObjectParams p;
    p.record = g_backlogList;
    g_backlogManager = AddObject(new CBackLogManager, &p);
}

void BacklogPage(int forward) {
    CBackLogManager* manager = dynamic_cast<CBackLogManager*>(g_backlogManager);
    if (!manager) return;
    if (forward)
        manager->PageForward();
    else
        manager->PageBack();
}

void BacklogMoveEntries(int delta) {
    if (CBackLogManager* manager = dynamic_cast<CBackLogManager*>(g_backlogManager))
        manager->MoveEntries(delta);
}
