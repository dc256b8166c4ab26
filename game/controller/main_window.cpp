#include "game/controller/main_window.h"

#include <cstdint>

#include "engine/draw/draw.h"
#include "engine/sound/dsound.h"
#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/sound.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"

int g_windowActive = 1;
int g_wheelRaw = 0;

CMainWindow::~CMainWindow() = default;

void CMainWindow::OnClose() {
    const Edition& edition = GetEdition();
    int answer = MessageBox(edition.Text(TEXT_CONFIRM_QUIT), g_system.caption, platform::BOX_YESNO,
                            {edition.Text(TEXT_BOX_YES), edition.Text(TEXT_BOX_NO)});
    if (answer == platform::ANSWER_NO) {
        // The click that closed the box does not reach the game.
        g_ignoreInput = 1;
        return;
    }
    platform::PostQuit(0);
}

void CMainWindow::OnActivateApp(int active) {
    g_windowActive = active;
    // Buffers made without the background setting fall silent while another program is active.
    platform::SetSoundAppActive(g_waveDevice, active != 0);
    if (!g_config.soundInBackground) {
        if (!active) {
            PauseAllBgm();
        } else if (!(g_main && g_main->bossScreen)) {
            UnpauseAllBgm();
        }
    }
    if (!g_draw) return;
    if (active) {
        // The click that activated the window does not reach the game.
        g_ignoreInput = 1;
        if (g_config.fullScreen) g_draw->SetDisplayMode(g_config.refreshRate);
    } else {
        if (g_config.fullScreen) {
            g_draw->RestoreDisplayMode();
            Minimize();
        }
    }
}

void CMainWindow::OnMouseWheel(unsigned delta) {
    // Every notch since the last frame counts: the next input poll takes their sum.
    g_wheelRaw += static_cast<int16_t>(static_cast<uint16_t>(delta));
}

void CMainWindow::OnPaint() {
    // A paint can come while start-up or shutdown has the controller without its drawing or its
    // scene, and while a movie plays over the window: then there is nothing of the game to show.
    if (g_main && g_draw && g_objectManager && !g_movie) {
        g_main->Draw();
        g_main->Present();
    }
}
