// The layout of a text's glyphs: one character at a time with its reveal delay, the line breaks with
// their look-ahead over line-break-forbidden characters, the hanging indent of quoted speech, centred
// and stretched lines, and ruby.

#include <cstring>
#include <string>

#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

bool Same(const char* c, int id) {
    const char* pair = GetEdition().Char(id);
    // c[1] is read only after c[0] has matched a non-zero byte, so a c that is just a terminator
    // is never read past its end.
    return c && pair[0] && c[0] == pair[0] && c[1] == pair[1];
}

// c's first two bytes equal one of the pairs of the group.
bool InGroup(const char* c, int id) {
    const char* group = GetEdition().Char(id);
    // The step of two keeps the comparison on whole pairs; a trail byte and the next lead byte can
    // never match as a character. An odd last byte is ignored.
    for (size_t i = 0; group[i] && group[i + 1]; i += 2) {
        if (c[0] == group[i] && c[1] == group[i + 1]) return true;
    }
    return false;
}

// A lead byte at the very end counts as one byte, so a walk by Length cannot step over the
// terminator.
int Length(const char* c) {
    return c[0] && platform::IsLeadByte(static_cast<unsigned char>(c[0])) && c[1] ? 2 : 1;
}

// The first "@" at or after from that is a character of its own, walking by characters: the trail byte
// of a double-byte character may be 0x40.
size_t FindSeparator(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); i += static_cast<size_t>(Length(text.c_str() + i))) {
        if (text[i] == '@') return i;
    }
    return std::string::npos;
}

}  // namespace

int CString::KinsokuClass(const char* c) {
    if (!c) return -1;
    if (!c[0]) return 0;
    // The line-start group is asked first, so a pair listed in both groups counts as one that may
    // not start a line.
    if (InGroup(c, CHARS_NO_LINE_START)) return KINSOKU_NO_START;
    if (InGroup(c, CHARS_NO_LINE_END)) return KINSOKU_NO_END;
    return 0;
}

// The glyph is owned through chars and placed where the caller says. Neither the pen nor the delay
// moves here; AddChar and Ruby advance them in their own ways.
CChar* CString::NewGlyph(const char* c, int px, int py, int w, int h, int delay, int isGaiji) {
    CChar* glyph = new CChar;
    glyph->Init();
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = px;
    p.word[ObjectParams::WORD_Y] = py;
    p.word[ObjectParams::WORD_WIDTH] = w;
    p.word[ObjectParams::WORD_HEIGHT] = h;
    p.word[CHAR_WORD_FADE] = fadeFrames;
    p.word[CHAR_WORD_STYLE] = style;
    p.word[CHAR_WORD_DELAY] = delay;
    p.word[CHAR_WORD_COLOUR] = static_cast<int32_t>(colour);
    // StretchLine finds a line's glyphs by this number, so lineCount must not rise before the
    // line's last glyph is made.
    p.word[CHAR_WORD_LINE] = lineCount;
    p.word[CHAR_WORD_GAIJI] = isGaiji;
    p.text = c;
    p.parent = this;
    glyph->Create(&p);
    chars.push_back(glyph);
    return glyph;
}

void CString::TrackQuote(const char* c) {
    // Quoted speech that opens a line hangs the lines after it; a nested quote counts its depth.
    if (!LaidOut()) return;
    if (penX == x) {
        // The large figure keeps the indent alive through nested quotes: opening gives 999, a
        // nested close leaves 998, still above zero, and the outer close takes 999 off again.
        if (Same(c, CHAR_QUOTE_OPEN))
            quoteDepth = 999;
        else if (Same(c, CHAR_QUOTE2_OPEN))
            quoteDepth += 1;
    }
    if (Same(c, CHAR_QUOTE_CLOSE))
        quoteDepth -= 999;
    else if (Same(c, CHAR_QUOTE2_CLOSE))
        quoteDepth -= 1;
}

void CString::AddChar(const char* c, int isGaiji) {
    // This must come before the pen moves, since the pen standing at x is how a line start is
    // recognised.
    TrackQuote(c);
    NewGlyph(c, penX, penY, glyphWidth, glyphHeight, revealDelay, isGaiji);
    const int length = Length(c);
    AppendPlain(c, length, isGaiji);
    if (length == 2) {
        penX += glyphWidth + charGap;
        if (g_config.punctuationPause && InGroup(c, CHARS_PAUSE))
            revealDelay += 4 * (32 - speed);
        else
            revealDelay += 32 - speed;
    } else {
        penX += glyphWidth / 2 + charGap;
        revealDelay += (32 - speed) / 2;
    }
    if (penY > lastLineY) lastLineY = penY;
    justWrapped = 0;

    // The room needed is for one more full cell after this glyph. With wrapWidth 240 and 24 pixel
    // cells, a pen at 216 still fits (240) and a pen at 240 breaks (264).
    const int need = penX + glyphWidth - x;
    if (wrapWidth > 0) {
        if (need > wrapWidth) {
            NewLine();
            justWrapped = 1;
        } else if (LaidOut() && glyphWidth + charGap > 0) {
            // Look ahead over the next few two-byte units: when every break within reach would
            // start a line with a forbidden character or end one with an opening bracket, break now.
            const int n = (wrapWidth - need) / (glyphWidth + charGap);
            // The look-ahead reads on from c, so c has to point into source. An offset past its
            // end gives rest 0 and no look-ahead.
            const size_t at = static_cast<size_t>(c - source.c_str());
            const size_t rest = at < source.size() ? source.size() - at : 0;
            // Only the last few cells of a line are examined, and only when enough text follows;
            // for n 1 that is more than 6 bytes.
            if (n <= 3 && rest > static_cast<size_t>(2 * n + 4)) {
                const char* c1 = c + length;
                bool allForbidden = true;
                for (int k = 0; k <= n && allForbidden; ++k) {
                    const char* a = c1 + 2 * k;      // c(k + 1)
                    const char* b = c1 + 2 * k + 2;  // c(k + 2)
                    if (static_cast<size_t>(b + 2 - source.c_str()) > source.size()) {
                        allForbidden = false;
                        break;
                    }
                    // A break between a and b is good when b may start a line and a may end one.
                    // One good place within reach is enough to carry on with the line.
                    if (KinsokuClass(b) != KINSOKU_NO_START && KinsokuClass(a) != KINSOKU_NO_END)
                        allForbidden = false;
                }
                if (allForbidden) {
                    // Stretching comes first because it reads the pen and lineCount of the line
                    // being ended, and NewLine changes both.
                    StretchLine();
                    NewLine();
                    justWrapped = 1;
                }
            }
        }
    }
    pageChars += 2;
}

void CString::NewLine() {
    if (centred) CentreLine();
    penX = x;
    // The hanging indent is one full cell, so continued speech lines up behind its opening quote.
    if (quoteDepth > 0) penX += glyphWidth + charGap;
    penY += glyphHeight + lineGap;
    lineCount += 1;
}

void CString::CentreLine() {
    if (style != TS_MESSAGE && style != TS_MESSAGE_INSTANT && style != TS_CENTRED && style != TS_MESSAGE_BOX)
        return;
    if (chars.empty() || firstUncentred >= chars.size()) return;
    const int last = chars.back()->x;
    const int first = chars[firstUncentred]->x;
    // With wrapWidth 400, glyphs 24 wide and 96 between the first and last x, the shift is (400 -
    // 96 + 16) / 2 - 24 = 136.
    const int shift = (wrapWidth - last + first + 16) / 2 - glyphWidth;
    for (size_t i = firstUncentred; i < chars.size(); ++i)
        chars[i]->SetPosition(chars[i]->x + shift, chars[i]->y);
    // Glyphs already centred are left out of the next call; otherwise each later line would shift
    // the earlier ones again.
    firstUncentred = chars.size();
    penX += shift;
}

void CString::StretchLine() {
    // A line whose pen has not moved has nothing to spread.
    const int used = penX - x;
    if (used == 0) return;
    for (CChar* glyph : chars) {
        if (glyph->line != lineCount) continue;
        // Offsets grow by wrapWidth / used: with 200 used of 240, a glyph at offset 100 moves to
        // 120. Ruby carries its line's number, so it moves with its base.
        const int nx = static_cast<int>(static_cast<int64_t>(glyph->x - x) * wrapWidth / used) + x;
        glyph->SetPosition(nx, glyph->y);
    }
}

// On entry parsePos stands at the first base character; on success it ends just past the closing
// separator.
void CString::Ruby() {
    // "@r" base "@" ruby "@": a group that lacks its closing "@" ends the text.
    const size_t baseStart = parsePos;
    const size_t baseEnd = FindSeparator(source, baseStart);
    if (baseEnd == std::string::npos) {
        parsePos = source.size();
        return;
    }
    const size_t rubyStart = baseEnd + 1;
    const size_t rubyEnd = FindSeparator(source, rubyStart);
    if (rubyEnd == std::string::npos) {
        parsePos = source.size();
        return;
    }
    const FontPreset& rp = g_system.fontPresets[RUBY_PRESET];
    const int rw = rp.glyphWidth, rh = rp.glyphHeight, rg = rp.charGap;

    int baseW = 0;
    for (size_t i = baseStart; i < baseEnd;) {
        const int len = Length(source.c_str() + i);
        baseW += len == 2 ? glyphWidth + charGap : glyphWidth / 2 + charGap;
        i += static_cast<size_t>(len);
    }
    baseW -= charGap;
    int rubyW = 0;
    for (size_t i = rubyStart; i < rubyEnd;) {
        const int len = Length(source.c_str() + i);
        rubyW += len == 2 ? rw + rg : rw / 2 + rg;
        i += static_cast<size_t>(len);
    }
    rubyW -= rg;
    const int bytesR = static_cast<int>(rubyEnd - rubyStart);
    const int w = baseW > rubyW ? baseW : rubyW;
    // The break is decided for the whole group before anything is placed, so base and ruby never
    // part across lines.
    if ((penX - x) + w > wrapWidth) {
        StretchLine();
        NewLine();
    }

    // The narrower of the two is centred over the wider: a base of 48 under ruby of 60 starts 6
    // pixels in.
    int bx = penX + (w - baseW) / 2;
    const int d0 = revealDelay;
    for (size_t i = baseStart; i < baseEnd;) {
        const char* c = source.c_str() + i;
        const int len = Length(c);
        TrackQuote(c);
        NewGlyph(c, bx, penY, glyphWidth, glyphHeight, revealDelay, 0);
        AppendPlain(c, len, 0);
        if (len == 2) {
            bx += glyphWidth + charGap;
            revealDelay += 32 - speed;
        } else {
            bx += glyphWidth / 2 + charGap;
            revealDelay += (32 - speed) / 2;
        }
        pageChars += 2;
        i += static_cast<size_t>(len);
    }
    // The ruby is revealed over the same time as its base, spread by bytes. With a span of 16 and
    // 8 ruby bytes, the character at byte 4 starts 8 after the first.
    const int span = revealDelay - d0;
    int rx = penX + (w - rubyW) / 2;
    for (size_t i = rubyStart; i < rubyEnd;) {
        const char* c = source.c_str() + i;
        const int len = Length(c);
        const int b = static_cast<int>(i - rubyStart);
        // Ruby sits one pixel clear above the line. It is not passed to AppendPlain and does not
        // count in pageChars.
        NewGlyph(c, rx, penY - rh - 1, rw, rh, d0 + (bytesR > 0 ? b * span / bytesR : 0), 0);
        rx += len == 2 ? rw + rg : rw / 2 + rg;
        i += static_cast<size_t>(len);
    }
    penX += w;
    if (penY > lastLineY) lastLineY = penY;
    justWrapped = 0;
    parsePos = rubyEnd + 1;
}
