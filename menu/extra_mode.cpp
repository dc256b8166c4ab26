/*
 * Runs the picture, music, replay and event galleries and the picture viewer as one state machine.
 * Update waits for the transition, builds the gallery with SwitchGallery, lets it settle and then
 * hands input to Interact or UpdateViewer until Close fades out. g_mode decides which cell array,
 * entry count and saved row the helpers use. The focus is a bare pointer into those arrays, so it
 * must be dropped before the cells are closed. A cell's entry is its index plus the saved scroll
 * row times the column count.
 */
#include "menu/extra_mode.h"

#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "menu/extra_mode_bar.h"
#include "menu/gallery_cells.h"
#include "menu/gallery_host.h"
#include "menu/scroll_bar.h"
#include "menu/sound_bar.h"
#include "menu/title_bar.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/controller.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"
#include "scene/core/system_sounds.h"

namespace {

// The title strip's rows of the galleries.
enum { TITLE_PICTURES = 3, TITLE_MUSIC = 4, TITLE_SCENES = 5, TITLE_EVENTS = 6 };
// The bar buttons the keyboard moves between.
enum { FIRST_SOUND_BUTTON = 40, LAST_SOUND_BUTTON = 44, FIRST_TAB = 45, EVENT_TAB = 47, LAST_TAB = 48 };
enum { STRIP_TOP = 35, STRIP_MARGIN = 35, MUSIC_FADE_OUT = 50 };
enum { GRID_CELL_W = 152, GRID_CELL_H = 116, GRID_X = 12, GRID_Y = 64 };
enum { LIST_LEFT_X = 20, LIST_RIGHT_X = 400, LIST_ROW_H = 40, LIST_Y = 60 };

// Checks the table entry and the live object first, so asking for a button that is not on screen
// changes nothing.
void FocusBarButton(int id) {
    if (g_galleryHost && g_buttonObjects && GetButton(id) && g_buttonObjects[id])
        g_galleryHost->FocusButton(id);
}

void ClearControllerFocus() {
    if (g_controller) g_controller->ClearFocus();
}

void Refuse(int text) {
    if (g_galleryHost) g_galleryHost->ShowInfoMessage(GetEdition().Text(text), 1);
    PlaySystemSound(SYSSE_FAIL);
}

// The id of the controller's focused button, -1 for none.
int ControllerFocusId() {
    CObject* focus = g_controller ? g_controller->Focus() : nullptr;
    if (!focus || !g_buttonObjects) return -1;
    // The controller gives an object and not an id, so the id is found by comparing it with the
    // live buttons.
    for (int id = 0; id < g_system.buttonCount; ++id)
        if (g_buttonObjects[id] == focus) return id;
    return -1;
}

// The tab row ends at 48 when that button exists and at 47 otherwise; the wrap-around in
// NavigateBars depends on this.
int LastTab() {
    return g_buttonObjects && GetButton(LAST_TAB) && g_buttonObjects[LAST_TAB] ? LAST_TAB : EVENT_TAB;
}

int Mod(int a, int b) {
    return b > 0 ? a % b : 0;
}

}  // namespace

// Only records which gallery to open; the bars and cells are built by Update in WAITING, once no
// transition is running.
void CExtraMode::Create(ObjectParams* params) {
    layer = LAYER_TEXT;
    id = params ? params->word[ObjectParams::WORD_ID] : GMODE_CG_GALLERY;
    g_extraMode = this;
    g_titleBar = nullptr;
    focus = nullptr;
    focusIndex = 0;
    g_extraScene = 0;
    panSpeedX = panSpeedY = 0;
    state = WAITING;
    if (g_galleryHost) g_galleryHost->ClearHistory();
}

void CExtraMode::Release() {
    if (g_extraMode == this) g_extraMode = nullptr;
}

// ---- The gallery shown

bool CExtraMode::Grid() const {
    // The viewer counts as a grid because the picture cells stay alive, merely hidden, while it is
    // open.
    return g_mode == GMODE_CG_GALLERY || g_mode == GMODE_REPLAY_GALLERY || g_mode == GMODE_CG_VIEWER;
}

int CExtraMode::Cells() const {
    return Grid() ? GRID_CELLS : LIST_ROWS;
}

CGalleryCell* CExtraMode::Cell(int i) const {
    if (i < 0 || i >= Cells()) return nullptr;
    if (Grid()) return cgCells[i];
    return g_mode == GMODE_MUSIC_GALLERY ? static_cast<CGalleryCell*>(musicRows[i])
                                         : static_cast<CGalleryCell*>(eventRows[i]);
}

bool CExtraMode::Valid(int i) const {
    const CGalleryCell* cell = Cell(i);
    return cell && cell->valid;
}

// itemCount is set for the grids alone, so the lists read their counts from g_system.
int CExtraMode::Entries() const {
    if (Grid()) return itemCount;
    return g_mode == GMODE_MUSIC_GALLERY ? g_system.musicModeCount : g_system.eventModeCount;
}

int* CExtraMode::SavedRow() const {
    switch (g_mode) {
        case GMODE_CG_GALLERY:
            return &g_config.cgGalleryPage;
        case GMODE_MUSIC_GALLERY:
            return &g_config.musicGalleryPage;
        case GMODE_REPLAY_GALLERY:
            return &g_config.replayGalleryPage;
        default:
            return &g_config.eventGalleryPage;
    }
}

int CExtraMode::ScrollPosition() const {
    return g_scrollBar ? g_scrollBar->position : 0;
}

// RefreshItems reads the position back from the bar, so the cells follow what the bar holds and
// not what was asked for.
void CExtraMode::ScrollTo(int position) {
    if (g_scrollBar) g_scrollBar->SetScrollPos(position);
    RefreshItems();
}

int CExtraMode::LastEntryCell() const {
    const int n = itemCount;
    // For a grid whose last row is partly filled and scrolled to the bottom: 7 entries end at cell
    // 6, and 17 end at 14 + 17 % 5 = 16, the second cell of the fourth row.
    return n < 15 ? n - 1 : 14 + n % GRID_COLUMNS;
}

void CExtraMode::FocusCell(int i) {
    CGalleryCell* cell = i >= 0 && i < GRID_CELLS ? cgCells[i] : nullptr;
    if (!cell) return;
    // The old cell is told of the leave before the new one is entered. If the wanted cell does not
    // exist, the method has already returned and the old focus stands.
    if (focus) focus->OnMouseLeave();
    focus = cell;
    focus->OnMouseEnter();
    focusIndex = i;
}

void CExtraMode::FocusMusicRow(int i) {
    CGalleryCell* row = i >= 0 && i < LIST_ROWS ? musicRows[i] : nullptr;
    if (!row) return;
    if (focus) focus->OnMouseLeave();
    focus = row;
    focus->OnMouseEnter();
    focusIndex = i;
}

void CExtraMode::FocusEventRow(int i) {
    CGalleryCell* row = i >= 0 && i < LIST_ROWS ? eventRows[i] : nullptr;
    if (!row) return;
    if (focus) focus->OnMouseLeave();
    focus = row;
    focus->OnMouseEnter();
    focusIndex = i;
}

void CExtraMode::FocusAt(int i) {
    // A gallery without entries has nothing to focus: the focus stays on the bars.
    if (Entries() <= 0) return;
    if (Grid())
        FocusCell(i);
    else if (g_mode == GMODE_MUSIC_GALLERY)
        FocusMusicRow(i);
    else
        FocusEventRow(i);
}

void CExtraMode::OnMouseLeave() {
    if (focus) focus->OnMouseLeave();
    // focusIndex is kept on purpose of use: NavigateBars returns to that cell, or to its column,
    // when the keys come back from the bars.
    focus = nullptr;
}

void CExtraMode::LeaveTo(int buttonId) {
    if (focus) focus->OnMouseLeave();
    focus = nullptr;
    FocusBarButton(buttonId);
}

// Leaves focus alone, so a caller must clear it first, as SwitchGallery and Close do; otherwise it
// would point at a closed cell.
void CExtraMode::CloseCells() {
    for (CCGThumbnail*& cell : cgCells) {
        if (cell) cell->Close();
        cell = nullptr;
    }
    for (CBGMThumbnail*& row : musicRows) {
        if (row) row->Close();
        row = nullptr;
    }
    for (CEventThumbnail*& row : eventRows) {
        if (row) row->Close();
        row = nullptr;
    }
}

void CExtraMode::MakeScrollBar(int* savedRow, int page, int totalRows) {
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = g_system.screenWidth - g_system.barSize;
    p.word[ObjectParams::WORD_Y] = STRIP_TOP;
    p.word[ObjectParams::WORD_WIDTH] = g_system.screenWidth;
    p.word[ObjectParams::WORD_HEIGHT] = g_system.screenHeight - g_system.barSize - STRIP_MARGIN;
    p.word[9] = *savedRow;
    p.word[10] = page;
    p.word[11] = totalRows;
    CObject* bar = AddObject(new CScrollBar, &p);
    // Slot 0 of the button objects holds the scroll bar. The saved row is then overwritten with
    // the position the bar reports, so the setting and the bar agree from the start.
    if (g_buttonObjects) g_buttonObjects[0] = bar;
    g_scrollBar = static_cast<CScrollBar*>(bar);
    *savedRow = g_scrollBar ? g_scrollBar->position : 0;
}

namespace {

CObject* MakeTitle(int row) {
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = row;
    return AddObject(new CTitleBar, &p);
}

template <class Cell>
Cell* MakeCell(int index, int x, int y) {
    ObjectParams p;
    p.word[ObjectParams::WORD_ID] = index;
    p.word[ObjectParams::WORD_X] = x;
    p.word[ObjectParams::WORD_Y] = y;
    return static_cast<Cell*>(AddObject(new Cell, &p));
}

}  // namespace

void CExtraMode::OpenBars() {
    if (g_extraModeBar) g_extraModeBar->Open();
    if (g_soundBar) g_soundBar->Open();
}

void CExtraMode::CloseBars() {
    if (g_extraModeBar) g_extraModeBar->Close();
    if (g_soundBar) g_soundBar->Close();
}

void CExtraMode::SwitchGallery(int mode) {
    // The focused cell has to hear of the leave while it still exists, so this comes before
    // CloseCells.
    OnMouseLeave();
    CloseCells();
    CloseScrollAndTitle();
    if (g_galleryHost) g_galleryHost->CloseHelpChip();
    g_mode = mode;
    state = SWITCHED;

    int title = TITLE_EVENTS;
    if (mode == GMODE_CG_GALLERY || mode == GMODE_REPLAY_GALLERY) {
        const bool pictures = mode == GMODE_CG_GALLERY;
        itemCount = pictures ? g_system.cgModeCount : g_system.replayModeCount - g_system.replayReserve;
        if (itemCount < 0) itemCount = 0;
        // Adding 4 before dividing by the five columns rounds up: 17 entries make 21 / 5 = 4 rows.
        MakeScrollBar(pictures ? &g_config.cgGalleryPage : &g_config.replayGalleryPage, GRID_PAGE,
                      (itemCount + 4) / GRID_COLUMNS);
        // Cells are numbered row by row: cell 7 is column 2 of row 1, at x = 2 * 152 + 12 = 316
        // and y = 116 + 64 = 180.
        for (int i = 0; i < GRID_CELLS; ++i)
            cgCells[i] = MakeCell<CCGThumbnail>(i, (i % GRID_COLUMNS) * GRID_CELL_W + GRID_X,
                                                (i / GRID_COLUMNS) * GRID_CELL_H + GRID_Y);
        title = pictures ? TITLE_PICTURES : TITLE_SCENES;
    } else {
        // A mode that is neither a grid nor the music gallery is treated as the event gallery, and
        // g_mode is corrected before the helpers rely on it.
        if (mode != GMODE_MUSIC_GALLERY) g_mode = GMODE_EVENT_GALLERY;
        const bool music = g_mode == GMODE_MUSIC_GALLERY;
        const int n = music ? g_system.musicModeCount : g_system.eventModeCount;
        MakeScrollBar(music ? &g_config.musicGalleryPage : &g_config.eventGalleryPage, LIST_PAGE,
                      n > 0 ? (n + 1) / LIST_COLUMNS : 0);
        for (int i = 0; i < LIST_ROWS; ++i) {
            // Even cells go left and odd ones right: cell 5 is at x 400 and y = 2 * 40 + 60 = 140.
            const int x = i % 2 == 0 ? LIST_LEFT_X : LIST_RIGHT_X, y = (i / 2) * LIST_ROW_H + LIST_Y;
            if (music)
                musicRows[i] = MakeCell<CBGMThumbnail>(i, x, y);
            else
                eventRows[i] = MakeCell<CEventThumbnail>(i, x, y);
        }
        title = music ? TITLE_MUSIC : TITLE_EVENTS;
    }
    MakeTitle(title);
    focusIndex = 0;
    value = 0;
}

void CExtraMode::RefreshItems() {
    int* saved = SavedRow();
    const int p = ScrollPosition();
    // An unchanged position ends here, so calling this repeatedly does not reload the cells.
    if (*saved == p) return;
    *saved = p;
    // The small pictures shown now are given back only once every cell holds its new ones: the cache
    // frees a picture at its last reference, and one that only moves to another cell is not decoded
    // again.
    std::vector<CSurface*> shown;
    if (Grid()) {
        for (CCGThumbnail* cell : cgCells)
            if (cell) cell->HandOverThumbs(shown);
    }
    for (int i = 0; i < Cells(); ++i)
        if (CGalleryCell* cell = Cell(i)) cell->Refresh();
    for (CSurface* picture : shown)
        if (g_surfaceManager) g_surfaceManager->Release(picture);
    // A page or a drag near the gallery's end can leave the focus on a cell without an entry: it moves
    // to the last cell that holds one.
    if (focus && !focus->valid) {
        // The search stops at cell 0 without having tested it, which is why Valid is asked once
        // more before the focus moves.
        int last = Cells() - 1;
        while (last > 0 && !Valid(last))
            --last;
        if (Valid(last)) FocusAt(last);
    }
}

// ---- The states

void CExtraMode::Update() {
    // Killed from outside (a cleared scene): it builds nothing more before it goes.
    if (dead) return;
    switch (state) {
        case WAITING: {
            if (g_transition) return;
            OpenBars();
            // SwitchGallery leaves the state at SWITCHED and focusIndex at 0; both are replaced
            // below, so it has to run first.
            SwitchGallery(id);
            int a = -1;
            // Returns to the scene last chosen, as a cell of the current page: scene 13 with saved
            // row 2 gives 13 - 10 = 3. A scene of -1 or one off the page fails the range test, and
            // the first cell is used.
            if (g_mode == GMODE_REPLAY_GALLERY) a = g_replayScene - g_config.replayGalleryPage * GRID_COLUMNS;
            if (g_mode == GMODE_EVENT_GALLERY) a = g_eventScene - g_config.eventGalleryPage * LIST_COLUMNS;
            if (a >= 0 && a < Cells()) focusIndex = a;
            state = OPENING;
            value = 0;
            break;
        }
        case OPENING:
            if (++value < OPENING_UPDATES) return;
            // Only the keyboard needs a starting focus; with an active mouse, PointAt sets it from
            // the pointer.
            if (!g_mouseActive && !focus) FocusAt(focusIndex);
            state = INTERACTIVE;
            break;
        case INTERACTIVE:
            Interact();
            break;
        case CLOSING:
            if (!g_transition) Kill();
            break;
        case VIEWER:
            UpdateViewer();
            break;
        case BACK_FROM_VIEWER:
        case SWITCHED:
            // Input is not read until SETTLE_UPDATES updates have passed, so the press that led
            // here cannot act on the new page at once.
            if (++value >= SETTLE_UPDATES) state = INTERACTIVE;
            break;
        default:
            break;
    }
}

void CExtraMode::Interact() {
    if (g_galleryHost && g_galleryHost->ScrollDragging()) return;
    // A click chooses the cell it is made on: the one the pointer reached in the same update as the
    // press takes the focus first.
    if ((g_mouseLeft & MOUSE_PRESSED) && g_mouseActive) PointAt();
    // A click must hit the focused cell, while the decide key needs just a focus; a click on empty
    // space therefore chooses nothing.
    const bool clicked = (g_mouseLeft & MOUSE_PRESSED) && focus && focus->HitTest(g_mouseX, g_mouseY);
    if (focus && (clicked || (g_trigger & INPUT_DECIDE))) {
        Choose();
        // Choose may have closed the cells and cleared the focus, so nothing after it may use them
        // in this update.
        return;
    }
    if ((g_mouseRight & MOUSE_PRESSED) || (g_trigger & INPUT_CANCEL)) {
        Close();
        PlaySystemSound(SYSSE_CANCEL);
        return;
    }
    // At most one direction is taken per update, in this order, so up wins over the others when
    // several are pressed together.
    for (int key : {INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT}) {
        if (g_trigger & key) {
            Navigate(key);
            PlaySystemSound(SYSSE_CURSOR);
            return;
        }
    }
    if (g_mouseActive) PointAt();
}

void CExtraMode::PointAt() {
    for (int i = 0; i < Cells(); ++i) {
        CGalleryCell* cell = Cell(i);
        if (!cell || !cell->HitTest(g_mouseX, g_mouseY)) continue;
        // The cursor sound and the focus change happen only on entering another cell, not in every
        // update the pointer rests there.
        if (cell != focus) {
            FocusAt(i);
            PlaySystemSound(SYSSE_CURSOR);
        }
        return;
    }
    OnMouseLeave();
}

// Requires a focus. The casts below rely on g_mode and the focused cell's array belonging
// together, which FocusAt ensures.
void CExtraMode::Choose() {
    switch (g_mode) {
        case GMODE_CG_GALLERY: {
            CCGThumbnail* cell = static_cast<CCGThumbnail*>(focus);
            if (cell->Count() < 1) {
                Refuse(TEXT_CG_LOCKED);
                return;
            }
            // Remembers the picture behind the gallery, or -1 for none, so that ReturnFromViewer
            // can restore it.
            visualBefore = g_visual ? g_visual->id : -1;
            value = 0;
            CloseBars();
            // The cells are hidden and not closed because focus still names the one whose pictures
            // UpdateViewer steps through.
            for (CCGThumbnail* c : cgCells)
                if (c) c->Hide();
            CloseScrollAndTitle();
            ClearControllerFocus();
            if (g_galleryHost) {
                g_galleryHost->ShowVisual(cell->visuals[0]);
                g_galleryHost->CrossFade();
            }
            state = VIEWER;
            g_mode = GMODE_CG_VIEWER;
            PlaySystemSound(SYSSE_SELECT);
            return;
        }
        case GMODE_MUSIC_GALLERY: {
            CBGMThumbnail* row = static_cast<CBGMThumbnail*>(focus);
            // The row's index is relative to the page: row 5 with saved row 3 is record 5 + 3 * 2
            // = 11.
            const MusicModeRecord* record = TableRecord(g_musicModeTable, TABLE_MUSICMODE,
                                                        row->id + g_config.musicGalleryPage * LIST_COLUMNS);
            if (!row->heard || !record) {
                Refuse(TEXT_MUSIC_LOCKED);
                return;
            }
            g_gameState.bgmA = record->bgm;
            StopBgmA();
            PlayBgmA(g_gameState.bgmA, 100, 0);
            PlaySystemSound(SYSSE_SELECT);
            return;
        }
        case GMODE_REPLAY_GALLERY: {
            CCGThumbnail* cell = static_cast<CCGThumbnail*>(focus);
            if (cell->Count() <= 0) {
                Refuse(TEXT_SCENE_LOCKED);
                return;
            }
            // The index is taken before Close, which closes this cell. Setting the event scene to
            // -1 leaves just one of the two scene numbers in force when the galleries open again.
            g_replayScene = cell->id + g_config.replayGalleryPage * GRID_COLUMNS;
            g_eventScene = -1;
            g_extraScene = 1;
            Close();
            PlaySystemSound(SYSSE_SELECT);
            return;
        }
        default: {
            CEventThumbnail* row = static_cast<CEventThumbnail*>(focus);
            if (!row->unlocked) {
                Refuse(TEXT_SCENE_LOCKED);
                return;
            }
            g_replayScene = -1;
            g_eventScene = row->id + g_config.eventGalleryPage * LIST_COLUMNS;
            g_extraScene = 1;
            Close();
            PlaySystemSound(SYSSE_SELECT);
            return;
        }
    }
}

// ---- Keyboard navigation

void CExtraMode::Navigate(int key) {
    if (focus) {
        if (Grid())
            NavigateGrid(key);
        else
            NavigateList(key);
    } else {
        NavigateBars(key);
    }
}

void CExtraMode::NavigateBars(int key) {
    const int b = ControllerFocusId();
    const ButtonEntry* entry = GetButton(b);
    const int n = Entries();
    // With no button focused, or one of the save bar, a first key press enters the cells at the
    // remembered index instead of moving.
    if (b < 0 || (entry && entry->kind == BTN_SAVEBAR)) {
        ClearControllerFocus();
        // A gallery without entries has no cell to enter: the keys find the tabs instead.
        if (n <= 0)
            FocusBarButton(g_config.focusExtraModeBar);
        else
            FocusAt(focusIndex);
        return;
    }
    if (!entry) return;
    // Without entries the vertical keys pass from one bar straight to the other.
    if (n <= 0 && entry->kind == BTN_EXTRABAR && key == INPUT_DOWN) {
        ClearControllerFocus();
        FocusBarButton(g_config.focusSoundBar);
        return;
    }
    if (n <= 0 && entry->kind == BTN_SOUNDBAR && key == INPUT_UP) {
        ClearControllerFocus();
        FocusBarButton(g_config.focusExtraModeBar);
        return;
    }
    if (entry->kind == BTN_EXTRABAR) {
        switch (key) {
            case INPUT_UP:
                ClearControllerFocus();
                FocusBarButton(g_config.focusSoundBar);
                break;
            case INPUT_DOWN:
                ClearControllerFocus();
                // Coming down from the tabs enters at the top row in the remembered column: index
                // 13 in a grid leads to cell 3.
                ScrollTo(0);
                FocusAt(Mod(focusIndex, Grid() ? GRID_COLUMNS : LIST_COLUMNS));
                break;
            case INPUT_LEFT:
                FocusBarButton(b == FIRST_TAB ? LastTab() : b - 1);
                break;
            default:
                FocusBarButton(b == LastTab() ? FIRST_TAB : b + 1);
                break;
        }
    } else if (entry->kind == BTN_SOUNDBAR) {
        switch (key) {
            case INPUT_UP: {
                ClearControllerFocus();
                ScrollTo(g_scrollBar ? g_scrollBar->total : 0);
                if (Grid()) {
                    const int column = Mod(focusIndex, GRID_COLUMNS);
                    // Coming up from the sound bar enters at the bottom row. With 7 entries that
                    // row starts at cell 5 * (6 / 5) = 5; column 3 would be cell 8, which is
                    // empty, so the focus goes to cell 6.
                    const int j = n >= 15 ? 15 + column : GRID_COLUMNS * ((n - 1) / GRID_COLUMNS) + column;
                    FocusAt(Valid(j) ? j : LastEntryCell());
                } else {
                    // Cells 22 and 23 are the bottom row of a full list; the left one is tried
                    // when the remembered column has no entry.
                    const int j = 22 + Mod(focusIndex, LIST_COLUMNS);
                    if (Valid(j)) {
                        FocusAt(j);
                    } else if (Valid(22)) {
                        FocusAt(22);
                    } else {
                        // A short list: its last row that holds an entry.
                        int last = LIST_ROWS - 1;
                        while (last > 0 && !Valid(last))
                            --last;
                        FocusAt(last);
                    }
                }
                break;
            }
            case INPUT_DOWN:
                ClearControllerFocus();
                FocusBarButton(g_config.focusExtraModeBar);
                break;
            case INPUT_LEFT:
                FocusBarButton(b == FIRST_SOUND_BUTTON ? LAST_SOUND_BUTTON : b - 1);
                break;
            default:
                FocusBarButton(b == LAST_SOUND_BUTTON ? FIRST_SOUND_BUTTON : b + 1);
                break;
        }
    }
}

void CExtraMode::NavigateGrid(int key) {
    const int c = focus->id, p = ScrollPosition(), n = itemCount;
    switch (key) {
        case INPUT_UP:
            if (c >= GRID_COLUMNS)
                FocusCell(c - GRID_COLUMNS);
            else if (p > 0)
                ScrollTo(p - 1);
            else
                LeaveTo(g_config.focusExtraModeBar);
            break;
        case INPUT_DOWN:
            // Moves within the page while a later row of entries exists. With 17 entries the last
            // row starts at 15, so from the top page entry 13 may still go down; cell 18 is empty,
            // and the focus falls back to cell 16.
            if (c < 15 && p * GRID_COLUMNS + c < GRID_COLUMNS * ((n - 1) / GRID_COLUMNS)) {
                FocusCell(c + GRID_COLUMNS);
                if (!Valid(c + GRID_COLUMNS)) FocusCell(LastEntryCell());
            } else if (p < (n + 4) / GRID_COLUMNS - GRID_PAGE) {
                // The focus keeps its cell while the rows move up under it. With 22 entries, cell
                // 18 on row 1 would be entry 23, so cell 14 + 2 = 16 is taken, which shows the
                // last entry, 21.
                ScrollTo(p + 1);
                if (!Valid(c)) FocusCell(14 + n % GRID_COLUMNS);
            } else {
                LeaveTo(g_config.focusSoundBar);
            }
            break;
        case INPUT_LEFT:
            // At the left end the focus wraps to the right end of the same row, or to the last
            // entry when that row is not full.
            if (c % GRID_COLUMNS != 0)
                FocusCell(c - 1);
            else
                FocusCell(Valid(c + 4) ? c + 4 : LastEntryCell());
            break;
        default:
            // Wraps to the first cell of the row from its right end or from the last entry, so
            // cell 9 leads to cell 5.
            if (c % GRID_COLUMNS != 4 && Valid(c + 1))
                FocusCell(c + 1);
            else
                FocusCell(GRID_COLUMNS * (c / GRID_COLUMNS));
            break;
    }
}

void CExtraMode::NavigateList(int key) {
    const int c = focus->id, p = ScrollPosition(), n = Entries();
    switch (key) {
        case INPUT_UP:
            if (c >= LIST_COLUMNS)
                FocusAt(c - LIST_COLUMNS);
            else if (*SavedRow() > 0)
                ScrollTo(p - 1);
            else
                LeaveTo(g_config.focusExtraModeBar);
            break;
        case INPUT_DOWN:
            if (c < 22) {
                FocusAt(c + LIST_COLUMNS);
            } else if (*SavedRow() >= (n + 1) / LIST_COLUMNS - LIST_PAGE) {
                LeaveTo(g_config.focusSoundBar);
                return;
            } else {
                ScrollTo(p + 1);
            }
            // The step may land on an empty cell: from 21 to 23 in a list of 23 entries, for
            // instance, where cell 22 still holds the last one.
            if (focus && !focus->valid) {
                if (Valid(22))
                    FocusAt(22);
                else
                    LeaveTo(g_config.focusSoundBar);  // a short list ends here
            }
            break;
        // With two columns, left and right do the same: they swap sides, and the focus stays where
        // it is if the right cell is empty.
        default:
            if (c % 2 == 1)
                FocusAt(c - 1);
            else
                FocusAt(Valid(c + 1) ? c + 1 : c);
            break;
    }
}

// ---- The picture viewer

void CExtraMode::UpdateViewer() {
    if (g_transition) return;
    CCGThumbnail* cell = static_cast<CCGThumbnail*>(focus);
    if ((g_mouseLeft & MOUSE_PRESSED) || (g_trigger & INPUT_DECIDE)) {
        // Choose has already shown picture 0, so value is the index of the next one. With three
        // pictures, two presses show 1 and 2, and the third returns to the gallery.
        ++value;
        if (!cell || value >= cell->Count()) {
            ReturnFromViewer();
        } else if (g_galleryHost) {
            g_galleryHost->ShowVisual(cell->visuals[value]);
            g_galleryHost->CrossFade();
        }
        PlaySystemSound(SYSSE_SELECT);
        return;
    }
    if ((g_mouseRight & MOUSE_PRESSED) || (g_trigger & INPUT_CANCEL)) {
        ReturnFromViewer();
        PlaySystemSound(SYSSE_CANCEL);
        return;
    }
    Pan();
}

namespace {

// One update of a pan speed: towards -limit, towards +limit, or one step back towards 0.
void PanSpeed(int& speed, bool back, bool forth) {
    // The speed changes by one per update, so a pan gathers pace and runs out gradually; when both
    // directions are asked for, back wins.
    if (back)
        speed = speed > -CExtraMode::PAN_LIMIT ? speed - 1 : -CExtraMode::PAN_LIMIT;
    else if (forth)
        speed = speed < CExtraMode::PAN_LIMIT ? speed + 1 : CExtraMode::PAN_LIMIT;
    else if (speed != 0)
        speed += speed > 0 ? -1 : 1;
}

// The camera within the picture; a picture no larger than the screen stays at 0.
int ClampCamera(int camera, int picture, int screen) {
    // A picture 1000 wide on a screen of 800 lets the camera go from 0 to 200.
    const int most = picture > screen ? picture - screen : 0;
    return camera < 0 ? 0 : camera > most ? most : camera;
}

}  // namespace

void CExtraMode::Pan() {
    PanSpeed(panSpeedX, g_mouseX <= PAN_EDGE || (g_hold & INPUT_LEFT),
             g_mouseX >= g_system.screenWidth - PAN_EDGE || (g_hold & INPUT_RIGHT));
    PanSpeed(panSpeedY, g_mouseY <= PAN_EDGE || (g_hold & INPUT_UP),
             g_mouseY >= g_system.screenHeight - PAN_EDGE || (g_hold & INPUT_DOWN));
    if (!g_controller) return;
    ScreenEffects& fx = g_controller->Effects();
    const CSurface* picture = g_visual ? g_visual->image : nullptr;
    // Without a picture the sizes are 0, which makes ClampCamera hold the camera at the origin.
    const int w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
    fx.cameraX = ClampCamera(fx.cameraX + panSpeedX, w, g_system.screenWidth);
    fx.cameraY = ClampCamera(fx.cameraY + panSpeedY, h, g_system.screenHeight);
}

void CExtraMode::ReturnFromViewer() {
    MakeTitle(TITLE_PICTURES);
    // Choose closed the title and scroll bar, so they are made anew. The setting is named directly
    // because g_mode still says viewer here, and SavedRow returns this row for GMODE_CG_GALLERY
    // only.
    MakeScrollBar(&g_config.cgGalleryPage, GRID_PAGE, (itemCount + 4) / GRID_COLUMNS);
    OpenBars();
    for (CCGThumbnail* cell : cgCells)
        if (cell) cell->Show();
    if (g_galleryHost) {
        // With no earlier picture to go back to, the viewer's own is removed.
        if (visualBefore < 0)
            g_galleryHost->KillVisual();
        else
            g_galleryHost->ShowVisual(visualBefore);
        g_galleryHost->CrossFade();
    }
    // The gallery's background is shown from its origin again, whatever the viewer panned.
    if (g_controller) {
        g_controller->Effects().cameraX = 0;
        g_controller->Effects().cameraY = 0;
    }
    panSpeedX = panSpeedY = 0;
    value = 0;
    step = SETTLE_UPDATES;
    g_mode = GMODE_CG_GALLERY;
    state = BACK_FROM_VIEWER;
}

// Serves both cancelling and starting a chosen scene, so Choose sets the scene numbers before
// calling it. The object itself lives on in CLOSING until the transition ends and Update kills it.
void CExtraMode::Close() {
    value = 0;
    step = SETTLE_UPDATES;
    state = CLOSING;
    if (g_galleryHost) g_galleryHost->FadeOutToBlack();
    // Cleared before CloseCells so that no pointer to a closed cell is left.
    focus = nullptr;
    CloseCells();
    CloseScrollAndTitle();
    CloseBars();
    ClearControllerFocus();
    FadeOutBgmA(MUSIC_FADE_OUT);
    // Marks that no track is current, so the game state does not keep a piece chosen in the music
    // gallery.
    g_gameState.bgmA = -1;
    g_gameState.bgmALevel = 0;
    if (g_galleryHost) g_galleryHost->CloseHelpChip();
    g_mode = GMODE_PLAY;
}
