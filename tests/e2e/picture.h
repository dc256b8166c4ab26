#pragma once
// The frames the player saves (F3): 24-bit bottom-up BMP files, read back by the tests; and pictures
// of that kind for the tests' games.

#include <cstdint>
#include <string>

namespace e2e {

// The colour (0x00RRGGBB) at (x, y) of a 24-bit bottom-up BMP file's bytes; 0xFFFFFFFF when outside.
uint32_t PixelOf(const std::string& bmp, int x, int y);
// The whole picture the file's header declares, once it is there; empty after timeoutMs.
std::string WaitForPicture(const std::string& path, int timeoutMs);
// A 24-bit BMP file's bytes: the left half red, the right half blue.
std::string SplitBmp(int width, int height);

}  // namespace e2e
