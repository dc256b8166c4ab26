#pragma once
// The text of the script's debug message (command 42): a printf-style format with up to eight integer
// conversions over the command's eight integers.

#include <cstddef>

enum { DEBUG_TEXT_SIZE = 1024, DEBUG_FORMAT_VALUES = 8 };

// Formats format with values into out (size bytes, terminator included), cut on a character boundary
// when it would not fit. Only integer conversions (d i u o x X c, with flags, width and precision,
// and the h, hh and l modifiers) are taken, at most DEBUG_FORMAT_VALUES of them, each reading the next
// value; "%%" is a percent sign. A format with any other conversion, a '*' width or more conversions
// than values is shown as its plain text. Returns 1 when it was formatted, 0 when shown plain.
int FormatDebugText(char* out, size_t size, const char* format, const int* values);
