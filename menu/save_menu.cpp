/*
 * Runs the row of save panels that rest at the save bar and slide across the screen when the save
 * menu opens. Each panel shows slot savePage + index; RenderSlot renders that slot's texts into
 * image, and Draw puts the image over the background, keeping a finished copy in cache while the
 * panel is open and still. StartAppear and Close set the state and counters, and Update moves x
 * from them one step per call. UpdateBadge hangs a CNewIcon on the panel of the last saved slot
 * whenever that panel is at rest.
 */
#include "menu/save_menu.h"

#include <typeinfo>

#include <cstdio>
#include <cstring>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/rect.h"
#include "engine/draw/surface.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "menu/button.h"
#include "menu/save_bar.h"
#include "menu/save_info.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/system_sounds.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

enum : uint32_t { NO_DATA_COLOUR = 0xFF6000, DATE_COLOUR = 0x00FFFF, TIME_COLOUR = 0xFFFF00 };
enum { PRESET_NO_DATA = 9, PRESET_SLOT = 12, PRESET_SLOT_DATE = 13, DATE_FIELD = 6 };
enum { ANIME_MANUAL_DIGITS = 0, ANIME_AUTO_DIGITS = 1, ANIME_AUTO_PREFIX = 2 };

// The modes in which the collapsed panels leave the screen with the save bar's column.
constexpr int AWAY_MODES = GMODE_WINDOW_RETURN | GMODE_CONFIG_OPENING | GMODE_CONFIG |
                           GMODE_EVENTSHEET_OPENING | GMODE_EVENTSHEET | GMODE_TITLE_CONFIRM |
                           GMODE_QUIT_CONFIRM | GMODE_BACKLOG | GMODE_CG_GALLERY | GMODE_MUSIC_GALLERY |
                           GMODE_REPLAY_GALLERY | GMODE_EVENT_GALLERY;

const FontPreset& Preset(int i) {
    return g_system.fontPresets[i];
}

// Without a save bar the panels rest just beyond the right edge.
int SaveBarX() {
    return g_saveBar ? g_saveBar->GetX() : g_system.screenWidth;
}

// The result picks the background's animation, so anything but a stored 1 counts as unmarked.
int Mark(int slot) {
    return slot >= 0 && slot < SAVE_SLOTS && g_config.slotMarks[slot] == 1 ? 1 : 0;
}

// A text that only renders into the panel picture: it never joins the object manager.
void RenderText(CSurface* target, const PanelText& t) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = t.x;
    p.word[ObjectParams::WORD_Y] = t.y;
    p.word[STRING_WORD_COLOUR] = static_cast<int32_t>(t.colour);
    p.word[STRING_WORD_STYLE] = t.style;
    p.word[STRING_WORD_WRAP] = g_system.screenWidth;
    p.word[STRING_WORD_OWNER] = 0;
    p.text = t.text;
    CString* made = new CString;
    made->Init();
    made->Create(&p);
    made->DrawCharsNoOffset(target);
    // No manager owns this text, so it is ended and deleted here after its pixels are in the
    // target.
    made->Kill();
    made->Release();
    delete made;
}

CSaveMenu* Panel(int index) {
    if (!g_buttonObjects || index < 0 || index >= CSaveMenu::PANELS) return nullptr;
    const int id = CSaveMenu::FIRST_ID + index;
    if (id >= g_system.buttonCount) return nullptr;
    // The cast gives null when the id holds no object or one of another class.
    return dynamic_cast<CSaveMenu*>(g_buttonObjects[id]);
}

}  // namespace

// Fills out and returns how many entries are valid. The entries only point at their texts, in
// scratch, in the header or in the edition, so scratch and header must stay alive until the texts
// have been drawn.
int LayOutPanelTexts(const SaveHeader* header, int panelHeight, char (&scratch)[2][64], PanelText (&out)[3]) {
    const Edition& edition = GetEdition();
    const int screen = g_system.screenWidth, bar = g_system.barSize;
    if (!header || SaveSlotEmpty(*header)) {
        // The length is counted in bytes of the code page: the notice's full-width characters are two
        // each, drawn at half the preset's full-width cell per byte.
        const char* text = edition.Text(TEXT_NO_DATA);
        const int length = static_cast<int>(std::strlen(text));
        const FontPreset& f = Preset(PRESET_NO_DATA);
        // Centred between two bar widths: with screen 800, bar 40, 12 bytes and a 24-pixel glyph,
        // the text is 144 wide and starts at 40 + 576 / 2 = 328.
        out[0] = {text, bar + (screen - 2 * bar - length * f.glyphWidth / 2) / 2,
                  (panelHeight - f.glyphHeight) / 2, NO_DATA_COLOUR, TS_HELP};
        return 1;
    }
    int count = 0;
    const FontPreset& slot = Preset(PRESET_SLOT);
    const int slotY = (panelHeight - slot.glyphHeight) / 2;
    // A negative position in the system data leaves that column out, here and for the two below.
    if (g_system.slotCounterPos >= 0) {
        const char* date = edition.Char(CHAR_DASH);
        if (header->gameMonth >= 1) {
            std::snprintf(scratch[0], sizeof scratch[0], "%d/%d", header->gameMonth, header->gameDay);
            date = scratch[0];
        }
        const int length = static_cast<int>(std::strlen(date));
        // Centres the date in a field of six half-width characters. For "4/7" with a 24-pixel
        // glyph, three are left over and the text moves right by 3 * 24 / 4 = 18 pixels.
        out[count++] = {date, g_system.slotCounterPos + (DATE_FIELD - length) * slot.glyphWidth / 4, slotY,
                        DATE_COLOUR, TS_SLOT};
    }
    if (g_system.slotTextPos >= 0)
        out[count++] = {header->summary, g_system.slotTextPos, slotY, SaveSummaryColour(*header), TS_SLOT};
    if (g_system.slotDatePos >= 0) {
        const int32_t* t = header->savedAt;
        std::snprintf(scratch[1], sizeof scratch[1], "%d/%02d/%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3],
                      t[4], t[5]);
        out[count++] = {scratch[1], g_system.slotDatePos,
                        (panelHeight - Preset(PRESET_SLOT_DATE).glyphHeight) / 2, TIME_COLOUR, TS_SLOT_DATE};
    }
    return count;
}

// ---- CSaveMenu

int CSaveMenu::Slot() const {
    // savePage is the slot number of the top panel, not a page count, so the list can move by
    // single slots.
    return g_config.savePage + index;
}

void CSaveMenu::Create(ObjectParams* params) {
    layer = LAYER;
    // The caller passes the panel's place in the row as the id; the object's real id is derived
    // from it.
    index = params ? params->word[ObjectParams::WORD_ID] : 0;
    id = FIRST_ID + index;
    x = SaveBarX();
    const ButtonEntry* entry = GetButton(id);
    // The table's y is relative to the save bar, so the bar should be created before its panels.
    y = (g_saveBar ? g_saveBar->GetY() : 0) + (entry ? entry->y : 0);
    state = COLLAPSED;
    pulse = pulseStep = glowLevel = hovered = 0;
    newIcon = nullptr;
    cacheValid = 0;
    glowColour = 0;
    slideTotal = SLIDE_TOTAL;
    CAnime* background = g_systemAnimes[SYSANIME_SAVEMENU];
    CSprite* sprite = background ? background->GetSprite(0, 0) : nullptr;
    // Without the background both sizes are 0, no surfaces are made and RenderSlot has nothing to
    // draw into.
    panelWidth = sprite ? sprite->GetWidth() : 0;
    panelHeight = sprite ? sprite->GetHeight() : 0;
    if (g_surfaceManager && panelWidth > 0 && panelHeight > 0) {
        image = g_surfaceManager->Create(panelWidth, panelHeight, SK_TEXTURE);
        // The cache is a render texture because Draw copies finished pixels from the target into
        // it.
        cache = g_surfaceManager->Create(panelWidth, panelHeight, SK_RENDERTEXTURE);
    }
    if (image) image->Clear();
    if (cache) cache->Clear();
    RenderSlot(0);
}

void CSaveMenu::Release() {
    if (g_surfaceManager) {
        if (image) g_surfaceManager->Release(image);
        if (cache) g_surfaceManager->Release(cache);
    }
    image = cache = nullptr;
    // The badge is the object manager's; it goes with the rest of the scene.
    newIcon = nullptr;
}

// A non-zero copyOffset takes over the picture of the panel that many places away instead of
// rendering the texts again. When the list moves by one slot, savePage must be changed first and
// the panels handled in an order that reads each neighbour before it is overwritten: from index 0
// upwards for an offset of 1.
void CSaveMenu::RenderSlot(int copyOffset) {
    cacheValid = 0;
    if (!image) return;
    if (copyOffset != 0) {
        CSaveMenu* neighbour = Panel(index + copyOffset);
        // At the end of the row there is no neighbour, so the newly revealed slot is rendered from
        // its header.
        if (neighbour && neighbour->image) {
            neighbour->image->BltAll(image, 0, 0, DM_COPY, 256);
            return;
        }
    }
    image->Clear();
    const int slot = Slot();
    // A slot beyond the table passes null, which is laid out as an empty slot.
    const SaveHeader* header = slot >= 0 && slot < SAVE_SLOTS ? &g_saveHeaders[slot] : nullptr;
    char scratch[2][64];
    PanelText texts[3];
    const int count = LayOutPanelTexts(header, panelHeight, scratch, texts);
    for (int i = 0; i < count; ++i)
        RenderText(image, texts[i]);
}

// Both callers replace the WAITING set here with SLIDING_IN straight afterwards.
void CSaveMenu::BeginSlideIn() {
    value = 0;
    step = SLIDE_STEPS;
    total = SLIDE_TOTAL;
    state = WAITING;
    PlaySystemSound(SYSSE_MENU);
}

void CSaveMenu::StartAppear() {
    if (g_config.instantSlides) {
        state = OPEN;
        x = 0;
        cacheValid = 0;
        PlaySystemSound(SYSSE_MENU);
        return;
    }
    // While waiting, value is a countdown, which staggers the panels. Panel 3 spends three updates
    // going from 3 to 0, begins its slide in the fourth and first moves in the fifth.
    value = index;
    state = WAITING;
    if (index == 0) {
        BeginSlideIn();
        state = SLIDING_IN;
    }
}

void CSaveMenu::Close() {
    if (g_config.instantSlides) {
        state = COLLAPSED;
        x = g_system.screenWidth;
        return;
    }
    step = SLIDE_STEPS;
    slideTotal = SLIDE_TOTAL;
    // Sliding out runs the same counter backwards, from the full total down to 0.
    value = SLIDE_TOTAL;
    state = SLIDING_OUT;
}

void CSaveMenu::Update() {
    const int screen = g_system.screenWidth, bar = g_system.barSize;
    switch (state) {
        case COLLAPSED: {
            // In the away modes a collapsed panel only moves right until it is off the screen;
            // otherwise it follows the save bar both ways.
            const int target = (g_mode & AWAY_MODES) ? screen : SaveBarX();
            if (g_config.instantSlides) {
                x = target;
            } else if (x < target) {
                x += FOLLOW_PIXELS;
            } else if (x > target && !(g_mode & AWAY_MODES)) {
                x -= FOLLOW_PIXELS;
            }
            break;
        }
        case WAITING:
            if (value >= 1) {
                --value;
            } else {
                BeginSlideIn();
                state = SLIDING_IN;
            }
            break;
        case SLIDING_IN:
            value += step;
            step -= 1;
            // With screen 800 and bar 40, x goes from 760 at value 0 to 0 at value slideTotal. The
            // steps must therefore add up to exactly slideTotal, or the panel stops short of 0,
            // where UpdateBadge looks for it.
            x = screen - (screen - bar) * value / slideTotal - bar;
            if (step <= 0) {
                state = OPEN;
                cacheValid = 0;
            }
            break;
        case SLIDING_OUT:
            value -= step;
            step -= 1;
            // Measured from the bar's current position, so the panel ends beside the bar even if
            // that moves during the slide.
            x = SaveBarX() - value * screen / slideTotal;
            if (step <= 0) state = COLLAPSED;
            break;
        default:
            break;
    }
    UpdateBadge();
    HoverGlow::Update(&glowLevel, &pulse, &pulseStep, hovered, GLOW_LIMIT);
    glowColour = HoverGlow::Colour(glowLevel, pulse);
}

void CSaveMenu::UpdateBadge() {
    const int open = 0, beside = g_system.screenWidth - g_system.barSize;
    // A moving panel has no badge: the badge is placed once and does not follow x.
    const bool resting = (state == OPEN && x == open) || (state == COLLAPSED && x == beside);
    if (Slot() == g_config.lastSavedSlot && resting) {
        // One badge is enough; this runs on every update.
        if (newIcon) return;
        ObjectParams p;
        p.word[ObjectParams::WORD_X] = x == open ? x + 28 : x - 4;
        p.word[ObjectParams::WORD_Y] = y;
        // Read by CNewIcon::Create as the animation row: 1 on an open panel, 0 on a collapsed one.
        p.word[9] = x == open ? 1 : 0;
        newIcon = static_cast<CNewIcon*>(AddObject(new CNewIcon, &p));
        return;
    }
    // The badge closes by itself under the object manager, so the panel can forget it at once.
    if (newIcon) newIcon->Close();
    newIcon = nullptr;
}

void CSaveMenu::DrawPanel(CSurface* target, int mark) {
    if (CAnime* background = g_systemAnimes[SYSANIME_SAVEMENU]) {
        background->DrawAlpha(target, x, y, mark, 0, DM_COPY, 256);
        // The second pass adds the glow's colour over the same picture.
        background->DrawAlpha(target, x, y, mark, 0, DM_ADDCOLOR, glowColour);
    }
    // A collapsed panel shows only its background and number.
    if (state != COLLAPSED && image) DrawShadowed(target, image, x, y, 256);
}

bool CSaveMenu::AddDrawState(DrawState& out) {
    // Only a collapsed panel can be described by these values; in the other states it also draws
    // image, whose contents they do not cover.
    if (typeid(*this) != typeid(CSaveMenu) || state != COLLAPSED) return false;
    out.Add(state);
    out.Add(x);
    out.Add(y);
    out.Add(Mark(Slot()));
    out.Add(Slot());
    out.Add(glowColour);
    out.Add(g_systemAnimes[SYSANIME_SAVEMENU]);
    out.Add(g_systemAnimes[SYSANIME_SAVEMENU_NO]);
    return true;
}

// The cache holds the panel together with whatever the target had behind it, so it serves only
// while the panel is open, without glow and without a requested redraw.
void CSaveMenu::Draw(CSurface* target) {
    if (!target) return;
    const int mark = Mark(Slot());
    if (state == OPEN && !g_redraw && glowLevel - pulse == 0) {
        if (cacheValid && cache) {
            cache->BltAll(target, x, y, DM_COPY, 256);
        } else {
            DrawPanel(target, mark);
            if (cache) {
                const Rect area = {x, y, x + panelWidth, y + panelHeight};
                // Copied back from the target before the number is drawn, so the number is never
                // part of the cache and is added anew each time.
                target->Blt(cache, 0, 0, area, DM_COPY, 256);
                cacheValid = 1;
            }
        }
    } else {
        DrawPanel(target, mark);
        // A glow merely bypasses the cache, which can be used again once the glow has gone; a
        // redraw may change what lies behind, so it discards the copy.
        if (state == OPEN && g_redraw) cacheValid = 0;
    }
    DrawNumber(target);
}

void CSaveMenu::DrawNumber(CSurface* target) {
    CAnime* digits = g_systemAnimes[SYSANIME_SAVEMENU_NO];
    if (!digits) return;
    // The tick selects the digit's picture, and the second pass gives it the same glow as the
    // panel.
    auto digit = [&](int animation, int tick, int dx, int dy) {
        digits->DrawAlpha(target, x + dx, y + dy, animation, tick, DM_COPY, 256);
        digits->DrawAlpha(target, x + dx, y + dy, animation, tick, DM_ADDCOLOR, glowColour);
    };
    // Slots count from 0 and the display from 1. Above 99 a prefix is drawn and the count starts
    // again: slot 111 gives n 112 and k 13, shown as the prefix over a 1 and a 3.
    const int n = Slot() + 1;
    if (n <= 9) {
        digit(ANIME_MANUAL_DIGITS, n, 15, 25);
    } else if (n <= 99) {
        digit(ANIME_MANUAL_DIGITS, n / 10, 10, 25);
        digit(ANIME_MANUAL_DIGITS, n % 10, 19, 25);
    } else {
        digit(ANIME_AUTO_PREFIX, 0, 15, 19);
        const int k = n - 99;
        if (k <= 9) {
            digit(ANIME_AUTO_DIGITS, k, 15, 33);
        } else {
            digit(ANIME_AUTO_DIGITS, k / 10, 10, 33);
            digit(ANIME_AUTO_DIGITS, k % 10, 19, 33);
        }
    }
}

int CSaveMenu::HitTest(int px, int py) {
    // A collapsed panel can reach past the right edge, where it must not be hit.
    if (px >= g_system.screenWidth) return 0;
    return HitTestRect(px, py);
}

void CSaveMenu::OnMouseEnter() {
    hovered = 1;
    // Restarting the pulse makes every visit begin at the same point of the glow; glowLevel is
    // left to HoverGlow::Update.
    pulse = 0;
    pulseStep = HoverGlow::STEP;
}

void CSaveMenu::OnMouseLeave() {
    hovered = 0;
    pulse = 0;
}

// ---- CNewIcon

void CNewIcon::Create(ObjectParams* params) {
    layer = LAYER;
    if (params) {
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
        animeRow = params->word[9];
    }
    anime = g_systemAnimes[SYSANIME_NEWICON];
    animeTick = 0;
    EaseShow(STEPS, false);
    // A positive bob moves the badge down first.
    bob = 1;
}

void CNewIcon::Update() {
    if (state == BOBBING) {
        // While shown the step counts the frames of the bob.
        step += 1;
        if (step % BOB_FRAMES == 0) y += bob;
        // Each direction lasts BOB_TURN frames and makes the same number of one-pixel moves, so
        // the badge returns to its height instead of drifting.
        if (step >= BOB_TURN) {
            bob = -bob;
            step = 0;
        }
    } else {
        EaseUpdate();
    }
    const int ticks = anime ? anime->GetTotalTicks(animeRow) : 0;
    // The check for 0 ticks avoids a modulo by zero when the animation or its row is missing.
    animeTick = ticks > 0 ? (animeTick + 1) % ticks : 0;
}

void CNewIcon::Draw(CSurface* target) {
    if (!target || !anime || state == 4 || total <= 0) return;
    const int a = value * 256 / total;
    // Shrinks from double size to normal while it turns opaque: at value 0 the scale is 512 and
    // the level 0, at value total both are 256.
    anime->DrawAlphaStretch(target, x, y, 512 - a, 512 - a, animeRow, animeTick, DM_BLEND,
                            static_cast<uint32_t>(a));
}

void CNewIcon::Close() {
    // A badge still growing in is removed at once, without a closing fade.
    if (state == APPEARING) {
        Kill();
        return;
    }
    EaseClose(STEPS, false);
}
