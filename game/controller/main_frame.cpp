// One game update, in its fixed order, and drawing and presenting the frame.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_window.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"

namespace {
// Frames without mouse use after which hover tests stop.
const int kMouseIdleFrames = 300;

bool MoviePlaying() {
    return g_movie != nullptr;
}

}  // namespace

int CMain::UpdateHotKeys() {
    // F4, unless it is Alt+F4 (the window's close) or a movie plays.
    if (g_keyPressed[DIK_F4] && !g_keyDown[DIK_LMENU] && !g_keyDown[DIK_RMENU] && !MoviePlaying())
        ToggleFullScreen();

    // F1: the boss screen.
    const bool f1 = g_keyPressed[DIK_F1] && !MoviePlaying();
    if (!bossScreen) {
        if (f1) {
            bossScreen = 1;
            bossImage = g_surfaceManager
                            ? g_surfaceManager->LoadFromPack(g_systemPack, "Fake.bmp", SK_TEXTURE)
                            : nullptr;
            platform::ShowCursor(true);
            bossCounter = 0;
            PauseAllBgm();
            StopAllSeChannels();
            if (g_voice) g_voice->Kill();
        }
    } else if (f1) {
        if (bossImage && g_surfaceManager) g_surfaceManager->Release(bossImage);
        bossImage = nullptr;
        bossScreen = 0;
        platform::ShowCursor(false);
        UnpauseAllBgm();
        RestartAllSeChannels();
    } else {
        bossCounter = (bossCounter + 1) % 64;
        // The screen can still be saved while the boss screen is up; nothing else runs.
        if (g_keyPressed[DIK_F3]) SaveScreenshot(nullptr, 0);
        return 0;
    }

    // F3: a screenshot.
    if (g_keyPressed[DIK_F3]) SaveScreenshot(nullptr, 0);

    // F9: a voice clip.
    if (g_keyPressed[DIK_F9]) PlayVoiceClip();
    return 1;
}

int CMain::SaveScreenshot(char* name, int nameSize) {
    if (!g_frameSurface) return 0;
    char file[32];
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(file, sizeof file, "Screen%03d.bmp", n);
        if (platform::FileExists(platform::HostPath(file))) continue;
        if (!g_frameSurface->SaveBmp(file)) return 0;
        if (name && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "%s", file);
        // The report to the player: the file name followed by "saved".
        std::string report = std::string(file) + GetEdition().Text(TEXT_SCREENSHOT_SAVED);
        ShowInfoMessage(report.c_str(), 0);
        return 1;
    }
    return 0;
}

void CMain::UpdateMouseActivity() {
    const bool clickJump = g_gameState.clickJump != 0;
    if (g_mouseX < 0 || g_mouseY < 0 || g_mouseX >= g_system.screenWidth ||
        g_mouseY >= g_system.screenHeight) {
        g_mouseLeft &= static_cast<uint8_t>(~(MOUSE_PRESSED | MOUSE_DOUBLE));
        g_mouseRight &= static_cast<uint8_t>(~(MOUSE_PRESSED | MOUSE_DOUBLE));
    }
    g_wheel = clickJump ? 0 : g_wheelRaw;
    g_wheelRaw = 0;
    if (g_mouseX != g_lastMouseX || g_mouseY != g_lastMouseY || g_mouseLeft || g_mouseRight || g_wheel) {
        g_mouseActive = 1;
        g_mouseIdleFrames = 0;
    } else if (g_mouseActive == 1 && ++g_mouseIdleFrames >= kMouseIdleFrames) {
        g_mouseActive = 0;
    }
    g_lastMouseX = g_mouseX;
    g_lastMouseY = g_mouseY;
    if (g_trigger) g_mouseActive = 0;
}

void CMain::UpdateActionKeys() {
    g_ctrlFrames = (g_keyDown[DIK_LCONTROL] || g_keyDown[DIK_RCONTROL]) ? g_ctrlFrames + 1 : 0;
    g_shiftFrames = (g_keyDown[DIK_LSHIFT] || g_keyDown[DIK_RSHIFT]) ? g_shiftFrames + 1 : 0;
    actionBits = 0;
    if (g_gameState.clickJump) return;

    struct Input {
        bool pressed, held;
        int action;
    };
    const Input inputs[] = {
        {(g_mouseRight & MOUSE_PRESSED) != 0, (g_mouseRight & MOUSE_HELD) != 0, g_config.actionRightButton},
        {(g_mouseMiddle & MOUSE_PRESSED) != 0, (g_mouseMiddle & MOUSE_HELD) != 0,
         g_config.actionMiddleButton},
        {(g_trigger & INPUT_CANCEL) != 0, (g_hold & INPUT_CANCEL) != 0, g_config.actionCancelKey},
        {(g_trigger & INPUT_THIRD) != 0, (g_hold & INPUT_THIRD) != 0, g_config.actionThirdKey},
        {g_ctrlFrames == 1, g_ctrlFrames > 1, g_config.actionCtrl},
        {g_shiftFrames == 1, g_shiftFrames > 1, g_config.actionShift},
    };
    for (const Input& input : inputs) {
        if (input.pressed) {
            actionBits = input.action;
            return;
        }
        if (input.held) {
            if (input.action == ACTION_SKIP) actionBits = ACTION_SKIP;
            return;
        }
    }
}

void CMain::UpdateSkipFlag() {
    const bool read = IsTextRead();
    if (clickSkip && read &&
        ((g_mouseLeft & MOUSE_PRESSED) || (g_mouseRight & MOUSE_PRESSED) ||
         (g_trigger & (INPUT_DECIDE | INPUT_CANCEL)))) {
        // The click stops the skipping and goes no further.
        clickSkip = 0;
        g_ignoreInput = 1;
        actionBits = 0;
    }
    g_skip = 0;
    if (g_mode == GMODE_SKIP) g_skip = 1;
    if ((g_mode == GMODE_PLAY || g_mode == GMODE_AUTO) && (actionBits & ACTION_SKIP) && !focus) g_skip = 1;
    if (clickSkip && read) g_skip = 1;
    if ((g_config.skipReadOnly && !read) || g_selectMenu || g_selectButtons || g_gameState.noSkip ||
        g_gameState.clickJump)
        g_skip = 0;
}

void CMain::UpdateSceneEffects() {
    EffectFrame frame;
    frame.menuMode = (g_mode & GMODE_MENU_MASK) != 0;
    frame.skip = g_skip != 0;
    frame.clicked = (g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE) || g_wheel < 0;
    frame.wait = static_cast<uint32_t>(g_wait);
    g_redraw |= ::UpdateSceneEffects(effects, frame, g_cosTable, platform::Random);
}

void CMain::Update() {
    if (!UpdateHotKeys()) return;

    // Click-jump: a click on text already read sends the script to the label the script has set.
    if (g_gameState.clickJump && g_gameState.clickJumpLabel >= 0 && IsTextRead() &&
        ((g_jumpLeft & MOUSE_PRESSED) || (g_jumpTrigger & INPUT_DECIDE))) {
        JumpToLabel(g_gameState.clickJumpLabel);
        g_wait = SWAIT_RUN;
    }

    UpdateMouseActivity();
    UpdateActionKeys();
    UpdateSkipFlag();
    UpdateSceneEffects();
    HandleInput();
    UpdateMessage();
    UpdateScript();
    if (g_objectManager) {
        g_objectManager->UpdateAll();
        g_objectManager->FlushPending();
        g_objectManager->RemoveDead();
    }
    UpdateMode();

    // However often the script changed files in this frame, the read marks are written once.
    FlushReadMarks();
}

void CMain::Draw() {
    if (!g_draw || !g_frameSurface) return;
    g_draw->BeginScene();
    if (bossScreen) {
        // The boss picture takes the scene's place on the frame: the scene is composed again after it.
        if (g_objectManager) g_objectManager->InvalidateFrame();
        // Without its picture the boss screen is a black screen with the caret.
        g_frameSurface->Clear();
        if (bossImage) bossImage->BltAll(g_frameSurface, 0, 0, DM_COPY, 256);
        if (bossCounter < 32) g_frameSurface->VLine(3, 41, 58, 0, DM_COPY, 256);
    } else if (g_objectManager) {
        g_objectManager->DrawAll(g_frameSurface);
    }
    g_redraw = 0;
    frameDrawn = 1;
}

bool CMain::DrawFrame() {
    // The boss screen's caret blinks; a movie draws itself.
    const bool same = !bossScreen && !MoviePlaying() && g_draw && g_frameSurface && g_objectManager &&
                      !g_draw->WindowNeedsFrame() && g_objectManager->FrameUnchanged(g_frameSurface);
    if (same) {
        // The frame surface and the window still hold this frame.
        g_redraw = 0;
        frameDrawn = 1;
        return false;
    }
    Draw();
    Present();
    return true;
}

void CMain::Present() {
    // A movie draws into a window of its own.
    if (g_draw && !MoviePlaying()) g_draw->Present();
}
