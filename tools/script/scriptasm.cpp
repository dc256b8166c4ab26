// scriptasm: assembles and disassembles compiled script files.
//   scriptasm asm [--gb] [--fault NAME] IN.s OUT.bin
//   scriptasm dis [--gb] IN.bin
// Strings are converted between UTF-8 and the code page (CP932, or CP936 with --gb). --fault writes a
// deliberately broken file: cut-commands, no-string-count, string-count-large, string-without-nul,
// count-negative, count-large, trailing-bytes. Errors give one line on stderr and exit status 1.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "tools/script/script_asm.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: scriptasm asm [--gb] [--fault NAME] IN.s OUT.bin | dis [--gb] IN.bin\n");
    return 1;
}

int Error(const std::string& reason) {
    std::fprintf(stderr, "scriptasm: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    scriptasm::Fault fault = scriptasm::FAULT_NONE;
    int i = 2;
    while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
        if (std::strcmp(argv[i], "--gb") == 0) {
            platform::SetCodePage(platform::kCodePage936);
            ++i;
        } else if (std::strcmp(argv[i], "--fault") == 0 && i + 1 < argc && command == "asm") {
            if (!scriptasm::ParseFault(argv[i + 1], fault))
                return Error(std::string("unknown fault ") + argv[i + 1]);
            i += 2;
        } else {
            return Usage();
        }
    }
    std::string error;
    if (command == "asm") {
        if (argc - i != 2) return Usage();
        if (!scriptasm::AssembleFile(argv[i], argv[i + 1], fault, &error)) return Error(error);
        return 0;
    }
    if (command == "dis") {
        if (argc - i != 1) return Usage();
        std::string text;
        if (!scriptasm::DisassembleFile(argv[i], text, &error)) return Error(error);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return Usage();
}
