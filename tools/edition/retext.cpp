// retext: rewrites a source file of the demo (UTF-8) with another edition's texts, from a table of
// lines "TEXT<TAB>REPLACEMENT". Every occurrence of a table's text is replaced, the longest text first
// where two start at one place; the rest of the file is copied as it is. Blank lines and lines that
// begin with "#" are comments.
//   retext TABLE IN OUT
// Errors (a file that cannot be read or written, a table line without its tab, a text that two lines
// map to different texts) give one line on stderr and exit status 1.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/edition/retext_table.h"

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "retext: %s\n", reason.c_str());
    return 1;
}

bool ReadFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: retext TABLE IN OUT");
    std::string table, src;
    if (!ReadFile(argv[1], table)) return Fail(std::string("cannot read ") + argv[1]);
    if (!ReadFile(argv[2], src)) return Fail(std::string("cannot read ") + argv[2]);

    std::vector<edition::RetextPair> pairs;
    std::string error;
    if (!edition::ParseRetextTable(table, pairs, &error)) return Fail(std::string(argv[1]) + ":" + error);
    const std::string out = edition::Retext(src, pairs);

    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    if (!file) return Fail(std::string("cannot write ") + argv[3]);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
