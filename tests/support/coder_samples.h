#pragma once
// Sample data for the storage coders' tests and benchmarks: noise, text and a picture, each
// reproducible. Header only, with no test framework, so that benchmarks and fuzz seeds can use it.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace coder_samples {

inline std::vector<uint8_t> Noise(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(length);
    for (auto& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

// Words of a small vocabulary with spaces, punctuation and line breaks.
inline std::vector<uint8_t> Text(size_t length, uint32_t seed) {
    static const char* const words[] = {"the",   "garden", "was",  "quiet", "when",   "she",   "opened",
                                        "door",  "and",    "rain", "began", "again",  "of",    "letters",
                                        "night", "train",  "a",    "in",    "window", "light", "said"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length) {
        text += words[random() % (sizeof words / sizeof words[0])];
        const uint32_t r = random() % 16;
        text += r == 0 ? ".\n" : r == 1 ? ", " : " ";
    }
    return std::vector<uint8_t>(text.begin(), text.begin() + length);
}

// A 32-bit picture: a gradient sky, a flat ground and a few flat boxes, little-endian BGRA.
inline std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> data(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t c;
            if (y < height / 2)
                c = 0xFF000000u | ((y * 255 / height) << 16) | ((x * 255 / width) << 8) | 0xC0;
            else
                c = 0xFF406020u;
            if ((x / 100 + y / 75) % 5 == 0) c = 0xFFE0E0E0u;
            uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    }
    return data;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace coder_samples
