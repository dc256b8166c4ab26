#pragma once
// The table of retext: lines "TEXT<TAB>REPLACEMENT" (UTF-8; blank lines and lines that begin with "#"
// are comments), and a source rewritten by it.

#include <string>
#include <utility>
#include <vector>

namespace edition {

struct RetextPair {
    std::string text, replacement;
    int line = 0;  // its line in the table
};

// The table's pairs, each text once, the longest text first (in table order among texts of one
// length). False with "LINE: reason" (the table's name is the caller's) for a line without its tab or
// text, and for a text that two lines map to different replacements, naming both lines; the same
// pair twice is kept once.
bool ParseRetextTable(const std::string& table, std::vector<RetextPair>& out, std::string* error);

// The source with every occurrence of a table's text replaced, the longest text first where two start
// at one place; the rest is copied as it is.
std::string Retext(const std::string& source, const std::vector<RetextPair>& table);

}  // namespace edition
