#pragma once
// The non-ASCII text inside the string and character literals of a C or C++ source: what
// edition_bytes rewrites as \x escapes, and what no source but the two editions' may hold. Comments
// may say what they like.

#include <cstddef>
#include <string>
#include <vector>

namespace edition {

// Bytes 0x80 and above, one after another inside one literal: [begin, end), and the literal's quote
// (" or ').
struct LiteralRun {
    size_t begin = 0, end = 0;
    char quote = 0;
};
// Every such run of the source, in order. A literal ends at its quote or at the end of its line.
std::vector<LiteralRun> NonAsciiLiteralRuns(const std::string& source);

}  // namespace edition
