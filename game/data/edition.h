#pragma once
// The edition: the constants in which the Shift-JIS program (game) and the GB2312 program (game-gb)
// differ. The roles of its texts, fixed characters and key names are listed once (edition_list.inc);
// each edition gives their strings in one UTF-8 source compiled into its own code page
// (game/data/edition_sjis.cpp, game/data/edition_gb.cpp). A program links exactly one of them, and
// every fixed text and fixed double-byte character of the game comes from here. No other source holds
// a non-ASCII literal.

#include "platform/codepage.h"

// Message texts, by role (edition_list.inc). %s and %d are filled where the message is shown; "@n" is
// the message-text line break.
enum EditionTextId {
#define EDITION_TEXT(id) id,
#include "game/data/edition_list.inc"
    TEXT_COUNT
};

// Fixed double-byte characters the program compares or draws (edition_list.inc), each a
// NUL-terminated byte pair of the edition's code page; the groups are such pairs back to back.
enum EditionCharId {
#define EDITION_CHAR(id) id,
#include "game/data/edition_list.inc"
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
