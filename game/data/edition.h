#pragma once
// The edition: the constants in which the Shift-JIS program (game) and the GB2312 program (game-gb)
// differ. Each edition lives in one UTF-8 source compiled into its own code page
// (game/edition_sjis.cpp, game/edition_gb.cpp); a program links exactly one of them, and every fixed
// text and fixed double-byte character of the game comes from here. No other source holds a
// non-ASCII literal.

#include "platform/codepage.h"

// Message texts, by role. %s and %d are filled where the message is shown; "@n" is the message-text
// line break.
enum EditionTextId {
    TEXT_GAMEDATA_FAILED,      // the game data cannot be loaded
    TEXT_TABLE_OPEN_FAILED,    // a required data table cannot be opened (%s member name)
    TEXT_BUTTON_TABLE_FAILED,  // the button table cannot be read
    TEXT_INPUT_FAILED,         // input cannot start
    TEXT_DRAW_FAILED,          // drawing cannot start
    TEXT_SOUND_FAILED,         // the sound device cannot start
    TEXT_ANIME_FAILED,         // a system animation cannot be loaded (%s member)
    TEXT_WAVE_FAILED,          // a system sound cannot be loaded (%s member)
    TEXT_CONFIRM_QUIT,         // closing the window asks
    TEXT_SCREENSHOT_SAVED,     // appended to the screenshot's file name
    TEXT_SAVED_SLOT,           // saved to slot %d
    TEXT_LOADED_SLOT,          // loaded from slot %d
    TEXT_LOADED_AUTO,          // loaded from auto-save %d
    TEXT_BACK_TO_CHOICE,       // went back to the previous choice
    TEXT_SKIP_STOPPED,         // skip to the next choice stopped by the player
    TEXT_SKIP_UNREAD,          // skip to the next choice stopped at unread text
    TEXT_SKIP_REACHED,         // skip to the next choice reached the choice
    TEXT_AUTOSAVED,            // the auto-save history was written
    TEXT_SAVE_FAILED,          // slot %d could not be written; its old file is kept
    TEXT_AUTOSAVE_FAILED,      // the auto-save could not be written; the history is kept
    TEXT_SLOT_EMPTY,           // slot %d holds no save
    TEXT_AUTO_SLOT_EMPTY,      // auto-save slot %d holds no save
    TEXT_NO_SCROLL,            // a list cannot scroll further
    TEXT_NO_EARLIER_CHOICE,    // there is no earlier choice to go back to
    TEXT_AUTOSAVE_ONLY,        // auto-save slots cannot be saved to
    TEXT_NEEDS_CLEAR,          // locked until the game has been finished
    TEXT_NO_BACKLOG,           // the backlog is empty
    TEXT_NO_VOICE,             // there is no voice to replay
    TEXT_NOT_IN_REPLAY,        // not available while replaying a scene
    TEXT_UNREAD_NO_SKIP,       // unread text cannot be skipped
    TEXT_NOT_AT_CHOICE,        // not available at a choice
    TEXT_NOT_IN_EVENT,         // not available while replaying an event
    TEXT_ASSIGN_KEY_A,         // assign a key to button A
    TEXT_ASSIGN_KEY_B,
    TEXT_ASSIGN_KEY_C,
    TEXT_ASSIGN_PAD_A,  // assign a pad button to button A
    TEXT_ASSIGN_PAD_B,
    TEXT_ASSIGN_PAD_C,
    TEXT_BACKLOG_SPEAKER,     // backlog line of a message with a speaker (%s name, %s text)
    TEXT_BACKLOG_CHOICE,      // backlog line of a choice
    TEXT_NO_DATA,             // save slot without data
    TEXT_SAVE_HINT_MOUSE,     // save pop-up hint, mouse
    TEXT_SAVE_HINT_PAD,       // save pop-up hint, pad
    TEXT_CG_LOCKED,           // locked picture in the picture gallery
    TEXT_MUSIC_LOCKED,        // locked track in the music gallery
    TEXT_SCENE_LOCKED,        // locked scene in the scene gallery
    TEXT_MUSIC_PREFIX,        // prefix of the music title
    TEXT_NOTICE_FIRST_LINE,   // notice dialog: first line (centred)
    TEXT_NOTICE_ADVICE,       // notice dialog: advice
    TEXT_NOTICE_CHECK,        // notice dialog: check box 1000, "do not show again"
    TEXT_NOTICE_OK,           // notice dialog: push button IDOK
    TEXT_NOTICE_CAPTION,      // notice dialog: caption
    TEXT_NOTICE_FONT,         // notice dialog: font face
    TEXT_BOX_YES,             // the Yes button of a question box (the close question)
    TEXT_BOX_NO,              // its No button
    TEXT_CONFIG_SAVE_FAILED,  // the settings could not be written; the old file is kept
    TEXT_COUNT
};

// Fixed double-byte characters the program compares or draws, each a NUL-terminated byte pair of the
// edition's code page; the groups are such pairs back to back.
enum EditionCharId {
    CHARS_NO_LINE_START,  // may not start a line (line breaking)
    CHARS_NO_LINE_END,    // may not end a line
    CHARS_PAUSE,          // the reveal pauses longer after these
    CHAR_QUOTE_OPEN,      // quote brackets of the text layout
    CHAR_QUOTE_CLOSE,
    CHAR_QUOTE2_OPEN,
    CHAR_QUOTE2_CLOSE,
    CHAR_FULL_SPACE,       // full-width space: a glyph without a picture
    CHAR_SEPARATOR,        // between names in the event pop-up
    CHAR_LENTICULAR_OPEN,  // around a choice or a speaker
    CHAR_LENTICULAR_CLOSE,
    CHAR_PAREN_OPEN,  // around the names of the event pop-up
    CHAR_PAREN_CLOSE,
    CHAR_POINTER,  // marks the chosen line in the backlog
    CHAR_DASH,     // a save without an event title
    CHARS_COUNT
};

enum {
    EDITION_EVENT_KINDS = 9,
    EDITION_UPDATE_ARCHIVES = 4,
    EDITION_KEY_CODES = 256,
    EDITION_KEY_NAME_SIZE = 20,  // a key name is at most 19 bytes
};

struct EditionText {
    int id;
    const char* text;
};

struct EditionKeyName {
    int code;  // DirectInput key code
    const char* name;
};

struct EditionNotice {
    int width, height;  // dialog units
    int pointSize;
    int charset;
};

struct Edition {
    const char* name;                                     // "sjis" or "gb"
    const platform::CodePage* codePage;                   // lead-byte ranges and number
    const char* iconvName;                                // "CP932" or "CP936"
    int glyphCharset;                                     // font character set for glyphs: 128 or 134
    const char* fontLanguage;                             // fontconfig language of the glyph fonts
    const char* updateArchives[EDITION_UPDATE_ARCHIVES];  // base names, searched in this order
    const EditionText* texts;                             // TEXT_COUNT entries, entry i with id i
    const EditionText* chars;                             // CHARS_COUNT entries, entry i with id i
    const char* eventKinds[EDITION_EVENT_KINDS];
    const EditionKeyName* keyNames;  // the keys that have a name
    int keyNameCount;
    EditionNotice notice;

    // The text of a role; "" for an unknown one.
    const char* Text(int id) const;
    const char* Char(int id) const;
    const char* EventKind(int kind) const;
    // The name of a key code; "" when the key has none (it cannot be assigned).
    const char* KeyName(int code) const;
};

// The two editions, for tests that compare them; a program reaches its own through GetEdition.
extern const Edition kEditionSjis;
extern const Edition kEditionGb;

// The edition this program was built as (defined by the edition library it links).
const Edition& GetEdition();

// Readable names of the roles, for diagnostics and tests.
const char* EditionTextName(int id);
