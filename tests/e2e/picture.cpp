/*
 * Reads and makes 24-bit BMP files as plain byte strings, with every header field taken from or
 * put at its fixed offset in little-endian order. A picture goes from the polling read to the
 * pixel lookup unchanged, so the lookup relies on the header alone.
 */
#include "tests/e2e/picture.h"

#include <chrono>
#include <thread>

#include "platform/file.h"
#include "tests/support/test_support.h"

namespace e2e {

uint32_t PixelOf(const std::string& bmp, int x, int y) {
    if (bmp.size() < 54) return 0xFFFFFFFFu;
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bmp[at + i]);
        return v;
    };
    const int width = static_cast<int>(get32(18)), height = static_cast<int>(get32(22));
    // Each row is padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    // The rows are stored from the bottom up, so y = 0 is the last one. In a 320x240 picture the
    // stride is 960 and (0, 0) lies at 54 + 239 * 960 = 229494. Nothing is read there before the
    // range check below.
    const size_t at = get32(10) + static_cast<size_t>((height - 1 - y) * stride + x * 3);
    if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bmp.size()) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16);
}

std::string WaitForPicture(const std::string& path, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::FileExists(path)) {
            const std::string bytes = testsupport::ReadFile(path);
            // The file can appear before all of it is written, so its length is held against the
            // size declared in bytes 2 to 5.
            if (bytes.size() >= 54) {
                uint32_t declared = 0;
                for (int i = 5; i >= 2; --i)
                    declared = (declared << 8) | static_cast<uint8_t>(bytes[i]);
                if (bytes.size() >= declared) return bytes;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

std::string SplitBmp(int width, int height) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(stride * height);
    std::string out(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40);
    put32(18, static_cast<uint32_t>(width)), put32(22, static_cast<uint32_t>(height));
    out[26] = 1, out[28] = 24;
    // The buffer starts as zeros, so one byte makes a pixel's colour: offset 2 is red, offset 0
    // blue. An odd width gives the extra column to blue: of 5 columns, 2 are red.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[54 + y * stride + x * 3 + (x < width / 2 ? 2 : 0)] = '\xFF';
    return out;
}

}  // namespace e2e
