// edition_bytes: rewrites a UTF-8 source so that every non-ASCII run inside its string and character
// literals becomes \x escapes of that text in a code page; what gcc's -fexec-charset does, for
// compilers that lack it.
//   edition_bytes IN.cpp OUT.cpp CODEPAGE      (CODEPAGE: an iconv name, "CP932" or "CP936")
// Errors (a text the code page cannot hold, a file that cannot be read or written) give one line on
// stderr and exit status 1.

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/edition/literals.h"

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
    size_t copied = 0;
    for (const edition::LiteralRun& run : edition::NonAsciiLiteralRuns(src)) {
        out.append(src, copied, run.begin - copied);
        std::string bytes;
        if (!Convert(argv[3], src.substr(run.begin, run.end - run.begin), bytes)) {
            const long line = 1 + std::count(src.begin(), src.begin() + static_cast<long>(run.begin), '\n');
            return Fail(std::string(argv[1]) + ":" + std::to_string(line) + ": text not in " + argv[3]);
        }
        char hex[8];
        for (unsigned char b : bytes) {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
        // A hex escape would swallow a following hex digit: close and reopen the literal.
        if (run.quote == '"' && run.end < src.size() &&
            std::isxdigit(static_cast<unsigned char>(src[run.end])))
            out += "\" \"";
        copied = run.end;
    }
    out.append(src, copied, std::string::npos);
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    if (!o || !(o << out) || !o.flush()) return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
