/*
 * Shows a tall two-part chart that slides in from the left, with buttons for the events already
 * met and a pulsing highlight. CreateButtons starts the slide, Update moves the state from
 * SLIDING_IN to OPEN, and Close starts the way back to CLOSED. The scroll offset lives in the
 * settings, so a change there takes effect when Refresh recomputes y. Draw reuses a cached copy of
 * the open page, which has to be marked invalid whenever the page moves.
 */
#include "menu/event_sheet.h"

#include <cstdio>

#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/rect.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"

namespace {

enum { FULL_ALPHA = 256, REDRAW_ALL = 3 };

int StripBottom() {
    return g_system.screenHeight - g_system.barSize - CEventSheet::MARGIN;
}

// The chart's button entries, one per record.
int ButtonId(int record) {
    return g_system.eventSheetButtonBase + record;
}

}  // namespace

void CEventSheet::Create(ObjectParams*) {
    layer = LAYER;
    x = CLOSED_X;
    y = TOP - g_config.eventSheetScroll;
    state = CLOSED;
    cacheValid = 0;
    pageHeight = 0;
    if (!g_surfaceManager) return;
    for (int i = 0; i < 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "EventSheet%02d.png", i + 1);
        pages[i] = g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE);
        if (pages[i]) pageHeight += pages[i]->GetHeight();
    }
    cursor = g_surfaceManager->LoadFromPack(g_systemPack, "EventSheetCursor.bmp", SK_TEXTURE);
    // The cache has the size of the strip copied in Draw: the 70 is TOP plus MARGIN, 35 each, so
    // its height equals StripBottom() minus TOP.
    const int w = g_system.screenWidth - g_system.barSize, h = g_system.screenHeight - g_system.barSize - 70;
    if (w > 0 && h > 0) cache = g_surfaceManager->Create(w, h, SK_TEXTURE);
    // Held while the chart lives, so that its buttons find the animation in the cache.
    if (g_animeManager) anime = g_animeManager->Get(g_systemPack, "EventSheetButton.ani", SK_TEXTURE);
}

void CEventSheet::Release() {
    if (g_surfaceManager) {
        for (CSurface* page : pages)
            if (page) g_surfaceManager->Release(page);
        if (cursor) g_surfaceManager->Release(cursor);
        if (cache) g_surfaceManager->Release(cache);
    }
    pages[0] = pages[1] = cursor = cache = nullptr;
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
}

void CEventSheet::CreateButtons(int g) {
    group = g;
    state = SLIDING_IN;
    cursorPulse = 0;
    cursorStep = PULSE_STEP;
    for (int i = 0; i < g_tableRecords[TABLE_EVENTSHEET] && i < g_system.eventSheetCount; ++i) {
        const EventSheetRecord& record = g_eventSheetTable[i];
        // A missing state table or an event index out of range counts as state 0, which gets no
        // button.
        const int st = g_eventStates && record.event >= 0 && record.event < g_system.eventCount
                           ? g_eventStates[record.event]
                           : 0;
        ButtonEntry* entry = GetButton(ButtonId(i));
        if (st == 0 || !entry || !g_buttonObjects) continue;
        entry->cellNormal = st == 1 ? record.cellState1 : record.cellOther;
        ObjectParams p;
        p.word[ObjectParams::WORD_LAYER] = BUTTON_LAYER;
        p.word[ObjectParams::WORD_ID] = ButtonId(i);
        p.parent = this;
        g_buttonObjects[ButtonId(i)] = AddObject(new CButton, &p);
    }
    PlaySystemSound(SYSSE_MENU);
}

void CEventSheet::Close() {
    state = SLIDING_OUT;
    if (!g_buttonObjects) return;
    // Walks all the chart's slots, not just the filled ones, and empties each so that no pointer
    // to a killed button remains.
    for (int i = 0; i < g_system.eventSheetCount; ++i) {
        CObject*& button = g_buttonObjects[ButtonId(i)];
        if (button) button->Kill();
        button = nullptr;
    }
}

void CEventSheet::Refresh() {
    y = TOP - g_config.eventSheetScroll;
    cacheValid = 0;
}

void CEventSheet::Update() {
    switch (state) {
        case SLIDING_IN:
            // From -48 in steps of 6 the slide takes 8 updates; with instantSlides it ends in the
            // first one.
            x = g_config.instantSlides ? 0 : x + SLIDE;
            if (x >= 0) {
                x = 0;
                cacheValid = 0;
                state = OPEN;
                g_redraw |= REDRAW_ALL;
            }
            break;
        case OPEN:
            cursorPulse += cursorStep;
            // The step turns round at both ends, so the pulse runs 0, 2, up to 128 and back down
            // to 0.
            if (cursorPulse <= 0 || cursorPulse >= PULSE_LIMIT) cursorStep = -cursorStep;
            break;
        case SLIDING_OUT:
            x = g_config.instantSlides ? CLOSED_X : x - SLIDE;
            if (x <= CLOSED_X) {
                x = CLOSED_X;
                state = CLOSED;
                g_redraw |= REDRAW_ALL;
            }
            break;
        default:
            break;
    }
    // Ties the fade to the slide: x = -48 gives 0, x = -24 gives -128 + 256 = 128, and x = 0 gives
    // 256.
    alpha = x * FULL_ALPHA / -CLOSED_X + FULL_ALPHA;
}

int CEventSheet::GroupRowY() const {
    const EventGroupRecord* record = TableRecord(g_eventGroupTable, TABLE_EVENTGROUP, group);
    return record ? record->values[0] : 0;
}

void CEventSheet::DrawPages(CSurface* target, uint32_t mode, uint32_t param) {
    const int firstHeight = pages[0] ? pages[0]->GetHeight() : 0;
    if (mode == DM_COPY) {
        if (pages[0]) pages[0]->BltAll(target, x, y, DM_COPY, param);
        if (pages[1]) pages[1]->BltAll(target, x, y + firstHeight, DM_COPY, param);
    } else {
        if (pages[0]) pages[0]->AlphaBltAll(target, x, y, mode, param);
        if (pages[1]) pages[1]->AlphaBltAll(target, x, y + firstHeight, mode, param);
    }
}

void CEventSheet::Draw(CSurface* target) {
    if (!target || state == CLOSED) return;
    target->SetClipRect(0, TOP, g_system.screenWidth, StripBottom());
    if (state == SLIDING_IN || state == SLIDING_OUT) {
        DrawPages(target, DM_BLEND, static_cast<uint32_t>(alpha < 0 ? 0 : alpha));
    } else {
        // A pending redraw, Direct3D or a missing cache draws the pages directly and leaves the
        // cache and its flag as they are.
        if (g_redraw || g_config.useDirect3D || !cache) {
            DrawPages(target, DM_COPY, FULL_ALPHA);
        } else if (cacheValid) {
            cache->BltAll(target, 0, TOP, DM_COPY, FULL_ALPHA);
        } else {
            DrawPages(target, DM_COPY, FULL_ALPHA);
            const Rect strip = MakeRect(0, TOP, g_system.screenWidth - g_system.barSize, StripBottom());
            // Copies the strip from the screen into the cache before the highlight is added; taken
            // later, the copy would contain the highlight, and the pulse would be added on top of
            // it in later frames.
            target->Blt(cache, 0, 0, strip, DM_COPY, FULL_ALPHA);
            cacheValid = 1;
        }
        if (cursor) cursor->BltAll(target, 0, y + GroupRowY(), DM_ADD, static_cast<uint32_t>(cursorPulse));
    }
    // Widens the clip to the whole screen again, so that the strip's limits do not cut what is
    // drawn next on this target.
    target->SetClipRect(0, 0, g_system.screenWidth, g_system.screenHeight);
}
