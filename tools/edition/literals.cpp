/*
 * Scans C or C++ source byte by byte with a small state machine and collects the stretches of
 * non-ASCII bytes that lie inside literals. Comments are tracked so that a quote inside one does
 * not open a literal, and literals so that a // inside one does not open a comment.
 */
#include "tools/edition/literals.h"

namespace edition {

std::vector<LiteralRun> NonAsciiLiteralRuns(const std::string& src) {
    std::vector<LiteralRun> runs;
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, LITERAL } state = CODE;
    char quote = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        const char next = i + 1 < src.size() ? src[i + 1] : 0;
        switch (state) {
            case CODE:
                if (c == '/' && next == '/') {
                    state = LINE_COMMENT;
                } else if (c == '/' && next == '*') {
                    state = BLOCK_COMMENT;
                    ++i;
                } else if (c == '"' || c == '\'') {
                    state = LITERAL;
                    quote = c;
                }
                break;
            case LINE_COMMENT:
                if (c == '\n') state = CODE;
                break;
            case BLOCK_COMMENT:
                if (c == '*' && next == '/') {
                    state = CODE;
                    ++i;
                }
                break;
            case LITERAL:
                if (static_cast<unsigned char>(c) >= 0x80) {
                    LiteralRun run;
                    run.begin = i;
                    run.quote = quote;
                    while (i < src.size() && static_cast<unsigned char>(src[i]) >= 0x80)
                        ++i;
                    run.end = i;
                    runs.push_back(run);
                    --i;  // the loop steps to the byte after the run
                } else if (c == '\\') {
                    ++i;
                } else if (c == quote || c == '\n') {
                    state = CODE;
                }
                break;
        }
    }
    return runs;
}

}  // namespace edition
