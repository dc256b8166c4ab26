#pragma once
// The game data read once at start-up: the system record ("System.dat"), the fourteen data tables and
// the persistent arrays that "Save\Config.dat" stores. Everything lives in process-wide storage from
// LoadGameData until FreeGameData.
//
// Every record here is the exact byte image of its file record (little-endian, no padding); the
// static_asserts in game_data.cpp pin each size and offset.

#include <cstddef>
#include <cstdint>

class CPack;

struct FontPreset {
    int32_t glyphWidth;  // full-width cell
    int32_t glyphHeight;
    int32_t charGap;  // added after every glyph
    int32_t lineGap;  // added after every line
};

// "System.dat", 2,380 bytes. The words from buttonCountsStart on are written by the loader.
struct SystemData {
    char reserved0[128];
    char appName[128];  // single-instance lock and window class
    char caption[256];
    char cdLabel[128];
    char missingArchiveText[128];
    char defaultFont[128];
    char reserved1[8];
    int32_t screenWidth;
    int32_t screenHeight;
    char reserved2[8];
    int32_t barSize;
    int32_t newYearWeekday;
    int32_t leapYear;
    char firstScript[128];
    int32_t firstEntry;
    char titleScript[128];
    int32_t titleEntry;
    int32_t messageWindowX, messageWindowY;
    int32_t messageTextX, messageTextY;
    int32_t messageTextWidth;
    int32_t messageIndent;
    int32_t waitIconX, waitIconY;
    int32_t readIconX, readIconY;
    int32_t faceX, faceY;
    int32_t nameWindowX, nameWindowY;
    int32_t nameCentreX, nameCentreY;
    int32_t dayWindowX, dayWindowY;
    int32_t dayTextX, dayTextY;
    int32_t checkWindowX, checkWindowY;
    int32_t messageBoxX, messageBoxY;
    int32_t backlogFrame[4];  // left, top, right, bottom insets
    int32_t backlogVoiceIconX, backlogVoiceIconY;
    int32_t backlogIconX, backlogIconY;
    int32_t backlogSpacing;
    int32_t controlBarX;
    int32_t systemBarX;
    int32_t autoModeBarX;
    int32_t extraModeBarX;
    int32_t soundBarX;
    int32_t messageLineBytes;
    int32_t slotCounterPos;
    int32_t slotTextPos;
    int32_t slotDatePos;
    int32_t ruleColour[3];
    int32_t ruleShadowColour[3];
    int32_t highlightColour[3];
    FontPreset fontPresets[16];
    int32_t standBaseY;
    int32_t standSlideY;
    char reserved3[580];
    int32_t voiceSwitchCount;
    int32_t defaultSpeaker;
    int32_t choiceResultVar;
    int32_t argVars[8];
    int32_t visualReserve;
    int32_t replayReserve;
    int32_t bgmReserve;
    int32_t eventReserve;
    // Written by the loader. The four reserved tables' counts are raised by their reserves: they size
    // the persistent arrays. The records actually read are in g_tableRecords.
    int32_t bgmCount;
    int32_t cgModeCount;
    int32_t musicModeCount;
    int32_t replayModeCount;
    int32_t eventModeCount;
    int32_t eventSheetCount;
    int32_t visualCount;
    int32_t standCount;
    int32_t charCount;
    int32_t fontColorCount;
    int32_t systemVoiceCount;
    int32_t configStringCount;
    int32_t eventCount;
    int32_t eventGroupCount;
    int32_t buttonCount;
    int32_t fontColorButtonBase;
    int32_t voiceSwitchButtonBase;
    int32_t systemVoiceButtonBase;
    int32_t eventSheetButtonBase;
};

enum { SYSTEM_DATA_SIZE = 2380, SYSTEM_DATA_LOADER_WORDS = 0x900 };

struct BgmRecord {
    char file[32];
    char title[64];     // empty: no title shown
    int32_t loopPoint;  // below 0: play once
    int32_t volumePercent;
};

struct CgModeRecord {
    int32_t visual[16];  // Visual.dat indices of one gallery cell, -1 empty
};

struct MusicModeRecord {
    int32_t bgm;  // BGM.dat index, in gallery order
};

struct ReplayModeRecord {
    int32_t visual[16];  // thumbnails of one replay scene, -1 empty
};

struct EventModeRecord {
    int32_t event;  // Event.dat index, in gallery order
};

struct EventSheetRecord {
    int32_t event;
    int32_t cellState1;  // cell shown when the event's state is 1
    int32_t cellOther;   // cell shown otherwise
    int32_t x;
    int32_t y;
};

struct VisualRecord {
    int32_t tint[3];  // red, green, blue of the standing pictures shown on this background
    char image[32];
    char overlay[32];  // optional
    int32_t overlayX;
    int32_t overlayY;
};

struct StandRecord {
    int32_t character;  // records of one character are consecutive
    char mask[32];
    char face[32];
    char ani[32];
    char overlay[32];
    int32_t overlayX;
    int32_t overlayY;
};

struct CharRecord {
    char name[32];
    int32_t fontColorIndex;
    int32_t voiceSwitch;  // index into g_voiceSwitches
};

struct FontColorRecord {
    char name[64];    // label in the settings
    int32_t r, g, b;  // 0..16 each
};

struct SystemVoiceRecord {
    int32_t voiceChar;  // first number of "SystemVoice%02d%02d.ogg"
    int32_t flag;       // persistent flag that must be set before the character can be chosen
};

struct ConfigStringRecord {
    int32_t centreX;
    int32_t centreY;
};

struct EventRecord {
    int32_t kind;  // 0..3
    char title[64];
    char text[128];
    char text2[128];
    char script[32];
    int32_t label;
    int32_t value;     // returned by script command 24
    int32_t chars[8];  // Char.dat indices; a value below 0 ends the list
};

struct EventGroupRecord {
    int32_t values[17];  // 0: the event chart's cursor y; 1..: returned by script command 23
};

// The fourteen tables in the order they are read.
enum {
    TABLE_BGM,
    TABLE_CGMODE,
    TABLE_MUSICMODE,
    TABLE_REPLAYMODE,
    TABLE_EVENTMODE,
    TABLE_EVENTSHEET,
    TABLE_VISUAL,
    TABLE_STAND,
    TABLE_CHAR,
    TABLE_FONTCOLOR,
    TABLE_SYSTEMVOICE,
    TABLE_CONFIGSTRING,
    TABLE_EVENT,
    TABLE_EVENTGROUP,
    TABLE_COUNT
};

// A table's member and whether the game needs it; its records are as large as its record type.
struct TableInfo {
    const char* member;
    int required;
};
extern const TableInfo kTables[TABLE_COUNT];

extern SystemData g_system;

extern BgmRecord* g_bgmTable;
extern CgModeRecord* g_cgModeTable;
extern MusicModeRecord* g_musicModeTable;
extern ReplayModeRecord* g_replayModeTable;
extern EventModeRecord* g_eventModeTable;
extern EventSheetRecord* g_eventSheetTable;
extern VisualRecord* g_visualTable;
extern StandRecord* g_standTable;
extern CharRecord* g_charTable;
extern FontColorRecord* g_fontColorTable;
extern SystemVoiceRecord* g_systemVoiceTable;
extern ConfigStringRecord* g_configStringTable;
extern EventRecord* g_eventTable;
extern EventGroupRecord* g_eventGroupTable;

// The number of records read from each table (TABLE_ index). For the four tables with a reserve this
// is less than the raised count in g_system: index a table by these counts only.
extern int32_t g_tableRecords[TABLE_COUNT];

// A record of a table, or NULL when the index lies outside the records read.
template <class T>
const T* TableRecord(const T* table, int table_id, int index) {
    if (!table || index < 0 || index >= g_tableRecords[table_id]) return nullptr;
    return &table[index];
}

// The persistent arrays, stored by "Save\Config.dat".
enum { FLAG_COUNT = 1000 };
extern int32_t* g_flags;               // FLAG_COUNT
extern int32_t* g_bgmHeard;            // bgmCount
extern int32_t* g_cgSeen;              // visualCount
extern int32_t* g_replaySeen;          // replayModeCount
extern int32_t* g_voiceSwitches;       // charCount
extern int32_t* g_charColours;         // charCount
extern FontColorRecord* g_fontColors;  // fontColorCount
extern int32_t* g_eventStates;         // eventCount, NULL when there are no events

// Reads everything above through a temporary index of the update and configuration archives (or
// folders of the same names) in the working directory. 1 on success, 0 on failure; what was allocated
// stays until FreeGameData.
int LoadGameData();
// The same from an index the caller has filled (tests, tools).
int LoadGameDataFrom(CPack* pack);
// Frees every table and array; safe after a partial load and when called twice.
void FreeGameData();
// Puts the game data's plain globals back as a fresh process has them: the system record, the
// settings, the game state and the save headers all zero, no snapshot kept, no file left alone, no
// kept-file failure counted. The tables, the button table, the persistent arrays and their counts are
// left to their owner: FreeGameData for what a load made, the caller for records it lent (a test's
// own array), since a pointer here does not tell which it is.
void ResetGameData();

// The weekday (0..6) of a game date by the system record's calendar; a month outside 1..12 is taken
// as the nearest month.
int GetWeekday(int month, int day);
