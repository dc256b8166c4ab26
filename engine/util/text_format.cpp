/*
 * Formats into a 256-byte local buffer and runs a second pass at the exact size only when that was
 * too small.
 */
#include "engine/util/text_format.h"

#include <cstdio>

std::string FormatText(const char* format, va_list args) {
    char piece[256];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(piece, sizeof piece, format, args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return text;
    }
    if (static_cast<size_t>(length) < sizeof piece) {
        text.assign(piece, static_cast<size_t>(length));
    } else {
        // The extra byte takes the terminator and is cut off again.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}
