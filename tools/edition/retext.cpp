// retext: rewrites a source file of the demo (UTF-8) with another edition's texts, from a table of
// lines "TEXT<TAB>REPLACEMENT". Every occurrence of a table's text is replaced, the longest text first
// where two start at one place; the rest of the file is copied as it is. Blank lines and lines that
// begin with "#" are comments.
//   retext TABLE IN OUT
// Errors (a file that cannot be read or written, a table line without its tab) give one line on
// stderr and exit status 1.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    for (int line = 1; start < table.size(); ++line) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        std::string text = table.substr(start, end - start);
        start = end + 1;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab == 0)
            return Fail(std::string(argv[1]) + ":" + std::to_string(line) + ": no text and tab");
        pairs.emplace_back(text.substr(0, tab), text.substr(tab + 1));
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });

    std::string out;
    out.reserve(src.size());
    for (size_t i = 0; i < src.size();) {
        bool replaced = false;
        for (const auto& pair : pairs) {
            if (src.compare(i, pair.first.size(), pair.first) == 0) {
                out += pair.second;
                i += pair.first.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += src[i++];
    }

    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    if (!file) return Fail(std::string("cannot write ") + argv[3]);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
