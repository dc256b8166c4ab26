// The script's game-flow commands: new game, the menus, the galleries and exit, timed waits, the
// story's switches, the event, date and save title, the persistent flags and the queries.

#include <cstdint>
#include <cstdio>

#include "game/controller/debug_format.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/main_window.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/waits.h"
#include "menu/exit_picture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"

namespace {

// Most commands here do not block: a menu or wait command sets g_wait, often with g_mode, and
// returns, leaving later frame updates to carry on. Story switches go straight into g_gameState,
// where the frame update reads some of them, while the persistent flags share one bounds-checked
// setter and getter. In a headless run, waits return at once and the day window commands only
// record their state. This flag keeps the endless-wait message to one line until it is reset.
bool g_reportedEndlessWait = false;

// A persistent array's entry, or NULL outside it (the dispatcher has refused such an index already).
int32_t* Entry(int32_t* array, int count, int index) {
    // Tests the array as well as the index, so a table that was never allocated behaves like one
    // without entries.
    return array && index >= 0 && index < count ? &array[index] : nullptr;
}

// A persistent flag is written to "Save\Config.dat" at once, and only when its value changes.
void SetPersistent(int32_t* array, int count, int index, int value) {
    int32_t* entry = Entry(array, count, index);
    if (!entry || *entry == value) return;
    *entry = value;
    // Without a controller the value still changes in memory but is not written out here.
    if (g_main) g_main->WriteSettings();
}

// An index outside the array reads as 0, which a caller cannot tell from a flag that is not set.
int GetPersistent(int32_t* array, int count, int index) {
    const int32_t* entry = Entry(array, count, index);
    return entry ? *entry : 0;
}

// An index outside the variables drops the value, so a script can pass -1 for a part it does not
// want.
void SetVarIfAny(int var, int value) {
    if (var >= 0 && var < GS_VARS) g_gameState.vars[var] = value;
}

}  // namespace

void ResetEndlessWaitReport() {
    g_reportedEndlessWait = false;
}

// ---- New game, the menus, the galleries and exit

void CMain::CmdNewGame() {
    // The backlog and the snapshots are cleared by calls of their own, so neither keeps entries
    // from the game before.
    ResetGameState();
    ClearBacklog();
    ClearSnapshots();
}

// Shares its mode and wait with CmdLoadMenu; only the system voice and the argument of
// OpenSaveMenu differ, 0 here and 1 there.
void CMain::CmdSaveMenu() {
    PlaySystemVoice(7);
    OpenSaveMenu(0);
    g_mode = GMODE_SAVEMENU_OPENING;
    g_wait = SWAIT_SAVEMENU;
}

void CMain::CmdLoadMenu() {
    PlaySystemVoice(8);
    OpenSaveMenu(1);
    g_mode = GMODE_SAVEMENU_OPENING;
    g_wait = SWAIT_SAVEMENU;
}

void CMain::CmdConfigMenu() {
    PlaySystemVoice(11);
    OpenConfigMenu();
    g_mode = GMODE_CONFIG_OPENING;
    g_wait = SWAIT_CONFIG;
}

void CMain::CmdEventSheet(int group) {
    PlaySystemVoice(9);
    OpenEventSheet(group);
    g_mode = GMODE_EVENTSHEET_OPENING;
    g_wait = SWAIT_EVENTSHEET;
}

// Unlike the menu commands, this and the next three leave g_mode alone: the gallery's mode value
// travels as the id of the extra mode object, and only the wait is set here.
void CMain::CmdCgGallery() {
    OpenExtraMode(GMODE_CG_GALLERY);
    g_wait = SWAIT_EXTRA_MODE;
}

void CMain::CmdMusicGallery() {
    OpenExtraMode(GMODE_MUSIC_GALLERY);
    g_wait = SWAIT_EXTRA_MODE;
}

void CMain::CmdReplayGallery() {
    OpenExtraMode(GMODE_REPLAY_GALLERY);
    g_wait = SWAIT_EXTRA_MODE;
}

void CMain::CmdEventGallery() {
    OpenExtraMode(GMODE_EVENT_GALLERY);
    g_wait = SWAIT_EXTRA_MODE;
}

void CMain::CmdExit(int showPicture) {
    if (!showPicture) {
        platform::PostQuit(0);
        return;
    }
    // The script stops here; the mode machine quits once the scene has settled and the voice is over.
    g_mode = GMODE_EXITING;
    g_wait = SWAIT_IDLE;
    ShowExitPicture();
}

// ---- Waits and the story's switches

void CMain::CmdWait(int time, int clickMode) {
    if (g_headless) return;
    // The product is taken in 64 bits because a large time multiplied by 3 would overflow an int.
    // A time of 100 gives 60 frames.
    const int64_t frames = int64_t(time) * 3 / 5;
    timerFrames = frames > INT32_MAX ? INT32_MAX : static_cast<int>(frames);
    // A time of 1 divides down to 0 frames; raising it to 1 keeps a short wait distinct from one
    // without time.
    if (time > 0 && timerFrames == 0) timerFrames = 1;
    timerClickMode = clickMode;
    if (time <= 0 && clickMode == 2) {
        // Neither the time nor a click would end it: skipping does, as in click mode 1.
        if (!g_reportedEndlessWait) {
            g_reportedEndlessWait = true;
            std::fprintf(stderr,
                         "command 13 (CMain::CmdWait): a wait without time that no click ends has no "
                         "end; skipping ends it\n");
        }
        timerClickMode = 1;
    }
    g_wait = SWAIT_TIMER;
    autoCounter = 0;
}

// Does nothing outside a headless run, so loadSlot is not disturbed when the command is met in
// normal play.
void CMain::CmdEndHeadless() {
    if (!g_headless) return;
    g_headless = 0;
    loadSlot = -3;
}

void CMain::CmdClickJumpOff() {
    g_gameState.clickJump = 0;
}

// While the switch is on, the frame update also ignores the wheel and the action keys and holds
// skipping off. The jump itself needs a label of 0 or more and text already read; a negative label
// leaves only the blocking.
void CMain::CmdClickJumpOn(int label) {
    g_gameState.clickJumpLabel = label;
    g_gameState.clickJump = 1;
}

void CMain::CmdAllowSkip() {
    g_gameState.noSkip = 0;
}

// UpdateSkipFlag applies this last, so it overrides even the skip mode.
void CMain::CmdForbidSkip() {
    g_gameState.noSkip = 1;
}

void CMain::CmdShowFaces() {
    g_gameState.backlogNoStand = 0;
}

void CMain::CmdHideFaces() {
    g_gameState.backlogNoStand = 1;
}

// ---- Event, date and save title

void CMain::CmdSetEvent(int event) {
    g_gameState.event = event;
    // A new event becomes known (2); one already seen keeps its state.
    int32_t* state = Entry(g_eventStates, g_system.eventCount, event);
    // Not done through SetPersistent, which would overwrite any differing value: only 0 may become
    // 2 here, so a state of 1 stays 1.
    if (state && *state == 0) {
        *state = 2;
        WriteSettings();
    }
}

void CMain::CmdSetDate(int month, int day) {
    g_gameState.month = month;
    g_gameState.day = day;
    // Needs the new month and day in place, and must run before the window is refreshed.
    ComputeWeekday(g_gameState);
    if (g_dayWindow) g_dayWindow->Refresh();
}

void CMain::CmdShowDayWindow() {
    // Recorded in a headless run too, although no window is opened then.
    g_gameState.dayWindowShown = 1;
    if (!g_headless) OpenDayWindow();
}

void CMain::CmdHideDayWindow() {
    g_gameState.dayWindowShown = 0;
    if (!g_headless) CloseDayWindow();
}

void CMain::CmdSetSaveTitle(const char* title) {
    // Cut to the field, never through a double-byte character.
    platform::CopyText(g_gameState.saveTitle, sizeof g_gameState.saveTitle, title);
}

// ---- Persistent flags

void CMain::CmdSetFlag(int flag, int value) {
    SetPersistent(g_flags, FLAG_COUNT, flag, value);
}

int CMain::CmdGetFlag(int flag) {
    return GetPersistent(g_flags, FLAG_COUNT, flag);
}

void CMain::CmdSetCgFlag(int picture, int value) {
    SetPersistent(g_cgSeen, g_system.visualCount, picture, value);
}

int CMain::CmdGetCgFlag(int picture) {
    return GetPersistent(g_cgSeen, g_system.visualCount, picture);
}

void CMain::CmdSetBgmFlag(int music, int value) {
    SetPersistent(g_bgmHeard, g_system.bgmCount, music, value);
}

int CMain::CmdGetBgmFlag(int music) {
    return GetPersistent(g_bgmHeard, g_system.bgmCount, music);
}

void CMain::CmdSetReplayFlag(int scene, int value) {
    SetPersistent(g_replaySeen, g_system.replayModeCount, scene, value);
}

int CMain::CmdGetReplayFlag(int scene) {
    return GetPersistent(g_replaySeen, g_system.replayModeCount, scene);
}

void CMain::CmdSetEventFlag(int event, int value) {
    SetPersistent(g_eventStates, g_system.eventCount, event, value);
}

int CMain::CmdGetEventFlag(int event) {
    return GetPersistent(g_eventStates, g_system.eventCount, event);
}

// ---- Queries

int CMain::CmdRandom(int range) {
    // A range of 6 gives at most 5. The test also keeps a range of 0 away from the modulo, where
    // it would be undefined.
    return range > 0 ? platform::Random() % range : 0;
}

int CMain::CmdGetEventGroupValue(int group, int index) {
    const EventGroupRecord* record = TableRecord(g_eventGroupTable, TABLE_EVENTGROUP, group);
    // sizeof does not evaluate its operand, so a null record is not read here.
    const int words = static_cast<int>(sizeof record->values / sizeof record->values[0]);
    // Index 0 reads values[1], the event OpenEventSheet focuses; values[0] is the chart row and
    // cannot be reached from here.
    return record && index >= 0 && index + 1 < words ? record->values[index + 1] : 0;
}

int CMain::CmdGetEventValue(int event) {
    const EventRecord* record = TableRecord(g_eventTable, TABLE_EVENT, event);
    return record ? record->value : 0;
}

int CMain::CmdGetEventCharacter(int event, int index) {
    const EventRecord* record = TableRecord(g_eventTable, TABLE_EVENT, event);
    const int chars = static_cast<int>(sizeof record->chars / sizeof record->chars[0]);
    return record && index >= 0 && index < chars ? record->chars[index] : 0;
}

// Finds the first or last record of the key's first unbroken run. For characters 3, 3, 5, 5, 5, 7,
// key 5 gives 2 or, with last set, 4. A missing key gives the whole table's ends, 0 or 5; an empty
// table gives 0 or -1.
int CMain::FindStandRecord(int key, int last) {
    const int n = g_standTable ? g_tableRecords[TABLE_STAND] : 0;
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (g_standTable[i].character == key) first = i;
    if (!last) return first < 0 ? 0 : first;
    if (first < 0) return n - 1;
    int end = first;
    // The bound is tested first, so the record after the table's end is not read.
    while (end + 1 < n && g_standTable[end + 1].character == key)
        ++end;
    return end;
}

void CMain::CmdClockToVars(int year, int month, int day, int hour, int minute, int second) {
    // Read once, so all six values belong to the same moment even when a minute or a day is just
    // turning over.
    const platform::LocalTime now = platform::GetLocalTime();
    SetVarIfAny(year, now.year);
    SetVarIfAny(month, now.month);
    SetVarIfAny(day, now.day);
    SetVarIfAny(hour, now.hour);
    SetVarIfAny(minute, now.minute);
    SetVarIfAny(second, now.second);
}

void CMain::CmdDebugMessage(const char* format, int v1, int v2, int v3, int v4, int v5, int v6, int v7,
                            int v8) {
    const int values[DEBUG_FORMAT_VALUES] = {v1, v2, v3, v4, v5, v6, v7, v8};
    char text[DEBUG_TEXT_SIZE];
    FormatDebugText(text, sizeof text, format, values);
    // The box is modal: the frame loop stands still until it is dismissed.
    if (g_mainWindow)
        g_mainWindow->MessageBox(text, g_system.caption, platform::BOX_OK);
    else
        platform::ShowMessageBox(nullptr, text, g_system.caption, platform::BOX_OK);
}

// Both conditions are needed, and scene 0 counts as a scene: only a negative number means none.
int CMain::IsReplayMode() {
    return g_extraScene && g_replayScene >= 0 ? 1 : 0;
}

int CMain::IsEventMode() {
    return g_extraScene && g_eventScene >= 0 ? 1 : 0;
}
