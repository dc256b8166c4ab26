#pragma once
// Compiled script images built by hand for the machine's tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/script/decode.h"

namespace scripttest {

inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Image(const std::vector<ScriptCommand>& commands,
                         const std::vector<std::string>& strings = {}) {
    std::string out;
    PutU32(out, static_cast<uint32_t>(commands.size()));
    for (const ScriptCommand& c : commands) {
        PutU32(out, static_cast<uint32_t>(c.opcode));
        PutU32(out, static_cast<uint32_t>(c.arg));
    }
    PutU32(out, static_cast<uint32_t>(strings.size()));
    for (const std::string& s : strings)
        out.append(s.c_str(), s.size() + 1);
    return out;
}

inline int32_t Packed(int id, int count) {
    return static_cast<int32_t>(static_cast<uint32_t>(count) << 16 | static_cast<uint32_t>(id & 0xFFFF));
}

struct CallRecord {
    int id;
    int count;
    std::vector<int> values;
    std::vector<std::string> texts;  // "" where the argument is no string
    std::vector<bool> isString;
};

// A machine whose system calls are recorded and answered with a fixed value, or handed to a hook.
class RecordingMachine : public CDecode {
public:
    int Command(int id, const ScriptArgs* args) override {
        CallRecord r{id, args->count, {}, {}, {}};
        for (int i = 0; i < args->count; ++i) {
            r.values.push_back(args->value[i]);
            r.texts.push_back(args->text[i] ? args->text[i] : "");
            r.isString.push_back(IsStringArg(i));
        }
        calls.push_back(r);
        if (hook) return hook(id);
        return answer;
    }
    bool LoadString(const std::string& image) { return LoadImage(image.data(), image.size()); }

    std::vector<CallRecord> calls;
    int answer = 0;
    std::function<int(int)> hook;
};

}  // namespace scripttest
