// The debug message's formatter: each conversion is checked and formatted on its own, so that nothing
// from the script can make printf read an argument it was not given.

#include "game/controller/debug_format.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace {

// The widths and precisions a conversion may ask for: more would not fit the text anyway.
constexpr int kMostDigits = 4;

bool IsFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsIntegerConversion(char c) {
    return c != '\0' && std::strchr("diuoxXc", c) != nullptr;
}

// Reads the conversion that starts at the '%' of format + at; its printf text (without length
// modifiers but 'h' and "hh") goes to spec and at moves past it. False when it is not one we take.
bool ReadConversion(const char* format, size_t* at, std::string* spec) {
    size_t i = *at + 1;
    spec->assign("%");
    while (IsFlag(format[i]))
        *spec += format[i++];
    for (int part = 0; part < 2; ++part) {
        if (part == 1) {
            if (format[i] != '.') break;
            *spec += format[i++];
        }
        int digits = 0;
        while (format[i] >= '0' && format[i] <= '9') {
            if (++digits > kMostDigits) return false;
            *spec += format[i++];
        }
    }
    if (format[i] == 'h') {
        *spec += format[i++];
        if (format[i] == 'h') *spec += format[i++];
    } else if (format[i] == 'l') {
        ++i;  // a long is the script's 32-bit integer: formatted as an int
    }
    if (!IsIntegerConversion(format[i])) return false;
    *spec += format[i++];
    *at = i;
    return true;
}

void Plain(char* out, size_t size, const char* format) {
    platform::CopyText(out, size, format);
}

}  // namespace

int FormatDebugText(char* out, size_t size, const char* format, const int* values) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    if (!format) return 0;
    std::string text;
    int used = 0;
    for (size_t at = 0; format[at];) {
        if (format[at] != '%') {
            text += format[at++];
            continue;
        }
        if (format[at + 1] == '%') {
            text += '%';
            at += 2;
            continue;
        }
        std::string spec;
        if (used >= DEBUG_FORMAT_VALUES || !ReadConversion(format, &at, &spec)) {
            Plain(out, size, format);
            return 0;
        }
        char piece[DEBUG_TEXT_SIZE];
        const int n = std::snprintf(piece, sizeof piece, spec.c_str(), values ? values[used] : 0);
        ++used;
        if (n > 0)
            text.append(piece,
                        static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
        // Beyond the text's size nothing more can show.
        if (text.size() >= size) break;
    }
    platform::CopyText(out, size, text.c_str());
    return 1;
}
