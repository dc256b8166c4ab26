#pragma once
// printf-style text into a std::string, for the reasons the loaders give for a file they refuse.

#include <cstdarg>
#include <string>

// The text format and args make, whole however long.
std::string FormatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
