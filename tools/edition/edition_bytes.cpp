// edition_bytes: rewrites a UTF-8 source so that every non-ASCII run inside its string and character
// literals becomes \x escapes of that text in a code page; what gcc's -fexec-charset does, for
// compilers that lack it.
//   edition_bytes IN.cpp OUT.cpp CODEPAGE      (CODEPAGE: an iconv name, "CP932" or "CP936")
// Errors (a text the code page cannot hold, a file that cannot be read or written) give one line on
// stderr and exit status 1.

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool Convert(const char* codePage, const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    char* src = in.data();
    size_t srcLeft = in.size();
    std::string result(in.size() * 4 + 16, '\0');
    char* dst = result.data();
    size_t dstLeft = result.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
    result.resize(result.size() - dstLeft);
    out = result;
    return true;
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "edition_bytes: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: edition_bytes IN.cpp OUT.cpp CODEPAGE");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);
    std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string out = "#line 1 \"" + std::string(argv[1]) + "\"\n";
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, LITERAL } state = CODE;
    char quote = 0;
    int line = 1;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        char next = i + 1 < src.size() ? src[i + 1] : 0;
        if (c == '\n') ++line;
        if (state == LITERAL && static_cast<unsigned char>(c) >= 0x80) {
            size_t end = i;
            while (end < src.size() && static_cast<unsigned char>(src[end]) >= 0x80)
                ++end;
            std::string bytes;
            if (!Convert(argv[3], src.substr(i, end - i), bytes)) {
                return Fail(std::string(argv[1]) + ":" + std::to_string(line) + ": text not in " + argv[3]);
            }
            char hex[8];
            for (unsigned char b : bytes) {
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            }
            // A hex escape would swallow a following hex digit: close and reopen the literal.
            if (quote == '"' && end < src.size() && std::isxdigit(static_cast<unsigned char>(src[end]))) {
                out += "\" \"";
            }
            i = end - 1;
            continue;
        }
        out += c;
        switch (state) {
            case CODE:
                if (c == '/' && next == '/') {
                    state = LINE_COMMENT;
                } else if (c == '/' && next == '*') {
                    state = BLOCK_COMMENT;
                    out += next;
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
                    out += next;
                    ++i;
                }
                break;
            case LITERAL:
                if (c == '\\' && next) {
                    out += next;
                    ++i;
                } else if (c == quote) {
                    state = CODE;
                }
                break;
        }
    }
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    if (!o || !(o << out) || !o.flush()) return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
