// pactool: creates, lists and extracts .pac archives.
//   pactool create [--mode 0|1|2|3] OUT.pac [FILE...]   (no FILE: an archive without members)
//   pactool list IN.pac
//   pactool extract IN.pac DIR
// Errors give one line on stderr and exit status 1 (extract: one for each member it cannot write).

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/pac/pac_writer.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: pactool create [--mode 0|1|2|3] OUT.pac [FILE...] | list IN.pac | extract IN.pac DIR\n");
    return 1;
}

// One line on stderr for each line of the reason.
int Error(const std::string& reason) {
    size_t start = 0;
    for (;;) {
        size_t end = reason.find('\n', start);
        std::fprintf(stderr, "pactool: %s\n", reason.substr(start, end - start).c_str());
        if (end == std::string::npos) return 1;
        start = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    std::string error;
    if (command == "create") {
        int i = 2;
        int mode = pac::MODE_STORED;
        if (i < argc && std::strcmp(argv[i], "--mode") == 0) {
            if (i + 1 >= argc) return Usage();
            std::string value = argv[i + 1];
            if (value.size() != 1 || value[0] < '0' || value[0] > '3')
                return Error("mode must be 0, 1, 2 or 3");
            mode = value[0] - '0';
            i += 2;
        }
        if (i >= argc) return Usage();
        std::string out = argv[i++];
        std::vector<std::string> files(argv + i, argv + argc);
        if (!pac::CreateFromFiles(out, files, mode, &error)) return Error(error);
        return 0;
    }
    if (command == "list") {
        if (argc != 3) return Usage();
        std::vector<std::string> lines;
        if (!pac::ListArchive(argv[2], lines, &error)) return Error(error);
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (command == "extract") {
        if (argc != 4) return Usage();
        std::vector<std::string> notices;
        bool ok = pac::ExtractArchive(argv[2], argv[3], &error, &notices);
        for (const std::string& notice : notices)
            std::fprintf(stderr, "pactool: %s\n", notice.c_str());
        if (!ok) return Error(error);
        return 0;
    }
    return Usage();
}
