#pragma once
// Helpers of the picture tests: reading a CBitmap from bytes, its pixels by top-down coordinates, BMP
// files built field by field, and the PngSuite's .sng descriptions.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/bitmap.h"

namespace bitmaptest {

// ReadImage over a memory stream of the bytes.
int ReadBytes(CBitmap& bitmap, const std::string& bytes);

// How many kilobytes of memory ReadBytes touches at most on the bytes (its peak resident growth, in a
// child process so that no other test's peak is counted), and its result; -1 when the child fails.
long ReadBytesPeakKb(const std::string& bytes, int* result = nullptr);

// The pixel at column x of row y counted from the top, as 0xAARRGGBB; palette depths are looked up,
// depths without alpha give alpha 0xFF.
uint32_t Pixel(const CBitmap& bitmap, int x, int y);

// A BMP file put together field by field, so that tests can break any of them.
struct BmpSpec {
    int32_t width = 4;
    int32_t height = 3;
    uint16_t bitCount = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    // -1: stride x |height|
    int64_t sizeImage = -1;
    // -1: the real size of the file
    int64_t fileSizeField = -1;
    // entries written after the header; -1: clrUsed, or 1 << bitCount below 16 bits when that is 0
    int paletteEntries = -1;
    std::vector<uint32_t> masks;  // written after the palette when not empty
    // bytes of bits written; -1: stride x |height|
    int64_t bitsWritten = -1;
};
// Palette entry i is (i, 255 - i, i * 7) as B, G, R; pixel bytes follow Pattern().
std::string MakeBmp(const BmpSpec& spec);
// The byte the BMP builder writes at offset i of the bits.
uint8_t Pattern(uint64_t i);

// A PngSuite description: the picture's size and each pixel as 0xAARRGGBB at 8 bits a channel after
// the reader's transformations (16-bit samples cut to their high byte, grey widened to colour,
// transparency keys turned into alpha 0), and whether the result has an alpha channel.
struct SngImage {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<uint32_t> pixels;  // top-down
};
bool ParseSng(const std::string& text, SngImage& image, std::string& error);

}  // namespace bitmaptest
