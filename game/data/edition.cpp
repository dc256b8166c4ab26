/*
 * Looks up an edition's strings by id or key code; one without a string gives "".
 */
#include "game/data/edition.h"

namespace {

// Built from the same list as EditionTextId, so each name sits at its id's index.
const char* const kTextNames[TEXT_COUNT] = {
#define EDITION_TEXT(id) #id,
#include "game/data/edition_list.inc"
};

// An edition's tables hold entry i at index i (edition_tables.inc).
const char* Find(const EditionText* table, int count, int id) {
    // The entry's own id is not compared, so a misordered table would give another role's text.
    if (!table || id < 0 || id >= count || !table[id].text) return "";
    return table[id].text;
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
    // Codes are not indexes here; the first matching entry wins.
    for (int i = 0; i < keyNameCount; ++i) {
        if (keyNames[i].code == code) return keyNames[i].name;
    }
    return "";
}

const char* EditionTextName(int id) {
    return id >= 0 && id < TEXT_COUNT ? kTextNames[id] : "";
}
