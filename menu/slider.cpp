#include "menu/slider.h"

#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "scene/core/controller.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

namespace {

// The settings page slides in from x -48 to 0; its sliders fade with the distance.
enum { PAGE_SLIDE = 48 };
// The parent page's states in which the knob is drawn: sliding in or out, and open.
enum { PAGE_OPENING = 1, PAGE_OPEN = 2, PAGE_CLOSING = 3 };
// The hit area around the track, and where the key arrows stand from the knob.
enum { HIT_MARGIN_X = 6, HIT_MARGIN_Y = 12, ARROW_GAP = 24 };
// The controller's slider drag by the left and right keys.
enum { DRAG_BY_KEYS = 2 };
enum { ARROW_LEFT = 1, ARROW_RIGHT = 2 };

CAnime* KnobAnime() {
    return g_systemAnimes[SYSANIME_SLIDER];
}

}  // namespace

void CSlider::Create(ObjectParams* params) {
    if (!params) return;
    layer = LAYER_WIDGET;
    Place(params->word[ObjectParams::WORD_ID], params->parent);
    const ButtonEntry* e = Entry();
    width = e ? e->cellHover : 0;
    cellOff = cellHover = -1;
    total = params->word[10];
    SetValue(params->word[9]);
}

void CSlider::SetValue(int v) {
    if (v > total) v = total;
    if (v < 0) v = 0;
    value = v;
}

void CSlider::SetFromPointerX(int px) {
    if (total <= 0) {
        value = 0;
        return;
    }
    // A track of no length has no step under any pointer.
    if (width <= 0) return;
    const int64_t along = int64_t(px) - GetX() + (width / total) / 2;
    const int64_t v = along * total / width;
    SetValue(v > total ? total : v < 0 ? 0 : static_cast<int>(v));
}

int CSlider::KnobX() {
    if (total <= 0) return GetX();
    return GetX() + static_cast<int>(int64_t(width) * value / total);
}

void CSlider::Update() {
    if (state == LIVE) {
        int& level = CObject::value;
        HoverGlow::Update(&level, &pulse, &pulseStep, hovered, HoverGlow::SLIDER_PULSE_LIMIT);
        glowColour = HoverGlow::Colour(level, pulse);
    } else if (ParentAlpha() <= 0) {
        Kill();
    }
}

void CSlider::Close() {
    state = CLOSING;
}

void CSlider::DrawKnob(CSurface* target, int level) {
    KnobAnime()->DrawAlpha(target, KnobX(), GetY(), animeRow, 0, DM_BLEND, static_cast<uint32_t>(level));
}

// The knob at full level with its glow, and the arrows while the keys drag it.
void CSlider::DrawLit(CSurface* target) {
    CAnime* knob = KnobAnime();
    const int kx = KnobX(), sy = GetY();
    knob->DrawAlpha(target, kx, sy, animeRow, 0, DM_COPY, 256);
    knob->DrawAlpha(target, kx, sy, animeRow, 0, DM_ADDCOLOR, glowColour);
    if (!g_controller || g_controller->SliderDrag() != DRAG_BY_KEYS) return;
    const uint32_t level = static_cast<uint32_t>(HoverLevel() - pulse / 2);
    knob->DrawAlpha(target, kx - ARROW_GAP - pulse / 32, sy, ARROW_LEFT, 0, DM_BLEND, level);
    knob->DrawAlpha(target, kx + ARROW_GAP + pulse / 32, sy, ARROW_RIGHT, 0, DM_BLEND, level);
}

void CSlider::Draw(CSurface* target) {
    if (!target || !KnobAnime()) return;
    if (id == AUTO_SLIDER_ID) {
        DrawLit(target);
        return;
    }
    if (!parent) return;
    ClipToStrip(target);
    switch (parent->state) {
        case PAGE_OPENING:
        case PAGE_CLOSING:
            DrawKnob(target, parent->GetX() * 256 / PAGE_SLIDE + 256);
            break;
        case PAGE_OPEN:
            DrawLit(target);
            break;
        default:
            break;
    }
    Unclip(target);
}

bool CSlider::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CSlider)) return false;
    if (!KnobAnime()) return true;
    if (id == AUTO_SLIDER_ID) {
        // The lit knob; its arrows pulse while the keys drag it.
        out.Add(KnobAnime());
        out.Add(KnobX());
        out.Add(GetY());
        out.Add(animeRow);
        out.Add(glowColour);
        return !g_controller || g_controller->SliderDrag() != DRAG_BY_KEYS;
    }
    out.Add(parent);
    if (!parent) return true;
    out.Add(parent->state);
    return parent->state != PAGE_OPENING && parent->state != PAGE_CLOSING && parent->state != PAGE_OPEN;
}

int CSlider::HitTest(int px, int py) {
    const ButtonEntry* e = Entry();
    // Without its knob picture the slider shows nothing, so nothing of it can be hit.
    if (!e || !KnobAnime()) return 0;
    if (e->kind == BTN_CONFIGSLIDER ? !InStrip(px, py) : !OnScreen(px, py)) return 0;
    const int sx = GetX(), sy = GetY();
    return px >= sx - HIT_MARGIN_X && px < sx + width + HIT_MARGIN_X && py >= sy - HIT_MARGIN_Y &&
                   py < sy + HIT_MARGIN_Y
               ? 1
               : 0;
}
