// anitool: writes .ani animations, their sheets and packs of both.
//   anitool build DESCRIPTION OUT.ani
//   anitool pack OUT.pac DESCRIPTION...
//   anitool sheet OUT.bmp|OUT.png COLS ROWS CELL_WIDTH CELL_HEIGHT
//   anitool dump IN.ani
// The description format is in ani_writer.h. Errors give one line on stderr and exit status 1.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tools/ani/ani_writer.h"

namespace {

// Hands back the exit status, so main can end with a single return. An unknown command and a known
// one with the wrong number of arguments both end up here.
int Usage() {
    std::fprintf(stderr,
                 "usage: anitool build DESCRIPTION OUT.ani | pack OUT.pac DESCRIPTION... |"
                 " sheet OUT.bmp|OUT.png COLS ROWS CELL_WIDTH CELL_HEIGHT | dump IN.ani\n");
    return 1;
}

int Error(const std::string& reason) {
    std::fprintf(stderr, "anitool: %s\n", reason.c_str());
    return 1;
}

// Accepts a decimal from 1 to 16384 with nothing after it: "32" passes, while "", "32x", "0" and
// "20000" fail. A number too big for long comes back from strtol as its limit and fails the range
// test. On failure *out keeps its old value.
bool Number(const char* text, int* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 16384) return false;
    *out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::string error;
    if (command == "build" && argc == 4) {
        if (!ani::BuildFromDescription(argv[2], argv[3], &error)) return Error(error);
        return 0;
    }
    if (command == "pack" && argc >= 4) {
        std::vector<std::string> descriptions(argv + 3, argv + argc);
        if (!ani::PackDescriptions(argv[2], descriptions, &error)) return Error(error);
        return 0;
    }
    if (command == "sheet" && argc == 7) {
        int cols, rows, w, h;
        if (!Number(argv[3], &cols) || !Number(argv[4], &rows) || !Number(argv[5], &w) ||
            !Number(argv[6], &h))
            return Usage();
        if (!ani::WriteGridSheet(argv[2], cols, rows, w, h, &error)) return Error(error);
        return 0;
    }
    if (command == "dump" && argc == 3) {
        platform::File file;
        if (!file.OpenRead(argv[2])) return Error(std::string("cannot open ") + argv[2]);
        int64_t size = file.Size();
        // A negative size has to be caught before the cast, which would turn it into a huge
        // allocation.
        if (size < 0 || size > 0x7FFFFFFF) return Error(std::string("cannot read ") + argv[2]);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // A short read counts as a failure, so DumpAni gets the complete file or is not called.
        if (file.Read(bytes.data(), bytes.size()) != size)
            return Error(std::string("cannot read ") + argv[2]);
        std::vector<std::string> lines;
        // The lines are printed once the whole dump has succeeded, so a refused file puts nothing
        // on stdout.
        if (!ani::DumpAni(bytes, lines, &error)) return Error(error);
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return 0;
    }
    return Usage();
}
