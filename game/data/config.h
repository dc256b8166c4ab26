#pragma once
// The player's settings (ConfigBlock, g_config) and "Save\Config.dat", which stores them with the
// persistent arrays of the game data; the text colours of the characters; the list of fonts offered
// in the settings.

#include <cstdint>

#include "platform/key_codes.h"  // the DirectInput key codes of the default key map

class CList;
struct Edition;

// 1,368 bytes, the exact image of the first section of "Save\Config.dat".
struct ConfigBlock {
    int32_t slotMarks[109];  // per save slot: 0 or 1
    uint8_t padMap[12];      // joystick button producing input bit 4 + k
    uint8_t keyMap[32];      // key code producing input bit k
    char fontFace[32];
    int32_t deviceOnly;  // a file block with this set gives only the device words
    int32_t noticeDismissed;
    int32_t useDirect3D;
    int32_t firstController;
    int32_t controlBarPinned;
    int32_t saveBarPinned;
    int32_t autoModeBarPinned;
    int32_t fullScreen;
    int32_t barsOnHover;
    int32_t skipReadOnly;
    int32_t bgmDuckForVoice;
    int32_t seDuckForVoice;
    int32_t showHelpChips;
    int32_t showInfoMessages;
    int32_t reserved238;
    int32_t showDayWindow;
    int32_t showBgmTitle;
    int32_t readTextInstant;
    int32_t readTextRunOn;
    int32_t punctuationPause;
    int32_t stopAtChoice;
    int32_t stopVoiceOnAdvance;
    int32_t textBold;
    int32_t textGradient;
    int32_t instantTransitions;
    int32_t instantStands;
    int32_t instantWindows;
    int32_t instantSlides;
    int32_t askSaveInMenu;
    int32_t askLoadInMenu;
    int32_t askQuickSave;
    int32_t askQuickLoad;
    int32_t askBackToChoice;
    int32_t askSkipToChoice;
    int32_t askTitle;
    int32_t askQuit;
    int32_t runInBackground;
    int32_t soundInBackground;
    int32_t reserved298;
    int32_t windowFrameStyle;
    int32_t showRules;
    int32_t moviesOff;
    int32_t refreshRate;  // 0: the driver's default
    int32_t windowX;      // -1: no saved position
    int32_t windowY;
    int32_t savePage;  // first slot of the save page shown
    int32_t configScroll;
    int32_t eventSheetScroll;
    int32_t cgGalleryPage;
    int32_t musicGalleryPage;
    int32_t replayGalleryPage;
    int32_t eventGalleryPage;
    int32_t bgmVolume;  // 0..64
    int32_t seVolume;
    int32_t voiceVolume;
    int32_t systemSoundVolume;
    int32_t systemVoiceVolume;
    int32_t textSpeed;      // 0..32
    int32_t autoSpeed;      // 0..32
    int32_t windowOpacity;  // 0..64
    int32_t lastSavedSlot;  // -1 none
    int32_t reserved2f4[4];
    int32_t glyphDecoration;    // 0 shadow, 1 outline, 2 none
    int32_t actionRightButton;  // 1 hide the window, 2 auto mode, 4 skip while held
    int32_t actionMiddleButton;
    int32_t actionCancelKey;
    int32_t actionThirdKey;
    int32_t actionCtrl;
    int32_t actionShift;
    int32_t cursorMode;  // 0, 1, 2 (the system cursor)
    int32_t focusControlBar;
    int32_t focusSave;
    int32_t focusSystemBar;
    int32_t focusAutoModeBar;
    int32_t focusTabBar;
    int32_t focusConfig;
    int32_t focusEventSheet;
    int32_t focusSoundBar;
    int32_t focusExtraModeBar;
    int32_t reserved348[2];
    int32_t systemVoiceChar;  // -1 none
    int32_t reserved354[129];
};

enum { CONFIG_BLOCK_SIZE = 1368, CONFIG_VERSION = 100 };
enum { SAVE_SLOT_COUNT = 109, SAVE_PAGE_SLOTS = 10, VOLUME_MAX = 64, SPEED_MAX = 32, PAD_BUTTON_COUNT = 32 };

extern ConfigBlock g_config;

extern const char kConfigPath[];     // "Save\Config.dat"
extern const char kConfigBadPath[];  // "Save\Config.dat.bad"

// Sets every default, then reads the file. 1 when the file was read (or its device words taken), 0
// when it is missing, damaged, of another version or has a section of another size; the defaults (and
// whatever the sections before the fault gave) are in place either way. A file that exists but does not
// load is first kept as path + ".bad", since the caller writes the defaults over it.
int LoadConfig(const char* path = kConfigPath);
// Writes the file durably; 0 when it cannot be written (the old file is then left whole).
int SaveConfig(const char* path = kConfigPath);
// Sets the defaults of the settings and the persistent arrays without reading anything.
void SetConfigDefaults();
// g_config all zero and no file left alone, as at start, before any default is set (part of
// ResetGameData).
void ResetConfigGlobals();

// Recomputes the text colour of every character that uses font colour fontColour.
void UpdateCharColours(int fontColour);
// Font colour fontColour back to the value of FontColor.dat.
void ResetFontColour(int fontColour);

// One face found by the platform's font list.
struct FontFaceInfo {
    const char* name;  // in the edition's code page
    int fixedPitch;
    int coversCharset;  // draws the edition's character set (Shift-JIS or GB2312)
    int trueType;
};
// The filter of the settings' font list: a fixed-pitch TrueType face of the edition's character set
// whose name is shorter than 30 bytes and does not begin with "@" is appended to fontNames as a new
// 32-byte entry (allocated with new char[32]). Always 1, so an enumeration goes on.
int OnEnumFont(CList* fontNames, const FontFaceInfo& face);
// Lists the installed faces of the edition's language through the platform into fontNames (names in
// the code page, in the edition's language where a face has such a name, sorted). A face that only
// covers the other edition's language is not offered: it would leave most of the text blank.
void ListFonts(CList* fontNames, const Edition& edition);
void ListFonts(CList* fontNames);  // of this program's edition
// Frees the entries ListFonts appended and empties the list.
void FreeFontNames(CList* fontNames);
