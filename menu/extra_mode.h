#pragma once
// CExtraMode: the bonus screen that the title script opens. It runs the four galleries (pictures,
// music, replayable scenes, events) between the extra-mode bar's tabs at the top and the sound bar at
// the bottom: it builds the gallery shown with its cells, scroll bar and title strip, moves the focus
// between cells and bar buttons by keyboard and pointer, carries out a choice (a picture group opens
// in the full-screen viewer, a track plays, a scene or an event is handed to the script runner) and
// closes with a fade to black. It draws nothing itself; g_extraMode names it while it lives.

#include "scene/core/object.h"

class CGalleryCell;
class CCGThumbnail;
class CBGMThumbnail;
class CEventThumbnail;

class CExtraMode : public CObject {
public:
    enum {
        GRID_CELLS = 20,
        LIST_ROWS = 24,
        GRID_COLUMNS = 5,
        LIST_COLUMNS = 2,
        GRID_PAGE = 4,
        LIST_PAGE = 12
    };
    enum {
        WAITING = 0,  // until no transition runs
        OPENING = 1,  // 6 updates
        INTERACTIVE = 2,
        CLOSING = 3,  // killed once the fade to black has ended
        VIEWER = 4,   // the full-screen picture viewer
        BACK_FROM_VIEWER = 5,
        SWITCHED = 6,  // a gallery just built; 16 updates
    };
    enum { OPENING_UPDATES = 6, SETTLE_UPDATES = 16, PAN_LIMIT = 8, PAN_EDGE = 20 };

    // Creation word 1: the mode bit of the first gallery.
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Close() override;
    void OnMouseLeave() override;

    // Tears down the gallery shown and builds the gallery of mode (GMODE_..._GALLERY).
    void SwitchGallery(int mode);
    // Adopts the scroll bar's position as the gallery's saved row and refills the cells when it
    // changed.
    void RefreshItems();
    // The focus to cell (or row) i of the gallery shown.
    void FocusCell(int i);
    void FocusMusicRow(int i);
    void FocusEventRow(int i);
    // The picture gallery comes back after the viewer.
    void ReturnFromViewer();
    // The focus to i in the gallery shown (nothing in a gallery without entries).
    void FocusAt(int i);

    CCGThumbnail* cgCells[GRID_CELLS] = {};
    CBGMThumbnail* musicRows[LIST_ROWS] = {};
    CEventThumbnail* eventRows[LIST_ROWS] = {};
    CGalleryCell* focus = nullptr;
    int focusIndex = 0;
    int itemCount = 0;
    int visualBefore = -1;
    int panSpeedX = 0;
    int panSpeedY = 0;

private:
    bool Grid() const;
    // The cell i of the gallery shown, null outside it.
    CGalleryCell* Cell(int i) const;
    int Cells() const;
    bool Valid(int i) const;
    // The gallery's number of entries and its saved row.
    int Entries() const;
    int* SavedRow() const;
    // The focused cell loses the focus, which goes to the bar button id.
    void LeaveTo(int id);
    void CloseCells();
    // The gallery's scroll bar at the row kept in *savedRow, which then holds the bar's own row: a row
    // from a damaged "Save\Config.dat" beyond the list opens at its end, and no cell counts from it.
    void MakeScrollBar(int* savedRow, int page, int totalRows);
    void Interact();
    // The cell under the pointer takes the focus; none there drops it.
    void PointAt();
    void Choose();
    void Navigate(int key);
    void NavigateBars(int key);
    void NavigateGrid(int key);
    void NavigateList(int key);
    void UpdateViewer();
    void Pan();
    void OpenBars();
    void CloseBars();
    int LastEntryCell() const;
    int ScrollPosition() const;
    void ScrollTo(int position);
};
