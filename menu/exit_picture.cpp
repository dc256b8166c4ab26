/*
 * Slides a picture into the bottom-right corner while fading it in, then leaves it there. Update
 * advances one progress value, from which both Left and Level are derived, so movement and fade
 * stay in step.
 */
#include "menu/exit_picture.h"

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/game_data.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

void CExit::Create(ObjectParams*) {
    layer = LAYER;
    step = STEPS;
    total = TOTAL;
    value = 0;
    state = ARRIVING;
    if (g_surfaceManager) image = g_surfaceManager->LoadFromPack(g_systemPack, "Exit.png", SK_TEXTURE);
}

void CExit::Release() {
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

// The instant-slides setting does not shorten it.
void CExit::Update() {
    if (state != ARRIVING) return;
    // The step shrinks by one each update, so the slide slows down: 64 + 63 + ... + 1 = 2080,
    // exactly TOTAL, which makes the last update reach full width and level 256.
    value += step;
    if (step <= 1) state = ARRIVED;
    step -= 1;
}

int CExit::Left() const {
    const int width = image ? image->GetWidth() : 0;
    return g_system.screenWidth - value * width / TOTAL - MARGIN;
}

int CExit::Top() const {
    const int height = image ? image->GetHeight() : 0;
    return g_system.screenHeight - height - MARGIN;
}

int CExit::Level() const {
    return value * FULL_ALPHA / TOTAL;
}

void CExit::Draw(CSurface* target) {
    if (target && image) image->AlphaBltAll(target, Left(), Top(), DM_BLEND, static_cast<uint32_t>(Level()));
}

void ShowExitPicture() {
    AddObject(new CExit, nullptr);
}
