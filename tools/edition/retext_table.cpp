/*
 * Parses a replacement table and applies it to a source in one left-to-right pass. The two
 * functions depend on each other's order and checks: Retext takes the first pair that matches, so
 * the parser sorts longer texts to the front, and it refuses empty texts, on which Retext would
 * never advance.
 */
#include "tools/edition/retext_table.h"

#include <algorithm>

namespace edition {

bool ParseRetextTable(const std::string& table, std::vector<RetextPair>& out, std::string* error) {
    out.clear();
    size_t start = 0;
    for (int line = 1; start < table.size(); ++line) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        std::string text = table.substr(start, end - start);
        start = end + 1;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab == 0) {
            if (error) *error = std::to_string(line) + ": no text and tab";
            return false;
        }
        RetextPair pair{text.substr(0, tab), text.substr(tab + 1), line};
        // One text has one replacement: a second, different one would be dropped without a word.
        const auto same =
            std::find_if(out.begin(), out.end(), [&](const RetextPair& p) { return p.text == pair.text; });
        if (same == out.end()) {
            out.push_back(pair);
        } else if (same->replacement != pair.replacement) {
            if (error)
                *error = std::to_string(line) + ": \"" + pair.text + "\" becomes \"" + pair.replacement +
                         "\", but line " + std::to_string(same->line) + " makes it \"" + same->replacement +
                         "\"";
            return false;
        }
    }
    // With "ab" and "abc" in the table, "abcd" has to meet "abc" first, or the shorter text would
    // hide the longer one.
    std::stable_sort(out.begin(), out.end(),
                     [](const RetextPair& a, const RetextPair& b) { return a.text.size() > b.text.size(); });
    return true;
}

std::string Retext(const std::string& source, const std::vector<RetextPair>& table) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        bool replaced = false;
        for (const RetextPair& pair : table) {
            // Near the end of the source compare sees fewer bytes than the text has, which counts
            // as a mismatch.
            if (source.compare(i, pair.text.size(), pair.text) == 0) {
                out += pair.replacement;
                // Moves past the replaced text in the source, so a replacement is not searched for
                // further texts.
                i += pair.text.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += source[i++];
    }
    return out;
}

}  // namespace edition
