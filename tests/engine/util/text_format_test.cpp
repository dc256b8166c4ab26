// printf-style text into a string: formatted as printf does, and whole past any buffer's size.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "engine/util/text_format.h"

namespace {

// The attribute lets the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

TEST(FormatText, FormatsAndKeepsLongTextsWhole) {
    EXPECT_EQ(Format("%u bits a sample (8 or 16 are played)", 24u), "24 bits a sample (8 or 16 are played)");
    EXPECT_EQ(Format("%s", ""), "");
    const std::string longer(1000, 'x');
    EXPECT_EQ(Format("it is %s; %d", longer.c_str(), -7), "it is " + longer + "; -7");
    // 255 characters and the ending zero just fill 256 bytes; the added "!" needs one more.
    const std::string edge(255, 'y');
    EXPECT_EQ(Format("%s", edge.c_str()), edge);
    EXPECT_EQ(Format("%s!", edge.c_str()), edge + "!");
}

}  // namespace
