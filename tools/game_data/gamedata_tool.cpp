/*
 * Translates game data between binary members such as "System.dat" and one JSON description, in
 * both directions. Static schemas say where the fields lie in a record and drive encoding and
 * decoding alike, so both use the same names and offsets. Build reads a JSON file, has
 * BuildMembers turn it into bytes and writes them out; Dump loads the files and has DumpMembers
 * turn them into JSON. A dump is encoded again as a check and falls back to hex where the bytes
 * differ. The code page is set before texts are converted, and tables go in schema order, because
 * the button table's length depends on members handled earlier.
 */
#include "tools/game_data/gamedata_tool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/util/endian.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace gamedata {

namespace {

using nlohmann::ordered_json;

enum Kind { INT, TEXT };

// Places one JSON key in a record. The offset is in bytes, but count changes its unit with kind,
// so code that uses it has to look at kind first.
struct Field {
    const char* name;
    size_t offset;
    Kind kind;
    size_t count;  // INT: number of words; TEXT: field bytes
    size_t group;  // INT arrays: words per nested row (0: flat)
};

// The layout of one member's records. The member name serves as the file name and as the key under
// "tables" in the JSON.
struct Schema {
    const char* member;
    size_t size;
    std::vector<Field> fields;
};

#define I(T, f)                       \
    Field {                           \
#f, offsetof(T, f), INT, 1, 0 \
    }
#define A(T, f, n)                    \
    Field {                           \
#f, offsetof(T, f), INT, n, 0 \
    }
#define S(T, f)                                   \
    Field {                                       \
#f, offsetof(T, f), TEXT, sizeof(T::f), 0 \
    }

const Schema& SystemSchema() {
    using T = SystemData;
    // The order of the fields here is the order of the keys in a dump. The font presets are 64
    // words in groups of 4, which a dump shows as 16 rows.
    static const Schema schema = {
        "System.dat",
        sizeof(T),
        {S(T, appName), S(T, caption), S(T, cdLabel), S(T, missingArchiveText), S(T, defaultFont),
         I(T, screenWidth), I(T, screenHeight), I(T, barSize), I(T, newYearWeekday), I(T, leapYear),
         S(T, firstScript), I(T, firstEntry), S(T, titleScript), I(T, titleEntry), I(T, messageWindowX),
         I(T, messageWindowY), I(T, messageTextX), I(T, messageTextY), I(T, messageTextWidth),
         I(T, messageIndent), I(T, waitIconX), I(T, waitIconY), I(T, readIconX), I(T, readIconY), I(T, faceX),
         I(T, faceY), I(T, nameWindowX), I(T, nameWindowY), I(T, nameCentreX), I(T, nameCentreY),
         I(T, dayWindowX), I(T, dayWindowY), I(T, dayTextX), I(T, dayTextY), I(T, checkWindowX),
         I(T, checkWindowY), I(T, messageBoxX), I(T, messageBoxY), A(T, backlogFrame, 4),
         I(T, backlogVoiceIconX), I(T, backlogVoiceIconY), I(T, backlogIconX), I(T, backlogIconY),
         I(T, backlogSpacing), I(T, controlBarX), I(T, systemBarX), I(T, autoModeBarX), I(T, extraModeBarX),
         I(T, soundBarX), I(T, messageLineBytes), I(T, slotCounterPos), I(T, slotTextPos), I(T, slotDatePos),
         A(T, ruleColour, 3), A(T, ruleShadowColour, 3), A(T, highlightColour, 3),
         Field{"fontPresets", offsetof(T, fontPresets), INT, 64, 4}, I(T, standBaseY), I(T, standSlideY),
         I(T, voiceSwitchCount), I(T, defaultSpeaker), I(T, choiceResultVar), A(T, argVars, 8),
         I(T, visualReserve), I(T, replayReserve), I(T, bgmReserve), I(T, eventReserve),
         // The loader's own words; a description gives them only to make odd files.
         A(T, bgmCount, 19)},
    };
    return schema;
}

const std::vector<Schema>& TableSchemas() {
    // Both directions walk this list from front to back. "FontColor.dat" and "SystemVoice.dat"
    // have to stay ahead of "Button.dat", because ButtonRecordsFor counts their records among the
    // members finished so far.
    static const std::vector<Schema> schemas = [] {
        std::vector<Schema> v;
        v.push_back({"BGM.dat",
                     sizeof(BgmRecord),
                     {S(BgmRecord, file), S(BgmRecord, title), I(BgmRecord, loopPoint),
                      I(BgmRecord, volumePercent)}});
        v.push_back({"CGMode.dat", sizeof(CgModeRecord), {A(CgModeRecord, visual, 16)}});
        v.push_back({"MusicMode.dat", sizeof(MusicModeRecord), {I(MusicModeRecord, bgm)}});
        v.push_back({"ReplayMode.dat", sizeof(ReplayModeRecord), {A(ReplayModeRecord, visual, 16)}});
        v.push_back({"EventMode.dat", sizeof(EventModeRecord), {I(EventModeRecord, event)}});
        v.push_back({"EventSheet.dat",
                     sizeof(EventSheetRecord),
                     {I(EventSheetRecord, event), I(EventSheetRecord, cellState1),
                      I(EventSheetRecord, cellOther), I(EventSheetRecord, x), I(EventSheetRecord, y)}});
        v.push_back({"Visual.dat",
                     sizeof(VisualRecord),
                     {A(VisualRecord, tint, 3), S(VisualRecord, image), S(VisualRecord, overlay),
                      I(VisualRecord, overlayX), I(VisualRecord, overlayY)}});
        v.push_back(
            {"Stand.dat",
             sizeof(StandRecord),
             {I(StandRecord, character), S(StandRecord, mask), S(StandRecord, face), S(StandRecord, ani),
              S(StandRecord, overlay), I(StandRecord, overlayX), I(StandRecord, overlayY)}});
        v.push_back({"Char.dat",
                     sizeof(CharRecord),
                     {S(CharRecord, name), I(CharRecord, fontColorIndex), I(CharRecord, voiceSwitch)}});
        v.push_back({"FontColor.dat",
                     sizeof(FontColorRecord),
                     {S(FontColorRecord, name), I(FontColorRecord, r), I(FontColorRecord, g),
                      I(FontColorRecord, b)}});
        v.push_back({"SystemVoice.dat",
                     sizeof(SystemVoiceRecord),
                     {I(SystemVoiceRecord, voiceChar), I(SystemVoiceRecord, flag)}});
        v.push_back({"ConfigString.dat",
                     sizeof(ConfigStringRecord),
                     {I(ConfigStringRecord, centreX), I(ConfigStringRecord, centreY)}});
        v.push_back({"Event.dat",
                     sizeof(EventRecord),
                     {I(EventRecord, kind), S(EventRecord, title), S(EventRecord, text),
                      S(EventRecord, text2), S(EventRecord, script), I(EventRecord, label),
                      I(EventRecord, value), A(EventRecord, chars, 8)}});
        v.push_back({"EventGroup.dat", sizeof(EventGroupRecord), {A(EventGroupRecord, values, 17)}});
        v.push_back(
            {"Button.dat",
             sizeof(ButtonRecord),
             {I(ButtonRecord, x), I(ButtonRecord, y), S(ButtonRecord, ani), I(ButtonRecord, cellNormal),
              I(ButtonRecord, cellOff), I(ButtonRecord, cellHover), S(ButtonRecord, help)}});
        return v;
    }();
    return schemas;
}

#undef I
#undef A
#undef S

// Returns null for a name with no table. "System.dat" is not in the list, so it is refused under
// "tables" and has its own "system" key instead.
const Schema* FindSchema(const std::string& member) {
    for (const Schema& s : TableSchemas()) {
        if (member == s.member) return &s;
    }
    return nullptr;
}

// Does not check the length: the caller has to make sure that four bytes exist at the offset.
int32_t GetWord(const std::string& bytes, size_t offset) {
    return ReadLeInt32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// Overwrites four bytes in place and does not grow the string, so the record must already have its
// full size.
void PutWord(std::string& bytes, size_t offset, int32_t value) {
    WriteLe32(reinterpret_cast<uint8_t*>(&bytes[offset]), static_cast<uint32_t>(value));
}

// Blanks, tabs and newlines are dropped before the digits are paired, so "0a 1b" and "0a1b" both
// give the bytes 10 and 27. Empty text gives no bytes and succeeds.
bool HexToBytes(const std::string& hex, std::string& out, std::string& error) {
    out.clear();
    std::string digits;
    for (char c : hex) {
        if (c == ' ' || c == '\n' || c == '\t') continue;
        digits += c;
    }
    // An even count guarantees that the loop below finds a second digit for each pair.
    if (digits.size() % 2) {
        error = "hex text of odd length";
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        char pair[3] = {digits[i], digits[i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(pair, &end, 16);
        // strtol stops at the first character it cannot take: for "1g" end points at the g, not at
        // the closing zero, and the pair is refused.
        if (*end) {
            error = std::string("bad hex digits \"") + pair + "\"";
            return false;
        }
        out += static_cast<char>(v);
    }
    return true;
}

std::string BytesToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xA5 would otherwise shift to a
        // negative index. With it, the byte gives "a5".
        out += kDigits[static_cast<uint8_t>(c) >> 4];
        out += kDigits[static_cast<uint8_t>(c) & 15];
    }
    return out;
}

// The object must hold "hex" and nothing else. With a second key beside it, the object is read as
// ordinary fields, where "hex" is an unknown name.
bool IsHexForm(const ordered_json& j) {
    return j.is_object() && j.size() == 1 && j.contains("hex") && j["hex"].is_string();
}

bool GetInt(const ordered_json& j, int32_t& out) {
    if (!j.is_number_integer()) return false;
    int64_t v = j.get<int64_t>();
    // Takes the signed and the unsigned 32-bit range, so a word may be written either way:
    // 4294967295 and -1 store the same four bytes.
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// One record from its JSON object into `size` bytes.
bool EncodeRecord(const Schema& schema, const ordered_json& j, std::string& out, std::string& error) {
    // Starting from zeros gives omitted fields the value 0 and leaves a zero after each text that
    // is copied in. DecodeFields relies on this when it leaves out empty fields.
    out.assign(schema.size, '\0');
    if (IsHexForm(j)) {
        std::string bytes;
        if (!HexToBytes(j["hex"].get<std::string>(), bytes, error)) return false;
        // A shorter hex record is allowed, and the rest of the record stays zero.
        if (bytes.size() > schema.size) {
            error = "hex record longer than a record of " + std::string(schema.member);
            return false;
        }
        out.replace(0, bytes.size(), bytes);
        return true;
    }
    if (!j.is_object()) {
        error = std::string("a record of ") + schema.member + " must be an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // In a button record "id" is the position in the table, which EncodeTable has already
        // read. In other tables it falls through to the unknown-field error.
        if (it.key() == "id" && std::string(schema.member) == "Button.dat") continue;
        const Field* field = nullptr;
        for (const Field& f : schema.fields) {
            if (it.key() == f.name) field = &f;
        }
        // Refusing unknown names keeps a misspelt key from silently leaving its field at zero.
        if (!field) {
            error = std::string(schema.member) + ": unknown field \"" + it.key() + "\"";
            return false;
        }
        const ordered_json& value = it.value();
        std::string where = std::string(schema.member) + " field " + field->name;
        if (field->kind == TEXT) {
            std::string text;
            if (!value.is_string() || !platform::FromUtf8Exact(value.get<std::string>(), text)) {
                error = where + ": not a text of the code page";
                return false;
            }
            // The length is counted in code page bytes, not characters, and one byte is kept for
            // the closing zero: a field of 32 bytes takes at most 31 bytes of text.
            if (text.size() >= field->count) {
                error = where + ": text longer than " + std::to_string(field->count - 1) + " bytes";
                return false;
            }
            out.replace(field->offset, text.size(), text);
        } else if (field->count == 1) {
            int32_t v;
            if (!GetInt(value, v)) {
                error = where + ": not a 32-bit integer";
                return false;
            }
            PutWord(out, field->offset, v);
        } else {
            // Rows and single integers are joined into one flat list, so for the font presets
            // [[1,2,3,4],[5,6,7,8]] and [1,2,3,4,5,6,7,8] store the same words. The length of a
            // row is not checked, so a short row moves the words after it forward.
            std::vector<int32_t> words;
            bool ok = value.is_array();
            for (size_t i = 0; ok && i < value.size(); ++i) {
                const ordered_json& item = value[i];
                if (field->group && item.is_array()) {
                    for (const ordered_json& w : item) {
                        int32_t v;
                        ok = ok && GetInt(w, v);
                        if (ok) words.push_back(v);
                    }
                } else {
                    int32_t v;
                    ok = GetInt(item, v);
                    if (ok) words.push_back(v);
                }
            }
            // The limit is on the total. Fewer integers are accepted, and the words they do not
            // reach stay zero.
            if (!ok || words.size() > field->count) {
                error = where + ": expected at most " + std::to_string(field->count) + " integers";
                return false;
            }
            for (size_t i = 0; i < words.size(); ++i)
                PutWord(out, field->offset + 4 * i, words[i]);
        }
    }
    return true;
}

// The fields of a record that are not zero; false when the bytes cannot be told by fields.
bool DecodeFields(const Schema& schema, const std::string& bytes, ordered_json& out) {
    // Zero fields are left out, which loses nothing because EncodeRecord starts from zeros. Bytes
    // outside the listed fields, or behind a text's closing zero, are not noticed here;
    // DecodeRecord finds them by encoding the result again.
    out = ordered_json::object();
    for (const Field& f : schema.fields) {
        if (f.kind == TEXT) {
            const char* text = bytes.data() + f.offset;
            size_t length = strnlen(text, f.count);
            if (length == 0) continue;
            std::string utf8;
            // A text that fills its field has no closing zero, and EncodeRecord would refuse it
            // for its length. It makes the whole record go to hex, as does a text that does not
            // convert to UTF-8.
            if (length == f.count || !platform::ToUtf8Exact(std::string(text, length), utf8)) return false;
            out[f.name] = utf8;
        } else if (f.count == 1) {
            int32_t v = GetWord(bytes, f.offset);
            if (v) out[f.name] = v;
        } else {
            // One nonzero word is enough to write the whole array, zeros included, so the values
            // keep their places.
            bool any = false;
            for (size_t i = 0; i < f.count; ++i)
                any = any || GetWord(bytes, f.offset + 4 * i) != 0;
            if (!any) continue;
            ordered_json list = ordered_json::array();
            if (f.group) {
                // Word k of a row lies at index row * group + k: with groups of 4, row 2 and k 1
                // give word 9, which is 36 bytes into the field.
                for (size_t row = 0; row < f.count / f.group; ++row) {
                    ordered_json r = ordered_json::array();
                    for (size_t k = 0; k < f.group; ++k)
                        r.push_back(GetWord(bytes, f.offset + 4 * (row * f.group + k)));
                    list.push_back(r);
                }
            } else {
                for (size_t i = 0; i < f.count; ++i)
                    list.push_back(GetWord(bytes, f.offset + 4 * i));
            }
            out[f.name] = list;
        }
    }
    return true;
}

// A record as fields where that reproduces the bytes, else as hex.
ordered_json DecodeRecord(const Schema& schema, const std::string& bytes) {
    ordered_json fields;
    std::string again, error;
    // A text field holding "AB", a zero and then "C" decodes to "AB" and encodes again without the
    // C. The comparison sees the difference, and the record is kept as hex.
    if (DecodeFields(schema, bytes, fields) && EncodeRecord(schema, fields, again, error) && again == bytes)
        return fields;
    return ordered_json{{"hex", BytesToHex(bytes)}};
}

// Joins the records of one table into the member's bytes. The minimum count applies to lists; a
// table given as hex is taken at exactly its own length.
bool EncodeTable(const Schema& schema, const ordered_json& j, std::string& out, size_t minRecords,
                 std::string& error) {
    out.clear();
    if (IsHexForm(j)) return HexToBytes(j["hex"].get<std::string>(), out, error);
    if (!j.is_array()) {
        error = std::string(schema.member) + " must be a list of records or {\"hex\": ...}";
        return false;
    }
    std::vector<std::string> records;
    size_t next = 0;
    for (const ordered_json& item : j) {
        // A record without an id follows the one before it. If the first has none, the second has
        // id 5 and the third has none, they land at 0, 5 and 6, and records 1 to 4 are zeros. A
        // position given twice keeps the later record.
        size_t index = next;
        if (item.is_object() && item.contains("id")) {
            int32_t id;
            // The upper limit bounds the resize below, since a single large id would otherwise
            // allocate all the records before it.
            if (!GetInt(item["id"], id) || id < 0 || id > 100000) {
                error = std::string(schema.member) + ": bad id";
                return false;
            }
            index = static_cast<size_t>(id);
        }
        std::string bytes;
        if (!EncodeRecord(schema, item, bytes, error)) return false;
        if (records.size() <= index) records.resize(index + 1, std::string(schema.size, '\0'));
        records[index] = bytes;
        next = index + 1;
    }
    if (records.size() < minRecords) records.resize(minRecords, std::string(schema.size, '\0'));
    for (const std::string& r : records)
        out += r;
    return true;
}

// The number of "Button.dat" records the loader reads for these members.
size_t ButtonRecordsFor(const Members& members) {
    // A missing member counts as no records, and a partial record at the end is not counted
    // because the division rounds down.
    auto records = [&members](const char* name, size_t size) -> size_t {
        auto it = members.find(name);
        return it == members.end() ? 0 : it->second.size() / size;
    };
    size_t voiceSwitches = 0;
    auto system = members.find("System.dat");
    // A "System.dat" given as hex can have any length, so the size is checked before GetWord reads
    // the count.
    if (system != members.end() && system->second.size() >= offsetof(SystemData, voiceSwitchCount) + 4) {
        int32_t v = GetWord(system->second, offsetof(SystemData, voiceSwitchCount));
        // A negative or very large count is treated as no voice switches, which also bounds the
        // padding that EncodeTable adds.
        if (v > 0 && v < 100000) voiceSwitches = static_cast<size_t>(v);
    }
    // With 3 font colours, 2 voice switches and 4 system voices this is the fixed count plus 12 +
    // 2 + 4, that is 18 more.
    return BUTTON_FIXED_COUNT + 4 * records("FontColor.dat", sizeof(FontColorRecord)) + voiceSwitches +
           records("SystemVoice.dat", sizeof(SystemVoiceRecord));
}

// The choice stays in the platform layer after the return, and the text conversions, which take no
// code page argument, go by it. It therefore has to be made before a record is encoded or decoded.
bool SetCodePage(int codePage, std::string& error) {
    if (codePage == 932) {
        platform::SetCodePage(platform::kCodePage932);
    } else if (codePage == 936) {
        platform::SetCodePage(platform::kCodePage936);
    } else {
        error = "code page must be 932 or 936";
        return false;
    }
    return true;
}

}  // namespace

// Members is emptied at the start and filled as the parts succeed, so after a failure it may hold
// some of them and should not be used.
bool BuildMembers(const std::string& json, Members& members, std::string& error) {
    members.clear();
    // With exceptions turned off, the parser reports bad syntax as a discarded value, which the
    // next check turns into an ordinary error.
    ordered_json root = ordered_json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // A description without "codepage" is taken as 932.
    int codePage = 932;
    if (root.contains("codepage")) {
        if (!root["codepage"].is_number_integer()) {
            error = "codepage must be a number";
            return false;
        }
        codePage = root["codepage"].get<int>();
    }
    if (!SetCodePage(codePage, error)) return false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "codepage" && it.key() != "system" && it.key() != "tables") {
            error = "unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    // The system settings come before the tables because ButtonRecordsFor reads voiceSwitchCount
    // from the finished "System.dat".
    if (root.contains("system")) {
        const ordered_json& system = root["system"];
        std::string bytes;
        // Handled here and not in EncodeRecord, which would pad a short hex text and refuse a long
        // one. DumpMembers writes this form for a "System.dat" of unusual size, and it has to come
        // back at that size.
        if (IsHexForm(system)) {
            if (!HexToBytes(system["hex"].get<std::string>(), bytes, error)) return false;
        } else if (!EncodeRecord(SystemSchema(), system, bytes, error)) {
            return false;
        }
        members["System.dat"] = bytes;
    }
    if (root.contains("tables")) {
        const ordered_json& tables = root["tables"];
        if (!tables.is_object()) {
            error = "tables must be an object";
            return false;
        }
        // The names are checked separately because the loop below goes by the schemas and would
        // pass over a table it does not know.
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            if (!FindSchema(it.key())) {
                error = "unknown table \"" + it.key() + "\"";
                return false;
            }
        }
        // Button.dat last: its length follows from the other tables.
        for (const Schema& schema : TableSchemas()) {
            // A table the description leaves out makes no member at all, whereas an empty list
            // makes an empty one, or zero records up to the minimum for "Button.dat".
            if (!tables.contains(schema.member)) continue;
            size_t minRecords = std::string(schema.member) == "Button.dat" ? ButtonRecordsFor(members) : 0;
            std::string bytes;
            if (!EncodeTable(schema, tables[schema.member], bytes, minRecords, error)) return false;
            members[schema.member] = bytes;
        }
    }
    return true;
}

// Writes a description from which BuildMembers gives back the same bytes, using readable fields
// where they suffice and hex elsewhere.
bool DumpMembers(const Members& members, int codePage, std::string& json, std::string& error) {
    if (!SetCodePage(codePage, error)) return false;
    ordered_json root = ordered_json::object();
    root["codepage"] = codePage;
    auto system = members.find("System.dat");
    if (system != members.end()) {
        if (system->second.size() == SystemSchema().size) {
            root["system"] = DecodeRecord(SystemSchema(), system->second);
        } else {
            root["system"] = ordered_json{{"hex", BytesToHex(system->second)}};
        }
    }
    ordered_json tables = ordered_json::object();
    // Holds the original bytes of the members passed so far, so that ButtonRecordsFor arrives at
    // the same count here as it will when the description is built.
    Members rebuilt;
    if (system != members.end()) rebuilt["System.dat"] = system->second;
    for (const Schema& schema : TableSchemas()) {
        auto it = members.find(schema.member);
        if (it == members.end()) continue;
        const std::string& bytes = it->second;
        ordered_json table = ordered_json::array();
        // A length that is not a whole number of records cannot be written as a list, so the whole
        // table becomes hex. An empty member passes this test and starts as an empty list.
        if (bytes.size() % schema.size) {
            table = ordered_json{{"hex", BytesToHex(bytes)}};
        } else {
            bool button = std::string(schema.member) == "Button.dat";
            for (size_t i = 0; i * schema.size < bytes.size(); ++i) {
                std::string record = bytes.substr(i * schema.size, schema.size);
                // Unused buttons are left out of the list; the ids of the others keep their
                // positions.
                if (button && record == std::string(schema.size, '\0')) continue;
                ordered_json r = DecodeRecord(schema, record);
                if (button) {
                    // The object starts with the id and takes the fields afterwards, because
                    // ordered_json keeps the order of insertion and the id should be read first.
                    ordered_json withId = ordered_json{{"id", i}};
                    withId.update(r);
                    r = withId;
                }
                table.push_back(r);
            }
            // Records left out of a button list come back as zero padding only up to the loader's
            // count; anything else is kept as exact bytes.
            std::string again;
            // If the loader's count is 10 and the last used button is number 6, a file of 10
            // records is restored by padding, but one of 12 comes back too short and is stored as
            // hex. A button record that had to be hex also ends here: with an id beside it,
            // EncodeRecord refuses it, and the whole table becomes hex.
            if (!EncodeTable(schema, table, again, button ? ButtonRecordsFor(rebuilt) : 0, error) ||
                again != bytes)
                table = ordered_json{{"hex", BytesToHex(bytes)}};
        }
        tables[schema.member] = table;
        rebuilt[schema.member] = bytes;
    }
    root["tables"] = tables;
    json = root.dump(2) + "\n";
    return true;
}

bool Build(const std::string& jsonPath, const std::string& outDir, std::string& error) {
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) {
        error = "cannot read " + jsonPath;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Members members;
    // The description is converted completely before the folder is made, so an error in it leaves
    // the disk untouched.
    if (!BuildMembers(text.str(), members, error)) return false;
    if (!platform::MakeFolder(outDir)) {
        error = "cannot make " + outDir;
        return false;
    }
    // A failed write ends the loop, and the members written before it stay in the folder.
    for (const auto& m : members) {
        std::string path = outDir + "/" + m.first;
        if (!platform::WriteFileDurably(path, m.second.data(), m.second.size())) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

bool Dump(const std::string& dir, int codePage, std::string& json, std::string& error) {
    Members members;
    std::vector<std::string> names = {"System.dat"};
    for (const Schema& s : TableSchemas())
        names.push_back(s.member);
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        // A file that is absent is left out of the description, so a folder with part of the data
        // can be dumped. An error follows when none of the names is found.
        if (!in) continue;
        std::stringstream bytes;
        bytes << in.rdbuf();
        members[name] = bytes.str();
    }
    if (members.empty()) {
        error = "no game data in " + dir;
        return false;
    }
    return DumpMembers(members, codePage, json, error);
}

}  // namespace gamedata
