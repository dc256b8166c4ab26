// The text choice menu: its items slide in one after the other, follow the pointer and the direction
// keys, and the chosen slot goes into the choice-result variable; the menu then leaves its lines in
// the backlog.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/core/system_sounds.h"
#include "scene/text/select.h"
#include "scene/text/string.h"

namespace {

// The easing steps run 16, 15, ... 1 and add up to 136, so ITEM_TOTAL is the value at which an
// item is fully faded in. GLOW_FULL is reached in six steps of 32.
enum { ITEM_EASE = 16, ITEM_TOTAL = ITEM_EASE * (ITEM_EASE + 1) / 2, GLOW_FULL = 192 };
// The item's size when "SelectMenu.ani" cannot be read: a plain dark panel of this height.
enum { FALLBACK_HEIGHT = 40 };
enum { CHOICE_WRAP = 640 };
const uint32_t kFallbackFrame = 0xFF202C48u;

// Appends at the terminator and cuts what does not fit. A field with no room left, or with no
// terminator within size, stays as it is.
void AppendText(char* field, size_t size, const char* text) {
    const size_t used = strnlen(field, size);
    if (used + 1 >= size) return;
    platform::CopyText(field + used, size - used, text);
}

// Clamps to one byte so that a channel cannot spill into its neighbour when the caller shifts it
// into place.
uint32_t Channel(int32_t v) {
    return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Width and height of the sprite that animation row shows at tick 0; 0 without one.
void SpriteSize(CAnime* anime, int row, int* w, int* h) {
    *w = *h = 0;
    if (!anime) return;
    if (CSprite* s = anime->GetSprite(row, 0)) {
        *w = s->GetWidth();
        *h = s->GetHeight();
    }
}

// An item is one framed line and the next item lies 50 pixels below, so its text does not wrap: the
// wrap width is 640, or the whole line when the choice's glyphs make it wider, up to the screen's width
// (what lies beyond it is not seen, and the text's surface stays within it).
int ChoiceWrapWidth(const char* text) {
    // TS_CHOICE has a row in the style table, so StylePreset gives a real index here and not its
    // -1 for an unknown style.
    const FontPreset& f = g_system.fontPresets[StylePreset(TS_CHOICE)];
    // The line breaks when one more full-width glyph would pass the wrap width.
    int64_t width = f.glyphWidth;
    // Sums the advance of each character, a single-byte one taking half a glyph. With glyphWidth
    // 24 and charGap 2, thirty double-byte characters give 24 + 30 * 26 = 804, which an 800-pixel
    // screen limits to 800.
    for (const char* c = text; *c;) {
        // A lead byte with nothing after it counts as a single byte, so the step of two cannot
        // jump over the terminator.
        const bool lead = platform::IsLeadByte(static_cast<unsigned char>(c[0])) && c[1];
        width += lead ? f.glyphWidth + f.charGap : f.glyphWidth / 2 + f.charGap;
        c += lead ? 2 : 1;
    }
    // std::clamp needs its low bound not above the high one, so the upper limit stays at 640 or
    // more even on a narrower screen.
    const int64_t most = std::max<int64_t>(CHOICE_WRAP, g_system.screenWidth);
    return static_cast<int>(std::clamp<int64_t>(width, CHOICE_WRAP, most));
}

}  // namespace

// ---- CSelectMenuManager

CSelectMenuManager::~CSelectMenuManager() {
    // Only the registered menu clears the global; a newer menu that has taken its place stays
    // registered.
    if (g_selectMenu == this) g_selectMenu = nullptr;
}

// Makes one CSelectMenu for each non-empty text and keeps it in the slot of the same index, so the
// item's id, its choice flag and the value written to the result variable are one number. Empty
// texts leave null slots, which later walks over items have to skip.
void CSelectMenuManager::Create(ObjectParams*) {
    g_selectMenu = this;
    layer = LAYER_DEFAULT;
    hovered = nullptr;
    for (CSelectMenu*& item : items)
        item = nullptr;
    state = WAITING;

    // The field may come from a save: never read past it.
    std::string texts[CHOICE_SLOTS_SHOWN];
    int span = 0, width = 0;
    for (int i = 0; i < CHOICE_SLOTS_SHOWN && i < GS_CHOICES; ++i) {
        const char* field = g_gameState.choiceTexts[i];
        texts[i].assign(field, strnlen(field, sizeof g_gameState.choiceTexts[i]));
        if (texts[i].empty()) continue;
        span += 50;
        // Ten pixels for each byte and 20 for the margins: a text of 40 bytes asks for 420. The
        // longest text sets the width of the whole menu, with 300 as the least.
        const int w = static_cast<int>(texts[i].size()) * 10 + 20;
        if (w > width) width = w;
    }
    // This is the distance from the top of the first item to the top of the last. Three items give
    // 100, so around a centre of 260 their tops lie at 210, 260 and 310.
    const int height = span - 50;
    if (width < 300) width = 300;
    const int left = (g_system.screenWidth - width) / 2;
    const int centre = g_messageWindow ? 160 : 260;
    // Counts the items made, not the slots, so an empty text leaves no hole on the screen.
    int k = 0;
    for (int i = 0; i < CHOICE_SLOTS_SHOWN; ++i) {
        if (texts[i].empty()) continue;
        ObjectParams p;
        p.word[ObjectParams::WORD_ID] = i;
        p.word[ObjectParams::WORD_X] = left;
        p.word[ObjectParams::WORD_Y] = 50 * k - height / 2 + centre;
        p.word[ObjectParams::WORD_WIDTH] = width;
        p.word[SELECT_WORD_TAKEN] = g_controller ? g_controller->GetChoiceFlag(i) : 0;
        // The pointer is good only while texts lives, that is until this method ends;
        // CSelectMenu::Create copies the bytes into the item.
        p.text = texts[i].c_str();
        items[i] = static_cast<CSelectMenu*>(AddObject(new CSelectMenu, &p));
        ++k;
    }
    current = 0;
    while (current < CHOICE_SLOTS_SHOWN && !items[current])
        ++current;
    if (current == CHOICE_SLOTS_SHOWN) {
        // Nothing to choose: the menu goes at once and the script runs on.
        current = 0;
        Kill();
        return;
    }
    // The keys need a hovered item from the start for the decide key to act on. With the mouse in
    // use the pointer picks it once the menu is in CHOOSING.
    if (!g_mouseActive) Hover(items[current]);
}

void CSelectMenuManager::Release() {
    if (g_selectMenu == this) g_selectMenu = nullptr;
}

// Does not tell the item hovered before; callers send it OnMouseLeave first, or have none hovered.
void CSelectMenuManager::Hover(CSelectMenu* item) {
    hovered = item;
    if (item) item->OnMouseEnter();
}

// Holds input back until each item is SHOWN, then in play mode lets a press or the decide key take
// the hovered item. On other frames the hover just follows the pointer.
void CSelectMenuManager::Update() {
    if (dead) return;
    if (state == WAITING) {
        for (CSelectMenu* item : items)
            if (item && item->state != CSelectMenu::SHOWN) return;
        // Ready from the next frame: the click or key of this frame came before the menu could be seen
        // whole.
        state = CHOOSING;
        return;
    }
    if (state != CHOOSING || g_mode != GMODE_PLAY) return;
    // A click chooses where it is made: the item the pointer reached in the same update as the press
    // is hovered first.
    if ((g_mouseLeft & MOUSE_PRESSED) && g_mouseActive) PointAt();
    // A press beside the items leaves hovered null after PointAt, so it chooses nothing.
    if (((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE)) && hovered) {
        // The history is pushed while g_gameState still holds the old result; the variable is
        // written only afterwards.
        if (g_controller) g_controller->PushHistory(&g_gameState);
        PlaySystemSound(SYSSE_SELECT);
        const int var = g_system.choiceResultVar;
        // An index outside the variables stores no result, but the choice still counts: the flag
        // is set and the menu closes.
        if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = hovered->id;
        if (g_controller) g_controller->SetChoiceFlag(hovered->id);
        Close();
        return;
    }
    if (g_mouseActive) PointAt();
}

// Hovers the first item whose rectangle holds the pointer and drops the hover when there is none.
// Resting on the same item changes nothing, so neither the sound nor the pulse starts again.
void CSelectMenuManager::PointAt() {
    for (int i = 0; i < CHOICE_SLOTS_SHOWN; ++i) {
        CSelectMenu* item = items[i];
        if (!item || !item->HitTestRect(g_mouseX, g_mouseY)) continue;
        if (item != hovered) {
            PlaySystemSound(SYSSE_CURSOR);
            if (hovered) hovered->OnMouseLeave();
            Hover(item);
            // Kept when the pointer leaves the item, so that MoveCursor goes on from the slot last
            // pointed at.
            current = i;
        }
        return;
    }
    OnMouseLeave();
}

// Writes the texts of the items as one backlog record, with CHAR_POINTER before the hovered one
// and CHAR_FULL_SPACE before the others. The manager ends here while its items go on fading by
// themselves.
void CSelectMenuManager::Close() {
    // A second call would add the record to the backlog again.
    if (dead) return;
    const Edition& edition = GetEdition();
    char log[CHOICE_BACKLOG_SIZE];
    platform::CopyText(log, sizeof log, edition.Text(TEXT_BACKLOG_CHOICE));
    for (CSelectMenu*& item : items) {
        if (!item) continue;
        // Sixteen long choices reach past the record: it keeps what fits, whole characters.
        AppendText(log, sizeof log, edition.Char(item == hovered ? CHAR_POINTER : CHAR_FULL_SPACE));
        AppendText(log, sizeof log, item->text);
        AppendText(log, sizeof log, "@n");
        item->Close();
        // The link has to go before Kill below, which would otherwise end the item in the middle
        // of its fade.
        item = nullptr;
    }
    hovered = nullptr;
    Kill();
    if (g_controller) g_controller->AddBacklog(-1, -1, log);
}

// The items fade in again from zero, and WAITING keeps input out until they are SHOWN.
void CSelectMenuManager::Show() {
    for (CSelectMenu* item : items)
        if (item) item->Show();
    state = WAITING;
    if (!g_mouseActive) {
        OnMouseLeave();
        Hover(items[current]);
        PlaySystemSound(SYSSE_CURSOR);
    }
}

// The items stay in their slots for Show, and HIDDEN makes Update ignore input meanwhile.
void CSelectMenuManager::Hide() {
    OnMouseLeave();
    for (CSelectMenu* item : items)
        if (item) item->Hide();
    state = HIDDEN;
}

void CSelectMenuManager::OnMouseLeave() {
    if (hovered) hovered->OnMouseLeave();
    hovered = nullptr;
}

// Ends the menu and the items it still holds at once, with no fade and no backlog record.
void CSelectMenuManager::Kill() {
    for (CSelectMenu*& item : items) {
        if (item) item->Kill();
        item = nullptr;
    }
    hovered = nullptr;
    if (g_selectMenu == this) g_selectMenu = nullptr;
    dead = 1;
}

// Takes 2 for the previous item, 4 for the next, 6 for the first and 8 for the last, passing over
// null slots. With items in slots 0, 2 and 5 and current at 2, direction 4 gives 5 and direction 2
// gives 0. There is no wrap: past the end it returns 0 and current stays.
int CSelectMenuManager::MoveCursor(int direction) {
    // The hover goes even when the move then fails, so after a return of 0 the decide key has
    // nothing to act on until something is hovered again.
    OnMouseLeave();
    int slot = current;
    switch (direction) {
        case 2:
            for (slot = current - 1; slot >= 0 && !items[slot]; --slot) {
            }
            if (slot < 0) return 0;
            break;
        case 4:
            for (slot = current + 1; slot < CHOICE_SLOTS_SHOWN && !items[slot]; ++slot) {
            }
            if (slot >= CHOICE_SLOTS_SHOWN) return 0;
            break;
        case 6:
            for (slot = 0; slot < CHOICE_SLOTS_SHOWN && !items[slot]; ++slot) {
            }
            break;
        case 8:
            for (slot = CHOICE_SLOTS_SHOWN - 1; slot >= 0 && !items[slot]; --slot) {
            }
            break;
        // Any other direction hovers the current slot again.
        default:
            break;
    }
    if (slot < 0 || slot >= CHOICE_SLOTS_SHOWN || !items[slot]) return 0;
    current = slot;
    Hover(items[current]);
    PlaySystemSound(SYSSE_CURSOR);
    return 1;
}

// ---- CSelectMenu

void CSelectMenu::Create(ObjectParams* params) {
    layer = LAYER_PANEL;
    id = params ? params->word[ObjectParams::WORD_ID] : 0;
    x = params ? params->word[ObjectParams::WORD_X] : 0;
    y = params ? params->word[ObjectParams::WORD_Y] : 0;
    width = params ? params->word[ObjectParams::WORD_WIDTH] : 300;
    // Render makes surfaces of this width, so it stays at least one pixel.
    if (width < 1) width = 1;
    taken = params ? params->word[SELECT_WORD_TAKEN] : 0;
    platform::CopyText(text, sizeof text, params && params->text ? params->text : "");
    hovered = pulse = 0;
    pulseStep = 4;
    glow = 0;
    textObject = nullptr;
    state = WAITING;
    // In WAITING, value is a countdown of two updates per slot: item 3 waits six updates and
    // appears on the seventh. It goes by id, so empty slots before an item lengthen its wait too.
    value = g_config.instantSlides ? 0 : 2 * id;
    step = ITEM_EASE;
    Render();
}

// Builds two strips from the animation: rows 0, 1 and 2 are the left end, tile and right end of
// image, and rows 3, 4 and 5 those of frame. Draw shows frame; Release gives both back.
void CSelectMenu::Render() {
    // Lets AddDrawState report new contents even if the new surface gets the address of the old
    // one.
    ++frameVersion;
    if (!g_surfaceManager) return;
    CAnime* anime =
        g_animeManager ? g_animeManager->Get(g_systemPack, "SelectMenu.ani", SK_TEXTURE) : nullptr;
    int w0, h0, w1, h1, w2, h2, w3, h3, w4, h4, w5, h5;
    SpriteSize(anime, 0, &w0, &h0);
    SpriteSize(anime, 1, &w1, &h1);
    SpriteSize(anime, 2, &w2, &h2);
    SpriteSize(anime, 3, &w3, &h3);
    SpriteSize(anime, 4, &w4, &h4);
    SpriteSize(anime, 5, &w5, &h5);
    // The right end of frame is drawn at width - w2 but is w5 wide. With width 300, w2 20 and w5
    // 28 it covers 280 to 308, so the surface has to be 308 wide.
    const int frameWidth = width - w2 + w5;
    if (!anime || h0 <= 0 || h3 <= 0 || frameWidth <= 0) {
        // Without its picture the item is still there to be chosen: a plain panel.
        if (anime) g_animeManager->Release(anime);
        image = g_surfaceManager->Create(width, FALLBACK_HEIGHT, SK_TEXTURE);
        frame = g_surfaceManager->Create(width, FALLBACK_HEIGHT, SK_TEXTURE);
        if (frame) frame->FillRect(0, 0, width, FALLBACK_HEIGHT, kFallbackFrame, DM_COPY, 256);
        return;
    }
    image = g_surfaceManager->Create(width, h0, SK_TEXTURE);
    frame = g_surfaceManager->Create(frameWidth, h3, SK_TEXTURE);
    // A middle tile of no width would never reach the end.
    if (w1 > 0 && w4 > 0) {
        for (int px = w0; px < width - w2; px += w1) {
            if (image) anime->Draw(image, px, 0, 1, 0, DM_COLOR, 0xFFFFFF);
            if (frame) anime->Draw(frame, px, 0, 4, 0, DM_COPY, 256);
        }
    }
    // The ends are drawn after the tiles because the last tile may run on past width - w2; the
    // right end then covers the overlap.
    if (image) anime->Draw(image, 0, 0, 0, 0, DM_COLOR, 0xFFFFFF);
    if (frame) anime->Draw(frame, 0, 0, 3, 0, DM_COPY, 256);
    if (image) anime->Draw(image, width - w2, 0, 2, 0, DM_COLOR, 0xFFFFFF);
    if (frame) anime->Draw(frame, width - w2, 0, 5, 0, DM_COPY, 256);
    g_animeManager->Release(anime);
}

void CSelectMenu::Release() {
    // An item killed with its menu takes its text with it.
    if (textObject) textObject->Close();
    // The text is an object of its own and finishes closing by itself; only the link is dropped
    // here.
    textObject = nullptr;
    if (g_surfaceManager) {
        if (image) g_surfaceManager->Release(image);
        if (frame) g_surfaceManager->Release(frame);
    }
    image = frame = nullptr;
}

void CSelectMenu::MakeText() {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = x + 10;
    p.word[ObjectParams::WORD_Y] = y + 6;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(taken ? 0xFFFFFFu : 0xFFFF00u);
    p.word[STRING_WORD_STYLE] = TS_CHOICE;
    p.word[STRING_WORD_WRAP] = ChoiceWrapWidth(text);
    // -1 is no index into the character table, so the text has no speaker.
    p.word[STRING_WORD_OWNER] = -1;
    p.text = text;
    textObject = AddObject(new CString, &p);
}

// Moves the item one step through its states. The field value changes its meaning with them: a
// countdown in WAITING, the fade level in APPEARING, CLOSING and HIDING, and the glow in SHOWN.
// The fades start fast and slow down, as step shrinks from 16 to 1.
void CSelectMenu::Update() {
    switch (state) {
        case WAITING:
            if (value > 0) {
                --value;
                return;
            }
            MakeText();
            state = APPEARING;
            step = ITEM_EASE;
            value = 0;
            break;
        case APPEARING: {
            const int old = step;
            value += step;
            --step;
            if (old <= 1) {
                state = SHOWN;
                // The last step has brought value to 136; it goes back to zero because SHOWN uses
                // the same field for the glow.
                value = 0;
            }
            break;
        }
        case SHOWN: {
            if (hovered) {
                if (value < GLOW_FULL) {
                    value += 32;
                } else {
                    // At full glow, pulse swings between 0 and 192 in steps of 4, turning at each
                    // end, so the glow sinks and returns over 96 updates.
                    pulse += pulseStep;
                    if (pulse <= 0 || pulse >= GLOW_FULL) pulseStep = -pulseStep;
                }
            } else if (value > 0) {
                value -= 32;
            }
            // pulse is taken off the glow before it scales the highlight colour: value 192 and
            // pulse 96 leave 96, and a channel of 128 becomes 96 * 128 / 255 = 48.
            const int b = value - pulse;
            glow = (Channel(b * g_system.highlightColour[0] / 255) << 16) |
                   (Channel(b * g_system.highlightColour[1] / 255) << 8) |
                   Channel(b * g_system.highlightColour[2] / 255);
            break;
        }
        case CLOSING:
        case HIDING: {
            const int old = step;
            value -= step;
            --step;
            if (old <= 1) {
                // Both fades run the same steps, but a closing item ends itself while a hidden one
                // stays for Show.
                if (state == CLOSING) {
                    Kill();
                    return;
                }
                state = HIDDEN;
            }
            break;
        }
        default:
            return;
    }
    g_redraw |= 3;
}

void CSelectMenu::Draw(CSurface* target) {
    if (!target || !frame) return;
    const int dx = x + g_textOffsetX, dy = y + g_textOffsetY;
    switch (state) {
        case APPEARING:
        case CLOSING:
        case HIDING: {
            // Scales the fade to 0..256: after the first update value is 16, which gives 16 * 256
            // / 136 = 30.
            const int level = value <= 0 ? 0 : value >= ITEM_TOTAL ? 256 : value * 256 / ITEM_TOTAL;
            frame->AlphaBltAll(target, dx, dy, DM_BLEND, static_cast<uint32_t>(level));
            break;
        }
        case SHOWN:
            frame->AlphaBltAll(target, dx, dy, DM_COPY, 256);
            frame->AlphaBltAll(target, dx, dy, DM_ADDCOLOR, glow);
            break;
        default:
            break;
    }
}

// Adds the values that Draw works from, so a change in what Draw uses needs the same change here.
// A derived class gets false, since its Draw may depend on more.
bool CSelectMenu::AddDrawState(DrawState& out) {
    if (typeid(*this) != typeid(CSelectMenu)) return false;
    out.Add(frame);
    if (!frame) return true;
    out.Add(frameVersion);
    out.Add(state);
    out.Add(x + g_textOffsetX);
    out.Add(y + g_textOffsetY);
    if (state == APPEARING || state == CLOSING || state == HIDING)
        out.Add(value <= 0 ? 0 : value >= ITEM_TOTAL ? 256 : value * 256 / ITEM_TOTAL);
    else if (state == SHOWN)
        out.Add(glow);
    return true;
}

void CSelectMenu::Close() {
    // Not seen yet (or hidden): nothing to fade out.
    if (state == HIDDEN || state == WAITING) {
        Kill();
        return;
    }
    state = CLOSING;
    // An item still appearing jumps to full value as well; only from 136 do the steps 16 to 1 end
    // exactly at zero.
    value = ITEM_TOTAL;
    step = ITEM_EASE;
    if (textObject) textObject->Close();
    textObject = nullptr;
}

// An item hidden while still WAITING has no text yet, so it is made now, without the staggered
// delay.
void CSelectMenu::Show() {
    state = APPEARING;
    value = 0;
    step = ITEM_EASE;
    if (textObject)
        textObject->Show();
    else
        MakeText();
}

void CSelectMenu::Hide() {
    // Nothing has been drawn in this state and there is no text, so there is nothing to fade.
    if (state == WAITING) {
        state = HIDDEN;
        return;
    }
    state = HIDING;
    value = ITEM_TOTAL;
    step = ITEM_EASE;
    if (textObject) textObject->Hide();
}

// value is left alone, so an item entered again goes on from the glow it still has. pulseStep may
// be negative from the last hover and has to start upwards from a pulse of zero.
void CSelectMenu::OnMouseEnter() {
    hovered = 1;
    pulse = 0;
    pulseStep = 4;
}

void CSelectMenu::OnMouseLeave() {
    hovered = 0;
    pulse = 0;
}
