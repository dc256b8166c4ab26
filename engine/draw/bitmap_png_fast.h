#pragma once
// The PNG reader's fast path (bitmap_png_fast.cpp): 8-bit RGB or RGBA pictures without interlace or
// transparency chunk, read from the whole file in memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/draw/bitmap.h"

struct FastPngImage {
    uint32_t width = 0, height = 0;
    int channels = 0;         // 3 or 4
    size_t stride = 0;        // bytes a DIB row, padded to 32 bits
    size_t imageSize = 0;     // the bits' block, as the libpng reader sizes it
    uint8_t* bits = nullptr;  // bottom-up B, G, R(, A) rows, new[]; padding not yet cleared
};

// The caller's block for the whole file, this thread's, kept between pictures; Release gives it back
// when it grew beyond a background's size.
std::vector<uint8_t>& FastPngFileBlock();
void ReleaseFastPngFileBlock();

// 1 with the picture in image; 0 when the file is not of that kind or not whole and right, for the
// libpng reader to read (image then holds nothing).
int ReadFastPng(const uint8_t* data, size_t size, FastPngImage* image);
