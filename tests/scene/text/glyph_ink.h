#pragma once
// How a glyph's picture stands in its cell, and how dashes and rules read when the text is drawn as the
// player draws it: for the tests of either edition.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "engine/draw/surface.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace glyphink {

// c's picture is the face's own for code, unchanged: the same box, origin and levels.
inline void ExpectFacesOwnPicture(const CString* text, const CChar* c, platform::GlyphFont* font,
                                  unsigned long code) {
    platform::GlyphImage glyph;
    ASSERT_TRUE(platform::RenderGlyph(font, code, &glyph));
    ASSERT_NE(c->sprite, nullptr);
    EXPECT_EQ(c->sprite->GetWidth(), glyph.width);
    EXPECT_EQ(c->sprite->GetHeight(), glyph.height);
    EXPECT_EQ(c->originX, glyph.originX);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const uint32_t p = text->image->GetPixel(c->relX + x, c->relY + y);
            ASSERT_EQ(p ? static_cast<int>(p >> 26) + 1 : 0, glyph.levels[y * glyph.width + x])
                << x << "," << y;
        }
}

// c is the character code drawn by font (heavy, as the game asks for it), a face that gives it less than
// its cell: its picture is that face's own, moved across by whole pixels so that the face's advance
// (light: before the heavy weight widens it) stands in the middle of the full width of full pixels (two
// half-width advances), rounded half up; and it stands on the line's baseline, that of lineFont (the
// chosen face's), whichever face draws it.
inline void ExpectInTheMiddleOnTheLine(const CString* text, const CChar* c, platform::GlyphFont* font,
                                       platform::GlyphFont* light, unsigned long code,
                                       platform::GlyphFont* lineFont, int full) {
    platform::GlyphImage own, plain;
    ASSERT_TRUE(platform::RenderGlyph(font, code, &own));
    ASSERT_TRUE(platform::RenderGlyph(light, code, &plain));
    ASSERT_LT(plain.advance * 8, full * 7) << "the face's own is narrow";
    ASSERT_NE(c->sprite, nullptr);
    EXPECT_EQ(c->sprite->GetWidth(), own.width);
    EXPECT_EQ(c->sprite->GetHeight(), own.height);
    EXPECT_EQ(c->originX, own.originX + (full - plain.advance + 1) / 2) << "in the middle of its cell";
    EXPECT_EQ(c->originY, platform::GlyphFontAscent(lineFont) - own.originY) << "on the line's baseline";
    for (int y = 0; y < own.height && y < c->sprite->GetHeight(); ++y)
        for (int x = 0; x < own.width && x < c->sprite->GetWidth(); ++x) {
            const uint32_t p = text->image->GetPixel(c->relX + x, c->relY + y);
            ASSERT_EQ(p ? static_cast<int>(p >> 26) + 1 : 0, own.levels[y * own.width + x]) << x << "," << y;
        }
}

// The text drawn as the player draws it (its outline or shadow first, then the glyphs, every glyph
// shown) onto a mid-gray frame, and the run of glyphs [from, from + count) read along the row where it
// is brightest: its white ink reaches the first cell's left edge and the last cell's right edge, and is
// broken nowhere by more than gap columns (the character gap).
inline void ExpectUnbrokenOnScreen(CString* text, size_t from, size_t count, int gap) {
    const std::vector<CChar*>& chars = text->Chars();
    ASSERT_LE(from + count, chars.size());
    for (CChar* c : chars)
        c->ShowNow();
    CMemorySurface frame;
    ASSERT_TRUE(frame.Create(1024, 400, SK_TEXTURE));
    frame.FillRect(0, 0, 1024, 400, 0xFF808080, DM_COPY, 256);
    text->Draw(&frame);
    const CChar* first = chars[from];
    const CChar* last = chars[from + count - 1];
    const int left = first->x, right = last->x + last->cellWidth;  // right: one past the last cell
    auto bright = [&frame](int x, int y) { return ((frame.GetPixel(x, y) >> 8) & 0xFF) >= 0xE0; };
    int row = -1, best = 0;
    for (int y = first->y; y < first->y + first->cellHeight; ++y) {
        int n = 0;
        for (int x = left; x < right; ++x)
            n += bright(x, y) ? 1 : 0;
        if (n > best) best = n, row = y;
    }
    ASSERT_GE(row, 0) << "no ink";
    std::string seen;
    int begin = right, end = left - 1, longest = 0, dark = 0;
    for (int x = left - 4; x < right + 4; ++x) {
        const bool on = bright(x, row);
        seen += on ? '#' : '.';
        if (x < left || x >= right) continue;
        if (on) {
            if (end >= begin) longest = std::max(longest, dark);
            begin = std::min(begin, x);
            end = x;
            dark = 0;
        } else {
            ++dark;
        }
    }
    SCOPED_TRACE(seen);
    EXPECT_EQ(begin, left) << "the first cell's left edge";
    EXPECT_EQ(end, right - 1) << "the last cell's right edge";
    EXPECT_LE(longest, gap) << "broken inside the run";
}

// Checks a text in every setting of the message tests: each face, at both message sizes (24 and 32),
// with no character gap and with a gap of 3. make sets them up and makes the text in the message
// style, check checks it, done releases it.
template <class Make, class Check, class Done>
void ForEachMessageSetting(const std::vector<std::string>& faces, Make make, Check check, Done done) {
    for (const std::string& face : faces) {
        for (int cell : {24, 32}) {
            for (int gap : {0, 3}) {
                SCOPED_TRACE(platform::ToUtf8(face) + " " + std::to_string(cell) + " " + std::to_string(gap));
                CString* text = make(face.c_str(), cell, gap);
                ASSERT_NE(text, nullptr);
                check(text, gap);
                done(text);
            }
        }
    }
}

}  // namespace glyphink
