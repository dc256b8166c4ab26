#pragma once
// Writing .ani animations and their sheet pictures for the tests and the demo: an animation from a
// readable description, sheets as BMP or PNG pictures, both into a pack archive; and deliberately
// broken .ani files for the loader's negative tests. Dumping goes through the engine's own reader, so
// what the tool shows is what the game sees.
//
// Description (one item a line, '#' starts a comment):
//   sheet NAME                 member name of the sheet picture (at most 31 bytes)
//   sprite X Y W H AX AY       the next sprite (numbered from 0): rectangle and anchor
//   anime                      starts the next animation (numbered from 0)
//   frame SPRITE TICKS         the next frame of the current animation

#include <cstdint>
#include <string>
#include <vector>

namespace ani {

struct Sprite {
    int32_t x = 0, y = 0, width = 0, height = 0, anchorX = 0, anchorY = 0;
    int32_t spare = 0;  // the seventh word, which the game does not read
};

struct Frame {
    int32_t sprite = 0;
    int32_t ticks = 0;
};

struct Anime {
    std::string sheet;
    std::vector<Sprite> sprites;
    std::vector<std::vector<Frame>> animations;
};

// Ways to break an .ani on purpose.
enum Fault {
    FAULT_NONE,
    FAULT_BAD_MAGIC,              // "ANJ\0"
    FAULT_MAGIC_NO_ZERO,          // "ANI" followed by 'X' instead of the zero byte
    FAULT_TRUNCATED,              // the last byte is missing
    FAULT_HEADER_ONLY,            // only the first 40 bytes
    FAULT_SPRITE_COUNT,           // S one larger than the records written
    FAULT_ANIME_COUNT,            // A one larger than the timelines written
    FAULT_NEGATIVE_COUNT,         // S = -1
    FAULT_HUGE_COUNTS,            // S and A 0x7FFFFFFF
    FAULT_FRAME_COUNT,            // the last non-empty timeline claims one frame more than it has
    FAULT_SPRITE_INDEX,           // the first frame shows sprite S (one past the last)
    FAULT_NEGATIVE_SPRITE_INDEX,  // the first frame shows sprite -1
    FAULT_UNTERMINATED_SHEET,     // the sheet name fills all 32 bytes (the name padded with '_')
    FAULT_HUGE_TICKS,             // the first frame shows for 0x7FFFFFFF ticks
};

// The bytes of an .ani. False (and a one-line reason) when the sheet name is longer than 31 bytes.
bool BuildAni(const Anime& anime, Fault fault, std::vector<uint8_t>& out, std::string* error);

// Parses a description; false with a reason naming the line.
bool ParseDescription(const std::string& text, Anime& out, std::string* error);

// A picture of 0xAARRGGBB pixels, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A bottom-up BMP of 24 bits (the alpha is dropped; the game takes pure black as transparent).
std::vector<uint8_t> EncodeBmp(const Picture& picture);
// An 8-bit RGBA PNG (the alpha is kept).
bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string* error);
// A grid sheet: cols x rows cells of cellWidth x cellHeight, each filled with a colour of its own,
// opaque (alpha 255, never pure black).
Picture GridSheet(int cols, int rows, int cellWidth, int cellHeight);

// One line per item as the engine's reader sees the .ani: the header, each sprite, each animation
// with its frame count and total ticks. False with the reader's refusal.
bool DumpAni(const std::vector<uint8_t>& bytes, std::vector<std::string>& lines, std::string* error);

// The command's operations on host paths. Each fails with a one-line reason.
bool BuildFromDescription(const std::string& description, const std::string& output, std::string* error);
// Each description becomes member "<its name without extension>.ani"; its sheet is read from the file
// named like the sheet beside the description. The members go into a stored pack archive.
bool PackDescriptions(const std::string& archive, const std::vector<std::string>& descriptions,
                      std::string* error);
// A grid sheet written as .bmp or .png (by the output's extension).
bool WriteGridSheet(const std::string& output, int cols, int rows, int cellWidth, int cellHeight,
                    std::string* error);

}  // namespace ani
