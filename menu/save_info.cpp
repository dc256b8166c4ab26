/*
 * Shows one save slot in a framed box: its picture, title, summary and time, or a notice when the
 * slot is empty. Create does the work once, rendering the texts into the info surface and the
 * picture into image, so later changes to the slot's header do not appear in an open chip. Draw
 * lays both over the frame inherited from CHelpChip, and Release returns them before the base
 * releases its own box.
 */
#include "menu/save_info.h"

#include <cstdio>
#include <cstring>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

enum { SAVE_HALF_WIDTH = 170, SAVE_HEIGHT = 140, SAVE_MARGIN = 8, SAVE_TEXT_WRAP = 180 };
enum : uint32_t {
    TITLE_COLOUR = 0xFFFF00,
    NO_DATA_COLOUR = 0xFF6000,
    HINT_COLOUR = 0x00FFFF,
    RULE = 0xFFFFFFFF
};

}  // namespace

uint32_t SaveSummaryColour(const SaveHeader& header) {
    // A missing colour table or a speaker outside it gives white; the mask keeps only the three
    // colour bytes.
    if (g_charColours && header.saveSpeaker >= 0 && header.saveSpeaker < g_system.charCount)
        return static_cast<uint32_t>(g_charColours[header.saveSpeaker]) & 0xFFFFFF;
    return 0xFFFFFF;
}

const char* SaveTitle(const SaveHeader& header) {
    if (header.saveEvent < 0) return GetEdition().Char(CHAR_DASH);
    const EventRecord* event = TableRecord(g_eventTable, TABLE_EVENT, header.saveEvent);
    return event ? event->title : "";
}

// Does not call the base's Create, so child stays null and the texts exist only as pixels in info.
void CSaveInfo::Create(ObjectParams* params) {
    layer = LAYER_DIALOG;
    if (params) {
        id = params->word[ObjectParams::WORD_ID];
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
    }
    StartFade();
    // Kept 8 pixels inside the screen's sides as well, keeping its width, so that a narrow screen
    // shows it whole; the left side wins on a screen narrower than the chip.
    left = x - SAVE_HALF_WIDTH;
    // On a screen 800 wide with x 700, left starts at 530, its right side would be 870, and left
    // becomes 452 so that the box ends at 792.
    if (left + 2 * SAVE_HALF_WIDTH > g_system.screenWidth - SAVE_MARGIN)
        left = g_system.screenWidth - SAVE_MARGIN - 2 * SAVE_HALF_WIDTH;
    if (left < SAVE_MARGIN) left = SAVE_MARGIN;
    right = left + 2 * SAVE_HALF_WIDTH;
    w = right - left;
    top = y - SAVE_HEIGHT / 2;
    if (top < SAVE_MARGIN) top = SAVE_MARGIN;
    bottom = top + SAVE_HEIGHT;
    if (bottom > g_system.screenHeight - SAVE_MARGIN) {
        bottom = g_system.screenHeight - SAVE_MARGIN;
        // With a height of 600 and y 580, top starts at 510 and bottom at 650; they become 452 and
        // 592.
        top = bottom - SAVE_HEIGHT;
    }
    h = bottom - top;
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
    RenderBox();
    if (g_surfaceManager) {
        image = g_surfaceManager->Create(SAVE_THUMB_WIDTH, SAVE_THUMB_HEIGHT, SK_TEXTURE);
        info = g_surfaceManager->Create(w, h, SK_TEXTURE);
    }
    if (image) image->Clear();
    if (info) {
        info->Clear();
        // The rule parts the title, drawn at y 6, from the summary and the time below it.
        info->HLine(8, w - 8, 30, RULE, DM_COPY, 256);
    }

    const Edition& edition = GetEdition();
    // Each text lives just long enough to be drawn into info.
    auto render = [this](int px, int py, uint32_t colour, int style, int wrap, const char* source) {
        CString* made = MakeText(px, py, colour, style, wrap, source);
        made->DrawCharsNoOffset(info);
        DropText(made);
    };
    // The object's id doubles as the slot number; one outside the table is shown as an empty slot.
    const SaveHeader* header = id >= 0 && id < SAVE_SLOTS ? &g_saveHeaders[id] : nullptr;
    if (!header || SaveSlotEmpty(*header)) {
        if (image && g_surfaceManager && g_systemPack) {
            if (CSurface* none = g_surfaceManager->LoadFromPack(g_systemPack, "NoData.bmp", SK_TEXTURE)) {
                none->BltAll(image, 0, 0, DM_COPY, 256);
                // The loaded picture has been copied into image, so it can go back at once.
                g_surfaceManager->Release(none);
            }
        }
        // Inside the save menu the notice stands lower, and without the hint.
        const bool inMenu = g_mode == GMODE_SAVEMENU;
        render(162, inMenu ? 75 : 55, NO_DATA_COLOUR, TS_HELP, SAVE_TEXT_WRAP, edition.Text(TEXT_NO_DATA));
        if (!inMenu)
            render(166, 86, HINT_COLOUR, TS_HELP, SAVE_TEXT_WRAP,
                   edition.Text(g_mouseActive ? TEXT_SAVE_HINT_MOUSE : TEXT_SAVE_HINT_PAD));
        return;
    }
    if (image && image->Lock()) {
        uint32_t* pixels = image->GetPixels();
        const int pitch = image->GetPitch();
        // Copied row by row because the surface's pitch, counted in pixels here, may be wider than
        // the thumbnail.
        for (int row = 0; row < SAVE_THUMB_HEIGHT && pixels; ++row)
            std::memcpy(pixels + static_cast<ptrdiff_t>(row) * pitch, header->thumbnail[row],
                        sizeof header->thumbnail[row]);
        image->Unlock();
    }
    const char* title = SaveTitle(*header);
    if (title[0]) render(10, 6, TITLE_COLOUR, TS_SAVE_INFO, w, title);
    render(152, 46, SaveSummaryColour(*header), TS_SAVE_INFO, SAVE_TEXT_WRAP, header->summary);
    char date[96];
    const int32_t* t = header->savedAt;
    std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]);
    render(164, 106, TITLE_COLOUR, TS_SAVE_INFO, SAVE_TEXT_WRAP, date);
}

void CSaveInfo::Release() {
    if (g_surfaceManager) {
        if (image) g_surfaceManager->Release(image);
        if (info) g_surfaceManager->Release(info);
    }
    image = info = nullptr;
    // The base comes last; it clears g_popup and frees the frame.
    CHelpChip::Release();
}

void CSaveInfo::Draw(CSurface* target) {
    CHelpChip::Draw(target);
    // At value 0 the contents would be fully transparent, so only the base's drawing is done.
    if (!target || value == 0 || state > EASE_HIDING) return;
    const int level = state == EASE_SHOWN ? 256 : EaseLevel(256);
    if (image) {
        // cx - w / 2 is the box's left side and cy - 35 lies 35 pixels below its top, just under
        // the rule. Unlike the frame, the picture and the texts fade without being scaled.
        if (state == EASE_SHOWN)
            image->BltAll(target, cx - w / 2 + 6, cy - 35, DM_COPY, 256);
        else
            image->BltAll(target, cx - w / 2 + 6, cy - 35, DM_BLEND, static_cast<uint32_t>(level));
    }
    DrawShadowed(target, info, left, top, level);
}

// There is no child text to close here, unlike in the base.
void CSaveInfo::Close() {
    EaseClose(CHIP_EASE, false);
}
