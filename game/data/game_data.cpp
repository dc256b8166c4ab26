/*
 * Loads the game's data from mounted archives into process-wide globals and frees it again.
 * LoadGameData builds the archive index and hands it to LoadGameDataFrom, which reads the system
 * record, then the tables, whose record counts land in g_system. Those counts are raised by the
 * reserves, the raised counts size the persistent arrays, and the button table is built last, so
 * the steps cannot be reordered. A failing step stops the load and leaves earlier allocations to
 * FreeGameData. GetWeekday only needs the calendar words of the system record.
 */
#include "game/data/game_data.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/file/file.h"
#include "engine/file/pack.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_state.h"
#include "game/data/kept_file.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/window.h"

// The bytes 01 00 00 00 in a file must read as 1; a big-endian machine would see 16777216, and
// nothing here swaps bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "file records are read as they lie in memory");

// Sixteen presets of 16 bytes fill 0x100 bytes, which is what carries fontPresets at 0x578 to
// standBaseY at 0x678 in the checks below.
static_assert(sizeof(FontPreset) == 16, "FontPreset");
// The record is read in one piece over the struct, so a member added, removed or resized would
// shift the values after it. A failing assert in this group points near the member that moved.
static_assert(sizeof(SystemData) == SYSTEM_DATA_SIZE, "SystemData");
static_assert(offsetof(SystemData, appName) == 0x080, "SystemData");
static_assert(offsetof(SystemData, caption) == 0x100, "SystemData");
static_assert(offsetof(SystemData, cdLabel) == 0x200, "SystemData");
static_assert(offsetof(SystemData, missingArchiveText) == 0x280, "SystemData");
static_assert(offsetof(SystemData, defaultFont) == 0x300, "SystemData");
static_assert(offsetof(SystemData, screenWidth) == 0x388, "SystemData");
static_assert(offsetof(SystemData, screenHeight) == 0x38c, "SystemData");
static_assert(offsetof(SystemData, barSize) == 0x398, "SystemData");
static_assert(offsetof(SystemData, newYearWeekday) == 0x39c, "SystemData");
static_assert(offsetof(SystemData, leapYear) == 0x3a0, "SystemData");
static_assert(offsetof(SystemData, firstScript) == 0x3a4, "SystemData");
static_assert(offsetof(SystemData, firstEntry) == 0x424, "SystemData");
static_assert(offsetof(SystemData, titleScript) == 0x428, "SystemData");
static_assert(offsetof(SystemData, titleEntry) == 0x4a8, "SystemData");
static_assert(offsetof(SystemData, messageWindowX) == 0x4ac, "SystemData");
static_assert(offsetof(SystemData, messageTextWidth) == 0x4bc, "SystemData");
static_assert(offsetof(SystemData, messageIndent) == 0x4c0, "SystemData");
static_assert(offsetof(SystemData, faceX) == 0x4d4, "SystemData");
static_assert(offsetof(SystemData, nameCentreX) == 0x4e4, "SystemData");
static_assert(offsetof(SystemData, checkWindowX) == 0x4fc, "SystemData");
static_assert(offsetof(SystemData, messageBoxY) == 0x508, "SystemData");
static_assert(offsetof(SystemData, backlogFrame) == 0x50c, "SystemData");
static_assert(offsetof(SystemData, backlogVoiceIconX) == 0x51c, "SystemData");
static_assert(offsetof(SystemData, backlogIconX) == 0x524, "SystemData");
static_assert(offsetof(SystemData, backlogSpacing) == 0x52c, "SystemData");
static_assert(offsetof(SystemData, controlBarX) == 0x530, "SystemData");
static_assert(offsetof(SystemData, soundBarX) == 0x540, "SystemData");
static_assert(offsetof(SystemData, messageLineBytes) == 0x544, "SystemData");
static_assert(offsetof(SystemData, slotDatePos) == 0x550, "SystemData");
static_assert(offsetof(SystemData, ruleColour) == 0x554, "SystemData");
static_assert(offsetof(SystemData, ruleShadowColour) == 0x560, "SystemData");
static_assert(offsetof(SystemData, highlightColour) == 0x56c, "SystemData");
static_assert(offsetof(SystemData, fontPresets) == 0x578, "SystemData");
static_assert(offsetof(SystemData, standBaseY) == 0x678, "SystemData");
static_assert(offsetof(SystemData, standSlideY) == 0x67c, "SystemData");
static_assert(offsetof(SystemData, voiceSwitchCount) == 0x8c4, "SystemData");
static_assert(offsetof(SystemData, defaultSpeaker) == 0x8c8, "SystemData");
static_assert(offsetof(SystemData, choiceResultVar) == 0x8cc, "SystemData");
static_assert(offsetof(SystemData, argVars) == 0x8d0, "SystemData");
static_assert(offsetof(SystemData, visualReserve) == 0x8f0, "SystemData");
static_assert(offsetof(SystemData, eventReserve) == 0x8fc, "SystemData");
// This offset serves twice: LoadGameDataFrom clears from here to the end of the record, and
// CountWord counts table words from here.
static_assert(offsetof(SystemData, bgmCount) == SYSTEM_DATA_LOADER_WORDS, "SystemData");
// Thirteen words after bgmCount (13 * 4 = 0x34), which confirms that the fourteen counts lie
// without a gap, as CountWord needs.
static_assert(offsetof(SystemData, eventGroupCount) == 0x934, "SystemData");
static_assert(offsetof(SystemData, buttonCount) == 0x938, "SystemData");
static_assert(offsetof(SystemData, fontColorButtonBase) == 0x93c, "SystemData");
static_assert(offsetof(SystemData, eventSheetButtonBase) == 0x948, "SystemData");

// 32 + 64 bytes of text put loopPoint at 96, and two words bring the record to 104. LoadTable
// divides the file size by this size, so a wrong one would misalign each record after the first.
static_assert(sizeof(BgmRecord) == 104 && offsetof(BgmRecord, loopPoint) == 96, "BgmRecord");
static_assert(sizeof(CgModeRecord) == 64, "CgModeRecord");
static_assert(sizeof(MusicModeRecord) == 4, "MusicModeRecord");
static_assert(sizeof(ReplayModeRecord) == 64, "ReplayModeRecord");
static_assert(sizeof(EventModeRecord) == 4, "EventModeRecord");
static_assert(sizeof(EventSheetRecord) == 20, "EventSheetRecord");
static_assert(sizeof(VisualRecord) == 84, "VisualRecord");
static_assert(offsetof(VisualRecord, image) == 12 && offsetof(VisualRecord, overlay) == 44, "VisualRecord");
static_assert(offsetof(VisualRecord, overlayX) == 76 && offsetof(VisualRecord, overlayY) == 80,
              "VisualRecord");
static_assert(sizeof(StandRecord) == 140, "StandRecord");
static_assert(offsetof(StandRecord, mask) == 4 && offsetof(StandRecord, face) == 36, "StandRecord");
static_assert(offsetof(StandRecord, ani) == 68 && offsetof(StandRecord, overlay) == 100, "StandRecord");
static_assert(offsetof(StandRecord, overlayX) == 132 && offsetof(StandRecord, overlayY) == 136,
              "StandRecord");
static_assert(sizeof(CharRecord) == 40 && offsetof(CharRecord, fontColorIndex) == 32, "CharRecord");
static_assert(sizeof(FontColorRecord) == 76 && offsetof(FontColorRecord, r) == 64, "FontColorRecord");
static_assert(sizeof(SystemVoiceRecord) == 8, "SystemVoiceRecord");
static_assert(sizeof(ConfigStringRecord) == 8, "ConfigStringRecord");
// 4 + 64 + 128 + 128 + 32 + 4 + 4 + 8 * 4 = 396.
static_assert(sizeof(EventRecord) == 396, "EventRecord");
static_assert(offsetof(EventRecord, title) == 4 && offsetof(EventRecord, text) == 68, "EventRecord");
static_assert(offsetof(EventRecord, text2) == 196 && offsetof(EventRecord, script) == 324, "EventRecord");
static_assert(offsetof(EventRecord, label) == 356 && offsetof(EventRecord, value) == 360, "EventRecord");
static_assert(offsetof(EventRecord, chars) == 364, "EventRecord");
static_assert(sizeof(EventGroupRecord) == 68, "EventGroupRecord");

// Indexed by the TABLE_ constants, so the rows must stay in the order of that enum. A 0 excuses
// only a missing member: an optional table that is present but cannot be read still fails the
// load.
const TableInfo kTables[TABLE_COUNT] = {
    {"BGM.dat", 1},       {"CGMode.dat", 0},     {"MusicMode.dat", 0},   {"ReplayMode.dat", 0},
    {"EventMode.dat", 0}, {"EventSheet.dat", 0}, {"Visual.dat", 1},      {"Stand.dat", 1},
    {"Char.dat", 1},      {"FontColor.dat", 1},  {"SystemVoice.dat", 0}, {"ConfigString.dat", 1},
    {"Event.dat", 0},     {"EventGroup.dat", 0},
};

// Holds both file data and loader results: the words below SYSTEM_DATA_LOADER_WORDS come from
// System.dat, those from there on are computed during the load.
SystemData g_system;

// The table pointers stay null until LoadTable has read a table completely, and also afterwards if
// the table is absent or has no whole record. Readers must allow for null, as TableRecord does.
BgmRecord* g_bgmTable = nullptr;
CgModeRecord* g_cgModeTable = nullptr;
MusicModeRecord* g_musicModeTable = nullptr;
ReplayModeRecord* g_replayModeTable = nullptr;
EventModeRecord* g_eventModeTable = nullptr;
EventSheetRecord* g_eventSheetTable = nullptr;
VisualRecord* g_visualTable = nullptr;
StandRecord* g_standTable = nullptr;
CharRecord* g_charTable = nullptr;
FontColorRecord* g_fontColorTable = nullptr;
SystemVoiceRecord* g_systemVoiceTable = nullptr;
ConfigStringRecord* g_configStringTable = nullptr;
EventRecord* g_eventTable = nullptr;
EventGroupRecord* g_eventGroupTable = nullptr;

// With 40 records in BGM.dat and a bgmReserve of 10, this keeps 40 while g_system.bgmCount becomes
// 50; indexing the table by the latter would run past its end.
int32_t g_tableRecords[TABLE_COUNT];

// Allocated zeroed by AllocatePersistentArrays. Apart from g_flags, whose size is fixed, each is
// null when its count is 0.
int32_t* g_flags = nullptr;
int32_t* g_bgmHeard = nullptr;
int32_t* g_cgSeen = nullptr;
int32_t* g_replaySeen = nullptr;
int32_t* g_voiceSwitches = nullptr;
int32_t* g_charColours = nullptr;
FontColorRecord* g_fontColors = nullptr;
int32_t* g_eventStates = nullptr;

namespace {

// A reserve or a count beyond this is taken for a damaged file, not a game.
constexpr int32_t kMaxReserve = 1 << 20;

// Maps a TABLE_ constant to its count word by position: TABLE_VISUAL is 6, and visualCount is the
// sixth word after bgmCount. The enum and the count members must therefore keep the same order.
int32_t* CountWord(int table) {
    return &g_system.bgmCount + table;
}

// A text field read from a file, terminated on a character boundary (never half a character at its end).
template <size_t N>
void Terminate(char (&field)[N]) {
    // Source and destination are the same array, so this relies on CopyText working in place. N
    // comes from the array type; a plain pointer would not compile, which keeps the bound right.
    platform::CopyText(field, N, field);
}

// The data arrives untyped, so the table constant must match the record type it was allocated as;
// LoadTable passes both from one call.
void TerminateRecords(int table, void* data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        switch (table) {
            case TABLE_BGM: {
                BgmRecord& r = static_cast<BgmRecord*>(data)[i];
                Terminate(r.file);
                Terminate(r.title);
                break;
            }
            case TABLE_VISUAL: {
                VisualRecord& r = static_cast<VisualRecord*>(data)[i];
                Terminate(r.image);
                Terminate(r.overlay);
                break;
            }
            case TABLE_STAND: {
                StandRecord& r = static_cast<StandRecord*>(data)[i];
                Terminate(r.mask);
                Terminate(r.face);
                Terminate(r.ani);
                Terminate(r.overlay);
                break;
            }
            case TABLE_CHAR:
                Terminate(static_cast<CharRecord*>(data)[i].name);
                break;
            case TABLE_FONTCOLOR:
                Terminate(static_cast<FontColorRecord*>(data)[i].name);
                break;
            case TABLE_EVENT: {
                EventRecord& r = static_cast<EventRecord*>(data)[i];
                Terminate(r.title);
                Terminate(r.text);
                Terminate(r.text2);
                Terminate(r.script);
                break;
            }
            // The remaining tables hold nothing but integers, so the whole call ends at the first
            // record. A text field added to one of them needs a case of its own above.
            default:
                return;
        }
    }
}

// Without this, a field filled to its last byte would read on into its neighbour, for instance
// from appName into caption.
void TerminateSystemTexts() {
    Terminate(g_system.reserved0);
    Terminate(g_system.appName);
    Terminate(g_system.caption);
    Terminate(g_system.cdLabel);
    Terminate(g_system.missingArchiveText);
    Terminate(g_system.defaultFont);
    Terminate(g_system.firstScript);
    Terminate(g_system.titleScript);
}

void ShowMessage(const char* text) {
    platform::ShowMessageBox(nullptr, text, nullptr, platform::BOX_OK);
}

// Reads one table into storage of exactly its whole records. 1 when read (or an optional table is
// absent), 0 when a required one is missing or a member cannot be read.
template <class T>
int LoadTable(CPack* pack, int table, T*& out) {
    // The pointer passed as out is assigned only on full success, so on the other paths it keeps
    // the null that FreeGameData gave it.
    const TableInfo& info = kTables[table];
    CFile file;
    if (!file.OpenPack(pack, info.member)) {
        if (info.required) {
            char text[256];
            std::snprintf(text, sizeof text, GetEdition().Text(TEXT_TABLE_OPEN_FAILED), info.member);
            ShowMessage(text);
            return 0;
        }
        // Absence counts as success: the pointer stays null and both counts stay at the zero set
        // before the load.
        return 1;
    }
    // The division drops an incomplete record at the end: 250 bytes of 104-byte records give 2
    // records, and the last 42 bytes are ignored.
    uint64_t count = file.GetSize() / sizeof(T);
    // Keeps the byte total within INT32_MAX, so the narrowing casts below lose nothing. For
    // 104-byte records the limit is 20,648,881.
    if (count > static_cast<uint64_t>(INT32_MAX) / sizeof(T)) return 0;
    // An empty member is accepted even for a required table, which then has a null pointer and a
    // count of 0.
    if (count == 0) return 1;
    T* data = new (std::nothrow) T[count]();
    if (!data) return 0;
    uint32_t bytes = static_cast<uint32_t>(count * sizeof(T));
    // A short read rejects the whole table. The buffer must be freed here because out does not
    // hold it yet, so FreeGameData could not reach it.
    if (file.Read(data, bytes) != bytes) {
        delete[] data;
        return 0;
    }
    TerminateRecords(table, data, static_cast<int32_t>(count));
    out = data;
    // Both counts are equal at this point; RaiseCounts later raises only the one in g_system, and
    // only for the tables with a reserve.
    g_tableRecords[table] = static_cast<int32_t>(count);
    *CountWord(table) = static_cast<int32_t>(count);
    return 1;
}

// The && chain stops at the first failure, so at most one missing table is reported, and the
// tables read before it stay allocated.
int LoadTables(CPack* pack) {
    return LoadTable(pack, TABLE_BGM, g_bgmTable) && LoadTable(pack, TABLE_CGMODE, g_cgModeTable) &&
           LoadTable(pack, TABLE_MUSICMODE, g_musicModeTable) &&
           LoadTable(pack, TABLE_REPLAYMODE, g_replayModeTable) &&
           LoadTable(pack, TABLE_EVENTMODE, g_eventModeTable) &&
           LoadTable(pack, TABLE_EVENTSHEET, g_eventSheetTable) &&
           LoadTable(pack, TABLE_VISUAL, g_visualTable) && LoadTable(pack, TABLE_STAND, g_standTable) &&
           LoadTable(pack, TABLE_CHAR, g_charTable) && LoadTable(pack, TABLE_FONTCOLOR, g_fontColorTable) &&
           LoadTable(pack, TABLE_SYSTEMVOICE, g_systemVoiceTable) &&
           LoadTable(pack, TABLE_CONFIGSTRING, g_configStringTable) &&
           LoadTable(pack, TABLE_EVENT, g_eventTable) && LoadTable(pack, TABLE_EVENTGROUP, g_eventGroupTable);
}

// Null has two meanings here, nothing requested or out of memory, so a caller has to look at the
// count to tell them apart.
template <class T>
T* NewZeroed(int32_t count) {
    if (count <= 0) return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(count)]();
}

// Taking the pointer by reference lets it be nulled, so freeing a second time only deletes null.
template <class T>
void FreeArray(T*& p) {
    delete[] p;
    p = nullptr;
}

// The reserves, the counts they raise and the button groups, checked before anything is sized by them.
int RaiseCounts() {
    // Must run after LoadTables, which supplies the counts, and once per load, since a second run
    // would add the reserves again.
    SystemData& s = g_system;
    // A negative reserve would make a persistent array smaller than the table it belongs to.
    if (s.visualReserve < 0 || s.replayReserve < 0 || s.bgmReserve < 0 || s.eventReserve < 0) return 0;
    if (s.visualReserve > kMaxReserve || s.replayReserve > kMaxReserve || s.bgmReserve > kMaxReserve ||
        s.eventReserve > kMaxReserve)
        return 0;
    // g_voiceSwitches gets charCount elements, so more switches than characters would index past
    // its end.
    if (s.voiceSwitchCount < 0 || s.voiceSwitchCount > s.charCount) return 0;
    s.bgmCount += s.bgmReserve;
    s.visualCount += s.visualReserve;
    s.replayModeCount += s.replayReserve;
    // A game without events keeps a count of 0 despite its reserve, which is what leaves
    // g_eventStates null.
    if (s.eventCount > 0) s.eventCount += s.eventReserve;

    // The button groups lie back to back after the fixed buttons, four per font colour and one per
    // entry of the others. With 8 font colours, 5 voice switches, 3 system voices and 10 event
    // sheets, the groups start at BUTTON_FIXED_COUNT plus 0, 32, 37 and 40, and the total is
    // BUTTON_FIXED_COUNT plus 50. The sums are 64-bit so that large counts cannot overflow before
    // the limit is tested.
    int64_t fontBase = BUTTON_FIXED_COUNT;
    int64_t voiceBase = fontBase + 4 * static_cast<int64_t>(s.fontColorCount);
    int64_t systemVoiceBase = voiceBase + s.voiceSwitchCount;
    int64_t eventSheetBase = systemVoiceBase + s.systemVoiceCount;
    int64_t buttons = eventSheetBase + s.eventSheetCount;
    // At most 4,194,304 buttons, tested before the casts below so that each base fits in 32 bits.
    if (buttons > kMaxReserve * 4) return 0;
    s.fontColorButtonBase = static_cast<int32_t>(fontBase);
    s.voiceSwitchButtonBase = static_cast<int32_t>(voiceBase);
    s.systemVoiceButtonBase = static_cast<int32_t>(systemVoiceBase);
    s.eventSheetButtonBase = static_cast<int32_t>(eventSheetBase);
    s.buttonCount = static_cast<int32_t>(buttons);
    return 1;
}

// Uses the raised counts, so RaiseCounts has to come first. The voice switches are sized by
// characters, not by voiceSwitchCount.
int AllocatePersistentArrays() {
    const SystemData& s = g_system;
    g_flags = NewZeroed<int32_t>(FLAG_COUNT);
    g_bgmHeard = NewZeroed<int32_t>(s.bgmCount);
    g_cgSeen = NewZeroed<int32_t>(s.visualCount);
    g_replaySeen = NewZeroed<int32_t>(s.replayModeCount);
    g_voiceSwitches = NewZeroed<int32_t>(s.charCount);
    g_charColours = NewZeroed<int32_t>(s.charCount);
    g_fontColors = NewZeroed<FontColorRecord>(s.fontColorCount);
    g_eventStates = NewZeroed<int32_t>(s.eventCount);
    // A null array is a failure only if its count is above 0. The flags have no such exception
    // because their count is a constant.
    return g_flags && (g_bgmHeard || s.bgmCount <= 0) && (g_cgSeen || s.visualCount <= 0) &&
           (g_replaySeen || s.replayModeCount <= 0) && (g_voiceSwitches || s.charCount <= 0) &&
           (g_charColours || s.charCount <= 0) && (g_fontColors || s.fontColorCount <= 0) &&
           (g_eventStates || s.eventCount <= 0);
}

}  // namespace

int LoadGameDataFrom(CPack* pack) {
    // Releases an earlier load, so loading again does not leak. It must come before the pointers
    // are assigned anew.
    FreeGameData();
    // Cleared before the read, so whatever the file does not supply stays zero instead of keeping
    // values from an earlier load.
    std::memset(&g_system, 0, sizeof g_system);
    std::memset(g_tableRecords, 0, sizeof g_tableRecords);
    {
        CFile file;
        if (!file.OpenPack(pack, "System.dat")) return 0;
        file.Read(&g_system, sizeof g_system);
    }
    TerminateSystemTexts();
    // The loader's own words are never taken from the file.
    std::memset(reinterpret_cast<uint8_t*>(&g_system) + SYSTEM_DATA_LOADER_WORDS, 0,
                sizeof g_system - SYSTEM_DATA_LOADER_WORDS);

    // A return of 0 here or below frees nothing; the caller is expected to call FreeGameData.
    if (!LoadTables(pack)) return 0;
    if (!RaiseCounts()) return 0;
    if (!AllocatePersistentArrays()) return 0;
    return BuildButtonTable(pack);
}

// The index lives only for this call. That is enough because the tables are copied into arrays of
// their own.
int LoadGameData() {
    CPack pack;
    if (!pack.Init()) return 0;
    const char* const* updates = GetEdition().updateArchives;
    char path[64];
    // Updates are optional, so a name with neither archive nor folder is passed over. The edition
    // must supply EDITION_UPDATE_ARCHIVES names, since the loop has no other end.
    for (int i = 0; i < EDITION_UPDATE_ARCHIVES; ++i) {
        std::snprintf(path, sizeof path, "%s.pac", updates[i]);
        if (!pack.AddArchive(path)) pack.AddDirectory(updates[i]);
    }
    // The folder is tried only if the archive does not mount, and the load fails only if both do.
    if (!pack.AddArchive("Config.pac") && !pack.AddDirectory("Config")) {
        // The box that follows says only that the settings did not load, which reads as "Save\Config.dat":
        // the log names the archive. A damaged one beside a folder that stands in is said by the mount.
        if (platform::FileExists(platform::HostPath("Config.pac")))
            std::fprintf(
                stderr,
                "archives: \"Config.pac\" is damaged and is not mounted; the game data cannot be read\n");
        else
            std::fprintf(stderr,
                         "archives: \"Config.pac\" (nor a folder \"Config\") is not found; the game data "
                         "cannot be read\n");
        return 0;
    }
    return LoadGameDataFrom(&pack);
}

// g_system is left as it was, so its counts can still be above 0 while the pointers they describe
// are null.
void FreeGameData() {
    FreeArray(g_charTable);
    FreeArray(g_bgmTable);
    FreeArray(g_cgModeTable);
    FreeArray(g_musicModeTable);
    FreeArray(g_replayModeTable);
    FreeArray(g_eventModeTable);
    FreeArray(g_eventSheetTable);
    FreeArray(g_visualTable);
    FreeArray(g_standTable);
    FreeArray(g_fontColorTable);
    FreeArray(g_systemVoiceTable);
    FreeArray(g_configStringTable);
    FreeArray(g_eventTable);
    FreeArray(g_eventGroupTable);
    // With zero counts TableRecord refuses every index, even for a table pointer that was lent
    // rather than loaded.
    std::memset(g_tableRecords, 0, sizeof g_tableRecords);
    FreeButtonTable();
    FreeArray(g_flags);
    FreeArray(g_bgmHeard);
    FreeArray(g_cgSeen);
    FreeArray(g_replaySeen);
    FreeArray(g_voiceSwitches);
    FreeArray(g_charColours);
    FreeArray(g_fontColors);
    FreeArray(g_eventStates);
}

void ResetGameData() {
    // Clearing by bytes, here and for the game state and save headers, suits plain data only; a
    // member with a constructor would need a reset of its own.
    std::memset(&g_system, 0, sizeof g_system);
    ResetConfigGlobals();
    std::memset(&g_gameState, 0, sizeof g_gameState);
    FreeSnapshots();
    std::memset(g_saveHeaders, 0, sizeof g_saveHeaders);
    ResetKeptFileFailures();
}

// Adds the days of the months before this one to the weekday of 1 January. With newYearWeekday 3
// in a leap year, 1 March has 31 + 28 + 1 = 60 days before it, and 3 + 1 + 60 - 1 = 63 gives
// weekday 0.
int GetWeekday(int month, int day) {
    static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The clamp keeps the loop inside kLengths. The day is not clamped: 32 January gives the same
    // weekday as 1 February.
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    int days = 0;
    for (int m = 1; m < month; ++m) {
        days += kLengths[m - 1];
        // The leap day counts only once February has been passed, so dates in January and February
        // are unaffected.
        if (m == 2 && g_system.leapYear) ++days;
    }
    // 64-bit so that no day value from a save overflows; the result is brought into 0..6.
    int64_t total = static_cast<int64_t>(g_system.newYearWeekday) + day + days - 1;
    int64_t weekday = total % 7;
    // The remainder takes the sign of the dividend: day 0 of January with newYearWeekday 0 totals
    // -1, and adding 7 gives 6.
    if (weekday < 0) weekday += 7;
    return static_cast<int>(weekday);
}
