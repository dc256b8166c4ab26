#pragma once
// How a glyph's picture stands in its cell, and how dashes, rules and frames of rules read when the text
// is drawn as the player draws it: for the tests of either edition.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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
// shown) onto a mid-gray frame.
inline void DrawAsThePlayerDoes(CString* text, CMemorySurface* frame) {
    for (CChar* c : text->Chars())
        c->ShowNow();
    ASSERT_TRUE(frame->Create(1024, 400, SK_TEXTURE));
    frame->FillRect(0, 0, 1024, 400, 0xFF808080, DM_COPY, 256);
    text->Draw(frame);
}

// Where the frame shows a glyph's white ink (over its outline's dark).
inline bool Bright(CMemorySurface& frame, int x, int y) {
    return ((frame.GetPixel(x, y) >> 8) & 0xFF) >= 0xE0;
}

// The text drawn as the player draws it, and the run of glyphs [from, from + count) read along the row
// where it is brightest: its white ink reaches the first cell's left edge and the last cell's right
// edge, and is broken nowhere by more than gap columns (the character gap).
inline void ExpectUnbrokenOnScreen(CString* text, size_t from, size_t count, int gap) {
    const std::vector<CChar*>& chars = text->Chars();
    ASSERT_LE(from + count, chars.size());
    CMemorySurface frame;
    DrawAsThePlayerDoes(text, &frame);
    const CChar* first = chars[from];
    const CChar* last = chars[from + count - 1];
    const int left = first->x, right = last->x + last->cellWidth;  // right: one past the last cell
    auto bright = [&frame](int x, int y) { return Bright(frame, x, y); };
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

// The sides of its cell that a box-drawing character's strokes reach, light and heavy alike; false for
// a character that is no such rule.
struct Arms {
    bool left, right, up, down;
};
inline bool BoxArms(unsigned long code, Arms* arms) {
    static const struct {
        unsigned long light, heavy;
        Arms arms;
    } kRules[] = {
        {0x2500, 0x2501, {true, true, false, false}}, {0x2502, 0x2503, {false, false, true, true}},
        {0x250C, 0x250F, {false, true, false, true}}, {0x2510, 0x2513, {true, false, false, true}},
        {0x2514, 0x2517, {false, true, true, false}}, {0x2518, 0x251B, {true, false, true, false}},
        {0x251C, 0x2523, {false, true, true, true}},  {0x2524, 0x252B, {true, false, true, true}},
        {0x252C, 0x2533, {true, true, false, true}},  {0x2534, 0x253B, {true, true, true, false}},
        {0x253C, 0x254B, {true, true, true, true}},
    };
    for (const auto& rule : kRules) {
        if (code == rule.light || code == rule.heavy) {
            *arms = rule.arms;
            return true;
        }
    }
    return false;
}

// The levels of c's picture along the frame's row y, by column of its cell (0 where it has none).
inline std::vector<int> CellRowLevels(const CString* text, const CChar* c, int y) {
    std::vector<int> levels(static_cast<size_t>(c->cellWidth), 0);
    if (!c->sprite) return levels;
    const int row = c->relY + y - c->drawY;
    if (row < c->relY || row >= c->relY + c->sprite->GetHeight()) return levels;
    for (int x = c->relX; x < c->relX + c->sprite->GetWidth(); ++x) {
        const int column = c->drawX + x - c->relX - c->x;
        if (column < 0 || column >= c->cellWidth) continue;
        const uint32_t p = text->image->GetPixel(x, row);
        levels[static_cast<size_t>(column)] = p ? static_cast<int>(p >> 26) + 1 : 0;
    }
    return levels;
}

// A frame of box-drawing rules (a text of lines of them, full-width spaces between) drawn as the player
// draws it closes: each stroke that reaches a side of its cell does so (and none reaches a side it
// has no stroke on), a horizontal stroke runs on straight from its edge to the middle of the cell and
// meets its neighbour's on the same rows, the character gap apart; each vertical stroke stands within a
// pixel of the middle of its cell and within half a pixel of the strokes above and below it.
inline void ExpectFrameCloses(CString* text, int gap) {
    CMemorySurface frame;
    DrawAsThePlayerDoes(text, &frame);
    const std::vector<CChar*>& chars = text->Chars();
    auto brightRows = [&frame](const CChar* c, int x) {
        std::vector<int> rows;
        for (int y = c->y; y < c->y + c->cellHeight; ++y)
            if (Bright(frame, x, y)) rows.push_back(y - c->y);
        return rows;
    };
    std::vector<double> stems;  // by column of the frame: the middle of its first vertical stroke in its cell
    size_t column = 0;
    int rules = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const CChar* c = chars[i];
        column = i > 0 && chars[i - 1]->y == c->y ? column + 1 : 0;
        Arms arms;
        if (!BoxArms(platform::CharToCodePoint(c->character, std::strlen(c->character)), &arms)) continue;
        ++rules;
        SCOPED_TRACE("glyph " + std::to_string(i) + " at " + std::to_string(c->x) + "," +
                     std::to_string(c->y));
        const int left = c->x, right = c->x + c->cellWidth - 1;
        const std::vector<int> leftRows = brightRows(c, left), rightRows = brightRows(c, right);
        EXPECT_EQ(!leftRows.empty(), arms.left) << "its stroke reaches its cell's left edge";
        EXPECT_EQ(!rightRows.empty(), arms.right) << "its stroke reaches its cell's right edge";
        if (arms.left && arms.right) {
            EXPECT_EQ(leftRows, rightRows) << "straight across";
        }
        for (bool toTheLeft : {true, false}) {
            const std::vector<int>& rows = toTheLeft ? leftRows : rightRows;
            if (!(toTheLeft ? arms.left : arms.right) || rows.empty()) continue;
            const int y = c->y + rows[rows.size() / 2];
            const int from = toTheLeft ? left : c->x + c->cellWidth / 2,
                      to = toTheLeft ? c->x + c->cellWidth / 2 - 1 : right;
            for (int x = from; x <= to; ++x)
                EXPECT_TRUE(Bright(frame, x, y)) << "the stroke runs on to the middle, broken at " << x;
        }
        if (arms.right && i + 1 < chars.size() && chars[i + 1]->y == c->y) {
            const CChar* next = chars[i + 1];
            Arms theirs;
            if (BoxArms(platform::CharToCodePoint(next->character, std::strlen(next->character)), &theirs) &&
                theirs.left) {
                EXPECT_EQ(next->x - (right + 1), gap);
                EXPECT_EQ(brightRows(next, next->x), rightRows) << "meets its neighbour's stroke";
            }
        }
        for (bool upper : {true, false}) {
            if (!(upper ? arms.up : arms.down)) continue;
            const int y = c->y + (upper ? c->cellHeight / 4 : c->cellHeight * 3 / 4);
            const std::vector<int> levels = CellRowLevels(text, c, y);
            double sum = 0, moment = 0;
            for (size_t x = 0; x < levels.size(); ++x) {
                sum += levels[x];
                moment += levels[x] * (static_cast<double>(x) + 0.5);
            }
            ASSERT_GT(sum, 0) << "no vertical stroke";
            int runs = 0;
            for (int x = left; x <= right; ++x)
                runs += Bright(frame, x, y) && (x == left || !Bright(frame, x - 1, y)) ? 1 : 0;
            EXPECT_EQ(runs, 1) << "one vertical stroke";
            const double middle = moment / sum;
            EXPECT_NEAR(middle, c->cellWidth / 2.0, 1.0) << "in the middle of its cell";
            if (stems.size() <= column) stems.resize(column + 1, -1);
            if (stems[column] < 0) stems[column] = middle;
            EXPECT_NEAR(middle, stems[column], 0.5) << "in line with the strokes above and below";
        }
    }
    EXPECT_GT(rules, 0);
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
