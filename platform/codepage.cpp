/*
 * Classifies, cuts and converts byte strings in one process-wide double-byte code page, held as a
 * pointer that starts at CP932. The scanning functions walk from the start of the text and ask
 * IsLeadByte whether a step takes one byte or two. The conversions all run through Convert, which
 * opens an iconv descriptor per call and uses the current page's converter name on one side.
 * Changing the page therefore affects later calls, not strings already converted.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {

const CodePage kCodePage932 = {932, "CP932", 0x81, 0x9F, 0xE0, 0xFC};
const CodePage kCodePage936 = {936, "CP936", 0x81, 0xFE, 0xFF, 0x00};

namespace {

const CodePage* g_codePage = &kCodePage932;

// Converts with iconv; on an invalid sequence either fails (exact) or emits the replacement and skips
// one byte (or one character of the source).
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool exact,
             std::string_view replacement, size_t sourceStep) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Output made before an error still counts, so it is kept before the result is looked at.
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) continue;
        // A full buffer is no failure: iconv has advanced src, and the next pass goes on from
        // there with an empty buffer.
        if (errno == E2BIG) continue;
        ok = false;
        if (exact) break;
        // EILSEQ or EINVAL (truncated sequence): replace and step over the bad input.
        out.append(replacement.data(), replacement.size());
        // Capped at what is left, since srcLeft is unsigned and would wrap below zero.
        size_t step = sourceStep < srcLeft ? sourceStep : srcLeft;
        src += step;
        srcLeft -= step;
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

void SetCodePage(const CodePage& codePage) {
    // Keeps the address, not a copy, so the object must outlive its use here.
    g_codePage = &codePage;
}

const CodePage& GetCodePage() {
    return *g_codePage;
}

bool IsLeadByte(unsigned char byte) {
    const CodePage& cp = *g_codePage;
    return (byte >= cp.leadLow1 && byte <= cp.leadHigh1) || (byte >= cp.leadLow2 && byte <= cp.leadHigh2);
}

// The scan cannot start at index, because a trail byte may itself lie in a lead range. In CP932
// the bytes 81 81 41 give lead, trail, single. An index past the terminator gives MBTYPE_SINGLE.
int GetByteType(const char* text, size_t index) {
    size_t i = 0;
    while (text[i]) {
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1]) {
            if (index == i) return MBTYPE_LEAD;
            if (index == i + 1) return MBTYPE_TRAIL;
            i += 2;
        } else {
            if (index == i) return MBTYPE_SINGLE;
            ++i;
        }
        if (i > index) break;
    }
    return MBTYPE_SINGLE;
}

size_t CutLength(const char* text, size_t maxBytes) {
    size_t i = 0;
    // Nothing at or past maxBytes + 1 is read, so a fixed field can be cut in place.
    while (i < maxBytes && text[i]) {
        size_t len = (IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1]) ? 2 : 1;
        // With 41 81 41 and maxBytes 2, the pair at 1 would end at 3, so the result is 1.
        if (i + len > maxBytes) break;
        i += len;
    }
    return i;
}

size_t CopyText(char* field, size_t fieldSize, const char* src) {
    // Without this, fieldSize - 1 would wrap to a huge limit.
    if (fieldSize == 0) return 0;
    size_t n = src ? CutLength(src, fieldSize - 1) : 0;
    if (n) std::memmove(field, src, n);
    field[n] = '\0';
    return n;
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    Convert("UTF-8", g_codePage->iconvName, text, out, false, "\xEF\xBF\xBD", 1);
    return out;
}

// On failure out keeps the part converted before the bad sequence.
bool ToUtf8Exact(std::string_view text, std::string& out) {
    return Convert("UTF-8", g_codePage->iconvName, text, out, true, {}, 1);
}

std::u32string ToUtf32(std::string_view text) {
    // The explicit length 4 is needed because the replacement contains NUL bytes.
    std::string bytes;
    // Little-endian UTF-32 without a byte-order mark; the replacement is U+FFFD.
    Convert("UTF-32LE", g_codePage->iconvName, text, bytes, false, std::string_view("\xFD\xFF\x00\x00", 4),
            1);
    std::u32string out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        out.push_back(
            static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24)));
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    Convert(g_codePage->iconvName, "UTF-8", utf8, out, false, "?", 1);
    return out;
}

bool FromUtf8Exact(std::string_view utf8, std::string& out) {
    return Convert(g_codePage->iconvName, "UTF-8", utf8, out, true, {}, 1);
}

}  // namespace platform
