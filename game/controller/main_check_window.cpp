// The questions of the modes: a confirmation window of the type, which answers yes at once without
// showing while its question is switched off.

#include "game/controller/main_mode.h"
#include "menu/check_window.h"
#include "scene/core/object_manager.h"

void AskConfirmation(int type) {
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = type;
    AddObject(new CCheckWindow, &p);
}
