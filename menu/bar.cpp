#include "menu/bar.h"

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "scene/core/controller.h"
#include "scene/core/scene.h"

int CBar::HiddenLine() const {
    switch (edge) {
        case EDGE_BOTTOM:
            return g_system.screenHeight;
        case EDGE_RIGHT:
            return g_system.screenWidth;
        default:
            return -g_system.barSize;
    }
}

int CBar::ShownLine() const {
    switch (edge) {
        case EDGE_BOTTOM:
            return g_system.screenHeight - g_system.barSize;
        case EDGE_RIGHT:
            return g_system.screenWidth - g_system.barSize;
        default:
            return 0;
    }
}

void CBar::Slide() {
    const int target = state == SHOWN ? ShownLine() : HiddenLine();
    int& pos = edge == EDGE_BOTTOM || edge == EDGE_TOP ? y : x;
    if (g_config.instantSlides) pos = target;
    // Each state moves its own way only, one step while the bar has not reached its line: a travel
    // that is not a multiple of the step ends a few pixels beyond the line and rests there, where a
    // step back would only overshoot the other way on the next frame.
    // The bottom and right bars show towards the smaller coordinate, the top and left bars hide so.
    const bool shownIsLess = edge == EDGE_BOTTOM || edge == EDGE_RIGHT;
    const bool towardsLess = (state == SHOWN) == shownIsLess;
    if (towardsLess && pos > target)
        pos -= SLIDE_PIXELS;
    else if (!towardsLess && pos < target)
        pos += SLIDE_PIXELS;
    // The fade follows the distance travelled. The bottom and right bars count it from the shown line
    // (a negative distance truncates toward zero, one level above a count from the hidden line); the
    // few pixels beyond a line must not take the alpha outside its range.
    const int size = g_system.barSize;
    int a = 0;
    if (size > 0) {
        if (edge == EDGE_BOTTOM || edge == EDGE_RIGHT)
            a = (ShownLine() - pos) * FULL_ALPHA / size + FULL_ALPHA;
        else
            a = (pos - HiddenLine()) * FULL_ALPHA / size;
    } else {
        a = state == SHOWN ? FULL_ALPHA : 0;
    }
    alpha = a < 0 ? 0 : a > FULL_ALPHA ? FULL_ALPHA : a;
}

void CBar::LoadPicture(const char* name) {
    if (g_surfaceManager) image = g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE);
}

void CBar::Release() {
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

void CBar::Draw(CSurface* target) {
    if (target && image) image->AlphaBltAll(target, x, y, DM_BLEND, static_cast<uint32_t>(alpha));
}

void CBar::AddBarState(DrawState& out) {
    out.Add(image);
    if (!image) return;
    out.Add(x);
    out.Add(y);
    out.Add(alpha);
}

CObject* CBar::AddButton(CObject* button, int entryId, int buttonLayer, int word9, int word10) {
    // An entry that names no animation has no control: nothing to show, to hit or to focus.
    const ButtonEntry* entry = GetButton(entryId);
    if (!entry || !entry->ani[0]) {
        delete button;
        return nullptr;
    }
    ObjectParams params;
    params.word[ObjectParams::WORD_LAYER] = buttonLayer;
    params.word[ObjectParams::WORD_ID] = entryId;
    params.word[9] = word9;
    params.word[10] = word10;
    params.parent = this;
    CObject* live = ::AddObject(button, &params);
    if (live && g_buttonObjects && entryId >= 0 && entryId < g_system.buttonCount)
        g_buttonObjects[entryId] = live;
    return live;
}

void CBar::DropFocusWhenHidden(int kinds) {
    if (state != HIDDEN || Along() < HiddenLine() || !g_controller) return;
    CObject* focus = g_controller->Focus();
    if (!focus || !g_buttonObjects || focus->id < 0 || focus->id >= g_system.buttonCount) return;
    if (g_buttonObjects[focus->id] != focus) return;
    const ButtonEntry* e = GetButton(focus->id);
    if (e && (e->kind & kinds)) g_controller->ClearFocus();
}
