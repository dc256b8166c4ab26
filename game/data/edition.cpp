#include "game/data/edition.h"

namespace {

const char* const kTextNames[TEXT_COUNT] = {
    "TEXT_GAMEDATA_FAILED",
    "TEXT_TABLE_OPEN_FAILED",
    "TEXT_BUTTON_TABLE_FAILED",
    "TEXT_INPUT_FAILED",
    "TEXT_DRAW_FAILED",
    "TEXT_SOUND_FAILED",
    "TEXT_ANIME_FAILED",
    "TEXT_WAVE_FAILED",
    "TEXT_CONFIRM_QUIT",
    "TEXT_SCREENSHOT_SAVED",
    "TEXT_SAVED_SLOT",
    "TEXT_LOADED_SLOT",
    "TEXT_LOADED_AUTO",
    "TEXT_BACK_TO_CHOICE",
    "TEXT_SKIP_STOPPED",
    "TEXT_SKIP_UNREAD",
    "TEXT_SKIP_REACHED",
    "TEXT_AUTOSAVED",
    "TEXT_SAVE_FAILED",
    "TEXT_AUTOSAVE_FAILED",
    "TEXT_SLOT_EMPTY",
    "TEXT_AUTO_SLOT_EMPTY",
    "TEXT_NO_SCROLL",
    "TEXT_NO_EARLIER_CHOICE",
    "TEXT_AUTOSAVE_ONLY",
    "TEXT_NEEDS_CLEAR",
    "TEXT_NO_BACKLOG",
    "TEXT_NO_VOICE",
    "TEXT_NOT_IN_REPLAY",
    "TEXT_UNREAD_NO_SKIP",
    "TEXT_NOT_AT_CHOICE",
    "TEXT_NOT_IN_EVENT",
    "TEXT_ASSIGN_KEY_A",
    "TEXT_ASSIGN_KEY_B",
    "TEXT_ASSIGN_KEY_C",
    "TEXT_ASSIGN_PAD_A",
    "TEXT_ASSIGN_PAD_B",
    "TEXT_ASSIGN_PAD_C",
    "TEXT_BACKLOG_SPEAKER",
    "TEXT_BACKLOG_CHOICE",
    "TEXT_NO_DATA",
    "TEXT_SAVE_HINT_MOUSE",
    "TEXT_SAVE_HINT_PAD",
    "TEXT_CG_LOCKED",
    "TEXT_MUSIC_LOCKED",
    "TEXT_SCENE_LOCKED",
    "TEXT_MUSIC_PREFIX",
    "TEXT_NOTICE_FIRST_LINE",
    "TEXT_NOTICE_ADVICE",
    "TEXT_NOTICE_CHECK",
    "TEXT_NOTICE_OK",
    "TEXT_NOTICE_CAPTION",
    "TEXT_NOTICE_FONT",
    "TEXT_BOX_YES",
    "TEXT_BOX_NO",
    "TEXT_CONFIG_SAVE_FAILED",
};

// Entry i normally holds id i; a table out of order is still searched whole.
const char* Find(const EditionText* table, int count, int id) {
    if (!table || id < 0 || id >= count) return "";
    if (table[id].id == id && table[id].text) return table[id].text;
    for (int i = 0; i < count; ++i) {
        if (table[i].id == id && table[i].text) return table[i].text;
    }
    return "";
}

}  // namespace

const char* Edition::Text(int id) const {
    return Find(texts, TEXT_COUNT, id);
}

const char* Edition::Char(int id) const {
    return Find(chars, CHARS_COUNT, id);
}

const char* Edition::EventKind(int kind) const {
    if (kind < 0 || kind >= EDITION_EVENT_KINDS || !eventKinds[kind]) return "";
    return eventKinds[kind];
}

const char* Edition::KeyName(int code) const {
    for (int i = 0; i < keyNameCount; ++i) {
        if (keyNames[i].code == code) return keyNames[i].name;
    }
    return "";
}

const char* EditionTextName(int id) {
    return id >= 0 && id < TEXT_COUNT ? kTextNames[id] : "";
}
