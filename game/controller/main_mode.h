#pragma once
// What the interface modes (g_mode, CMain::UpdateMode) read besides the controller: the screens they
// wait for and the answer of the confirmation window. The settings page is made at start-up, the event
// chart when the game has one, the backlog screen each time it opens, and the confirmation window keeps
// itself in its slot while it lives; a slot that is empty (a game without an event chart, a window that
// has gone) lets the mode pass as if that screen had nothing sliding and nothing open.

class CMain;
class CObject;

extern CObject* g_checkWindow;     // the open confirmation window (menu/check_window.h)
extern int g_checkAnswer;          // its answer once it has gone: 1 yes, 0 no
extern CObject* g_backlogManager;  // the backlog screen while it is open
extern CObject* g_configMenu;      // the settings page, kept from start-up; state 2 while open
extern CObject* g_eventSheet;      // the event chart, kept from start-up; state 2 while open

// The confirmation types (the check window's creation word 1).
enum {
    CHECK_SAVE = 0,
    CHECK_LOAD = 1,
    CHECK_BACK_TO_CHOICE = 2,
    CHECK_SKIP_TO_CHOICE = 3,
    CHECK_TITLE = 4,
    CHECK_QUIT = 5,
};

// The button ids the modes start from (the button table's fixed entries).
enum {
    BUTTON_HIDE_WINDOW = 2,
    BUTTON_REPLAY_VOICE = 3,
    BUTTON_BACK_TO_CHOICE = 4,
    BUTTON_BACKLOG = 5,
    BUTTON_AUTO = 6,
    BUTTON_SKIP = 7,
    BUTTON_SKIP_TO_CHOICE = 8,
    BUTTON_SAVE_MENU = 9,
    BUTTON_LOAD_MENU = 10,
    BUTTON_CONFIG = 11,
    BUTTON_FIRST_PANEL = 13,
    BUTTON_LAST_PANEL = 22,
    BUTTON_TITLE = 25,
    BUTTON_QUIT = 26,
    BUTTON_CLOSE_MENU = 27,
    BUTTON_LEAVE_AUTO = 29,
};

// The button's masks let it act now: its mode mask shares a bit with g_mode and its wait mask with
// g_wait. 0 for an id outside the table (or without one).
int ButtonAllowed(int id);

// Asks a question of the confirmation window (type CHECK_...). When the type's ask setting is off the
// answer is yes at once and no window appears.
void AskConfirmation(int type);
// A new backlog screen into g_backlogManager.
void OpenBacklogScreen();
// The event chart, made at start-up when the game has one (g_eventSheet), and the door of the
// event chart and the galleries to main (null takes it down) (main_event_sheet.cpp).
void CreateEventSheet();
void InstallGalleryHost(CMain* main);
// The save panel that has the focus shows its slot again (after a save into it).
void RenderFocusedSlot();
// The panels of the page that show the auto-save history show it again (after it moved up).
void RenderAutoSavePanels();
// The ten save panels, made once at start-up into the button objects 13 .. 22 (main_save_menu.cpp).
void CreateSavePanels();

// The live object of a button id (null when none or outside the table), and the id of a live button
// object (-1 when it is none).
CObject* LiveButton(int id);
int ButtonIdOf(CObject* object);
// The settings menu or the event chart, whichever g_mode shows, closes and the story comes back: the
// script goes on when it opened the screen, the message window returns otherwise.
class CMain;
void LeaveListScreen(CMain& main, bool cancelSound);
// The backlog opens from reading while the backlog button's wait mask allows it and it has records.
bool BacklogCanOpen();

// What the input and the button actions ask of the screens: the backlog's page keys (forward 1 the
// older page) and its entries moved by a scroll of delta pixels; the galleries' items after a scroll;
// the switch to another gallery; a label of the settings page refreshed; the top of a settings
// picture (tab 0..3) and the whole height of the settings page or the event chart.
void BacklogPage(int forward);
void BacklogMoveEntries(int delta);
void ExtraRefreshItems();
void ExtraSwitchGallery(int mode);
void ConfigRefreshLabel(int label);
int ConfigPageTop(int tab);
int ListPageHeight(CObject* screen);
