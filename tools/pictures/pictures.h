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
// the line does not fit inside the picture.
struct TextLine {
    std::string faceName, language;
    int cellHeight = 0;
    uint32_t colour = 0;
    int centreX = 0, top = 0;
    std::string text;
};
bool DrawText(const TextLine& line, ani::Picture& picture, std::string* error);

}  // namespace pictures
