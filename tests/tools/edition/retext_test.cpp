#include "tools/edition/retext_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts of three bytes a character (U+30ED U+30FC U+30C9, U+8BFB U+6863, U+8BFB U+53D6), written as
// escapes so that this source stays ASCII.
const std::string kLoad = "\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89";
const std::string kLoadGb = "\xE8\xAF\xBB\xE6\xA1\xA3";
const std::string kReadGb = "\xE8\xAF\xBB\xE5\x8F\x96";

// Each table rewrites the source, or is refused with the reason (its line numbers first).
TEST(Retext, ATableRewritesEveryTextOrIsRefusedWithItsLines) {
    struct Case {
        const char* what;
        std::string table, source, out, error;
    } cases[] = {
        {"every occurrence", "a\tb\n", "a-a", "b-b", ""},
        {"the longest text first where two start at one place", "ab\tX\na\tY\n", "aba", "XY", ""},
        {"comments, blank lines and a CR at a line's end", "# a\tb\n\nc\td\r\n", "a c", "a d", ""},
        {"the same pair twice is one pair",
         "# the title\n" + kLoad + "\t" + kLoadGb + "\n# the bar\n" + kLoad + "\t" + kLoadGb + "\n", kLoad,
         kLoadGb, ""},
        {"one text made two texts names both lines",
         kLoad + "\t" + kReadGb + "\n\n# the bar\n" + kLoad + "\t" + kLoadGb + "\n", kLoad, "",
         "4: \"" + kLoad + "\" becomes \"" + kLoadGb + "\", but line 1 makes it \"" + kReadGb + "\""},
        {"a text made itself and then another", "a\ta\na\tb\n", "a", "",
         "2: \"a\" becomes \"b\", but line 1 makes it \"a\""},
        {"a line without its tab", "a\tb\nc\n", "a", "", "2: no text and tab"},
        {"a line without its text", "\tb\n", "a", "", "1: no text and tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<edition::RetextPair> table;
        std::string error;
        const bool parsed = edition::ParseRetextTable(c.table, table, &error);
        EXPECT_EQ(parsed, c.error.empty()) << error;
        EXPECT_EQ(error, c.error);
        if (parsed) {
            EXPECT_EQ(edition::Retext(c.source, table), c.out);
        }
    }
}

}  // namespace
