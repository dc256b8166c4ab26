/*
 * Checks which bytes of a source text are reported as non-ASCII runs inside string and character
 * literals. Each case gives a source and the spans expected from it, with comments, escapes, line
 * continuations and unclosed quotes as the traps. Offsets count bytes, not characters.
 */
#include "tools/edition/literals.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// One character of three bytes (U+3042 in UTF-8), written as escapes so that this source stays ASCII.
const std::string kA = "\xE3\x81\x82";

using Span = std::tuple<size_t, size_t, char>;  // begin, end, quote

// Flattens the runs into tuples, which compare with == as a whole list.
std::vector<Span> Runs(const std::string& source) {
    std::vector<Span> out;
    for (const edition::LiteralRun& run : edition::NonAsciiLiteralRuns(source))
        out.emplace_back(run.begin, run.end, run.quote);
    return out;
}

// The end is exclusive: in the first case the quote is byte 4 and the letter a byte 5, so the
// three-byte character spans 6 to 9.
TEST(NonAsciiLiteralRuns, OnlyTextInsideLiteralsCounts) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<Span> runs;
    } cases[] = {
        {"a string", "s = \"a" + kA + "b\";", {Span{6, 9, '"'}}},
        {"a character", "c = '" + kA + "';", {Span{5, 8, '\''}}},
        {"two runs of one string", "\"" + kA + "1" + kA + "\"", {Span{1, 4, '"'}, Span{5, 8, '"'}}},
        {"a line comment, whose quote opens nothing",
         "// it's " + kA + "\ns = \"" + kA + "\";",
         {Span{17, 20, '"'}}},
        {"a block comment", "/* it's " + kA + " */ \"" + kA + "\"", {Span{16, 19, '"'}}},
        {"a block comment ends at its close alone", "/* 2 * it's " + kA + " */", {}},
        {"an escaped quote stays inside, the closing one ends it",
         "\"\\\"" + kA + "\" " + kA,
         {Span{3, 6, '"'}}},
        {"a line continuation stays inside", "\"a\\\n" + kA + "\"", {Span{4, 7, '"'}}},
        {"a quote that is never closed ends at its line", "it's\n" + kA, {}},
        {"code", "int " + kA + ";", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Runs(c.source), c.runs) << c.what;
}

}  // namespace
