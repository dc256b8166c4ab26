/*
 * Decides what each gallery cell holds and draws it. Create places the cell, then calls Load for
 * the pictures it keeps for life and Refresh for its entry. Refresh works the entry out as id plus
 * the saved row in g_config times the columns, so it must run again whenever that row changes; it
 * sets valid and the unlock result, which drawing and hit tests then read. Update drives value,
 * which is the fade level during a fade and the glow's level while shown, so each change of state
 * sets it anew. Surfaces and animations are borrowed from the managers and given back in Release.
 */
#include "menu/gallery_cells.h"

#include <cstdio>
#include <vector>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/file/member_report.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "menu/button.h"
#include "menu/gallery_host.h"
#include "scene/core/scene.h"

namespace {

enum { GRID_COLUMNS = 5, LIST_COLUMNS = 2, CHIP_ROW_Y = 280, CHIP_GAP = 20, ICON_X = 40, ICON_Y = 33 };

CSurface* LoadSystemPicture(const char* name) {
    return g_surfaceManager ? g_surfaceManager->LoadFromPack(g_systemPack, name, SK_TEXTURE) : nullptr;
}

CAnime* LoadSystemAnime(const char* name) {
    return g_animeManager ? g_animeManager->Get(g_systemPack, name, SK_TEXTURE) : nullptr;
}

// Clearing the pointer makes a second call harmless; without a manager the reference is just
// forgotten.
void GiveBack(CSurface*& surface) {
    if (surface && g_surfaceManager) g_surfaceManager->Release(surface);
    surface = nullptr;
}

void GiveBack(CAnime*& anime) {
    if (anime && g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
}

// One entry of a persistent array, 0 outside it.
int32_t Persistent(const int32_t* array, int count, int index) {
    // A null array reads as 0 too, which the callers take as not seen, not heard or locked.
    return array && index >= 0 && index < count ? array[index] : 0;
}

}  // namespace

// ---- CGalleryCell

void CGalleryCell::Create(ObjectParams* params) {
    layer = LAYER;
    if (params) {
        id = params->word[ObjectParams::WORD_ID];
        x = params->word[ObjectParams::WORD_X];
        y = params->word[ObjectParams::WORD_Y];
    }
    // Cleared before Refresh, because an event row that counts as hovered opens or closes the help
    // chip there.
    hovered = 0;
    pulse = 0;
    glowColour = 0;
    state = FADING_IN;
    value = 0;
    Load();
    Refresh();
}

void CGalleryCell::Update() {
    switch (state) {
        case FADING_IN:
            // Eight steps of 32 reach 256. value then restarts at 0, since from SHOWN on it
            // carries the glow and no longer the fade.
            value += FADE_STEP;
            if (value >= FULL) {
                value = 0;
                state = SHOWN;
            }
            break;
        case SHOWN:
            HoverGlow::Update(&value, &pulse, &pulseStep, hovered, HoverGlow::PULSE_LIMIT);
            glowColour = HoverGlow::Colour(value, pulse);
            break;
        case CLOSING:
        case HIDING:
            // Both fades run down alike; CLOSING ends the object, while HIDING keeps it in HIDDEN,
            // with its pictures loaded, until Show.
            value -= FADE_STEP;
            if (value <= 0) {
                value = 0;
                if (state == CLOSING)
                    Kill();
                else
                    state = HIDDEN;
            }
            break;
        default:
            break;
    }
}

void CGalleryCell::Close() {
    // A shown cell has its glow in value, so the fade out must be given its full starting level
    // here.
    value = FULL;
    state = CLOSING;
}

void CGalleryCell::Show() {
    value = 0;
    state = FADING_IN;
}

void CGalleryCell::Hide() {
    value = FULL;
    state = HIDING;
}

void CGalleryCell::OnMouseEnter() {
    hovered = 1;
    pulse = 0;
    pulseStep = HoverGlow::STEP;
}

void CGalleryCell::OnMouseLeave() {
    hovered = 0;
    pulse = 0;
}

uint32_t CGalleryCell::Mode() const {
    return state == SHOWN ? DM_COPY : DM_BLEND;
}

uint32_t CGalleryCell::Level() const {
    // value is the glow in this state and must not be taken for an opacity. The clamp below works
    // on the signed value, as a negative one would turn into a huge level in the cast.
    if (state == SHOWN) return FULL;
    return static_cast<uint32_t>(value < 0 ? 0 : value > int(FULL) ? int(FULL) : value);
}

void CGalleryCell::DrawRow(CSurface* target, bool titled, CAnime* icon, int iconRow) {
    // Without the row picture nothing is drawn, not even the title, whose place comes from the
    // picture's size.
    if (!target || !valid || state == HIDDEN || !image) return;
    const uint32_t mode = Mode(), level = Level();
    image->AlphaBltAll(target, x, y, mode, level);
    if (titled) {
        if (icon && iconRow >= 0) icon->DrawAlpha(target, x + ICON_X, y + ICON_Y, iconRow, 0, mode, level);
        if (anime)
            anime->DrawAlpha(target, x + image->GetWidth() / 2, y + image->GetHeight() / 2, animeRow, 0, mode,
                             level);
    }
    // The glow goes on last, as a second pass of the picture in additive colour, so it also
    // brightens the icon and the title.
    if (state == SHOWN) image->AlphaBltAll(target, x, y, DM_ADDCOLOR, glowColour);
}

int HitRowPicture(const CObject& cell, int px, int py) {
    if (!cell.image) return 0;
    // The sums are widened so that they cannot overflow. The right and bottom edges are outside: a
    // picture 50 wide at x 100 is hit from 100 to 149.
    return int64_t(px) >= cell.x && int64_t(px) < int64_t(cell.x) + cell.image->GetWidth() &&
                   int64_t(py) >= cell.y && int64_t(py) < int64_t(cell.y) + cell.image->GetHeight()
               ? 1
               : 0;
}

// ---- CCGThumbnail

void CCGThumbnail::Load() {
    // The locked picture, which Draw falls back on when the current entry has no small picture to
    // show.
    image = LoadSystemPicture("ExtraModeCGThumbnail.png");
}

void CCGThumbnail::DropThumbs() {
    for (CSurface*& thumb : thumbs)
        GiveBack(thumb);
}

void CCGThumbnail::Release() {
    GiveBack(image);
    DropThumbs();
}

void CCGThumbnail::HandOverThumbs(std::vector<CSurface*>& out) {
    for (CSurface*& thumb : thumbs) {
        if (thumb) out.push_back(thumb);
        thumb = nullptr;
    }
}

void CCGThumbnail::Refresh() {
    // The new pictures are taken before the old ones are given back: one the cell shows again is not
    // decoded again.
    std::vector<CSurface*> old;
    HandOverThumbs(old);
    RefreshEntry();
    for (CSurface* picture : old)
        GiveBack(picture);
}

void CCGThumbnail::RefreshEntry() {
    // Back to the first picture, so that current cannot point past the end of a new, shorter list.
    current = 0;
    // Staggers the slide show: cell 0 starts at 20 and changes after 44 updates, cell 19 starts at
    // 1 and changes after 63, so the pictures turn over one cell after another.
    cycle = 20 - id;
    total = 0;
    valid = 0;
    const int32_t* pictures = nullptr;
    bool seenOnly = true;
    if (g_mode & GMODE_CG_GALLERY) {
        // Cell 7 with saved row 3 shows group 7 + 3 * 5 = 22. Past the last group the cell stays
        // invalid, so it neither draws nor takes hits.
        const int group = id + g_config.cgGalleryPage * GRID_COLUMNS;
        if (group < 0 || group >= g_system.cgModeCount) return;
        valid = 1;
        // A group of the raised count that the table does not hold lists nothing.
        if (const CgModeRecord* record = TableRecord(g_cgModeTable, TABLE_CGMODE, group))
            pictures = record->visual;
    } else {
        const int entry = id + g_config.replayGalleryPage * GRID_COLUMNS;
        // The last replayReserve entries get no cell, though the seen flags are still bounded by
        // the full count.
        if (entry < 0 || entry >= g_system.replayModeCount - g_system.replayReserve) return;
        valid = 1;
        const ReplayModeRecord* record = TableRecord(g_replayModeTable, TABLE_REPLAYMODE, entry);
        if (record && Persistent(g_replaySeen, g_system.replayModeCount, entry)) pictures = record->visual;
        // A scene is unlocked as a whole by its own flag, so its pictures are not checked one by
        // one against g_cgSeen.
        seenOnly = false;
    }
    if (!pictures) return;
    // total is the write position, which keeps thumbs and visuals parallel and without gaps: of
    // visuals 5, 6 and 7 with 6 unseen, slots 0 and 1 get 5 and 7. A picture that fails to load
    // still takes its slot, with a null thumb.
    for (int i = 0; i < PICTURES; ++i) {
        const int v = pictures[i];
        const VisualRecord* visual = TableRecord(g_visualTable, TABLE_VISUAL, v);
        if (!visual) continue;
        if (seenOnly && !Persistent(g_cgSeen, g_system.visualCount, v)) continue;
        char name[48];
        // The overlay's name wins over the image's. At most 31 characters of it are used, so with
        // the prefix and the terminator 34 bytes are needed.
        std::snprintf(name, sizeof name, "T_%.31s", visual->overlay[0] ? visual->overlay : visual->image);
        visuals[total] = v;
        {
            // The start-up says once that the thumbnails' archive is absent; an update archive mounted in
            // the same index does not make its pictures missing one by one.
            MemberHome home("Thumbnail.pac");
            thumbs[total] = g_surfaceManager
                                ? g_surfaceManager->LoadFromPack(g_thumbnailPack, name, SK_TEXTURE)
                                : nullptr;
        }
        ++total;
    }
}

void CCGThumbnail::Update() {
    CGalleryCell::Update();
    if (++cycle >= CYCLE) {
        cycle = 0;
        // A group without pictures keeps showing the locked picture.
        current = total > 0 ? (current + 1) % total : 0;
    }
}

void CCGThumbnail::Draw(CSurface* target) {
    if (!target || !valid || state == HIDDEN) return;
    const uint32_t mode = Mode(), level = Level();
    target->FrameRect(x - 1, y - 1, x + WIDTH + 1, y + HEIGHT + 1, 0xFFFFFF, mode, level);
    target->FrameRect(x - 2, y - 2, x + WIDTH + 2, y + HEIGHT + 2, 0x000000, mode, level);
    // A small picture that could not be read shows as the locked picture.
    CSurface* picture = total > 0 && thumbs[current] ? thumbs[current] : image;
    if (!picture) return;
    picture->AlphaBltAll(target, x, y, mode, level);
    // The glow uses the same picture that was just drawn, so its shape matches even when the
    // locked picture stands in.
    if (state == SHOWN) picture->AlphaBltAll(target, x, y, DM_ADDCOLOR, glowColour);
}

int CCGThumbnail::HitTest(int px, int py) {
    return valid ? HitTestRect(px, py) : 0;
}

// ---- CBGMThumbnail

void CBGMThumbnail::Load() {
    image = LoadSystemPicture("ExtraModeBGMThumbnail.png");
    anime = LoadSystemAnime("ExtraModeBGMName.ani");
}

void CBGMThumbnail::Release() {
    GiveBack(image);
    GiveBack(anime);
}

void CBGMThumbnail::Refresh() {
    valid = 0;
    heard = 0;
    // The slot is a place in the list, not a track: row 5 with saved row 3 reads slot 5 + 3 * 2 =
    // 11, whose record names the track.
    const int slot = id + g_config.musicGalleryPage * LIST_COLUMNS;
    if (slot < 0 || slot >= g_system.musicModeCount) return;
    valid = 1;
    const MusicModeRecord* record = TableRecord(g_musicModeTable, TABLE_MUSICMODE, slot);
    if (record && Persistent(g_bgmHeard, g_system.bgmCount, record->bgm)) {
        // The track number is also the title's row in the name animation. An unheard row leaves
        // the old number here, which does no harm because Draw shows a title only when heard is
        // set.
        animeRow = record->bgm;
        heard = 1;
    }
}

void CBGMThumbnail::Draw(CSurface* target) {
    DrawRow(target, heard != 0, nullptr, -1);
}

int CBGMThumbnail::HitTest(int px, int py) {
    return valid ? HitRowPicture(*this, px, py) : 0;
}

// ---- CEventThumbnail

void CEventThumbnail::Load() {
    image = LoadSystemPicture("ExtraModeEventThumbnail.png");
    anime = LoadSystemAnime("ExtraModeEventName.ani");
    icons = LoadSystemAnime("ExtraModeEventIcon.ani");
}

void CEventThumbnail::Release() {
    GiveBack(image);
    GiveBack(anime);
    GiveBack(icons);
}

void CEventThumbnail::Refresh() {
    valid = 0;
    unlocked = 0;
    const int slot = id + g_config.eventGalleryPage * LIST_COLUMNS;
    if (slot < 0 || slot >= g_system.eventModeCount) return;
    valid = 1;
    const EventModeRecord* record = TableRecord(g_eventModeTable, TABLE_EVENTMODE, slot);
    // A slot without a record gives -1, which Persistent reads as 0, so the row is valid but
    // locked. Only state 1 unlocks; other values count as locked.
    const int e = record ? record->event : -1;
    if (Persistent(g_eventStates, g_system.eventCount, e) == 1) {
        unlocked = 1;
        animeRow = e;
        const EventRecord* event = TableRecord(g_eventTable, TABLE_EVENT, e);
        firstCharacter = event ? event->chars[0] : 0;
    }
    if (!hovered) return;
    // The chip follows a focused row that now shows another event; a locked one has none.
    if (unlocked)
        ShowChip();
    else if (g_galleryHost)
        g_galleryHost->CloseHelpChip();
}

void CEventThumbnail::ShowChip() {
    if (!g_galleryHost || !image) return;
    const int h = image->GetHeight();
    // Rows from y 280 down get the chip above their middle, the others below it. With a height of
    // 40, a row at y 300 puts it at 300 + 20 - 20 = 300 and one at y 100 at 100 + 20 + 20 = 140.
    // animeRow passes the event's number, so the row must be unlocked when this is called.
    const bool above = y >= CHIP_ROW_Y;
    g_galleryHost->ShowEventInfo(x + image->GetWidth() / 2,
                                 above ? y + h / 2 - CHIP_GAP : y + h / 2 + CHIP_GAP, animeRow,
                                 above ? 1 : 2);
}

void CEventThumbnail::OnMouseEnter() {
    CGalleryCell::OnMouseEnter();
    if (unlocked) ShowChip();
}

void CEventThumbnail::OnMouseLeave() {
    CGalleryCell::OnMouseLeave();
    if (g_galleryHost) g_galleryHost->CloseHelpChip();
}

void CEventThumbnail::Draw(CSurface* target) {
    // Characters count from 1 and icon rows from 0, so character 3 draws row 2. With 0 no icon is
    // passed; a locked row shows neither icon nor title, whatever firstCharacter still holds.
    DrawRow(target, unlocked != 0, firstCharacter > 0 ? icons : nullptr, firstCharacter - 1);
}

int CEventThumbnail::HitTest(int px, int py) {
    return valid ? HitRowPicture(*this, px, py) : 0;
}
