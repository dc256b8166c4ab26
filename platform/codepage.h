#pragma once
// The edition's double-byte code page: lead-byte tests, cutting text on a character boundary, and
// conversion to and from UTF-8 and UTF-32. Every text of the game is a byte string of this code page.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct CodePage {
    int number;                         // 932 or 936
    const char* iconvName;              // "CP932" or "CP936"
    unsigned char leadLow1, leadHigh1;  // lead-byte ranges, inclusive; an empty second range has low > high
    unsigned char leadLow2, leadHigh2;
};

extern const CodePage kCodePage932;  // Shift-JIS
extern const CodePage kCodePage936;  // GB2312 / GBK

// The code page every text function uses; CP932 until the edition sets its own at start-up.
void SetCodePage(const CodePage& codePage);
const CodePage& GetCodePage();

bool IsLeadByte(unsigned char byte);

enum { MBTYPE_SINGLE = 0, MBTYPE_LEAD = 1, MBTYPE_TRAIL = 2 };
// What the byte at index is within the NUL-terminated string, scanning from its start. A lead byte
// followed by the terminator counts as a single byte.
int GetByteType(const char* text, size_t index);

// Length of the longest prefix of text (stopping at a NUL) that fits in maxBytes bytes without
// splitting a double-byte character; reads at most maxBytes + 1 bytes.
size_t CutLength(const char* text, size_t maxBytes);
// Copies src into a fixed field of fieldSize bytes (terminator included), cut on a character boundary;
// the field is always terminated. A fieldSize of 0 writes nothing. Returns the bytes copied. src may be
// the field itself: CopyText(field, sizeof field, field) terminates a field read from a file without
// leaving half a character at its end.
size_t CopyText(char* field, size_t fieldSize, const char* src);

// Conversions with the code page's iconv converter. Bytes that do not convert become U+FFFD (or '?'
// towards the code page); the result is always usable.
std::string ToUtf8(std::string_view text);
std::u32string ToUtf32(std::string_view text);
std::string FromUtf8(std::string_view utf8);
// As above, but false when any character does not convert.
bool ToUtf8Exact(std::string_view text, std::string& out);
bool FromUtf8Exact(std::string_view utf8, std::string& out);

}  // namespace platform
