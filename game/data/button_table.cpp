/*
 * Builds and frees the table of interface controls, and finds a control's neighbours for keyboard
 * movement. BuildButtonTable fills g_heads with the program's half of the fixed entries, then
 * reads Button.dat strictly in sequence, joining one record to each head; event-sheet entries take
 * their places from g_eventSheetTable and consume no record. A last pass rejects sliders without a
 * track and bounds the places before the parallel object array is allocated. g_system and the
 * tables behind the groups must be filled first, because they give the sizes and the entries keep
 * pointers into some of them.
 */
#include "game/data/button_table.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/file/file.h"
#include "engine/file/pack.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/window.h"

// Records are read as raw bytes, so the struct must match the file exactly: 8 bytes of place, 32
// of ani, 12 of cells and 128 of help make 180.
static_assert(sizeof(ButtonRecord) == 180, "ButtonRecord");
static_assert(offsetof(ButtonRecord, ani) == 8 && offsetof(ButtonRecord, cellNormal) == 40, "ButtonRecord");
static_assert(offsetof(ButtonRecord, cellHover) == 48 && offsetof(ButtonRecord, help) == 52, "ButtonRecord");

ButtonEntry* g_buttonTable = nullptr;
CObject** g_buttonObjects = nullptr;

namespace {

// Wait masks (bits of g_wait).
constexpr uint32_t W1 = 0x00300005;  // idle, click, choice menu, choice buttons
constexpr uint32_t W2 = 0x01300005;  // W1 and the save menu
constexpr uint32_t W3 = 0x02300005;  // W1 and the settings
// Joins the extra bits of W2 and W3: 0x00300005 | 0x01000000 | 0x02000000 = 0x03300005. W6 adds
// W5's 0x04000000 in the same way.
constexpr uint32_t W4 = 0x03300005;
constexpr uint32_t W5 = 0x04300005;  // W1 and the event chart
constexpr uint32_t W6 = 0x07300005;
constexpr uint32_t W7 = 0x27300005;  // W6 and the extra mode
constexpr uint32_t W8 = 0x20000005;  // idle, click, extra mode
constexpr uint32_t ANY = 0xFFFFFFFF;
// Shares no bit with any state, so a mask test on these entries cannot pass; the check window's
// ids 49 to 51 use it.
constexpr uint32_t NONE = 0;

// Mode masks (bits of g_mode).
constexpr uint32_t M1 = 0x00000001;   // play
constexpr uint32_t M2 = 0x00010001;   // play, auto
constexpr uint32_t M3 = 0x00010021;   // M2 and the save menu
constexpr uint32_t M4 = 0x00002021;   // play, save menu, settings
constexpr uint32_t M5 = 0x0000A021;   // M4 and the event chart
constexpr uint32_t M6 = 0x1F00A021;   // M5, backlog and the galleries
constexpr uint32_t M7 = 0x1F01A021;   // M6 and auto
constexpr uint32_t M8 = 0x00010000;   // auto
constexpr uint32_t M9 = 0x00002000;   // settings
constexpr uint32_t M11 = 0x1E000000;  // the four galleries

constexpr uint32_t W_EVENTSHEET = W5;
// The single bit that M5 adds to M4.
constexpr uint32_t M_EVENTSHEET = 0x00008000;

// Cannot be 0, since 0 is the valid offset of the first field in ConfigBlock.
constexpr ptrdiff_t kNoTarget = -1;
// Rows further apart than this are never the next row of the keyboard's walk.
constexpr int kFarRow = 10000;
#define CFG(field) static_cast<ptrdiff_t>(offsetof(ConfigBlock, field))

struct Head {
    int32_t kind;
    uint32_t waitMask;
    uint32_t modeMask;
    ptrdiff_t target;  // offset into g_config, or kNoTarget
    int32_t value;
};

Head g_heads[BUTTON_FIXED_COUNT];

// Fills ids first..last with one head.
void Set(int first, int last, int32_t kind, uint32_t wait, uint32_t mode, ptrdiff_t target, int32_t value) {
    for (int id = first; id <= last; ++id)
        g_heads[id] = {kind, wait, mode, target, value};
}

// A run of settings choices on one setting: ids from `first`, one per value.
void Choices(int first, ptrdiff_t target, std::initializer_list<int32_t> values) {
    // The order of the list is the order of the ids. Choices(54, CFG(cursorMode), {0, 1, 2}) gives
    // ids 54, 55 and 56 the values 0, 1 and 2 on one shared target, so the next run must start at
    // 57.
    int id = first;
    for (int32_t v : values)
        g_heads[id++] = {BTN_CONFIG, W3, M9, target, v};
}

// The runs cover ids 0 to 146 without gap or overlap. Ids are written by hand, so lengthening a
// run means renumbering what follows, BUTTON_FIXED_COUNT and the order of records in Button.dat.
void BuildHeads() {
    Set(0, 0, BTN_SCROLLBAR, W7, M6, kNoTarget, 0);
    Set(1, 1, BTN_CONTROLBAR, W1, M1, CFG(controlBarPinned), 1);
    Set(2, 11, BTN_CONTROLBAR, W1, M1, kNoTarget, 0);
    Set(12, 12, BTN_SAVEBAR, W7, M7, kNoTarget, 0);
    Set(13, 22, BTN_SAVESLOT, W2, M3, kNoTarget, 0);
    Set(23, 23, BTN_SAVEBAR, W7, M7, kNoTarget, 0);
    Set(24, 24, BTN_SAVEBAR, W2, M2, CFG(saveBarPinned), 1);
    Set(25, 27, BTN_SYSTEMBAR, W6, M5, kNoTarget, 0);
    Set(28, 28, BTN_AUTOBAR, ANY, M8, CFG(autoModeBarPinned), 1);
    Set(29, 29, BTN_AUTOBAR, ANY, M8, kNoTarget, 0);
    Set(30, 30, BTN_AUTOSLIDER, ANY, M8, CFG(autoSpeed), 0);
    Set(31, 39, BTN_TITLEBAR, W4, M4, kNoTarget, 0);
    Set(40, 44, BTN_SOUNDBAR, W8, M11, kNoTarget, 0);
    Set(45, 48, BTN_EXTRABAR, W8, M11, kNoTarget, 0);
    Set(49, 51, BTN_CHECKWINDOW, NONE, NONE, kNoTarget, 0);
    Choices(52, CFG(fullScreen), {1, 0});
    Choices(54, CFG(cursorMode), {0, 1, 2});
    Choices(57, CFG(barsOnHover), {1, 0});
    Choices(59, CFG(showDayWindow), {1, 0});
    Choices(61, CFG(showHelpChips), {1, 0});
    Choices(63, CFG(showInfoMessages), {1, 0});
    Choices(65, CFG(showBgmTitle), {1, 0});
    Choices(67, CFG(runInBackground), {1});
    Choices(68, CFG(soundInBackground), {1});
    // A run of one value is a lone control: it has its normal look while the setting is 1 and its
    // second look otherwise.
    Choices(69, CFG(instantTransitions), {0, 1});
    Choices(71, CFG(instantStands), {0, 1});
    Choices(73, CFG(instantWindows), {0, 1});
    Choices(75, CFG(instantSlides), {0, 1});
    Choices(77, CFG(askSaveInMenu), {1, 0});
    Choices(79, CFG(askLoadInMenu), {1, 0});
    Choices(81, CFG(askQuickSave), {1, 0});
    Choices(83, CFG(askQuickLoad), {1, 0});
    Choices(85, CFG(askBackToChoice), {1, 0});
    Choices(87, CFG(askSkipToChoice), {1, 0});
    Choices(89, CFG(askTitle), {1, 0});
    Choices(91, CFG(askQuit), {1, 0});
    Set(93, 93, BTN_CONFIGSLIDER, W3, M9, CFG(textSpeed), SPEED_MAX);
    // Points at the same field as id 30 on the auto bar, so a change through either slider is seen
    // by both.
    Set(94, 94, BTN_CONFIGSLIDER, W3, M9, CFG(autoSpeed), SPEED_MAX);
    Choices(95, CFG(skipReadOnly), {0, 1});
    Choices(97, CFG(punctuationPause), {1, 0});
    Choices(99, CFG(showRules), {1, 0});
    Choices(101, CFG(readTextInstant), {1});
    Choices(102, CFG(readTextRunOn), {1});
    Choices(103, CFG(stopAtChoice), {1});
    Set(104, 105, BTN_CONFIG, W3, M9, kNoTarget, 0);
    Choices(106, CFG(glyphDecoration), {0, 1, 2});
    Choices(109, CFG(textGradient), {1, 0});
    Choices(111, CFG(textBold), {1, 0});
    Set(113, 113, BTN_CONFIGSLIDER, W3, M9, CFG(windowOpacity), VOLUME_MAX);
    Choices(114, CFG(windowFrameStyle), {1});
    Set(115, 115, BTN_CONFIGSLIDER, W3, M9, CFG(bgmVolume), VOLUME_MAX);
    Set(116, 116, BTN_CONFIGSLIDER, W3, M9, CFG(seVolume), VOLUME_MAX);
    Set(117, 117, BTN_CONFIGSLIDER, W3, M9, CFG(voiceVolume), VOLUME_MAX);
    Set(118, 118, BTN_CONFIGSLIDER, W3, M9, CFG(systemSoundVolume), VOLUME_MAX);
    Set(119, 119, BTN_CONFIGSLIDER, W3, M9, CFG(systemVoiceVolume), VOLUME_MAX);
    Choices(120, CFG(bgmDuckForVoice), {1});
    Choices(121, CFG(seDuckForVoice), {1});
    // The value is 0, so the normal look here stands for the setting being off.
    Choices(122, CFG(stopVoiceOnAdvance), {0});
    Set(123, 128, BTN_CONFIG, W3, M9, kNoTarget, 0);
    // Six settings with three choices each fill ids 129 to 146, the end of the fixed part.
    Choices(129, CFG(actionRightButton), {1, 2, 4});
    Choices(132, CFG(actionMiddleButton), {1, 2, 4});
    Choices(135, CFG(actionCancelKey), {1, 2, 4});
    Choices(138, CFG(actionThirdKey), {1, 2, 4});
    Choices(141, CFG(actionCtrl), {1, 2, 4});
    Choices(144, CFG(actionShift), {1, 2, 4});
}

#undef CFG

// Turns a head's byte offset into a pointer inside the global g_config, so the field named must be
// an int32.
int32_t* ConfigWord(ptrdiff_t offset) {
    if (offset == kNoTarget) return nullptr;
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&g_config) + offset);
}

void SetHead(ButtonEntry& e, int32_t kind, uint32_t wait, uint32_t mode, int32_t* target, int32_t value) {
    e.kind = kind;
    e.waitMask = wait;
    e.modeMask = mode;
    e.target = target;
    e.value = value;
}

// Reads the next record of "Button.dat" into the entry; a file that ends early leaves it zero.
void ReadRecord(CFile& file, ButtonEntry& e) {
    // Each call moves the file on by one record, so the callers' order must be the file's order.
    ButtonRecord r;
    std::memset(&r, 0, sizeof r);
    file.Read(&r, sizeof r);
    platform::CopyText(r.ani, sizeof r.ani, r.ani);
    platform::CopyText(r.help, sizeof r.help, r.help);
    e.x = r.x;
    e.y = r.y;
    std::memcpy(e.ani, r.ani, sizeof e.ani);
    e.cellNormal = r.cellNormal;
    e.cellOff = r.cellOff;
    e.cellHover = r.cellHover;
    std::memcpy(e.help, r.help, sizeof e.help);
}

// A slider's third cell is its track width: pointer positions divide by it, so a slider that is shown
// must have one.
bool SliderWithoutTrack(const ButtonEntry& e) {
    // A slider with an empty ani passes even with a zero track, which lets the zero entry left by
    // a short file through.
    return (e.kind == BTN_CONFIGSLIDER || e.kind == BTN_AUTOSLIDER) && e.ani[0] && e.cellHover <= 0;
}

int32_t Bounded(int32_t v) {
    return v < -BUTTON_POSITION_LIMIT  ? -BUTTON_POSITION_LIMIT
           : v > BUTTON_POSITION_LIMIT ? BUTTON_POSITION_LIMIT
                                       : v;
}

// Places and track lengths are added to the owner's place, to the settings' page heights and to each
// other by the navigation: brought within a bound far beyond any screen, so no such sum overflows.
void BoundPlace(ButtonEntry& e) {
    // Only a slider's cellHover is a length; for other kinds it is a cell number and stays as
    // read.
    e.x = Bounded(e.x);
    e.y = Bounded(e.y);
    if (e.kind == BTN_CONFIGSLIDER || e.kind == BTN_AUTOSLIDER) e.cellHover = Bounded(e.cellHover);
}

void ShowFailure() {
    const char* text = GetEdition().Text(TEXT_BUTTON_TABLE_FAILED);
    platform::ShowMessageBox(nullptr, text, nullptr, platform::BOX_OK);
}

}  // namespace

// Works in two passes: the first finds the nearest y in the direction, the second the nearest x at
// that y. Going down from (100, 50) with controls at (90, 80), (300, 80) and (100, 120), the row
// is 80 and the result is (90, 80), although (100, 120) lies straight below.
int NearestButtonRow(int focusId, int first, int end, bool down, const ButtonPlace& place) {
    int fx = 0, fy = 0;
    if (!place(focusId, &fx, &fy)) return -1;
    int rowDistance = kFarRow, rowY = 0;
    for (int id = first; id < end; ++id) {
        int cx = 0, cy = 0;
        if (id == focusId || !place(id, &cx, &cy)) continue;
        // Signed so that forward is positive; the focus's own row gives 0 and rows behind it are
        // negative, and both are passed over.
        const int d = down ? cy - fy : fy - cy;
        if (d > 0 && d < rowDistance) {
            rowDistance = d;
            rowY = cy;
        }
    }
    if (rowDistance >= kFarRow) return -1;
    int best = -1, bestDistance = 0;
    for (int id = first; id < end; ++id) {
        int cx = 0, cy = 0;
        // Rows match by exact y, so a control one unit off forms a row of its own. The focus needs
        // no exclusion here, as rowY always differs from fy.
        if (!place(id, &cx, &cy) || cy != rowY) continue;
        const int d = std::abs(cx - fx);
        // The strict comparison leaves a tie with the lower id.
        if (best < 0 || d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return best;
}

int NearestButtonInRow(int focusId, int first, int end, bool right, const ButtonPlace& place) {
    int fx = 0, fy = 0;
    if (!place(focusId, &fx, &fy)) return -1;
    int best = -1, bestDistance = kFarRow;
    int wrap = -1, wrapDistance = 0;
    for (int id = first; id < end; ++id) {
        int cx = 0, cy = 0;
        if (id == focusId || !place(id, &cx, &cy) || cy != fy) continue;
        const int d = right ? cx - fx : fx - cx;
        if (d > 0 && d < bestDistance) {
            best = id;
            bestDistance = d;
        }
        // Keeps the smallest signed distance, which is the control farthest behind the focus. With
        // x at 10, 50 and 90 and the focus on 90, moving right gives -80 and -40; nothing lies
        // ahead, so the walk wraps to 10.
        if (wrap < 0 || d < wrapDistance) {
            wrap = id;
            wrapDistance = d;
        }
    }
    return best >= 0 ? best : wrap;
}

ButtonEntry* GetButton(int id) {
    if (!g_buttonTable || id < 0 || id >= g_system.buttonCount) return nullptr;
    return &g_buttonTable[id];
}

int BuildButtonTable(CPack* pack) {
    // Releases an earlier table first, so the build can be repeated.
    FreeButtonTable();
    BuildHeads();
    CFile file;
    if (!file.OpenPack(pack, "Button.dat")) {
        ShowFailure();
        return 0;
    }
    const SystemData& s = g_system;
    if (s.buttonCount < BUTTON_FIXED_COUNT) return 0;
    // The trailing parentheses zero every entry, so one that nothing fills later has an empty ani
    // and creates no control.
    g_buttonTable = new (std::nothrow) ButtonEntry[s.buttonCount]();
    if (!g_buttonTable) return 0;

    for (int id = 0; id < BUTTON_FIXED_COUNT; ++id) {
        const Head& h = g_heads[id];
        SetHead(g_buttonTable[id], h.kind, h.waitMask, h.modeMask, ConfigWord(h.target), h.value);
        ReadRecord(file, g_buttonTable[id]);
    }
    // Each colour owns four ids in a row: sliders for r, g and b, then a button with no target.
    // Colour 2 starts at the base plus 8.
    for (int i = 0; i < s.fontColorCount; ++i) {
        ButtonEntry* group = &g_buttonTable[s.fontColorButtonBase + 4 * i];
        FontColorRecord& colour = g_fontColors[i];
        SetHead(group[0], BTN_CONFIGSLIDER, W3, M9, &colour.r, 16);
        SetHead(group[1], BTN_CONFIGSLIDER, W3, M9, &colour.g, 16);
        SetHead(group[2], BTN_CONFIGSLIDER, W3, M9, &colour.b, 16);
        SetHead(group[3], BTN_CONFIG, W3, M9, nullptr, 0);
        for (int k = 0; k < 4; ++k)
            ReadRecord(file, group[k]);
    }
    for (int i = 0; i < s.voiceSwitchCount; ++i) {
        ButtonEntry& e = g_buttonTable[s.voiceSwitchButtonBase + i];
        SetHead(e, BTN_CONFIG, W3, M9, &g_voiceSwitches[i], 1);
        ReadRecord(file, e);
    }
    // These entries share one target and differ only in value, so choosing one voice unselects the
    // others.
    for (int i = 0; i < s.systemVoiceCount; ++i) {
        ButtonEntry& e = g_buttonTable[s.systemVoiceButtonBase + i];
        SetHead(e, BTN_CONFIG, W3, M9, &g_config.systemVoiceChar, g_systemVoiceTable[i].voiceChar);
        ReadRecord(file, e);
    }
    for (int i = 0; i < s.eventSheetCount; ++i) {
        ButtonEntry& e = g_buttonTable[s.eventSheetButtonBase + i];
        SetHead(e, BTN_EVENTSHEET, W_EVENTSHEET, M_EVENTSHEET, nullptr, 0);
        e.x = g_eventSheetTable[i].x;
        e.y = g_eventSheetTable[i].y;
        std::snprintf(e.ani, sizeof e.ani, "%s", "EventSheetButton.ani");
        // No second look and no hover cell; cellNormal keeps the 0 from the allocation.
        e.cellOff = -1;
        e.cellHover = -1;
    }
    // Runs after all groups are filled, as the test needs both the kind from the head and the
    // track from the record. A failure here leaves the table allocated until FreeButtonTable or
    // the next build.
    for (int id = 0; id < s.buttonCount; ++id) {
        ButtonEntry& e = g_buttonTable[id];
        if (SliderWithoutTrack(e)) {
            ShowFailure();
            return 0;
        }
        BoundPlace(e);
    }
    // Starts with every pointer null, meaning no live control for that id.
    g_buttonObjects = new (std::nothrow) CObject*[s.buttonCount]();
    return g_buttonObjects != nullptr;
}

// Frees the array of pointers but not the objects they point to. Deleting null does nothing, so it
// may be called before a build or twice.
void FreeButtonTable() {
    delete[] g_buttonTable;
    g_buttonTable = nullptr;
    delete[] g_buttonObjects;
    g_buttonObjects = nullptr;
}
