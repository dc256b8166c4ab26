#pragma once
// Pictures drawn by formula, so that a test can compute any pixel of what the demo shows:
//   "dawn"    a sky from deep blue to orange over dark hills, with a pale sun
//   "night"   a violet night sky with a moon and a field of stars
//   "guide"   a standing figure (head, hair, coat) on transparency, its edge a two-pixel alpha ramp
//   "curtain" a soft grey tile for the curtain transition
//   "panel"   a dark blue panel with a light rim (the choice items' sheet)
//   "star"    a gold five-pointed star with an orange rim on transparency, hard-edged
//   "spark"   sparkles in square cells as high as the picture: four thin arms round a white core,
//             shorter in each next cell, on transparency, hard-edged
//   "message-icons"  the message window's icons, one square cell a row, a third of the height
//             high: rows 0 and 1 the waiting mark (a light triangle pointing down), row 2 the pause dot
//   "pointer" mouse pointers in square cells as high as the picture: an arrow whose tip is the cell's
//             top left pixel, white and then gold with a dark outline, on transparency, hard-edged
//   "bar"     the interface bars' strip: dark blue with a light rim along its top
//   "title-strip"  a menu's title strip: dark navy with a light rim along its bottom
//   "bar-column"  the save bar's column: dark blue with a light rim along its left edge
//   "arrow-buttons"  two button faces side by side, each half the width: an arrow up, an arrow down
//   "scroll-bar"  the scroll bar's pieces, 120 x 30: the track's caps and middle (x 0..49, rows of 10),
//             the thumb's (x 50..79) and an arrow button's highlight (x 80..119)
//   "radio"   radio buttons in square cells as high as the picture: 0 chosen (a ring round a gold
//             dot), 1 not chosen (the ring)
//   "slider"  a slider's knob (x 0..15) and the arrows of a slider the keys move (x 16..27 left,
//             28..39 right), as high as the picture
//   "config-buttons"  button faces a third of the width each: a triangle left, a triangle right, a
//             key cap
//   "bar-buttons"  the bar buttons in square cells as high as the picture, each an opaque rounded
//             face with one glyph: 0 pinned, 1 not pinned, 2 hide, 3 voice, 4 back, 5 backlog,
//             6 auto, 7 skip, 8 next choice, 9 save, 10 load, 11 settings, 12 title, 13 quit, 14 close,
//             15 previous track, 16 play, 17 next track, 18 stop, and the galleries' tabs: 19 pictures,
//             20 music, 21 scenes, 22 events
//   "exit"    the exit picture: a dusk panel with a pale crescent
//   "chip"    the help chip's frame: a dark navy square with a light two-pixel rim, even throughout
//             so that its nine parts (corners, edges, middle) tile without seams
//   "digits"  seven-segment digits, ten cells a row and three rows: 0..9 in white, 0..9 in gold, and
//             an "A" in the first cell of the last row, on transparency (the save panels' numbers)
//   "check-buttons"  framed square cells as high as the picture: a ring (yes), a cross (no), an empty
//             box and a ticked box (the confirmation window's buttons)
//   "backlog" the backlog's sheet in bands: two rows of a light line (the entries' top edge), eight
//             of black at about half strength (the tile that darkens the scene behind the entries),
//             two more of the line (the bottom edge), then the voice mark, a gold note in a square
//             cell at the left as high as the rest of the picture, on transparency
//   "clear"   transparency throughout (a picture that a game must have and never shows)
//   "desktop" a plain desktop filled by a memo window: a blue title bar (0..21), a grey menu bar
//             (22..39), a white page with a few lines of made-up words, its lines 18 pixels high from
//             y 41 and from x 3, a scroll bar at the right and a grey task bar along the bottom 30 rows;
//             never pure black
// and masks (one byte a pixel, the order in which a transition turns the pixels):
//   "radial"  the centre first, the corners last, with a slight swirl

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ani/ani_writer.h"

namespace pictures {

// 0xAARRGGBB of a pixel of a w x h picture of the style; false for an unknown style.
bool PicturePixel(const std::string& style, int x, int y, int w, int h, uint32_t* out);
bool DrawPicture(const std::string& style, int w, int h, ani::Picture& out);
// The mask value of a pixel; false for an unknown style.
bool MaskValue(const std::string& style, int x, int y, int w, int h, uint8_t* out);
bool DrawMask(const std::string& style, int w, int h, std::vector<uint8_t>& out);

// One line of text drawn onto a picture through the player's own font layer: a UTF-8 text in the face
// the game would name (faceName, language as platform::GetGlyphFont takes them), cellHeight pixels
// high, in colour (0xRRGGBB) blended by the glyphs' levels, centred on centreX with its cell's top at
// top. False, with the reason, when the text is not UTF-8, no face can draw one of its characters, or
// the line does not fit inside the picture. With fromLeft the line begins at centreX instead.
struct TextLine {
    std::string faceName, language;
    int cellHeight = 0;
    uint32_t colour = 0;
    int centreX = 0, top = 0;
    std::string text;
    bool fromLeft = false;
};
bool DrawText(const TextLine& line, ani::Picture& picture, std::string* error);

// Pictures that carry words (captions, headings, questions), described in a text file of
// tab-separated lines, UTF-8; blank lines and lines that begin with "#" are comments:
//   font    FACE                         the face of the lines after it (as the game names it)
//   picture NAME STYLE WIDTH HEIGHT [ROWS]
//                                        a picture of the style; with ROWS, the style drawn ROWS
//                                        times one under the other, each WIDTH x HEIGHT / ROWS
//   centre  SIZE RRGGBB X Y TEXT         a line on the last picture, centred on X, its cell's top at Y
//   left    SIZE RRGGBB X Y TEXT         a line that begins at X
//   groove  X Y WIDTH                    a slider's track on the last picture: a sunken line WIDTH
//                                        long from X, centred on row Y
struct Captioned {
    struct Groove {
        int x = 0, y = 0, width = 0;
    };
    std::string name, style;
    int width = 0, height = 0, rows = 1;
    std::vector<TextLine> lines;
    std::vector<Groove> grooves;
};
// The pictures of such a file, the lines in the language given; false with "line N: reason".
bool ParseCaptioned(const std::string& source, const std::string& language, std::vector<Captioned>& out,
                    std::string* error);
// One of them drawn; false with the reason when its style is unknown or a line cannot be drawn.
bool DrawCaptioned(const Captioned& picture, ani::Picture& out, std::string* error);

}  // namespace pictures
