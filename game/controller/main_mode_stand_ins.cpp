// What the interface modes call of the screens besides their own files: the bars' and the exit
// picture's openings.

#include <cstdio>
#include <string>

#include "engine/util/list.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "game/script/waits.h"
#include "menu/exit_picture.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/object_manager.h"
#include "scene/text/message_window.h"

void ShowExitPicture() {
    AddObject(new CExit, nullptr);
}

void OpenSystemBar() {
    if (g_systemBar) g_systemBar->Open();
}

void OpenTabBar() {
    if (g_tabBar) g_tabBar->Open();
}
