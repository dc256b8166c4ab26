/*
 * Runs the bar as a small state machine: Create composes the track and thumb pictures once, Update
 * advances the slide and recomputes the thumb rectangle from position, page and total, and Draw
 * blends the pictures while sliding or copies them once shown. SetScrollPos and DragThumb change
 * only position, so the rectangle that Draw and HitTestThumb read follows at the next Update.
 * CloseScrollAndTitle and Release both clear the shared slots, g_scrollBar and button 0, that may
 * point at the bar.
 */
#include "menu/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/title_bar.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

CScrollBar* g_scrollBar = nullptr;

// Close only starts the movement out, so both objects can live on for some frames. Clearing the
// slots at once keeps others from reaching them meanwhile and frees the slots for the next list.
void CloseScrollAndTitle() {
    if (g_scrollBar) g_scrollBar->Close();
    g_scrollBar = nullptr;
    if (g_buttonObjects && g_system.buttonCount > 0) g_buttonObjects[0] = nullptr;
    if (g_titleBar) g_titleBar->Close();
    g_titleBar = nullptr;
}

// The list's bar goes with the object manager at shutdown too, and then leaves no stale slot.
CScrollBar::~CScrollBar() {
    // A newer bar may already hold the slot, so it is cleared only while it still points here.
    if (g_scrollBar == this) g_scrollBar = nullptr;
}

namespace {

enum { WORD_POSITION = 9, WORD_PAGE = 10, WORD_TOTAL = 11 };
// The bar's animations: the track's caps and middle, the thumb's, and the arrow highlights.
enum { TRACK_TOP = 0, THUMB_TOP = 3, ARROW_UP = 6, ARROW_DOWN = 7 };
// The save bar's arrow buttons, beside which the highlights pulse.
enum { BUTTON_ARROW_UP = 12, BUTTON_ARROW_DOWN = 23 };
enum { ARROW_PULSE_LIMIT = 128, ARROW_STEP = 4 };
// Pixels the bar travels per step of its slide, and where the thumb stands once shown.
enum { SLIDE_PIXELS = 5, HIT_SLIDE_PIXELS = 4, SHOWN_THUMB_SHIFT = 30 };

CAnime* BarAnime() {
    return g_systemAnimes[SYSANIME_SCROLLBAR];
}

int CellHeight(CAnime* anime, int animation) {
    CSprite* sprite = anime->GetSprite(animation, 0);
    return sprite ? sprite->GetHeight() : 0;
}

// Track height times item count can pass the int range, so callers compute in 64 bits and the
// result is held to that range before narrowing.
int Clamp64(int64_t v) {
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

}  // namespace

void CScrollBar::Create(ObjectParams* params) {
    if (!params) return;
    layer = LAYER_WIDGET;
    id = 0;  // the scroll bar is always entry 0
    left = params->word[ObjectParams::WORD_X];
    top = params->word[ObjectParams::WORD_Y];
    right = params->word[ObjectParams::WORD_WIDTH];
    bottom = params->word[ObjectParams::WORD_HEIGHT];
    x = left;
    y = top;
    barWidth = right - left;
    trackHeight = bottom - top;
    state = SLIDING_IN;
    value = 0;
    step = 1;
    arrowPulse = 0;
    arrowStep = ARROW_STEP;
    position = params->word[WORD_POSITION];
    page = params->word[WORD_PAGE];
    total = params->word[WORD_TOTAL];
    // With page held to total first, total - page cannot be negative, so the two clamps below
    // leave position in range: 109 items by 10 allow at most 99.
    page = std::min(page, total);
    position = std::max(position, 0);
    position = std::min(position, total - page);
    image = Compose(TRACK_TOP, trackHeight);
    // A list of no items shows a thumb over the whole track, as one that fits on a page.
    const int thumbHeight = total > 0 ? Clamp64(int64_t(page) * trackHeight / total + 1) : trackHeight + 1;
    // With 109 items, a page of 10 and a track of 400 pixels the height is 4000 / 109 + 1 = 37.
    thumbImage = Compose(THUMB_TOP, thumbHeight);
    // Uses up the one-frame delay in step and gives the thumb its rectangle before the first Draw.
    Update();
}

// Returns null when the animation, the surface manager or a positive size is missing; Draw then
// skips that picture.
CSurface* CScrollBar::Compose(int first, int height) {
    CAnime* anime = BarAnime();
    const int width = g_system.barSize;
    if (!anime || !g_surfaceManager || width <= 0 || height <= 0) return nullptr;
    CSurface* surface = g_surfaceManager->Create(width, height, SK_TEXTURE);
    if (!surface) return nullptr;
    anime->Draw(surface, 0, 0, first, 0, DM_COPY, 256);
    const int middle = CellHeight(anime, first + 1);
    const int end = height - CellHeight(anime, first + 2);
    // A middle piece of no height would never fill the track.
    if (middle > 0) {
        // The last tile may run past `end`, so the lower cap is drawn after the tiles, over the
        // overrun.
        for (int ty = CellHeight(anime, first); ty < end; ty += middle)
            anime->Draw(surface, 0, ty, first + 1, 0, DM_COPY, 256);
    }
    anime->Draw(surface, 0, end, first + 2, 0, DM_COPY, 256);
    return surface;
}

void CScrollBar::Release() {
    if (g_surfaceManager) {
        g_surfaceManager->Release(image);
        g_surfaceManager->Release(thumbImage);
    }
    image = nullptr;
    thumbImage = nullptr;
    // A bar that goes without being closed (the objects taken down at shutdown) leaves no slot behind.
    if (g_scrollBar == this) g_scrollBar = nullptr;
    if (g_buttonObjects && g_system.buttonCount > 0 && g_buttonObjects[0] == this)
        g_buttonObjects[0] = nullptr;
}

void CScrollBar::PlaceThumb() {
    thumbLeft = left;
    thumbRight = right;
    if (total <= 0) {
        thumbTop = top;
        thumbBottom = top + trackHeight + 1;
        return;
    }
    // Both edges are scaled separately from the item numbers: with a track of 400, 109 items, a
    // page of 10 and position 50, the thumb runs from top + 183 to top + 221.
    thumbTop = Clamp64(int64_t(trackHeight) * position / total + top);
    thumbBottom = Clamp64(int64_t(page + position) * trackHeight / total + top + 1);
}

void CScrollBar::Update() {
    const bool instant = g_config.instantSlides != 0;
    switch (state) {
        case SLIDING_IN:
            if (step > 0) {
                --step;
            } else {
                value = instant ? SLIDE_FULL : value + 1;
                if (value >= SLIDE_FULL) {
                    value = SLIDE_FULL;
                    state = SHOWN;
                }
            }
            break;
        case SHOWN:
            arrowPulse += arrowStep;
            // The step turns at either bound, so the pulse climbs from 0 to 128 by 4 and falls
            // back, 32 updates each way.
            if (arrowPulse <= 0 || arrowPulse >= ARROW_PULSE_LIMIT) arrowStep = -arrowStep;
            break;
        case SLIDING_OUT:
            if (step > 0) --step;
            // Counts down from whatever value was reached, so a bar closed during its slide in
            // turns back from there.
            value = instant ? 0 : value - 1;
            if (value <= 0) {
                value = 0;
                Kill();
            }
            break;
        default:
            break;
    }
    PlaceThumb();
}

// The highlight follows the button's live position, so without the button nothing is drawn. The
// caller must have checked BarAnime, which is used here unconditionally.
void CScrollBar::DrawArrow(CSurface* target, int animation, int buttonId) {
    CObject* button = g_buttonObjects && GetButton(buttonId) ? g_buttonObjects[buttonId] : nullptr;
    if (!button) return;
    BarAnime()->DrawAlpha(target, button->GetX(), button->GetY(), animation, 0, DM_BLEND,
                          static_cast<uint32_t>(arrowPulse));
}

void CScrollBar::Draw(CSurface* target) {
    if (!target) return;
    const int bar = g_system.barSize;
    if (state == SHOWN) {
        if (image) image->AlphaBltAll(target, left, top, DM_COPY, 256);
        if (thumbImage)
            thumbImage->AlphaBltAll(target, thumbLeft - SHOWN_THUMB_SHIFT + bar, thumbTop, DM_COPY, 256);
        if (!BarAnime()) return;
        if (position > 0) DrawArrow(target, ARROW_UP, BUTTON_ARROW_UP);
        if (position < total - page) DrawArrow(target, ARROW_DOWN, BUTTON_ARROW_DOWN);
        return;
    }
    // The picture fades as it moves: value 1 gives level 51 and value 5 gives 256, the offset
    // shrinking by 5 pixels a step.
    const uint32_t level = static_cast<uint32_t>(value * 256 / 5);
    const int shift = bar - SLIDE_PIXELS * value;
    if (image) image->AlphaBltAll(target, left + shift, top, DM_BLEND, level);
    if (thumbImage) thumbImage->AlphaBltAll(target, thumbLeft + shift, thumbTop, DM_BLEND, level);
}

void CScrollBar::Close() {
    state = SLIDING_OUT;
    step = 1;
}

int CScrollBar::HitTest(int px, int py) {
    const int shift = g_system.barSize - HIT_SLIDE_PIXELS * value;
    return px >= left + shift && px < right + shift && py >= top && py < bottom ? 1 : 0;
}

void CScrollBar::SetScrollPos(int p) {
    position = std::max(std::min(p, total - page), 0);
}

void CScrollBar::DragThumb(int pointerDelta, int startPosition) {
    // A track of no height gives the pointer nothing to move along.
    if (trackHeight <= 0) {
        SetScrollPos(startPosition);
        return;
    }
    // The delta counts from the start of the drag, so rounding does not build up over calls: 40
    // pixels on a track of 400 with 109 items move the list by 10.
    SetScrollPos(Clamp64(int64_t(pointerDelta) * total / trackHeight + startPosition));
}

// Judges by the rectangle of the last Update; thumbBottom itself still counts as on the thumb.
int CScrollBar::HitTestThumb(int px, int py) {
    if (py < thumbTop) return ABOVE_THUMB;
    return py <= thumbBottom ? ON_THUMB : BELOW_THUMB;
}
