/*
 * Turns one entry of the button table into a live object and animates, draws and hit tests it.
 * Create calls Place to fix the position against the parent, then fetches the cells. Each Update
 * advances the glow that Draw lays over the picture once the parent is opaque. Close merely
 * changes the state; the kill comes from a later Update, when the parent's alpha is down to 0.
 * AddDrawState repeats the choices Draw makes, so the two have to change together.
 */
#include "menu/button.h"

#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "scene/core/scene.h"

namespace {

enum { STRIP_TOP = 35, STRIP_MARGIN = 35, FULL_ALPHA = 256 };

// The product is taken in 64 bits, so a large channel value cannot overflow before the division.
uint32_t Scaled(int v, int32_t channel) {
    return static_cast<uint32_t>(int64_t(v) * channel / 255) & 0xFFu;
}

}  // namespace

// ---- HoverGlow

void HoverGlow::Update(int* level, int* pulse, int* pulseStep, int hovered, int pulseLimit) {
    // Six frames of 32 fill the level to 192, and the pulse starts after that. With a limit of 192
    // it climbs by 4 to 192, turns, falls to 0 and turns again, so level - pulse swings between
    // 192 and 0.
    if (hovered) {
        if (*level < FULL) {
            *level += RISE;
        } else {
            *pulse += *pulseStep;
            if (*pulse <= 0 || *pulse >= pulseLimit) *pulseStep = -*pulseStep;
        }
    } else if (*level > 0) {
        *level -= RISE;
    }
}

uint32_t HoverGlow::Colour(int level, int pulse) {
    const int v = level - pulse;
    const int32_t* c = g_system.highlightColour;
    return Scaled(v, c[0]) << 16 | Scaled(v, c[1]) << 8 | Scaled(v, c[2]);
}

// ---- CButton

ButtonEntry* CButton::Entry() const {
    return GetButton(id);
}

// x includes the parent's position at this moment, and parentX remembers it so that GetX can take
// it out again. With the parent at -48 and an entry x of 100, x is 52; once the parent stands at
// 0, GetX gives 0 + 52 + 48 = 100.
void CButton::Place(int entryId, CObject* owner) {
    id = entryId;
    parent = owner;
    hovered = 0;
    pulse = 0;
    glowColour = 0;
    const ButtonEntry* e = Entry();
    parentX = parent ? parent->GetX() : 0;
    parentY = parent ? parent->GetY() : 0;
    offsetX = e ? e->x : 0;
    offsetY = e ? e->y : 0;
    x = parentX + offsetX;
    y = parentY + offsetY;
    animeRow = e ? e->cellNormal : -1;
    animeTick = 0;
}

void CButton::Create(ObjectParams* params) {
    if (!params) return;
    layer = params->word[ObjectParams::WORD_LAYER];
    Place(params->word[ObjectParams::WORD_ID], params->parent);
    const ButtonEntry* e = Entry();
    if (!e) return;
    cellOff = e->cellOff;
    cellHover = e->cellHover;
    if (g_animeManager && e->ani[0]) anime = g_animeManager->Get(g_systemPack, e->ani, SK_TEXTURE);
}

void CButton::Release() {
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
}

void CButton::Update() {
    if (state == LIVE) {
        HoverGlow::Update(&value, &pulse, &pulseStep, hovered, HoverGlow::PULSE_LIMIT);
        glowColour = HoverGlow::Colour(value, pulse);
    } else if (ParentAlpha() <= 0) {
        Kill();
    }
}

// No parent counts as fully faded, so a closing button without one dies on its next update.
int CButton::ParentAlpha() const {
    return parent ? parent->alpha : 0;
}

void CButton::ClipToStrip(CSurface* target) {
    target->SetClipRect(0, STRIP_TOP, g_system.screenWidth,
                        g_system.screenHeight - g_system.barSize - STRIP_MARGIN);
}

void CButton::Unclip(CSurface* target) {
    target->SetClipRect(0, 0, g_system.screenWidth, g_system.screenHeight);
}

bool CButton::InStrip(int px, int py) {
    return px >= 0 && px < g_system.screenWidth && py >= g_system.barSize &&
           py < g_system.screenHeight - g_system.barSize - STRIP_MARGIN;
}

bool CButton::OnScreen(int px, int py) {
    return px >= 0 && px < g_system.screenWidth && py >= 0 && py < g_system.screenHeight;
}

void CButton::Draw(CSurface* target) {
    const ButtonEntry* e = Entry();
    if (!target || !anime || !e) return;
    const bool clipped = (e->kind & (BTN_CONFIG | BTN_EVENTSHEET)) != 0;
    if (clipped) ClipToStrip(target);
    int cell = animeRow;
    // The setting is read afresh at each draw, so a switch changes its look without being told.
    if (cellOff >= 0 && e->target && *e->target != e->value) cell = cellOff;
    const int sx = GetX(), sy = GetY();
    const int parentAlpha = ParentAlpha();
    // While the parent fades, one blended cell is drawn and the glow is left out.
    if (parentAlpha < FULL_ALPHA) {
        if (cell >= 0)
            anime->DrawAlpha(target, sx, sy, cell, 0, DM_BLEND, static_cast<uint32_t>(parentAlpha));
    } else {
        if (cell >= 0) anime->DrawAlpha(target, sx, sy, cell, 0, DM_COPY, 256);
        if (cellHover >= 0)
            anime->DrawAlpha(target, sx, sy, cellHover, 0, DM_BLEND, static_cast<uint32_t>(value - pulse));
        else if (cell >= 0)
            anime->DrawAlpha(target, sx, sy, cell, 0, DM_ADDCOLOR, glowColour);
    }
    if (clipped) Unclip(target);
}

bool CButton::AddDrawState(DrawState& out) {
    // The values below describe CButton::Draw, so an object of a derived class is turned away.
    if (typeid(*this) != typeid(CButton)) return false;
    const ButtonEntry* e = Entry();
    out.Add(anime);
    out.Add(e);
    if (!anime || !e) return true;
    out.Add((e->kind & (BTN_CONFIG | BTN_EVENTSHEET)) != 0);
    int cell = animeRow;
    if (cellOff >= 0 && e->target && *e->target != e->value) cell = cellOff;
    out.Add(cell);
    out.Add(GetX());
    out.Add(GetY());
    const int parentAlpha = ParentAlpha();
    out.Add(parentAlpha);
    // Draw ignores the glow at this alpha, so it is left out here too.
    if (parentAlpha < FULL_ALPHA) return true;
    out.Add(cellHover);
    if (cellHover >= 0)
        out.Add(value - pulse);
    else
        out.Add(glowColour);
    return true;
}

void CButton::Close() {
    state = CLOSING;
}

void CButton::OnMouseEnter() {
    hovered = 1;
    pulse = 0;
    pulseStep = HoverGlow::STEP;
}

void CButton::OnMouseLeave() {
    hovered = 0;
    // The falling level no longer moves the pulse, so a pulse left standing would soon exceed it
    // and make level - pulse negative.
    pulse = 0;
}

int CButton::HitTest(int px, int py) {
    const ButtonEntry* e = Entry();
    // An entry whose picture could not be loaded shows nothing, so nothing of it can be hit.
    if (!anime || !e) return 0;
    if (e->kind == BTN_CONFIG ? !InStrip(px, py) : !OnScreen(px, py)) return 0;
    const int cell = cellHover >= 0 ? cellHover : animeRow;
    // The cell is tested at its creation position, so the point is moved back by the distance the
    // parent has travelled since.
    return anime->HitTestCell(px - GetX() + x, py - GetY() + y, x, y, cell, 0);
}

int CButton::GetX() {
    return parent ? parent->GetX() + x - parentX : x;
}

int CButton::GetY() {
    return parent ? parent->GetY() + y - parentY : y;
}
