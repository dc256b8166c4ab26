// The message window family, the status message and the script's message box.

#include "scene/text/message_window.h"

#include <cstring>
#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

CObject* g_nameWindow = nullptr;
CObject* g_nameText = nullptr;
CObject* g_face = nullptr;
CObject* g_dayWindow = nullptr;
CObject* g_messageLines[MESSAGE_LINES] = {};
CObject* g_popup = nullptr;
CObject* g_infoMessage = nullptr;

namespace {

// The eased fades' frames; the fixed steps of the face, the day window and the rules, and where they end.
enum { WINDOW_EASE = 12, POPUP_EASE = 6 };
// The ends are whole numbers of steps: 256 is 4 steps of the face and 8 of the day window, 192 is
// 6 steps of a rule.
enum { FACE_STEP = 64, DAY_STEP = 32, FADE_FULL = 256, RULE_STEP = 32, RULE_FULL = 192 };

// Creating and closing a window ask this, so skipping cuts their fades short. The Show and Hide
// methods ask only the setting, so they fade even while skipping.
bool InstantWindow() {
    return g_skip || g_config.instantWindows;
}

uint32_t Rgb(const int32_t c[3]) {
    // Each channel is clamped before it is shifted, so a setting of 300 becomes 255 and cannot
    // spill into the channel beside it.
    auto ch = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (ch(c[0]) << 16) | (ch(c[1]) << 8) | ch(c[2]);
}

// Null is a normal answer for a bad index or a missing animation, so the classes below test anime
// before using it.
CAnime* SystemAnime(int index) {
    return index >= 0 && index < SYSANIME_COUNT ? g_systemAnimes[index] : nullptr;
}

int WindowX() {
    // Before a message window exists the configured position stands in, so lines and faces can be
    // placed without one.
    return g_messageWindow ? g_messageWindow->GetX() : g_system.messageWindowX;
}

int WindowY() {
    return g_messageWindow ? g_messageWindow->GetY() : g_system.messageWindowY;
}

}  // namespace

// The slots are only cleared; no object is killed or deleted here. The list includes slots defined
// elsewhere, which ResetTextGlobals leaves alone.
void ForgetTextSlots() {
    for (CObject** slot :
         {&g_messageText, &g_messageWindow, &g_nameWindow, &g_nameText, &g_face, &g_dayWindow, &g_popup,
          &g_infoMessage, &g_messageBox, &g_selectMenu, &g_selectButtons})
        *slot = nullptr;
    for (CObject*& line : g_messageLines)
        line = nullptr;
}

// ---- CMessageWindow

CMessageWindow::~CMessageWindow() {
    // The comparison matters when a newer window has already taken the slot: the old one must not
    // clear it.
    if (g_messageWindow == this) g_messageWindow = nullptr;
}

void CMessageWindow::FrameRow() {
    // A window with id 0 keeps the first frame whatever the setting says.
    frameRow = id != 0 && g_config.windowFrameStyle ? 1 : 0;
    // A window picture without the second frame shows the first.
    if (frameRow && anime && !anime->GetSprite(frameRow, 0)) frameRow = 0;
}

void CMessageWindow::Create(ObjectParams* params) {
    g_messageWindow = this;
    layer = LAYER_MESSAGE_WINDOW;
    id = params ? params->word[ObjectParams::WORD_ID] : 0;
    x = g_system.messageWindowX;
    y = g_system.messageWindowY;
    anime = SystemAnime(SYSANIME_MESSAGEWINDOW);
    EaseShow(WINDOW_EASE, InstantWindow());
    // This needs id and anime, so it follows both assignments.
    FrameRow();
    // The cache takes the larger of the two frames, so either fits.
    int w = 0, h = 0;
    for (int row = 0; row < 2 && anime; ++row) {
        if (CSprite* s = anime->GetSprite(row, 0)) {
            if (s->GetWidth() > w) w = s->GetWidth();
            if (s->GetHeight() > h) h = s->GetHeight();
        }
    }
    // The cache is optional. If it cannot be made, Draw finds it null and draws the cell each
    // time.
    if (w > 0 && h > 0 && g_surfaceManager) cache = g_surfaceManager->Create(w, h, SK_TEXTURE);
    cacheValid = 0;
}

void CMessageWindow::Release() {
    if (g_messageWindow == this) g_messageWindow = nullptr;
    if (cache && g_surfaceManager) g_surfaceManager->Release(cache);
    cache = nullptr;
}

void CMessageWindow::Update() {
    EaseUpdate();
    // Both bits set sends Draw past the cache. The cached path therefore serves only draws made
    // when the two bits are no longer both set.
    g_redraw |= 3;
    // Asked again each update, so a change of the frame setting shows without reopening the
    // window.
    FrameRow();
}

void CMessageWindow::DrawCell(CSurface* target, int level) {
    if (anime)
        anime->DrawAlpha(target, x + g_textOffsetX, y + g_textOffsetY, frameRow, 0, DM_BLEND,
                         static_cast<uint32_t>(level < 0 ? 0 : level));
}

void CMessageWindow::Draw(CSurface* target) {
    if (!target || state == EASE_HIDDEN) return;
    // An opacity of 64 gives the full level 256, and 32 gives 128.
    const int full = g_config.windowOpacity * 4;
    if (state != EASE_SHOWN) {
        // During a fade the level is the opacity's share of progress: value 6 of 12 at opacity 32
        // gives 64. A total of 0 counts as finished.
        DrawCell(target, total > 0 ? static_cast<int>(int64_t(value) * full / total) : full);
        return;
    }
    CSprite* cell = anime ? anime->GetSprite(frameRow, 0) : nullptr;
    // The cached picture includes the scene behind it, so it holds only while the window stands
    // still and the scene is unchanged. Any other case draws the cell and drops the cache.
    if (g_textOffsetX || g_textOffsetY || (g_redraw & 3) == 3 || g_config.useDirect3D || !cache || !cell) {
        DrawCell(target, full);
        cacheValid = 0;
        return;
    }
    const int left = x - cell->GetAnchorX(), top = y - cell->GetAnchorY();
    if (cacheValid) {
        // A plain copy is enough, as the blending with the background is already in the cached
        // pixels.
        cache->BltAll(target, left, top, DM_COPY, 256);
        return;
    }
    DrawCell(target, full);
    // The cache keeps the window over the scene behind it.
    Rect area{left, top, left + cell->GetWidth(), top + cell->GetHeight()};
    // The area is copied back only when it lies wholly inside the target. A window partly off
    // screen is never cached and goes through DrawCell each time.
    if (area.left >= 0 && area.top >= 0 && area.right <= target->GetWidth() &&
        area.bottom <= target->GetHeight()) {
        // This has to follow DrawCell, or the cache would hold the bare scene without the window.
        target->Blt(cache, 0, 0, area, DM_COPY, 256);
        cacheValid = 1;
    }
}

bool CMessageWindow::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CMessageWindow)) return false;
    out.Add(state);
    // A hidden window draws nothing, so its other values must not count as a change.
    if (state == EASE_HIDDEN) return true;
    out.Add(g_config.windowOpacity);
    out.Add(value);
    out.Add(total);
    out.Add(anime);
    out.Add(frameRow);
    out.Add(x);
    out.Add(y);
    out.Add(g_textOffsetX);
    out.Add(g_textOffsetY);
    // Which way Draw goes: the cell, or the cached window over the scene.
    out.Add((g_redraw & 3) == 3);
    out.Add(g_config.useDirect3D);
    out.Add(cache);
    // Draw itself changes this flag, and the next draw then takes the other path, so it belongs to
    // the state.
    out.Add(cacheValid);
    return true;
}

void CMessageWindow::Close() {
    EaseClose(WINDOW_EASE, InstantWindow());
}

void CMessageWindow::Show() {
    EaseShow(WINDOW_EASE, g_config.instantWindows != 0);
    // The scene may have changed while the window was away, so the old background must not be
    // copied back.
    cacheValid = 0;
    g_redraw |= 3;
}

void CMessageWindow::Hide() {
    EaseHide(WINDOW_EASE, g_config.instantWindows != 0);
    cacheValid = 0;
    // The click that hid the window goes no further.
    g_ignoreInput = 1;
    g_redraw |= 3;
}

// The anchor is that of the frame row now chosen, so things placed by this position can shift when
// the row changes. Without a picture x alone is returned.
int CMessageWindow::GetX() {
    CSprite* cell = anime ? anime->GetSprite(frameRow, 0) : nullptr;
    return x + (cell ? cell->GetAnchorX() : 0);
}

int CMessageWindow::GetY() {
    CSprite* cell = anime ? anime->GetSprite(frameRow, 0) : nullptr;
    return y + (cell ? cell->GetAnchorY() : 0);
}

// ---- CNameWindow

void CNameWindow::Create(ObjectParams* params) {
    layer = LAYER_PANEL;
    x = g_system.nameWindowX;
    y = g_system.nameWindowY;
    anime = SystemAnime(SYSANIME_NAMEWINDOW);
    EaseShow(WINDOW_EASE, InstantWindow());
}

void CNameWindow::Update() {
    EaseUpdate();
    g_redraw |= 3;
}

void CNameWindow::Draw(CSurface* target) {
    // This relies on the order of the ease states: those after EASE_HIDING are not drawn.
    // AddDrawState makes the same comparison.
    if (!target || !anime || state > EASE_HIDING) return;
    const int full = g_config.windowOpacity * 4;
    const int level = state == EASE_SHOWN ? full
                      : total > 0         ? static_cast<int>(int64_t(value) * full / total)
                                          : full;
    anime->DrawAlpha(target, x + g_textOffsetX, y + g_textOffsetY, 0, 0, DM_BLEND,
                     static_cast<uint32_t>(level));
}

bool CNameWindow::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CNameWindow)) return false;
    out.Add(anime);
    out.Add(state > EASE_HIDING);
    if (!anime || state > EASE_HIDING) return true;
    out.Add(state == EASE_SHOWN);
    out.Add(g_config.windowOpacity);
    out.Add(value);
    out.Add(total);
    // The sums are added, not their parts, because only the final position reaches the screen.
    out.Add(x + g_textOffsetX);
    out.Add(y + g_textOffsetY);
    return true;
}

void CNameWindow::Close() {
    EaseClose(WINDOW_EASE, InstantWindow());
}

void CNameWindow::Show() {
    EaseShow(WINDOW_EASE, g_config.instantWindows != 0);
}

void CNameWindow::Hide() {
    EaseHide(WINDOW_EASE, g_config.instantWindows != 0);
}

// ---- CMessageLine

void CMessageLine::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    // The window's place is taken once, here; a rule does not follow a window that moves later.
    x1 = WindowX() + g_system.messageTextX;
    x2 = x1 + g_system.messageTextWidth;
    // The rule lies one pixel above the row it is given.
    lineY = (params ? params->word[ObjectParams::WORD_Y] : 0) - 1;
    lineColour = Rgb(g_system.ruleColour);
    shadowColour = Rgb(g_system.ruleShadowColour);
    // A rule made while its window is hidden or going starts hidden too, so it does not appear on
    // its own. This test comes before skipping, which would otherwise show it.
    if (g_messageWindow && (g_messageWindow->state == EASE_HIDING || g_messageWindow->state == EASE_HIDDEN)) {
        state = EASE_HIDDEN;
        value = 0;
    } else if (g_skip) {
        state = EASE_SHOWN;
        value = RULE_FULL;
    } else {
        state = EASE_APPEARING;
        value = 0;
    }
}

void CMessageLine::Update() {
    StepUpdate(RULE_STEP, RULE_FULL);
}

void CMessageLine::Draw(CSurface* target) {
    if (!target || !g_config.showRules || state == EASE_HIDDEN) return;
    // A full value of 192 at opacity 64 gives level 192, and at opacity 32 gives 96.
    const uint32_t level = static_cast<uint32_t>(value * g_config.windowOpacity / 64);
    const int ox = g_textOffsetX, oy = g_textOffsetY;
    target->HLine(x1 + ox, x2 + ox, lineY + oy, lineColour, DM_BLEND, level);
    // The second line is offset one pixel right and down, which gives the rule its shadow edge.
    target->HLine(x1 + 1 + ox, x2 + 1 + ox, lineY + 1 + oy, shadowColour, DM_BLEND, level);
}

bool CMessageLine::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CMessageLine)) return false;
    // A rule that is switched off or hidden reports only that, so changes to its other values do
    // not count.
    const bool drawn = g_config.showRules && state != EASE_HIDDEN;
    out.Add(drawn);
    if (!drawn) return true;
    out.Add(value * g_config.windowOpacity / 64);
    out.Add(x1 + g_textOffsetX);
    out.Add(x2 + g_textOffsetX);
    out.Add(lineY + g_textOffsetY);
    out.Add(lineColour);
    out.Add(shadowColour);
    return true;
}

void CMessageLine::Close() {
    // There is nothing to fade when the rule is hidden or fades are off, so it is removed at once.
    if (state == EASE_HIDDEN || InstantWindow()) {
        Kill();
        return;
    }
    state = EASE_CLOSING;
    // The fade starts from full even when the rule was still appearing; Hide does the same.
    value = RULE_FULL;
}

void CMessageLine::Show() {
    state = EASE_APPEARING;
    value = 0;
}

void CMessageLine::Hide() {
    state = EASE_HIDING;
    value = RULE_FULL;
}

// ---- CModeIcon

void CModeIcon::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    anime = SystemAnime(SYSANIME_MESSAGEICON);
    waitAlpha = waitFrame = pauseAlpha = readAlpha = 0;
    pauseStep = 8;
}

void CModeIcon::Update() {
    CString* text = static_cast<CString*>(g_messageText);
    // The marks wait for the whole text, so none of them shows beside glyphs still being revealed.
    const bool revealed = g_messageWindow && text && text->IsRevealDone();
    if (g_mode == GMODE_PLAY && g_wait == SWAIT_CLICK && revealed) {
        // Steps of 32 reach 256 exactly, in eight updates, and the fade out takes as long.
        if (waitAlpha < 256) waitAlpha += 32;
        const int frames = anime ? anime->GetFrameCount(0) : 0;
        // With no frames the count is 0 and waitFrame falls back to 0 at once.
        if (++waitFrame >= frames) waitFrame = 0;
    } else {
        if (waitAlpha > 0) waitAlpha -= 32;
        // The animation starts again from its first frame at the next wait.
        waitFrame = 0;
    }
    if (g_mode == GMODE_PLAY && g_wait == SWAIT_TEXT_PAUSE && revealed) {
        pauseAlpha += pauseStep;
        // The alpha swings between 0 and 256: 32 updates up in steps of 8, then the sign turns and
        // it takes 32 down.
        if (pauseAlpha <= 0 || pauseAlpha >= 256) pauseStep = -pauseStep;
    } else {
        pauseAlpha = 0;
        pauseStep = 8;
    }
    const bool read = g_controller && g_controller->IsTextRead();
    // The read mark needs the window fully shown, so it fades out as soon as the window begins to
    // hide.
    if (g_messageWindow && g_messageWindow->state == EASE_SHOWN && read) {
        if (readAlpha < 256) readAlpha += 32;
    } else if (readAlpha > 0) {
        readAlpha -= 32;
    }
}

// Both callers have tested anime before coming here, since it is used without a check.
int CModeIcon::WaitTick(int row) const {
    // The animation's frame is shown through its tick: the first tick of frame waitFrame.
    int tick = 0, frame = 0;
    const int ticks = anime->GetTotalTicks(row);
    while (frame < waitFrame && tick < ticks) {
        CSprite* s = anime->GetSprite(row, tick);
        // Ticks that show the same sprite make up one frame. For sprites A A B B and waitFrame 1
        // the first run is passed and the result is tick 2.
        while (tick < ticks && anime->GetSprite(row, tick) == s)
            ++tick;
        ++frame;
    }
    return tick;
}

bool CModeIcon::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CModeIcon)) return false;
    out.Add(anime);
    out.Add(g_messageWindow);
    // Without the animation or the window Draw shows nothing, so the rest is not read.
    if (!anime || !g_messageWindow) return true;
    const int wx = g_messageWindow->GetX(), wy = g_messageWindow->GetY();
    const bool read = g_controller && g_controller->IsTextRead();
    out.Add(wx + g_textOffsetX);
    out.Add(wy + g_textOffsetY);
    out.Add(read);
    out.Add(waitAlpha);
    // The sprite the waiting mark shows, not its frame number: an animation of one cell stays still.
    if (waitAlpha > 0) out.Add(anime->GetSprite(read ? 1 : 0, WaitTick(read ? 1 : 0)));
    CString* text = static_cast<CString*>(g_messageText);
    const bool pause = pauseAlpha > 0 && text && !text->Chars().empty();
    out.Add(pause);
    if (pause) {
        const CChar* last = text->Chars().back();
        out.Add(pauseAlpha);
        out.Add(last->x + text->glyphWidth + g_textOffsetX);
        out.Add(last->y + text->glyphHeight + g_textOffsetY);
    }
    out.Add(readAlpha);
    return true;
}

void CModeIcon::Draw(CSurface* target) {
    if (!target || !anime || !g_messageWindow) return;
    const int ox = g_textOffsetX, oy = g_textOffsetY;
    const int wx = g_messageWindow->GetX(), wy = g_messageWindow->GetY();
    const bool read = g_controller && g_controller->IsTextRead();
    if (waitAlpha > 0) {
        // Row 0 is the waiting mark for new text and row 1 the one for text already read. Row 2
        // below is the pause mark and row 3 the read mark.
        anime->DrawAlpha(target, wx + g_system.waitIconX + ox, wy + g_system.waitIconY + oy, read ? 1 : 0,
                         WaitTick(read ? 1 : 0), DM_BLEND, static_cast<uint32_t>(waitAlpha));
    }
    CString* text = static_cast<CString*>(g_messageText);
    if (pauseAlpha > 0 && text && !text->Chars().empty()) {
        const CChar* last = text->Chars().back();
        // The pause mark sits one cell to the right of and below the last glyph's corner, so it
        // follows the end of the text, not the window.
        anime->DrawAlpha(target, last->x + text->glyphWidth + ox, last->y + text->glyphHeight + oy, 2, 0,
                         DM_BLEND, static_cast<uint32_t>(pauseAlpha));
    }
    if (readAlpha > 0) {
        anime->DrawAlpha(target, wx + g_system.readIconX + ox, wy + g_system.readIconY + oy, 3, 0, DM_BLEND,
                         static_cast<uint32_t>(readAlpha));
    }
}

// ---- CFace

void CFace::Create(ObjectParams* params) {
    layer = LAYER_DEFAULT;
    // Without params the id is -1, which fails the range test below and leaves the face without a
    // picture.
    id = params ? params->word[ObjectParams::WORD_ID] : -1;
    x = WindowX() + g_system.faceX;
    y = WindowY() + g_system.faceY;
    state = EASE_APPEARING;
    value = 0;
    if (g_standTable && id >= 0 && id < g_system.standCount && g_surfaceManager && g_facePack) {
        // The name field may be filled to its last byte; the extra zero byte ends the string in
        // that case.
        char name[sizeof g_standTable[0].face + 1] = {};
        std::memcpy(name, g_standTable[id].face, sizeof g_standTable[0].face);
        if (name[0]) image = g_surfaceManager->LoadFromPack(g_facePack, name, SK_TEXTURE);
    }
}

void CFace::Release() {
    // OpenFace may have stored a newer face by now, and that one must stay in the slot.
    if (g_face == this) g_face = nullptr;
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

void CFace::Update() {
    StepUpdate(FACE_STEP, FADE_FULL);
}

void CFace::Draw(CSurface* target) {
    if (!target || !image || g_gameState.backlogNoStand || state == EASE_HIDDEN) return;
    const int px = x + g_textOffsetX, py = y + g_textOffsetY;
    const int w = image->GetWidth(), h = image->GetHeight();
    if (state == EASE_SHOWN) {
        image->BltAll(target, px, py, DM_COPY, 256);
        // The black frame lies one pixel outside the picture on each side, so it covers none of
        // it.
        target->FrameRect(px - 1, py - 1, px + w + 1, py + h + 1, 0, DM_COPY, 256);
    } else {
        image->BltAll(target, px, py, DM_BLEND, static_cast<uint32_t>(value));
        target->FrameRect(px - 1, py - 1, px + w + 1, py + h + 1, 0, DM_BLEND, static_cast<uint32_t>(value));
    }
}

void CFace::Close() {
    state = EASE_CLOSING;
    // Draw shows nothing while this flag is set, so there is no fade to wait for.
    if (g_gameState.backlogNoStand) Kill();
}

void CFace::Show() {
    // value is kept, so a face called back while fading goes on from its present level.
    state = EASE_APPEARING;
}

void CFace::Hide() {
    state = EASE_HIDING;
}

CObject* OpenFace(int record) {
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = record;
    // A face already in the slot is not closed here, only replaced.
    g_face = AddObject(new CFace, &p);
    return g_face;
}

// ---- CDayWindow

void CDayWindow::Create(ObjectParams* params) {
    layer = LAYER_PANEL;
    x = g_system.dayWindowX;
    y = g_system.dayWindowY;
    anime = SystemAnime(SYSANIME_DAYWINDOW);
    // The cells are laid out from x, y and the widths in anime, so all three must be set first.
    Refresh();
    state = InstantWindow() ? EASE_SHOWN : EASE_APPEARING;
    value = state == EASE_SHOWN ? FADE_FULL : 0;
}

// The cells are first placed from 0 on, then moved together so that the row is centred on
// dayTextX. Starting from cellCount 0 lets it be called again when the date changes.
void CDayWindow::Refresh() {
    cellCount = 0;
    auto width = [this](int row) {
        CSprite* s = anime ? anime->GetSprite(row, 0) : nullptr;
        return s ? s->GetWidth() : 0;
    };
    int pen = 0;
    auto add = [&](int row) {
        // The date needs at most six cells: two for the month, one between, two for the day and
        // one for the weekday.
        if (cellCount >= 7) return;
        cells[cellCount++] = Cell{pen, 0, row};
        pen += width(row) + 2;
    };
    // Negative numbers become 0 and larger ones keep their last two digits, so the digit rows
    // below stay in range.
    const int month = g_gameState.month < 0 ? 0 : g_gameState.month % 100;
    const int day = g_gameState.day < 0 ? 0 : g_gameState.day % 100;
    // Row 0 is the window itself, so digit d is in row d + 1: month 12 uses rows 2 and 3. A month
    // below 10 gets no leading zero.
    if (month >= 10) add(month / 10 + 1);
    add(month % 10 + 1);
    add(11);
    if (day >= 10) add(day / 10 + 1);
    add(day % 10 + 1);
    pen += 25;
    const int weekday = g_gameState.weekday < 0 || g_gameState.weekday > 6 ? 0 : g_gameState.weekday;
    add(12 + weekday);
    // The width ends at the last cell's right edge, without the gap after it. With pictures 10
    // wide, 3 and 5 give cells at 0, 12, 24 and 61 and a total of 71.
    const int totalWidth = cellCount > 0 ? cells[cellCount - 1].x + width(cells[cellCount - 1].row) : 0;
    for (int i = 0; i < cellCount; ++i) {
        cells[i].x += x + g_system.dayTextX - totalWidth / 2;
        cells[i].y = y + g_system.dayTextY;
    }
}

void CDayWindow::Update() {
    StepUpdate(DAY_STEP, FADE_FULL);
    g_redraw |= 3;
}

void CDayWindow::Draw(CSurface* target) {
    if (!target || !anime || !g_config.showDayWindow || state == EASE_HIDDEN) return;
    const uint32_t level = static_cast<uint32_t>(state == EASE_SHOWN ? FADE_FULL : value);
    anime->DrawAlpha(target, x, y, 0, 0, DM_BLEND, level);
    // An unset date, given by a negative month or day, shows the window empty although Refresh has
    // laid out cells for it.
    if (g_gameState.month >= 0 && g_gameState.day >= 0) {
        for (int i = 0; i < cellCount; ++i)
            anime->DrawAlpha(target, cells[i].x, cells[i].y, cells[i].row, 0, DM_BLEND, level);
    }
}

void CDayWindow::Close() {
    if (state == EASE_HIDDEN || InstantWindow()) {
        Kill();
        return;
    }
    state = EASE_CLOSING;
}

void CDayWindow::Show() {
    state = g_config.instantWindows ? EASE_SHOWN : EASE_APPEARING;
    // An instant change skips the steps, so value is put at its end here; otherwise a later fade
    // would start from a stale level.
    if (state == EASE_SHOWN) value = FADE_FULL;
}

void CDayWindow::Hide() {
    state = g_config.instantWindows ? EASE_HIDDEN : EASE_HIDING;
    if (state == EASE_HIDDEN) value = 0;
}

// ---- CInfoMessage

void CInfoMessage::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    EaseShow(POPUP_EASE, false);
    const char* message = params && params->text ? params->text : "";
    const int length = static_cast<int>(strnlen(message, 1024));
    // Each byte is allowed 7 pixels, so a message of 20 bytes makes a box 152 wide. The text's own
    // wrap width is 4 more than the box.
    width = length * 7 + 12;
    height = 28;
    g_infoMessage = this;
    // The text sits in the box drawn along the screen's bottom edge: (6, 576) on an 800 x 600 screen.
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = 6;
    p.word[ObjectParams::WORD_Y] = g_system.screenHeight - height + 4;
    p.word[STRING_WORD_COLOUR] = params ? params->word[STRING_WORD_COLOUR] : 0;
    p.word[STRING_WORD_STYLE] = TS_CAPTION;
    p.word[STRING_WORD_WRAP] = length * 7 + 16;
    p.text = message;
    text = static_cast<CString*>(AddObject(new CString, &p));
}

void CInfoMessage::Update() {
    if (state == EASE_SHOWN) {
        // Shown, value counts the frames it stays.
        if (++value >= 128) Close();
        return;
    }
    EaseUpdate();
    // The ease leaves its own count in value, so the display time has to start from 0 here.
    if (state == EASE_SHOWN) value = 0;
}

void CInfoMessage::Draw(CSurface* target) {
    if (!target) return;
    const int screenH = g_system.screenHeight;
    if (state == EASE_APPEARING || state == EASE_CLOSING) {
        if (total <= 0) return;
        // The box opens from its middle while its sides draw in. At 3 of 6 with height 28, d is 16
        // and f is 7: it reaches 16 pixels past both ends and 7 above and below the middle. At 6
        // of 6 it equals the shown box.
        const int d = value * 32 / total, f = value * (height / 2) / total;
        Rect r{d - 32, screenH - height / 2 - f, width - d + 32, screenH - height / 2 + f};
        target->FillRectR(&r, 0x000040, DM_BLEND, static_cast<uint32_t>(value * 128 / total));
        target->FrameRectR(&r, 0x000040, DM_BLEND, static_cast<uint32_t>(value * 256 / total));
    } else if (state == EASE_SHOWN) {
        target->FillRect(0, screenH - height, width, screenH, 0x000040, DM_BLEND, 128);
        target->FrameRect(0, screenH - height, width, screenH, 0x000040, DM_COPY, 256);
        // The added white rises and falls once every 64 updates: 0 at c 0, 32 at 16, 64 at 32 and
        // 32 again at 48.
        const int c = value % 64;
        target->FillRect(0, screenH - height, width, screenH, 0xFFFFFF, DM_ADD,
                         static_cast<uint32_t>(c < 32 ? 2 * c : (64 - c) * 2));
    }
}

void CInfoMessage::Close() {
    if (text) text->Close();
    // The text ends its own fade, so the pointer is dropped at once and cannot outlive it. A
    // second Close then leaves the text alone.
    text = nullptr;
    EaseClose(POPUP_EASE, false);
    // The slot is freed when the fade begins, so it no longer names a message on its way out.
    if (g_infoMessage == this) g_infoMessage = nullptr;
}

void CInfoMessage::Kill() {
    // The text is a separate object and would stay on screen if only the box were removed.
    if (text) text->Kill();
    text = nullptr;
    if (g_infoMessage == this) g_infoMessage = nullptr;
    dead = 1;
}

// ---- CMessageBox

void CMessageBox::Create(ObjectParams* params) {
    layer = LAYER_DIALOG;
    x = g_system.messageBoxX;
    y = g_system.messageBoxY;
    EaseShow(POPUP_EASE, false);
    g_messageBox = this;
    if (g_surfaceManager && g_systemPack)
        image = g_surfaceManager->LoadFromPack(g_systemPack, "MessageBox.png", SK_TEXTURE);
    // If the picture does not load, a size of 400 by 100 still gives the text a wrap width and a
    // height to be centred in.
    const int pictureW = image ? image->GetWidth() : 400, pictureH = image ? image->GetHeight() : 100;
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[STRING_WORD_COLOUR] = 0xFFFF00;
    p.word[STRING_WORD_STYLE] = TS_MESSAGE_BOX;
    p.word[STRING_WORD_WRAP] = pictureW - 10;
    p.text = params && params->text ? params->text : "";
    text = static_cast<CString*>(AddObject(new CString, &p));
    // The text's height is known only after it has been laid out, so it is made at the top first
    // and moved afterwards. With height 100 and a bottom of 30 it goes 30 down.
    if (text) text->SetPosition(text->x, y + (pictureH - text->GetBottom() - 10) / 2);
}

void CMessageBox::Release() {
    if (g_messageBox == this) g_messageBox = nullptr;
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
}

void CMessageBox::Update() {
    EaseUpdate();
}

void CMessageBox::Draw(CSurface* target) {
    if (!target || !image) return;
    // The fade is scaled to the same 224 as the shown state, so the level does not jump when the
    // fade ends.
    const int level = state == EASE_SHOWN ? 224 : EaseLevel(224);
    image->AlphaBltAll(target, x, y, DM_BLEND, static_cast<uint32_t>(level));
}

void CMessageBox::Close() {
    // Unlike the info message, the box keeps its slot through the fade; Release clears it.
    if (text) text->Close();
    text = nullptr;
    EaseClose(POPUP_EASE, false);
}

void ResetTextGlobals() {
    g_nameWindow = g_nameText = g_face = g_dayWindow = nullptr;
    for (CObject*& line : g_messageLines)
        line = nullptr;
    g_popup = g_infoMessage = nullptr;
    // The voice hooks are cleared together with the slots, so no callback set earlier is left in
    // place.
    g_textVoice = TextVoiceHooks{nullptr, nullptr, nullptr};
}
