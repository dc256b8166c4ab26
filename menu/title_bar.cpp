/*
 * Moves the title strip with an easing step that shrinks by one each update, while value gathers
 * the distance covered. Top and Level both derive from value, so position and fade stay together.
 */
#include "menu/title_bar.h"

#include "engine/anime/anime.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "scene/core/scene.h"

CTitleBar* g_titleBar = nullptr;

void CTitleBar::Create(ObjectParams* params) {
    layer = LAYER;
    step = STEPS;
    total = TOTAL;
    value = 0;
    state = DROPPING;
    animeRow = params ? params->word[ObjectParams::WORD_ID] : 0;
    animeTick = 0;
    // The title animation is one of the shared system animations: nothing to give back.
    anime = g_systemAnimes[SYSANIME_TITLEBAR];
    g_titleBar = this;
}

void CTitleBar::Release() {
    anime = nullptr;
    if (g_titleBar == this) g_titleBar = nullptr;
}

void CTitleBar::Update() {
    if (state == DROPPING) {
        // The steps 8 + 7 + ... + 1 add up to 36, the total, so the strip arrives exactly on the
        // eighth update.
        value += step;
        step -= 1;
        if (g_config.instantSlides) step = 0;
        if (step <= 0) {
            state = SHOWN;
            value = total;
        }
    } else if (state == RISING) {
        value -= step;
        step -= 1;
        if (g_config.instantSlides) step = 0;
        if (step <= 0) Kill();
    }
    const int ticks = anime ? anime->GetTotalTicks(animeRow) : 0;
    animeTick = ticks > 0 && animeTick + 1 < ticks ? animeTick + 1 : 0;
}

int CTitleBar::Top() const {
    if (state == SHOWN || total <= 0) return 0;
    // After the first update value is 8, which gives 8 * 35 / 36 - 35 = -28 here and level 56 in
    // Level.
    return value * DROP / total - DROP;
}

int CTitleBar::Level() const {
    if (state == SHOWN) return FULL_ALPHA;
    return total > 0 ? value * FULL_ALPHA / total : 0;
}

void CTitleBar::Draw(CSurface* target) {
    if (!target || !anime) return;
    anime->DrawAlpha(target, 0, Top(), animeRow, animeTick, DM_BLEND, static_cast<uint32_t>(Level()));
}

void CTitleBar::Close() {
    state = RISING;
    step = STEPS;
    // A strip closed while still dropping starts from the full position too, so the eight steps
    // bring value back to 0.
    value = TOTAL;
    total = TOTAL;
}
