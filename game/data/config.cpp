#include "game/data/config.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/huffman.h"
#include "engine/util/endian.h"
#include "engine/util/list.h"
#include "game/data/button_table.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/kept_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/fonts.h"

static_assert(sizeof(ConfigBlock) == CONFIG_BLOCK_SIZE, "ConfigBlock");
static_assert(offsetof(ConfigBlock, padMap) == 0x1b4, "ConfigBlock");
static_assert(offsetof(ConfigBlock, keyMap) == 0x1c0, "ConfigBlock");
static_assert(offsetof(ConfigBlock, fontFace) == 0x1e0, "ConfigBlock");
static_assert(offsetof(ConfigBlock, deviceOnly) == 0x200, "ConfigBlock");
static_assert(offsetof(ConfigBlock, useDirect3D) == 0x208, "ConfigBlock");
static_assert(offsetof(ConfigBlock, fullScreen) == 0x21c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, showInfoMessages) == 0x234, "ConfigBlock");
static_assert(offsetof(ConfigBlock, showDayWindow) == 0x23c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, stopVoiceOnAdvance) == 0x254, "ConfigBlock");
static_assert(offsetof(ConfigBlock, instantSlides) == 0x26c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, askQuit) == 0x28c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, soundInBackground) == 0x294, "ConfigBlock");
static_assert(offsetof(ConfigBlock, windowFrameStyle) == 0x29c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, refreshRate) == 0x2a8, "ConfigBlock");
static_assert(offsetof(ConfigBlock, windowX) == 0x2ac, "ConfigBlock");
static_assert(offsetof(ConfigBlock, savePage) == 0x2b4, "ConfigBlock");
static_assert(offsetof(ConfigBlock, eventGalleryPage) == 0x2cc, "ConfigBlock");
static_assert(offsetof(ConfigBlock, bgmVolume) == 0x2d0, "ConfigBlock");
static_assert(offsetof(ConfigBlock, systemVoiceVolume) == 0x2e0, "ConfigBlock");
static_assert(offsetof(ConfigBlock, windowOpacity) == 0x2ec, "ConfigBlock");
static_assert(offsetof(ConfigBlock, lastSavedSlot) == 0x2f0, "ConfigBlock");
static_assert(offsetof(ConfigBlock, glyphDecoration) == 0x304, "ConfigBlock");
static_assert(offsetof(ConfigBlock, actionShift) == 0x31c, "ConfigBlock");
static_assert(offsetof(ConfigBlock, cursorMode) == 0x320, "ConfigBlock");
static_assert(offsetof(ConfigBlock, focusControlBar) == 0x324, "ConfigBlock");
static_assert(offsetof(ConfigBlock, focusExtraModeBar) == 0x344, "ConfigBlock");
static_assert(offsetof(ConfigBlock, systemVoiceChar) == 0x350, "ConfigBlock");

ConfigBlock g_config;

const char kConfigPath[] = "Save\\Config.dat";
const char kConfigBadPath[] = "Save\\Config.dat.bad";

namespace {

// A file that did not load and could not be kept aside is never written over in this run.
std::string g_leftAlone;
int g_leftAloneSaid = 0;

struct Section {
    void* data;
    uint32_t size;  // 0: not written, not read
};

// The sections of the file in their order. Whether a section is present is decided by its size alone,
// the same way for the writer and the reader.
std::vector<Section> Sections() {
    const SystemData& s = g_system;
    auto words = [](int32_t count) { return count > 0 ? static_cast<uint32_t>(count) * 4u : 0u; };
    std::vector<Section> list = {
        {&g_config, sizeof g_config},
        {g_flags, g_flags ? FLAG_COUNT * 4u : 0u},
        {g_bgmHeard, g_bgmHeard ? words(s.bgmCount) : 0u},
        {g_cgSeen, g_cgSeen ? words(s.visualCount) : 0u},
        {g_replaySeen, g_replaySeen ? words(s.replayModeCount) : 0u},
        {g_voiceSwitches, g_voiceSwitches ? words(s.charCount) : 0u},
        {g_charColours, g_charColours ? words(s.charCount) : 0u},
        {g_fontColors,
         g_fontColors && s.fontColorCount > 0
             ? static_cast<uint32_t>(s.fontColorCount) * static_cast<uint32_t>(sizeof(FontColorRecord))
             : 0u},
        {g_eventStates, g_eventStates ? words(s.eventCount) : 0u},
    };
    return list;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

void DefaultBlock(ConfigBlock& c) {
    std::memset(&c, 0, sizeof c);
    platform::CopyText(c.fontFace, sizeof c.fontFace, g_system.defaultFont);
    c.useDirect3D = 1;
    c.firstController = 1;
    c.controlBarPinned = 1;
    c.autoModeBarPinned = 1;
    c.barsOnHover = 1;
    c.skipReadOnly = 1;
    c.showHelpChips = 1;
    c.showInfoMessages = 1;
    c.showDayWindow = 1;
    c.punctuationPause = 1;
    c.stopVoiceOnAdvance = 1;
    c.textGradient = 1;
    c.askSaveInMenu = c.askLoadInMenu = c.askQuickSave = c.askQuickLoad = 1;
    c.askBackToChoice = c.askSkipToChoice = c.askTitle = c.askQuit = 1;
    c.windowFrameStyle = 1;
    c.showRules = 1;
    c.windowX = -1;
    c.bgmVolume = c.seVolume = c.voiceVolume = c.systemSoundVolume = c.systemVoiceVolume = VOLUME_MAX;
    c.textSpeed = 16;
    c.autoSpeed = 16;
    c.windowOpacity = VOLUME_MAX;
    c.lastSavedSlot = -1;
    c.glyphDecoration = 1;
    c.actionRightButton = 1;
    c.actionMiddleButton = 4;
    c.actionCancelKey = 1;
    c.actionThirdKey = 4;
    c.actionCtrl = 4;
    c.actionShift = 2;
    c.focusControlBar = 2;
    c.focusSave = 13;
    c.focusSystemBar = 27;
    c.focusAutoModeBar = 29;
    c.focusTabBar = 0;
    c.focusConfig = 115;
    c.focusEventSheet = 0;
    c.focusSoundBar = 40;
    c.focusExtraModeBar = 45;
    c.systemVoiceChar = -1;
    static const uint8_t kKeys[7] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C};
    std::memcpy(c.keyMap, kKeys, sizeof kKeys);
    for (int k = 0; k < 12; ++k)
        c.padMap[k] = static_cast<uint8_t>(k);
}

int IsAction(int32_t v) {
    return v == 1 || v == 2 || v == 4;
}

// Every value read from a file that the program uses as an index, a count or a position in a range is
// brought into that range; a value with no sensible nearest value gets its default.
void ClampBlock(ConfigBlock& c) {
    ConfigBlock d;
    DefaultBlock(d);
    platform::CopyText(c.fontFace, sizeof c.fontFace, c.fontFace);
    for (int32_t& mark : c.slotMarks)
        mark = Clamp(mark, 0, 1);
    for (int k = 0; k < 12; ++k) {
        if (c.padMap[k] >= PAD_BUTTON_COUNT) c.padMap[k] = d.padMap[k];
    }
    // The page's ten panels show slots savePage .. savePage + 9, so the last page starts at 99.
    c.savePage = Clamp(c.savePage, 0, SAVE_SLOT_COUNT - SAVE_PAGE_SLOTS);
    c.lastSavedSlot = Clamp(c.lastSavedSlot, -1, SAVE_SLOT_COUNT - 1);
    for (int32_t* scroll : {&c.configScroll, &c.eventSheetScroll, &c.cgGalleryPage, &c.musicGalleryPage,
                            &c.replayGalleryPage, &c.eventGalleryPage, &c.refreshRate}) {
        if (*scroll < 0) *scroll = 0;
    }
    for (int32_t* volume : {&c.bgmVolume, &c.seVolume, &c.voiceVolume, &c.systemSoundVolume,
                            &c.systemVoiceVolume, &c.windowOpacity}) {
        *volume = Clamp(*volume, 0, VOLUME_MAX);
    }
    c.textSpeed = Clamp(c.textSpeed, 0, SPEED_MAX);
    c.autoSpeed = Clamp(c.autoSpeed, 0, SPEED_MAX);
    c.glyphDecoration = Clamp(c.glyphDecoration, 0, 2);
    c.cursorMode = Clamp(c.cursorMode, 0, 2);
    int32_t ConfigBlock::*actions[] = {&ConfigBlock::actionRightButton, &ConfigBlock::actionMiddleButton,
                                       &ConfigBlock::actionCancelKey,   &ConfigBlock::actionThirdKey,
                                       &ConfigBlock::actionCtrl,        &ConfigBlock::actionShift};
    for (auto field : actions) {
        if (!IsAction(c.*field)) c.*field = d.*field;
    }
    // Each remembered focus names a button of its own group: one of another kind would be focused
    // where that group's keys are read (a control-bar button in the settings) and steal its focus.
    const struct {
        int32_t ConfigBlock::*field;
        int32_t kinds;
    } focus[] = {
        {&ConfigBlock::focusControlBar, BTN_CONTROLBAR},
        {&ConfigBlock::focusSave, BTN_SAVESLOT | BTN_SAVEBAR},
        {&ConfigBlock::focusSystemBar, BTN_SYSTEMBAR},
        {&ConfigBlock::focusAutoModeBar, BTN_AUTOBAR | BTN_AUTOSLIDER},
        {&ConfigBlock::focusTabBar, BTN_TITLEBAR},
        {&ConfigBlock::focusConfig, BTN_CONFIG | BTN_CONFIGSLIDER},
        {&ConfigBlock::focusEventSheet, BTN_EVENTSHEET},
        {&ConfigBlock::focusSoundBar, BTN_SOUNDBAR},
        {&ConfigBlock::focusExtraModeBar, BTN_EXTRABAR},
    };
    for (const auto& group : focus) {
        int32_t& id = c.*group.field;
        if (id == d.*group.field) continue;
        const ButtonEntry* entry = GetButton(id);
        if (!entry || !(entry->kind & group.kinds)) id = d.*group.field;
    }
    if (c.systemVoiceChar != -1) {
        bool known = false;
        for (int i = 0; i < g_tableRecords[TABLE_SYSTEMVOICE]; ++i) {
            if (g_systemVoiceTable[i].voiceChar == c.systemVoiceChar) known = true;
        }
        if (!known) c.systemVoiceChar = -1;
    }
}

void ClampFontColours() {
    for (int i = 0; i < g_system.fontColorCount && g_fontColors; ++i) {
        FontColorRecord& f = g_fontColors[i];
        platform::CopyText(f.name, sizeof f.name, f.name);
        f.r = Clamp(f.r, 0, 16);
        f.g = Clamp(f.g, 0, 16);
        f.b = Clamp(f.b, 0, 16);
    }
}

enum { LOAD_OK, LOAD_MISSING, LOAD_DAMAGED };

// Reads one section's raw and packed size and decodes it into dest (size bytes).
int ReadSection(CFile& file, CHuffman& huffman, uint8_t* dest, uint32_t size) {
    uint8_t word[4];
    if (file.Read(word, 4) != 4) return 0;
    uint32_t raw = ReadLe32(word);
    if (raw != size) return 0;
    if (file.Read(word, 4) != 4) return 0;
    uint32_t packed = ReadLe32(word);
    uint64_t remaining = file.GetSize() - file.Tell();
    if (packed == 0 || packed > remaining) return 0;
    std::vector<uint8_t> buffer(packed);
    if (file.Read(buffer.data(), packed) != packed) return 0;
    huffman.Decode(dest, size, buffer.data(), packed);
    // Packed bytes too few for the data: what they would give is not the section.
    return huffman.RanPastInput() ? 0 : 1;
}

int ReadConfigFile(const char* path) {
    CFile file;
    // A folder in the file's place does not load either, nor a file that this user cannot read: each is
    // kept as a damaged file would be, never taken for a missing one and written over.
    if (!file.Open(path)) {
        const std::string host = platform::HostPath(path);
        return platform::FolderExists(host) || platform::FileExists(host) ? LOAD_DAMAGED : LOAD_MISSING;
    }
    uint8_t version[4];
    if (file.Read(version, 4) != 4 || version[0] != CONFIG_VERSION || version[1] || version[2] || version[3])
        return LOAD_DAMAGED;
    CHuffman huffman;
    std::vector<Section> sections = Sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        if (section.size == 0) continue;
        std::vector<uint8_t> scratch(section.size);
        if (!ReadSection(file, huffman, scratch.data(), section.size)) return LOAD_DAMAGED;
        if (i == 0) {
            ConfigBlock block;
            std::memcpy(&block, scratch.data(), sizeof block);
            if (block.deviceOnly) {
                g_config.useDirect3D = block.useDirect3D;
                g_config.fullScreen = block.fullScreen;
                g_config.firstController = block.firstController;
                g_config.refreshRate = block.refreshRate < 0 ? 0 : block.refreshRate;
                g_config.moviesOff = block.moviesOff;
                return LOAD_OK;
            }
            ClampBlock(block);
            g_config = block;
        } else {
            std::memcpy(section.data, scratch.data(), section.size);
            if (section.data == g_fontColors) ClampFontColours();
        }
    }
    return LOAD_OK;
}

}  // namespace

void ResetConfigGlobals() {
    std::memset(&g_config, 0, sizeof g_config);
    g_leftAlone.clear();
    g_leftAloneSaid = 0;
}

void SetConfigDefaults() {
    DefaultBlock(g_config);
    const SystemData& s = g_system;
    if (g_cgSeen) std::memset(g_cgSeen, 0, static_cast<size_t>(s.visualCount) * 4);
    if (g_replaySeen) std::memset(g_replaySeen, 0, static_cast<size_t>(s.replayModeCount) * 4);
    if (g_bgmHeard) std::memset(g_bgmHeard, 0, static_cast<size_t>(s.bgmCount) * 4);
    if (g_eventStates) std::memset(g_eventStates, 0, static_cast<size_t>(s.eventCount) * 4);
    for (int i = 0; g_voiceSwitches && i < s.charCount; ++i)
        g_voiceSwitches[i] = 1;
    for (int i = 0; i < s.fontColorCount; ++i)
        ResetFontColour(i);
}

int LoadConfig(const char* path) {
    SetConfigDefaults();
    g_leftAlone.clear();
    int result = ReadConfigFile(path);
    if (result == LOAD_DAMAGED && !KeepDamagedFile(path)) {
        g_leftAlone = path;
        g_leftAloneSaid = 0;
    }
    return result == LOAD_OK;
}

int SaveConfig(const char* path) {
    if (!g_leftAlone.empty() && g_leftAlone == path) {
        if (!g_leftAloneSaid) ReportFileLeftAlone(path);
        g_leftAloneSaid = 1;
        return 0;
    }
    // The whole file is made in memory first, so nothing reaches the disk unless every section coded.
    std::vector<uint8_t> out;
    AppendLe32(out, CONFIG_VERSION);
    CHuffman huffman;
    std::vector<uint8_t> buffer;
    for (const Section& section : Sections()) {
        if (section.size == 0) continue;
        uint32_t capacity = CHuffman::EncodeCapacity(section.size);
        buffer.resize(capacity);
        uint32_t packed =
            huffman.Encode(buffer.data(), capacity, static_cast<const uint8_t*>(section.data), section.size);
        if (packed == 0 || packed > capacity) {
            ReportWriteFailure(path, 0);
            return 0;
        }
        AppendLe32(out, section.size);
        AppendLe32(out, packed);
        out.insert(out.end(), buffer.begin(), buffer.begin() + packed);
    }
    errno = 0;
    CFile file;
    int written = 0;
    if (file.Open(path, 1)) {
        uint32_t size = static_cast<uint32_t>(out.size());
        written = file.Write(out.data(), size) == size;
        written = file.Close() && written;
    }
    if (written)
        ReportWriteSuccess(path);
    else
        ReportWriteFailure(path, errno);
    return written;
}

void UpdateCharColours(int fontColour) {
    if (!g_fontColors || fontColour < 0 || fontColour >= g_system.fontColorCount) return;
    const FontColorRecord& f = g_fontColors[fontColour];
    // The values come from FontColor.dat as well as from the settings: brought into 0..16 before the
    // product, which could otherwise overflow.
    int32_t r = Clamp(Clamp(f.r, 0, 16) * 16, 0, 255);
    int32_t g = Clamp(Clamp(f.g, 0, 16) * 16, 0, 255);
    int32_t b = Clamp(Clamp(f.b, 0, 16) * 16, 0, 255);
    if (r == 0 && g == 0 && b == 0) b = 1;
    int32_t colour = r << 16 | g << 8 | b;
    for (int i = 0; i < g_tableRecords[TABLE_CHAR] && g_charColours; ++i) {
        if (g_charTable[i].fontColorIndex == fontColour) g_charColours[i] = colour;
    }
}

void ResetFontColour(int fontColour) {
    if (!g_fontColors || !g_fontColorTable || fontColour < 0 || fontColour >= g_tableRecords[TABLE_FONTCOLOR])
        return;
    g_fontColors[fontColour] = g_fontColorTable[fontColour];
    UpdateCharColours(fontColour);
}

int OnEnumFont(CList* fontNames, const FontFaceInfo& face) {
    if (!face.fixedPitch || !face.coversCharset || !face.trueType) return 1;
    size_t length = std::strlen(face.name);
    if (length == 0 || length >= 30 || face.name[0] == '@') return 1;
    char* entry = new char[32]();
    std::memcpy(entry, face.name, length);
    fontNames->AddTail(entry);
    return 1;
}

namespace {

// fontconfig's language names: "zh-cn" and "zh_CN" name one language, in any case.
bool SameLanguage(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const char x = a[i] == '_' ? '-' : static_cast<char>(a[i] | 0x20);
        const char y = b[i] == '_' ? '-' : static_cast<char>(b[i] | 0x20);
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

}  // namespace

void ListFonts(CList* fontNames) {
    ListFonts(fontNames, GetEdition());
}

void ListFonts(CList* fontNames, const Edition& edition) {
    const char* language = edition.fontLanguage ? edition.fontLanguage : "";
    std::vector<platform::FontFamily> families;
    platform::ListFontFamilies(families, language);
    // The face name in the code page: the name in the edition's language where the face has one and
    // it converts, else any other name that converts.
    std::vector<std::string> names;
    for (const platform::FontFamily& family : families) {
        std::string chosen;
        for (int pass = 0; pass < 2 && chosen.empty(); ++pass) {
            for (const platform::FontName& n : family.names) {
                if (pass == 0 && !SameLanguage(n.language, language)) continue;
                std::string converted;
                if (platform::FromUtf8Exact(n.name, converted) && !converted.empty()) {
                    chosen = converted;
                    break;
                }
            }
        }
        if (chosen.empty()) continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || name == chosen;
        if (seen) continue;
        names.push_back(chosen);
        FontFaceInfo info = {names.back().c_str(), family.fixedPitch, family.coversLanguage, family.trueType};
        OnEnumFont(fontNames, info);
    }
    // The game's default face is a Windows name (MS Gothic) that no installed family carries here;
    // the font layer's alias table stands in for it. It heads the list, so that the settings' walk of
    // the faces leaves it and comes back to it rather than always landing on it again.
    const std::string fallback(g_system.defaultFont,
                               strnlen(g_system.defaultFont, sizeof g_system.defaultFont));
    bool listed = false;
    for (void* p = fontNames->GetFirst(); p && !listed; p = fontNames->GetNext())
        listed = fallback == static_cast<const char*>(p);
    if (!listed && !fallback.empty() && fallback.size() < 30 && fallback[0] != '@' &&
        platform::FontAlias(platform::ToUtf8(fallback).c_str(), language)) {
        char* entry = new char[32]();
        std::memcpy(entry, fallback.data(), fallback.size());
        fontNames->AddHead(entry);
    }
}

void FreeFontNames(CList* fontNames) {
    for (void* p = fontNames->GetFirst(); p; p = fontNames->GetFirst()) {
        fontNames->Remove(p);
        delete[] static_cast<char*>(p);
    }
}
