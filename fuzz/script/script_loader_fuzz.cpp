// A compiled script from any bytes: loaded through the byte stream, then run for a bounded number of
// steps with a dispatcher stub that reads every argument the way the game's dispatcher does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/file/file.h"
#include "game/script/decode.h"

namespace {

class StubMachine : public CDecode {
public:
    int Command(int id, const ScriptArgs* args) override {
        if (args->count < 0 || args->count > SCRIPT_MAX_ARGS) abort();
        char buffer[16];
        // Any values at all: the sum wraps as the machine's own 32-bit arithmetic does.
        uint32_t sum = static_cast<uint32_t>(id);
        for (int i = 0; i < args->count; ++i) {
            if (IsStringArg(i)) {
                // Buffer copies as the dispatcher makes them, cut on a character boundary.
                if (GetString(args->value[i], buffer, sizeof buffer) && std::strlen(buffer) >= sizeof buffer)
                    abort();
                if (args->text[i] && std::strlen(args->text[i]) > 1u << 26) abort();
            } else if (args->text[i]) {
                abort();
            }
            sum += static_cast<uint32_t>(args->value[i]);
        }
        // Some commands move the machine, as the jump, call and return commands do.
        if (id == 182) SeekEntry(args->count ? args->value[0] : 0);
        if (id == 185) SeekBlock(args->count ? args->value[0] : 0);
        return static_cast<int>(sum);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StubMachine machine;
    if (size == 0) {
        if (machine.LoadImage(data, 0)) abort();
        return 0;
    }
    CFile file;
    if (!file.OpenMemory(data, size)) return 0;
    if (!machine.Load(&file)) {
        if (machine.IsLoaded() || machine.Step() != CDecode::STEP_END) abort();
        return 0;
    }
    for (int step = 0; step < 20000; ++step) {
        int r = machine.Step();
        if (r == CDecode::STEP_END && machine.GetPc() < machine.GetCommandCount()) {
            // An end command: go on after it, as the runner may.
            continue;
        }
        if (r == CDecode::STEP_END) break;
    }
    std::vector<int> flags(static_cast<size_t>(machine.GetBlockCount()));
    if (machine.SaveReadFlags(flags.data()) != machine.GetBlockCount() * 4) abort();
    if (!machine.LoadReadFlags(flags.data(), machine.GetBlockCount())) abort();
    return 0;
}
