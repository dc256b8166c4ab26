/*
 * Builds a one-line framed tip around a point and fades it in and out. Create copies the text,
 * works out a rectangle inside the screen, hands a CString child to the object manager and lets
 * RenderBox draw the frame into a surface. Draw places that surface by its middle, scaled by the
 * fade's progress. Release gives the surface back, so it must run before the object is deleted.
 */
#include "menu/help_chip.h"

#include <cstring>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "scene/text/string.h"

namespace {

enum { CHIP_PRESET = 9, CHIP_MARGIN = 8, CHIP_TEXT_COLOUR = 0x00FFFF, CHIP_WRAP = 640 };

// The frame's parts: corners, edges and middle, in reading order.
enum {
    PART_TOP_LEFT,
    PART_TOP,
    PART_TOP_RIGHT,
    PART_LEFT,
    PART_MIDDLE,
    PART_RIGHT,
    PART_BOTTOM_LEFT,
    PART_BOTTOM,
    PART_BOTTOM_RIGHT
};

CSprite* Part(CAnime* anime, int part) {
    return anime ? anime->GetSprite(part, 0) : nullptr;
}

// A missing animation or sprite measures 0, which RenderBox takes as having no frame to draw.
int PartWidth(CAnime* anime, int part) {
    CSprite* s = Part(anime, part);
    return s ? s->GetWidth() : 0;
}

int PartHeight(CAnime* anime, int part) {
    CSprite* s = Part(anime, part);
    return s ? s->GetHeight() : 0;
}

}  // namespace

// g_popup is cleared only when it points here, so a newer chip that has taken its place stays
// registered.
CHelpChip::~CHelpChip() {
    if (g_popup == this) g_popup = nullptr;
}

// The total is the sum 6 + 5 + 4 + 3 + 2 + 1 = 21, to match a step that shrinks by one.
void CHelpChip::StartFade() {
    state = EASE_APPEARING;
    value = 0;
    step = CHIP_EASE;
    total = CHIP_EASE * (CHIP_EASE + 1) / 2;
}

void CHelpChip::Create(ObjectParams* params) {
    layer = LAYER_WIDGET;
    if (params) {
        id = params->word[ObjectParams::WORD_ID];
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
    }
    StartFade();
    // A longer help text keeps what fits, cut on a character boundary.
    platform::CopyText(text, sizeof text, params && params->text ? params->text : "");
    // n counts bytes, and a full-width character takes two, so each byte is half a cell wide.
    const int n = static_cast<int>(strnlen(text, sizeof text));
    const FontPreset& preset = g_system.fontPresets[CHIP_PRESET];
    const int glyphW = preset.glyphWidth + preset.charGap, glyphH = preset.glyphHeight;
    const int screenW = g_system.screenWidth, screenH = g_system.screenHeight;

    // Centred on the point, one line high, n / 2 full-width characters wide, 8 pixels inside the screen.
    left = x - n * glyphW / 4 - CHIP_MARGIN;
    if (left < CHIP_MARGIN) left = CHIP_MARGIN;
    // With n 20 and glyphW 24 the box runs from x - 128 to x + 128: 240 pixels of text and 8 at
    // each side.
    right = left + n * glyphW / 2 + 16;
    if (right > screenW - CHIP_MARGIN) {
        right = screenW - CHIP_MARGIN;
        // The left side moves along by the same amount, so the width stays n * glyphW / 2 + 16.
        left = screenW - n * glyphW / 2 - 24;
    }
    top = y - glyphH / 2 - 4;
    if (top < CHIP_MARGIN) top = CHIP_MARGIN;
    bottom = top + glyphH + 8;
    if (bottom > screenH - CHIP_MARGIN) {
        bottom = screenH - CHIP_MARGIN;
        top = screenH - glyphH - 16;
    }
    w = right - left;
    h = bottom - top;
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;

    ObjectParams p;
    // These offsets are half of the 16 and 8 pixels added to the text's width and height above.
    p.word[ObjectParams::WORD_X] = left + 8;
    p.word[ObjectParams::WORD_Y] = top + 4;
    p.word[STRING_WORD_COLOUR] = CHIP_TEXT_COLOUR;
    p.word[STRING_WORD_STYLE] = TS_HELP;
    p.word[STRING_WORD_WRAP] = CHIP_WRAP;
    p.text = text;
    child = static_cast<CString*>(AddObject(new CString, &p));
    RenderBox();
}

void CHelpChip::RenderBox() {
    ReleaseBox();
    CAnime* anime = g_systemAnimes[SYSANIME_HELPCHIP];
    // The surface is wider than w by what the right corner exceeds an edge tile; 64 bits keep the
    // sum from overflowing before the range check.
    const int64_t boxW = int64_t(w) - PartWidth(anime, PART_TOP) + PartWidth(anime, PART_TOP_RIGHT);
    const int64_t boxH = int64_t(h) - PartHeight(anime, PART_LEFT) + PartHeight(anime, PART_BOTTOM_LEFT);
    if (!g_surfaceManager || boxW < 1 || boxH < 1 || boxW > CSurface::MAX_SIDE || boxH > CSurface::MAX_SIDE)
        return;
    box = g_surfaceManager->Create(static_cast<int>(boxW), static_cast<int>(boxH), SK_TEXTURE);
    if (!box) return;
    box->Clear();
    // Without the help-chip animation the box stays empty and the chip shows its text alone.
    const int t = PartWidth(anime, PART_TOP_LEFT);
    if (anime && t > 0) {
        auto draw = [&](int part, int px, int py) { anime->Draw(box, px, py, part, 0, DM_COPY, 256); };
        auto row = [&](int first, int py) {
            draw(first, 0, py);
            // Tiles run on under the far corner, which is drawn last and covers the overlap. With
            // w 256 and t 32 the last tile and the corner both start at 224.
            for (int px = t; px < w; px += t)
                draw(first + 1, px, py);
            draw(first + 2, w - t, py);
        };
        row(PART_TOP_LEFT, 0);
        // The corner's width is also the vertical step, so the parts are taken to be square.
        for (int py = t; py < h; py += t)
            row(PART_LEFT, py);
        row(PART_BOTTOM_LEFT, h - t);
    }
    const SpriteRecord whole{0, 0, static_cast<int32_t>(boxW), static_cast<int32_t>(boxH), w / 2, h / 2};
    sprite = new CSprite(box, whole);
}

void CHelpChip::ReleaseBox() {
    // The sprite refers to the box, so it goes first. Nulling both lets RenderBox and Release call
    // this repeatedly.
    delete sprite;
    sprite = nullptr;
    if (box && g_surfaceManager) g_surfaceManager->Release(box);
    box = nullptr;
}

void CHelpChip::Release() {
    if (g_popup == this) g_popup = nullptr;
    ReleaseBox();
}

void CHelpChip::Update() {
    EaseUpdate();
}

void CHelpChip::Draw(CSurface* target) {
    // A total of 0 would divide by zero in the zoom below.
    if (!target || !sprite || state == EASE_HIDDEN || total <= 0) return;
    if (state == EASE_SHOWN) {
        sprite->DrawAlpha(target, cx, cy, DM_COPY, 256);
        return;
    }
    // Opening and closing: from 112.5 % and transparent to 100 % and opaque.
    const int zoom = 288 - value * 32 / total;
    sprite->DrawAlphaStretch(target, cx, cy, zoom, zoom, DM_BLEND, static_cast<uint32_t>(EaseLevel(256)));
}

void CHelpChip::Close() {
    EaseClose(CHIP_EASE, false);
    if (child) child->Close();
    // The child belongs to the object manager, so the chip drops its pointer and Refresh can no
    // longer reach it.
    child = nullptr;
}

void CHelpChip::Refresh() {
    if (child) child->Refresh();
}

CString* CHelpChip::MakeText(int px, int py, uint32_t colour, int style, int wrap, const char* source) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = px;
    p.word[ObjectParams::WORD_Y] = py;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(colour);
    p.word[STRING_WORD_STYLE] = style;
    p.word[STRING_WORD_WRAP] = wrap;
    p.text = source;
    CString* made = new CString;
    made->Init();
    made->Create(&p);
    return made;
}

// Takes the pointer by reference so that the caller's copy becomes null as well.
void CHelpChip::DropText(CString*& made) {
    if (!made) return;
    made->Kill();
    made->Release();
    delete made;
    made = nullptr;
}
