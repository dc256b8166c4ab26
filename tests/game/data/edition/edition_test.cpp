/*
 * Compares the Shift-JIS and GB editions' text tables with each other, with fixed values, and with
 * the UTF-8 sources they are compiled from. The table tests look entries up through the two
 * edition objects, while the source tests parse the .cpp text, bring it to code page bytes by the
 * platform's conversion or an external tool, and compare that with the compiled strings.
 * Conversions go through one current code page shared by the whole process, so a test selects an
 * edition's page before it converts that edition's text. Code page 932 is the resting state to
 * which the tests return.
 */
#include "game/data/edition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/edition/literals.h"

namespace {

const Edition* const kEditions[] = {&kEditionSjis, &kEditionGb};

// The code page outlives a test, so without this reset a test that ended on 936 would hand that
// page to the next one. TearDown also runs after a failed ASSERT, which a reset at the end of a
// test body would not.
class EditionTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetCodePage(platform::kCodePage932); }
};

// The printf conversions of a text in order, and its message line breaks.
std::string Shape(const char* text) {
    // For example, "%s: %d@n" gives "sd|". Wording is ignored, so translations compare equal as
    // long as their conversions and breaks come in the same order.
    std::string shape;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1]) {
            shape += p[1];
            // Steps over the character just recorded, so "%%" counts once and its second percent
            // sign starts no conversion.
            ++p;
        } else if (p[0] == '@' && p[1] == 'n') {
            shape += '|';
        }
    }
    return shape;
}

// Valid in the code page: converts exactly and comes back byte for byte.
bool RoundTrips(const char* text) {
    // Works in the current code page, which the caller must have selected. Comparing the bytes at
    // the end also rejects text that decodes properly but whose characters encode back to a
    // different byte pair.
    std::string utf8, back;
    if (!platform::ToUtf8Exact(text, utf8)) return false;
    if (!platform::FromUtf8Exact(utf8, back)) return false;
    return back == text;
}

bool AllDoubleByte(const char* text) {
    size_t n = std::strlen(text);
    // Empty text and odd lengths fail here, which also keeps the steps of two below within the
    // string.
    if (n == 0 || n % 2) return false;
    for (size_t i = 0; i < n; i += 2) {
        // Only the first byte of a pair is tested. The cast matters because char may be signed,
        // and a byte such as 0x81 would then arrive as a negative number.
        if (!platform::IsLeadByte(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

TEST_F(EditionTest, TablesHoldTheSameEntries) {
    for (const Edition* e : kEditions) {
        SCOPED_TRACE(e->name);
        for (int i = 0; i < TEXT_COUNT; ++i) {
            // An entry's id must equal its position, so a row that is left out or moved in one
            // edition's table shows up here.
            EXPECT_EQ(e->texts[i].id, i) << EditionTextName(i);
            EXPECT_STRNE(e->Text(i), "") << EditionTextName(i);
        }
        for (int i = 0; i < CHARS_COUNT; ++i) {
            EXPECT_EQ(e->chars[i].id, i);
            EXPECT_STRNE(e->Char(i), "");
        }
        for (int k = 0; k < EDITION_EVENT_KINDS; ++k)
            EXPECT_STRNE(e->EventKind(k), "");
        // One past the last valid index must give an empty string instead of a read beyond the
        // table.
        EXPECT_STREQ(e->Text(TEXT_COUNT), "");
        EXPECT_STREQ(e->EventKind(EDITION_EVENT_KINDS), "");
    }
    for (int i = 0; i < TEXT_COUNT; ++i) {
        // printf fetches its arguments as the conversions dictate, so a translation that reordered
        // or dropped one would misread the same argument list.
        EXPECT_EQ(Shape(kEditionSjis.Text(i)), Shape(kEditionGb.Text(i))) << EditionTextName(i);
    }
    std::set<int> sjisKeys, gbKeys;
    for (int i = 0; i < kEditionSjis.keyNameCount; ++i)
        sjisKeys.insert(kEditionSjis.keyNames[i].code);
    for (int i = 0; i < kEditionGb.keyNameCount; ++i)
        gbKeys.insert(kEditionGb.keyNames[i].code);
    // Sets are compared, so the two tables may list their keys in different orders.
    EXPECT_EQ(sjisKeys, gbKeys);
    EXPECT_EQ(sjisKeys.size(), 70u);
    EXPECT_EQ(static_cast<size_t>(kEditionSjis.keyNameCount), sjisKeys.size());  // no key twice
}

TEST_F(EditionTest, EveryTextIsValidInItsCodePage) {
    for (const Edition* e : kEditions) {
        SCOPED_TRACE(e->name);
        platform::SetCodePage(*e->codePage);
        for (int i = 0; i < TEXT_COUNT; ++i)
            EXPECT_TRUE(RoundTrips(e->Text(i))) << EditionTextName(i);
        for (int k = 0; k < EDITION_EVENT_KINDS; ++k)
            EXPECT_TRUE(RoundTrips(e->EventKind(k))) << k;
        for (int i = 0; i < e->keyNameCount; ++i) {
            const char* name = e->keyNames[i].name;
            EXPECT_TRUE(RoundTrips(name)) << e->keyNames[i].code;
            // Strictly less, which leaves a byte for the terminating zero in a buffer of that
            // size.
            EXPECT_LT(std::strlen(name), static_cast<size_t>(EDITION_KEY_NAME_SIZE)) << e->keyNames[i].code;
            EXPECT_TRUE(AllDoubleByte(name)) << e->keyNames[i].code;  // full-width names only
        }
        for (int i = 0; i < CHARS_COUNT; ++i) {
            EXPECT_TRUE(RoundTrips(e->Char(i))) << i;
            EXPECT_TRUE(AllDoubleByte(e->Char(i))) << i;
            // Entries from this id on must be a single double-byte character; those before it may
            // be several characters long.
            if (i >= CHAR_QUOTE_OPEN) {
                EXPECT_EQ(std::strlen(e->Char(i)), 2u) << i;
            }
        }
    }
}

// 0x5C is also the ASCII backslash, so a build step that took the converted bytes for escapes
// would damage the text. Finding the four bytes side by side shows that they came through whole.
TEST_F(EditionTest, ShiftJisBytesIncludeBackslashTrails) {
    // "hyouji" (display) in the notice check box: its first character's trail byte is 0x5C.
    EXPECT_NE(std::strstr(kEditionSjis.Text(TEXT_NOTICE_CHECK), "\x95\x5C\x8E\xA6"), nullptr);
    // The quit question, as UTF-8.
    platform::SetCodePage(platform::kCodePage932);
    EXPECT_EQ(platform::ToUtf8(kEditionSjis.Text(TEXT_CONFIRM_QUIT)),
              "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97"
              "\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F");
    // These four compare raw bytes, so the selected code page plays no part in them.
    EXPECT_STREQ(kEditionSjis.Text(TEXT_MUSIC_PREFIX), "\x81\xF4");
    EXPECT_STREQ(kEditionGb.Text(TEXT_MUSIC_PREFIX), "\xA1\xD3");
    EXPECT_STREQ(kEditionSjis.Char(CHAR_FULL_SPACE), "\x81\x40");
    EXPECT_STREQ(kEditionGb.Char(CHAR_FULL_SPACE), "\xA1\xA1");
}

TEST_F(EditionTest, ConstantsPerEdition) {
    EXPECT_EQ(kEditionSjis.codePage->number, 932);
    EXPECT_EQ(kEditionGb.codePage->number, 936);
    EXPECT_STREQ(kEditionSjis.iconvName, "CP932");
    EXPECT_STREQ(kEditionGb.iconvName, "CP936");
    EXPECT_EQ(kEditionSjis.glyphCharset, 128);
    EXPECT_EQ(kEditionGb.glyphCharset, 134);
    EXPECT_EQ(kEditionSjis.notice.charset, 128);
    EXPECT_EQ(kEditionGb.notice.charset, 134);
    EXPECT_EQ(kEditionSjis.notice.pointSize, 9);
    EXPECT_EQ(kEditionSjis.notice.width, 183);
    EXPECT_EQ(kEditionSjis.notice.height, 99);
    const char* const sjisArchives[] = {"Update4", "Update3", "Update2", "Update"};
    const char* const gbArchives[] = {"Tavrin4", "Tavrin3", "Tavrin2", "Tavrin"};
    // Names are compared by position, so the order, highest number first, is part of what is
    // checked.
    for (int i = 0; i < EDITION_UPDATE_ARCHIVES; ++i) {
        EXPECT_STREQ(kEditionSjis.updateArchives[i], sjisArchives[i]);
        EXPECT_STREQ(kEditionGb.updateArchives[i], gbArchives[i]);
    }
    EXPECT_STREQ(kEditionSjis.Text(TEXT_NOTICE_OK), "OK");
    EXPECT_STREQ(kEditionGb.Text(TEXT_NOTICE_CAPTION), "Dialog");
}

TEST_F(EditionTest, KeypadKeysCarryTheEditionSuffix) {
    // Keypad 7 is "7" followed by the suffix; the main-row 7 has no suffix.
    for (const Edition* e : kEditions) {
        SCOPED_TRACE(e->name);
        std::string pad7 = e->KeyName(0x47);
        std::string main7 = e->KeyName(0x08);
        // Fixes the plain name at one double-byte character, so that the two bytes cut from the
        // keypad name below are a whole character too.
        ASSERT_EQ(main7.size(), 2u);
        EXPECT_EQ(pad7.substr(0, 2), main7);
        EXPECT_GT(pad7.size(), 2u);
        EXPECT_STREQ(e->KeyName(0x00), "");  // unnamed keys cannot be assigned
        EXPECT_STREQ(e->KeyName(0x01), "");
    }
    // The suffixes differ; the names of the other keys are the same bytes only where both code pages
    // agree, so compare through UTF-8.
    EXPECT_STRNE(kEditionSjis.KeyName(0x47), kEditionGb.KeyName(0x47));
    // The same bytes mean different characters under the two pages, so the page is switched before
    // each name is converted.
    platform::SetCodePage(platform::kCodePage932);
    std::string sjisQ = platform::ToUtf8(kEditionSjis.KeyName(0x10));
    platform::SetCodePage(platform::kCodePage936);
    std::string gbQ = platform::ToUtf8(kEditionGb.KeyName(0x10));
    EXPECT_EQ(sjisQ, gbQ);
    // Pins the value itself, since two empty strings would have passed the comparison above.
    EXPECT_EQ(sjisQ, "\xEF\xBC\xB1");  // full-width Q
}

}  // namespace

namespace {

// The UTF-8 literals of each "{NAME, "text" ...}" entry of an edition source, literals joined.
std::map<std::string, std::string> SourceEntries(const std::string& src) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    // For example, {TEXT_A, "x%d" "y"} yields the name TEXT_A with the text x%dy. Contents are
    // copied as written, with escapes left undecoded.
    while ((at = src.find("{TEXT_", at)) != std::string::npos) {
        size_t nameEnd = src.find(',', at);
        // The first closing brace ends the entry and the next quote ends a literal, so this parser
        // relies on texts that contain neither.
        size_t close = src.find('}', at);
        if (nameEnd == std::string::npos || close == std::string::npos) break;
        std::string name = src.substr(at + 1, nameEnd - at - 1);
        std::string text;
        for (size_t i = nameEnd; i < close; ++i) {
            if (src[i] != '"') continue;
            size_t end = src.find('"', i + 1);
            text += src.substr(i + 1, end - i - 1);
            // Moves to the closing quote, which the loop then steps past; otherwise it would be
            // taken for the start of another literal.
            i = end;
        }
        out[name] = text;
        at = close;
    }
    return out;
}

// The compiler's conversion of every text agrees with iconv's conversion of the UTF-8 source.
TEST(EditionSourcesTest, CompiledTextsMatchTheirSource) {
    struct Source {
        const Edition* edition;
        const char* file;
    };
    const Source sources[] = {{&kEditionSjis, "game/data/edition_sjis.cpp"},
                              {&kEditionGb, "game/data/edition_gb.cpp"}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.file);
        std::map<std::string, std::string> entries =
            SourceEntries(testsupport::ReadFile(testsupport::SourcePath(source.file)));
        // Together with the lookup by name below, this shows that the parser found exactly the
        // expected names, with none missing or extra.
        ASSERT_EQ(entries.size(), static_cast<size_t>(TEXT_COUNT));
        platform::SetCodePage(*source.edition->codePage);
        for (int i = 0; i < TEXT_COUNT; ++i) {
            auto it = entries.find(EditionTextName(i));
            // Has to stop the test, because the iterator is dereferenced just below.
            ASSERT_NE(it, entries.end()) << EditionTextName(i);
            std::string expected;
            ASSERT_TRUE(platform::FromUtf8Exact(it->second, expected)) << EditionTextName(i);
            EXPECT_EQ(expected, source.edition->Text(i)) << EditionTextName(i);
        }
    }
    // This suite has no fixture to restore the page, and the loop ends on the GB edition's.
    platform::SetCodePage(platform::kCodePage932);
}

// Offset of the first non-ASCII byte inside a string or character literal, or npos.
size_t NonAsciiLiteral(const std::string& src) {
    const std::vector<edition::LiteralRun> runs = edition::NonAsciiLiteralRuns(src);
    // The emptiness test comes first because front() on an empty vector is undefined.
    return runs.empty() ? std::string::npos : runs.front().begin;
}

// C escapes of a literal's contents as the converted edition sources use them.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 1 && text[i + 1] == 'x') {
            // Takes exactly two digits, where C would read on through further hex digits. Literals
            // joined by the parser therefore decode properly: "\x95" "A" becomes \x95A, and gives
            // the byte 0x95 and then the letter A.
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            // Drops the backslash and keeps the next character, so a doubled backslash gives one.
            out += text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The rewrite for compilers without -fexec-charset gives the same bytes as gcc's conversion.
TEST(EditionSourcesTest, ConvertedSourcesHoldTheSameBytes) {
    struct Source {
        const Edition* edition;
        const char* file;
        const char* codePage;
    };
    const Source sources[] = {{&kEditionSjis, "game/data/edition_sjis.cpp", "CP932"},
                              {&kEditionGb, "game/data/edition_gb.cpp", "CP936"}};
    testsupport::TempDir dir;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.file);
        std::string out = dir.file("converted.cpp");
        std::string command = testsupport::BuildPath("tools/edition_bytes") + " " +
                              testsupport::SourcePath(source.file) + " " + out + " " + source.codePage;
        // Has to stop the test, because both passes write the same output file and a failed second
        // run would leave the first edition's result to be read.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string converted = testsupport::ReadFile(out);
        EXPECT_EQ(NonAsciiLiteral(converted), std::string::npos);
        std::map<std::string, std::string> entries = SourceEntries(converted);
        ASSERT_EQ(entries.size(), static_cast<size_t>(TEXT_COUNT));
        for (int i = 0; i < TEXT_COUNT; ++i) {
            // A missing name makes operator[] insert an empty text, which then fails against the
            // compiled one.
            EXPECT_EQ(Unescape(entries[EditionTextName(i)]), source.edition->Text(i)) << EditionTextName(i);
        }
    }
    // A text the code page cannot hold is refused, and its line is named, a literal continued over a
    // line before it counted.
    ASSERT_TRUE(testsupport::WriteFile(
        dir.file("bad.cpp"), "const char* a = \"one \\\ntwo\";\nconst char* s = \"\xE2\x99\xAA\";\n"));
    std::string command = testsupport::BuildPath("tools/edition_bytes") + " " + dir.file("bad.cpp") + " " +
                          dir.file("bad.out") + " CP936 2>" + dir.file("bad.log");
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(testsupport::ReadFile(dir.file("bad.log")).find("bad.cpp:3: text not in CP936"),
              std::string::npos)
        << testsupport::ReadFile(dir.file("bad.log"));
}

// Only the two edition files may hold non-ASCII text; every other source stays plain ASCII so that
// no literal escapes the edition's code page.
TEST(EditionSourcesTest, NoOtherSourceHoldsNonAscii) {
    namespace fs = std::filesystem;
    const fs::path root = testsupport::SourcePath("");
    const char* const folders[] = {"engine", "game",  "scene", "menu",  "platform",
                                   "tools",  "tests", "fuzz",  "bench", "demo"};
    for (const char* folder : folders) {
        fs::path dir = root / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".c") continue;
            std::string name = entry.path().filename().string();
            // The folder is compared as a string because two char pointers would compare by
            // address. The file name alone is enough for the match, as the walk descends into
            // game/data; files of these names in other top folders are still checked.
            if (folder == std::string("game") && (name == "edition_sjis.cpp" || name == "edition_gb.cpp"))
                continue;
            std::string bytes = testsupport::ReadFile(entry.path().string());
            // Text spelled with \x escapes passes, since the escapes themselves are ASCII in the
            // source. That is how the tests above can hold Japanese and Chinese bytes.
            size_t bad = NonAsciiLiteral(bytes);
            EXPECT_EQ(bad, std::string::npos)
                << entry.path().string() << " holds a non-ASCII literal at byte " << bad;
        }
    }
}

}  // namespace
