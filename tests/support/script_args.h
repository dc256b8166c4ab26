#pragma once
// The arguments of one system call as the script machine hands them over: integer values in their
// positions and, where texts[i] is set, string arguments.

#include <algorithm>
#include <vector>

#include "game/script/decode.h"

namespace testsupport {

inline ScriptArgs MakeScriptArgs(const std::vector<int>& values, const std::vector<const char*>& texts = {}) {
    ScriptArgs args{};
    args.count = static_cast<int>(std::max(values.size(), texts.size()));
    for (size_t i = 0; i < values.size(); ++i)
        args.value[i] = values[i];
    for (size_t i = 0; i < texts.size(); ++i)
        args.text[i] = texts[i];
    return args;
}

}  // namespace testsupport
