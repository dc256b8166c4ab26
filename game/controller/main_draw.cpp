// The drawing side of start-up: the drawing back-end, the caches and the object manager, the loading
// picture, and the switch between window and full screen.

#include <cstdio>

#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/d3d_draw.h"
#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/sound/wave_manager.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/window.h"
#include "scene/core/object_manager.h"

namespace {

bool InMenuMode() {
    return (g_mode & GMODE_MENU_MASK) != 0;
}

}  // namespace

int CMain::InitDraw() {
    TraceStep("drawing");
    platform::Window* window = g_mainWindow->GetWindow();
    if (g_config.useDirect3D) {
        // The accelerated back-end, when the display's OpenGL is a graphics device and starts with what
        // the drawing needs.
        CD3DDraw* accelerated = new CD3DDraw;
        g_draw = accelerated;
        if (!accelerated->Init(window, 0, g_system.screenWidth, g_system.screenHeight) ||
            !accelerated->CheckCaps()) {
            // A software rasteriser is no graphics device: the software back-end is the faster one
            // there, and nothing went wrong. Headless (SDL's dummy driver, no display) the player
            // draws in software by design. Only a display whose OpenGL fails is worth a line.
            if (!accelerated->OnSoftwareRasteriser() && !platform::IsHeadless())
                std::fprintf(stderr, "drawing: no accelerated drawing (%s); drawing in software\n",
                             accelerated->FailureReason().c_str());
            delete g_draw;
            g_draw = nullptr;
            g_config.fullScreen = 0;
            g_config.useDirect3D = 0;
            window->SetClientSize(g_system.screenWidth, g_system.screenHeight);
        }
    }
    if (!g_draw) {
        // The notice is about the accelerated back-end: it shows again the next time that one starts.
        g_config.noticeDismissed = 0;
        g_draw = new CDIBDraw;
        if (!g_draw->Init(window, 0, g_system.screenWidth, g_system.screenHeight)) {
            g_mainWindow->MessageBox(GetEdition().Text(TEXT_DRAW_FAILED), nullptr, platform::BOX_ICON_ERROR);
            return 0;
        }
    } else if (!g_config.noticeDismissed) {
        ShowNotice();
    }
    g_frameSurface = g_draw->GetSurface();
    return 1;
}

int CMain::CreateManagers() {
    TraceStep("managers");
    // The picture cache makes the surfaces of the back-end that draws.
    if (g_config.useDirect3D)
        g_surfaceManager = new CD3DSurfaceManager;
    else
        g_surfaceManager = new CMemorySurfaceManager;
    g_surfaceManager->Init();
    g_animeManager = new CAnimeManager(g_surfaceManager);
    TraceStep("sound cache");
    g_waveManager = new CWaveManager;
    g_objectManager = new CObjectManager(g_surfaceManager, g_system.screenWidth, g_system.screenHeight);
    g_objectManager->LinkController(&effects, InMenuMode);
    return 1;
}

void ShowLoading() {
    if (!g_frameSurface) return;
    // Drawn outside the scene: the next frame is composed again.
    if (g_objectManager) g_objectManager->InvalidateFrame();
    g_frameSurface->Clear();
    CSurface* picture =
        g_surfaceManager ? g_surfaceManager->LoadFromPack(g_systemPack, "Loading.bmp", SK_TEXTURE) : nullptr;
    if (picture) {
        picture->BltAll(g_frameSurface, g_system.screenWidth - picture->GetWidth(),
                        g_system.screenHeight - picture->GetHeight(), DM_ADD, 256);
    }
    if (g_main) g_main->Present();
    if (picture) g_surfaceManager->Release(picture);
}

void ToggleFullScreen() {
    if (!g_draw || !g_mainWindow) return;
    platform::Window* window = g_mainWindow->GetWindow();
    // The window stays shown while it switches: on this platform full screen only takes effect on a
    // shown window, and the back-end changes the window's state and the display mode together.
    if (g_config.fullScreen) {
        g_config.fullScreen = 0;
        g_draw->RestoreDisplayMode();
        window->SetClientSize(g_system.screenWidth, g_system.screenHeight);
    } else {
        g_draw->SetDisplayMode(g_config.refreshRate);
        g_config.fullScreen = 1;
    }
    g_mainWindow->Show(SHOW_SHOW);
    if (g_main) {
        g_main->Draw();
        g_main->Present();
    }
}
