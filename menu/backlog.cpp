/*
 * Shows the text history as a column of scene objects with one selection among them. The manager's
 * Create captures the scene first, because each entry borrows that picture, then stacks the
 * entries upward and gives the column's extent to the scroll bar. The manager moves, selects and
 * closes entries through its list, while each entry fades and draws itself. Input is handled only
 * in the OPEN state, and Close starts the entries' fade together with the manager's own countdown.
 */
#include "menu/backlog.h"

#include <cstring>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "engine/util/list.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "menu/scroll_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"
#include "scene/text/string.h"
#include "scene/visual/visual.h"

namespace {

enum { ROW_TOP_EDGE = 0, ROW_BOTTOM_EDGE = 2 };
enum { TEXT_MARGIN = 22, FACE_MARGIN = 24, BAR_TOP = 35 };
constexpr uint32_t kChoiceColour = 0xFFFF00;
constexpr uint32_t kUnknownSpeakerColour = 0xFFFFFF;

CAnime* BacklogAnime() {
    return g_systemAnimes[SYSANIME_BACKLOG];
}

// A missing animation or sprite counts as height 0: the backdrop then fills the entry's full
// height, and the manager skips its tiling.
int CellHeight(int row) {
    CAnime* anime = BacklogAnime();
    CSprite* sprite = anime ? anime->GetSprite(row, 0) : nullptr;
    return sprite ? sprite->GetHeight() : 0;
}

}  // namespace

// ---- One entry

uint32_t CBackLog::SpeakerColour(int speaker) {
    // Negative numbers must leave here, because the table lookup below checks only the upper
    // bound.
    if (speaker < 0) return kChoiceColour;
    // A record names its speaker by number: one the game does not have is shown in white.
    if (g_charColours && speaker < g_system.charCount)
        return static_cast<uint32_t>(g_charColours[speaker]) & 0xFFFFFF;
    return kUnknownSpeakerColour;
}

void CBackLog::Create(ObjectParams* params) {
    layer = LAYER_PANEL;
    if (!params) return;
    id = params->word[ObjectParams::WORD_ID];
    x = params->word[ObjectParams::WORD_X];
    // y holds the bottom edge until the height is known. param2 keeps that edge unchanged while
    // scrolling moves y, and Select computes its scroll position from it.
    y = param2 = params->word[WORD_BOTTOM];
    if (params->record) std::memcpy(&record, params->record, sizeof record);
    // The copied text is used as a C string, so its last byte is forced to zero in case the record
    // fills the whole array.
    record.text[sizeof record.text - 1] = '\0';
    manager = params->parent;
    image = manager ? manager->image : nullptr;
    hovered = highlight = 0;
    animeRow = VOICE_ROW;
    animeTick = 0;
    state = APPEARING;
    value = 0;

    // The face of the record's standing picture, when the game has that record.
    if (record.stand >= 0 && g_standTable && record.stand < g_system.standCount && g_facePack &&
        g_surfaceManager) {
        // One byte longer than the table's field and zeroed, so a name that fills the field still
        // ends. An empty name loads nothing and face stays null.
        char name[sizeof g_standTable[0].face + 1] = {};
        std::memcpy(name, g_standTable[record.stand].face, sizeof g_standTable[0].face);
        if (name[0]) face = g_surfaceManager->LoadFromPack(g_facePack, name, SK_TEXTURE);
    }

    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x + g_system.backlogSpacing;
    p.word[ObjectParams::WORD_Y] = y;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(SpeakerColour(record.speaker));
    p.word[STRING_WORD_STYLE] = TS_BACKLOG;
    p.word[STRING_WORD_WRAP] = g_system.messageTextWidth;
    p.word[STRING_WORD_OWNER] = 0;
    p.text = record.text;
    text = static_cast<CString*>(AddObject(new CString, &p));

    width = g_system.screenWidth - g_system.barSize;
    // The taller of text and face decides the height. A text of 60 and a face of 96 give 82 and
    // 120, so the entry is 120 high; with its bottom at 600, y becomes 480.
    height = (text ? text->GetBottom() : 0) + TEXT_MARGIN;
    if (face && face->GetHeight() + FACE_MARGIN > height) height = face->GetHeight() + FACE_MARGIN;
    y -= height;
    PlaceText();
    hasVoice = text && text->voiceName[0] ? 1 : 0;

    // Clearing the pointer lets only the first entry created do this; the later ones find it null.
    if (g_bgmTitle) {
        g_bgmTitle->Close();
        g_bgmTitle = nullptr;
    }
}

void CBackLog::PlaceText() {
    if (!text) return;
    // Centres the text in the entry: with y 480, height 120 and a text of 60, it goes to 510.
    // Create must therefore settle y and height before calling this.
    text->SetPosition(text->x, y + (height - text->GetBottom()) / 2);
}

void CBackLog::Release() {
    if (face && g_surfaceManager) g_surfaceManager->Release(face);
    face = nullptr;
    // The backdrop is the manager's.
    image = nullptr;
}

void CBackLog::Update() {
    if (state == APPEARING) {
        // From 0 to 256 in steps of 32 takes eight updates. SHOWN then lets Draw copy instead of
        // blend and allows the hover frame.
        value += FADE_STEP;
        if (value >= FADE_FULL) {
            value = FADE_FULL;
            state = SHOWN;
        }
        g_redraw |= 0x3;
    } else if (state == CLOSING) {
        // Starts from the level reached, so an entry closed at 96 while still appearing is killed
        // after three updates.
        value -= FADE_STEP;
        if (value <= 0) {
            value = 0;
            Kill();
        }
        g_redraw |= 0x3;
    }
    if (hovered) {
        // The glow climbs to 128 in eight updates and falls at the same rate after the pointer or
        // selection leaves.
        highlight = highlight + GLOW_STEP < GLOW_FULL ? highlight + GLOW_STEP : GLOW_FULL;
    } else {
        highlight = highlight > GLOW_STEP ? highlight - GLOW_STEP : 0;
    }
    CAnime* anime = BacklogAnime();
    const int ticks = anime ? anime->GetTotalTicks(VOICE_ROW) : 0;
    // Counts 0 to ticks - 1 and starts over; with ten ticks, 9 is followed by 0. Without an
    // animation it stays 0.
    animeTick = ticks > 0 && animeTick + 1 < ticks ? animeTick + 1 : 0;
}

void CBackLog::Draw(CSurface* target) {
    if (!target || y >= g_system.screenHeight || y + height < 0) return;
    const bool shown = state == SHOWN;
    const uint32_t mode = shown ? DM_COPY : DM_BLEND;
    const uint32_t level = shown ? 256u : static_cast<uint32_t>(value < 0 ? 0 : value);
    const int c0 = CellHeight(ROW_TOP_EDGE), c2 = CellHeight(ROW_BOTTOM_EDGE);

    // The backdrop stands still on the screen: the entry shows the part of it behind itself.
    if (image) {
        const Rect behind = {x, y + c0, x + width, y + height - c2};
        // Edge cells that together are as tall as the entry leave no backdrop to copy between
        // them.
        if (behind.bottom > behind.top) image->Blt(target, x, y + c0, behind, mode, level);
    }
    CAnime* anime = BacklogAnime();
    if (anime) {
        anime->DrawAlpha(target, x, y, ROW_TOP_EDGE, 0, mode, level);
        anime->DrawAlpha(target, x, y + height - c2, ROW_BOTTOM_EDGE, 0, mode, level);
    }
    // Two nested frames, the inner one at half strength: a highlight of 128 draws 128 outside and
    // 64 one pixel further in.
    if (shown && highlight > 0) {
        const int* f = g_system.backlogFrame;
        const int l = x + f[0], t = y + f[1], r = x + width - f[2], b = y + height - f[3];
        target->FrameRect(l, t, r, b, 0xFFFFFF, DM_ADD, static_cast<uint32_t>(highlight));
        target->FrameRect(l + 1, t + 1, r - 1, b - 1, 0xFFFFFF, DM_ADD, static_cast<uint32_t>(highlight / 2));
    }
    // A negative backlogIconX hides the face; otherwise it is the face's horizontal centre. A
    // negative backlogIconY centres the face vertically, while other values place its top edge.
    if (face && g_system.backlogIconX >= 0) {
        const int w = face->GetWidth(), h = face->GetHeight();
        const int fx = x + g_system.backlogIconX - w / 2;
        const int fy = g_system.backlogIconY < 0 ? y + (height - h) / 2 : y + g_system.backlogIconY;
        face->BltAll(target, fx, fy, mode, level);
        target->FrameRect(fx - 1, fy - 1, fx + w + 1, fy + h + 1, 0, mode, level);
    }
    if (hasVoice && anime && g_system.backlogVoiceIconX >= 0) {
        const int vy = g_system.backlogVoiceIconY < 0 ? y + height / 2 : y + g_system.backlogVoiceIconY;
        anime->DrawAlpha(target, x + g_system.backlogVoiceIconX, vy, VOICE_ROW, animeTick, mode, level);
    }
}

int CBackLog::HitTest(int px, int py) {
    // The right and bottom edges are excluded, so stacked entries, where one's bottom is the next
    // one's top, never both claim a pixel.
    return px >= x && px < x + width && py >= y && py < y + height ? 1 : 0;
}

void CBackLog::SetPosition(int newX, int newY) {
    x = newX;
    y = newY;
    PlaceText();
}

int CBackLog::PlayVoice() {
    // The current voice is killed even when nothing can be replayed, so the manager tests hasVoice
    // before calling this.
    if (g_voice) g_voice->Kill();
    return text ? text->ReplayVoice() : 0;
}

void CBackLog::Close() {
    if (text) text->Close();
    state = CLOSING;
}

// ---- The screen

void CBackLogManager::Create(ObjectParams* params) {
    layer = LAYER_DEFAULT;
    selected = nullptr;
    selectedIndex = 0;
    // The cast yields null when there is no voice or the object is of another class, and the
    // serial is then 0.
    const CVoice* playing = dynamic_cast<CVoice*>(g_voice);
    openVoiceSerial = playing ? playing->serial : 0;
    state = OPENING;
    value = 0;
    const int sw = g_system.screenWidth, sh = g_system.screenHeight, bar = g_system.barSize;

    // The scene as it is now, under the backlog tile down the left edge.
    if (g_surfaceManager && sw - bar > 0 && sh > 0)
        image = g_surfaceManager->Create(sw - bar, sh, SK_RENDERTEXTURE);
    if (image) {
        if (g_objectManager) g_objectManager->RenderScene(image, -PanCameraX(), -PanCameraY(), 1, 0);
        const int tile = CellHeight(BACKDROP_ROW);
        // A tile height of 0 would keep the loop below from ever advancing.
        if (BacklogAnime() && tile > 0)
            for (int ty = 0; ty < sh; ty += tile)
                BacklogAnime()->DrawAlpha(image, 0, ty, BACKDROP_ROW, 0, DM_COPY, 256);
    }

    // The records from the newest up, each entry standing on the one below.
    entries = new CList;
    CList* records = params ? static_cast<CList*>(const_cast<void*>(params->record)) : nullptr;
    int bottom = sh;
    const int count = records ? records->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = i;
        p.word[ObjectParams::WORD_X] = 0;
        p.word[CBackLog::WORD_BOTTOM] = bottom;
        // Records are stored oldest first, so the index is reversed: with three records, entry 0
        // takes record 2.
        p.record = records->GetAt(count - 1 - i);
        p.parent = this;
        CBackLog* entry = static_cast<CBackLog*>(AddObject(new CBackLog, &p));
        if (!entry) continue;
        entries->AddTail(entry);
        // Create has moved the entry's y up to its top, which becomes the bottom of the next older
        // entry. A refused entry skips this and leaves no gap.
        bottom = entry->y;
    }
    param2 = bottom;

    ObjectParams bar_;
    bar_.word[ObjectParams::WORD_X] = sw - bar;
    bar_.word[ObjectParams::WORD_Y] = BAR_TOP;
    bar_.word[ObjectParams::WORD_WIDTH] = sw;
    bar_.word[ObjectParams::WORD_HEIGHT] = sh - bar - BAR_TOP;
    // The column is sh - ListTop() high. On a 600 pixel screen with the top at -300, word 11 is
    // 900 and word 9, one screen more, is 1500.
    bar_.word[9] = 2 * sh - ListTop();
    bar_.word[10] = sh;
    bar_.word[11] = sh - ListTop();
    scrollBar = static_cast<CScrollBar*>(AddObject(new CScrollBar, &bar_));
    g_scrollBar = scrollBar;
    if (g_buttonObjects && g_system.buttonCount > 0) g_buttonObjects[0] = scrollBar;

    // Comes after the scroll bar exists, since Select scrolls through it. With the mouse active
    // nothing is selected until the pointer or a key picks an entry.
    if (!g_mouseActive && EntryCount() > 0) Select(0);
    selectedIndex = 0;
}

void CBackLogManager::Release() {
    if (image && g_surfaceManager) g_surfaceManager->Release(image);
    image = nullptr;
    delete entries;
    entries = nullptr;
    selected = nullptr;
}

int CBackLogManager::EntryCount() const {
    return entries ? entries->GetCount() : 0;
}

CBackLog* CBackLogManager::Entry(int index) const {
    if (!entries || index < 0 || index >= entries->GetCount()) return nullptr;
    return static_cast<CBackLog*>(entries->GetAt(index));
}

void CBackLogManager::MoveEntries(int dy) {
    if (!entries || dy == 0) return;
    // The list itself keeps the place of this walk, so nothing called in the loop may start
    // another walk over the same list.
    for (void* p = entries->GetFirst(); p; p = entries->GetNext()) {
        CBackLog* entry = static_cast<CBackLog*>(p);
        entry->SetPosition(entry->x, entry->y + dy);
    }
    g_redraw |= 0x3;
}

// Does not change selectedIndex, so callers set it themselves. The old selection is left before
// the new one is entered, which keeps an entry hovered when it is selected again.
void CBackLogManager::Select(int index) {
    CBackLog* entry = Entry(index);
    if (!entry) return;
    if (selected) selected->OnMouseLeave();
    selected = entry;
    selected->OnMouseEnter();
    if (scrollBar) {
        const int old = scrollBar->position;
        // Puts the entry's laid-out centre at mid-screen, counted from the column's top: bottom
        // 600, height 120, screen 600 and top -300 give 600 - 360 + 300 = 540.
        scrollBar->SetScrollPos(entry->LayoutBottom() - (entry->height + g_system.screenHeight) / 2 -
                                ListTop());
        // Uses the bar's actual change, not the requested position, so entries and bar agree when
        // the range cuts the request short.
        MoveEntries(old - scrollBar->position);
    }
    PlaySystemSound(SYSSE_CURSOR);
}

void CBackLogManager::PageForward() {
    if (!selected) return;
    selectedIndex += PAGE_STEP;
    // Paging stops at the ends where single steps wrap: from index 5 of eight entries it goes to
    // 7.
    if (selectedIndex > EntryCount() - 1) selectedIndex = EntryCount() - 1;
    Select(selectedIndex);
}

void CBackLogManager::PageBack() {
    if (!selected) return;
    selectedIndex -= PAGE_STEP;
    if (selectedIndex < 0) selectedIndex = 0;
    Select(selectedIndex);
}

// selectedIndex is kept, so the next key press picks up at the same entry.
void CBackLogManager::Deselect() {
    if (selected) selected->OnMouseLeave();
    selected = nullptr;
}

void CBackLogManager::SelectUnderPointer() {
    CBackLog* under = nullptr;
    for (int i = 0; i < EntryCount() && !under; ++i) {
        CBackLog* entry = Entry(i);
        if (entry->HitTest(g_mouseX, g_mouseY)) under = entry;
    }
    if (!under) {
        Deselect();
        return;
    }
    // The pointer is tested on every idle update, so without this the cursor sound would repeat
    // while it rests on one entry.
    if (under == selected) return;
    if (selected) selected->OnMouseLeave();
    // Selects without Select, so the list does not scroll away under the pointer.
    selected = under;
    selected->OnMouseEnter();
    selectedIndex = under->id;
    PlaySystemSound(SYSSE_CURSOR);
}

void CBackLogManager::Update() {
    switch (state) {
        case OPENING: {
            CBackLog* newest = Entry(0);
            // The entries are created together and fade at the same rate, so the newest speaks for
            // all. An empty history opens at once.
            if (!newest || newest->state == CBackLog::SHOWN) state = OPEN;
            break;
        }
        case OPEN: {
            const int count = EntryCount();
            if (count == 0) break;
            // While a control has the controller's focus, the list drops its selection and ignores
            // keys and clicks.
            if (g_controller && g_controller->Focus()) {
                Deselect();
                break;
            }
            // A click replays the entry it is made on: the one the pointer reached in the same update
            // as the press is selected first, and a click away from every entry replays nothing.
            if ((g_mouseLeft & MOUSE_PRESSED) && g_mouseActive) SelectUnderPointer();
            // Without a selection the keys pick the entry at selectedIndex where it stands.
            auto moveTo = [&](int index) {
                selectedIndex = index;
                if (selected) {
                    Select(selectedIndex);
                } else if (CBackLog* entry = Entry(selectedIndex)) {
                    selected = entry;
                    selected->OnMouseEnter();
                    PlaySystemSound(SYSSE_CURSOR);
                }
            };
            if (g_trigger & INPUT_UP) {
                // Up goes to older entries, which have higher indexes, and wraps: with five
                // entries, 4 is followed by 0.
                moveTo(selected ? (selectedIndex + 1 >= count ? 0 : selectedIndex + 1) : selectedIndex);
            } else if (g_trigger & INPUT_DOWN) {
                moveTo(selected ? (selectedIndex - 1 < 0 ? count - 1 : selectedIndex - 1) : selectedIndex);
            } else if (g_trigger & INPUT_LEFT) {
                if (selected)
                    PageForward();
                else
                    moveTo(selectedIndex);
            } else if (g_trigger & INPUT_RIGHT) {
                if (selected)
                    PageBack();
                else
                    moveTo(selectedIndex);
            } else if (((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE)) && selected) {
                // An entry without a voice and a replay that returns 0 both end in the fail sound.
                if (selected->hasVoice && selected->PlayVoice()) {
                    PlaySystemSound(SYSSE_SELECT);
                } else {
                    PlaySystemSound(SYSSE_FAIL);
                }
            } else if (g_mouseActive) {
                // Reached only when no key or click was handled, so a resting pointer cannot undo
                // a key's move in the same update.
                SelectUnderPointer();
            }
            break;
        }
        case CLOSING:
            // Sixteen updates outlast the entries' fade of at most eight, so the backdrop they
            // share is still there while they draw.
            if (++value >= CLOSE_FRAMES) Kill();
            break;
        default:
            break;
    }
}

void CBackLogManager::Close() {
    // A voice replayed here fades out with the screen; the one that was speaking when it opened goes on.
    CVoice* voice = dynamic_cast<CVoice*>(g_voice);
    if (voice && voice->serial != openVoiceSerial) voice->FadeOut(20);
    for (int i = 0; i < EntryCount(); ++i)
        Entry(i)->Close();
    selected = nullptr;
    if (scrollBar) scrollBar->Close();
    // The globals are cleared only while they still name this bar, so a successor's registration
    // survives.
    if (g_scrollBar == scrollBar) g_scrollBar = nullptr;
    if (g_buttonObjects && g_system.buttonCount > 0 && g_buttonObjects[0] == scrollBar)
        g_buttonObjects[0] = nullptr;
    scrollBar = nullptr;
    state = CLOSING;
    // value now counts the closing updates from zero.
    value = 0;
    g_redraw |= 0x3;
}
