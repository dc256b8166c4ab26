/*
 * Builds a chip that describes one event and draws it with the chip's fade. Create does nearly all
 * the work in a fixed order: it looks up the record, measures the two optional texts, derives the
 * box from their heights, and then renders title, kind line and texts into one picture. Draw
 * merely blends that finished picture over the base chip, and Release gives it back before the
 * base class cleans up.
 */
#include "menu/event_info.h"

#include <cstring>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

enum { EVENT_MARGIN = 10, EVENT_WIDTH = 340, EVENT_BASE_HEIGHT = 60, EVENT_CHARS = 8 };
enum : uint32_t {
    TITLE_COLOUR = 0xFFFF00,
    TEXT_COLOUR = 0x00FFFF,
    TEXT2_COLOUR = 0xFFFFFF,
    RULE = 0xFFFFFFFF
};

void Rule(CSurface* surface, int width, int y) {
    if (surface) surface->HLine(8, width - 8, y, RULE, DM_COPY, 256);
}

}  // namespace

std::string EventKindLine(const EventRecord& event) {
    const Edition& edition = GetEdition();
    std::string line = edition.EventKind(event.kind);
    if (event.chars[0] < 0) return line;
    line += edition.Char(CHAR_PAREN_OPEN);
    bool first = true;
    // The first negative entry ends the character list, even before EVENT_CHARS; an id without a
    // record is skipped and adds no separator.
    for (int i = 0; i < EVENT_CHARS && event.chars[i] >= 0; ++i) {
        const CharRecord* who = TableRecord(g_charTable, TABLE_CHAR, event.chars[i]);
        if (!who) continue;
        if (!first) line += edition.Char(CHAR_SEPARATOR);
        // The length is bounded by the array because a name that fills it completely has no
        // terminating zero.
        line.append(who->name, strnlen(who->name, sizeof who->name));
        first = false;
    }
    line += edition.Char(CHAR_PAREN_CLOSE);
    return line;
}

uint32_t EventKindColour(int kind) {
    static const uint32_t colours[] = {0xFFFFFF, 0xFF2020, 0x00FF00, 0x4040FF, 0xFF6000,
                                       0xFF6000, 0xFF6000, 0xFF6000, 0xFF6000};
    return kind >= 0 && kind < static_cast<int>(sizeof colours / sizeof colours[0]) ? colours[kind]
                                                                                    : 0xFFFFFF;
}

void CEventInfo::Create(ObjectParams* params) {
    // Its layer stays the default one.
    if (params) {
        id = params->word[ObjectParams::WORD_ID];
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
    }
    StartFade();
    const EventRecord* event = TableRecord(g_eventTable, TABLE_EVENT, id);
    if (!event) {
        // No such event: nothing to show.
        Kill();
        return;
    }
    const int screenW = g_system.screenWidth, screenH = g_system.screenHeight;
    // The box is centred on x and then pushed inside the margins, the right one last. On a screen
    // 800 wide, x = 780 gives 610 to 950, which becomes 450 to 790.
    left = x - EVENT_WIDTH / 2;
    if (left < EVENT_MARGIN) left = EVENT_MARGIN;
    right = left + EVENT_WIDTH;
    if (right > screenW - EVENT_MARGIN) {
        right = screenW - EVENT_MARGIN;
        left = right - EVENT_WIDTH;
    }
    w = right - left;

    h = EVENT_BASE_HEIGHT;
    CString* textA = nullptr;
    CString* textB = nullptr;
    // The texts are laid out at y 0 first because the box height depends on their bottoms; they
    // are moved to their final place and drawn once the picture exists.
    if (event->text[0]) {
        textA = MakeText(0, 0, TEXT_COLOUR, TS_CENTRED, w, event->text);
        h += textA->GetBottom() + 5;
    }
    if (event->text2[0]) {
        textB = MakeText(0, 0, TEXT2_COLOUR, TS_CENTRED, w, event->text2);
        h += textB->GetBottom() + 5;
    }
    int py = y;
    // Placing the chip above the point needs the final height, so this has to follow both text
    // measurements.
    if (params && params->word[EVENT_INFO_WORD_ABOVE] == 1) py -= h;
    top = py;
    if (top < EVENT_MARGIN) top = EVENT_MARGIN;
    bottom = top + h;
    if (bottom > screenH - EVENT_MARGIN) {
        bottom = screenH - EVENT_MARGIN;
        top = bottom - h;
    }
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
    RenderBox();
    if (g_surfaceManager && w > 0 && h > 0 && h <= CSurface::MAX_SIDE)
        info = g_surfaceManager->Create(w, h, SK_TEXTURE);
    if (info) info->Clear();

    CString* title = MakeText(0, 7, TITLE_COLOUR, TS_CENTRED, w, event->title);
    title->DrawCharsNoOffset(info);
    DropText(title);
    Rule(info, w, 30);
    kindLine = EventKindLine(*event);
    CString* kind = MakeText(0, 34, EventKindColour(event->kind), TS_CENTRED, w, kindLine.c_str());
    kind->DrawCharsNoOffset(info);
    DropText(kind);

    // Without the first text, 56 puts the second one's rule at 58 and its text at 61, just where
    // the first would have been.
    int next = 56;
    if (textA) {
        Rule(info, w, 58);
        textA->SetPosition(0, 61);
        textA->DrawCharsNoOffset(info);
        next = textA->GetBottom() + 61;
        DropText(textA);
    }
    if (textB) {
        Rule(info, w, next + 2);
        textB->SetPosition(0, next + 5);
        textB->DrawCharsNoOffset(info);
        DropText(textB);
    }
}

void CEventInfo::Release() {
    if (info && g_surfaceManager) g_surfaceManager->Release(info);
    info = nullptr;
    CHelpChip::Release();
}

void CEventInfo::Draw(CSurface* target) {
    CHelpChip::Draw(target);
    // Nothing is drawn before the fade has a value or once the state is past EASE_HIDING.
    if (!target || value == 0 || state > EASE_HIDING) return;
    const int level = state == EASE_SHOWN ? 256 : EaseLevel(256);
    DrawShadowed(target, info, left, top, level);
}

void CEventInfo::Close() {
    EaseClose(CHIP_EASE, false);
}
