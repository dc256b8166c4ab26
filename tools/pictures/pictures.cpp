#include "tools/pictures/pictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

uint32_t Rgb(int r, int g, int b, int a = 255) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

int Mix(int a, int b, int t, int range) {
    return a + (b - a) * t / range;
}

// Integer square root, so that every machine draws the same pixels.
int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Hills: a sum of two slow waves of integer periods, in pixels from the bottom.
int HillHeight(int x, int w) {
    const int a = (x * 7) % w, b = (x * 3) % w;
    const int ta = a < w / 2 ? a : w - a, tb = b < w / 2 ? b : w - b;
    return 60 + ta * 80 / w + tb * 60 / w;
}

uint32_t Dawn(int x, int y, int w, int h) {
    const int hill = HillHeight(x, w) * h / 600;
    if (y >= h - hill) return Rgb(30 + x * 20 / w, 40 + (h - y) * 30 / h, 45);
    const int sunX = w * 2 / 3, sunY = h / 2, r = h / 10;
    const int64_t d2 = int64_t(x - sunX) * (x - sunX) + int64_t(y - sunY) * (y - sunY);
    if (d2 < int64_t(r) * r) return Rgb(255, 240, 200);
    return Rgb(Mix(20, 250, y, h), Mix(40, 150, y, h), Mix(120, 90, y, h));
}

uint32_t Night(int x, int y, int w, int h) {
    const int moonX = w / 4, moonY = h / 4, r = h / 12;
    const int64_t d2 = int64_t(x - moonX) * (x - moonX) + int64_t(y - moonY) * (y - moonY);
    if (d2 < int64_t(r) * r) return Rgb(235, 235, 210);
    if (Hash(uint32_t(y * w + x)) % 700 == 0) return Rgb(255, 255, 255);
    return Rgb(Mix(25, 90, y, h), Mix(10, 40, y, h), Mix(70, 120, y, h));
}

// The figure: 0 inside, the distance outside its outline in quarter pixels (approximately).
uint32_t Guide(int x, int y, int w, int h) {
    const int cx = w / 2;
    const int headR = w / 5, headY = headR + h / 40;
    const int64_t dx = x - cx, dy = y - headY;
    const int64_t headDist = ISqrt(dx * dx + dy * dy) - headR;
    // The coat: a trapezoid from the neck to the bottom, wider at the bottom.
    const int top = headY + headR - 4;
    int64_t coatDist = 1 << 20;
    if (y >= top) {
        const int half = w / 6 + (y - top) * (w / 2 - w / 6 - 2) / std::max(1, h - top);
        coatDist = std::abs(int(dx)) - half;
    } else {
        coatDist = std::max<int64_t>(top - y, std::abs(int(dx)) - w / 6);
    }
    const int64_t dist = std::min(headDist, coatDist);
    if (dist >= 2) return 0;
    const int alpha = dist <= 0 ? 255 : dist == 1 ? 128 : 0;
    if (headDist < coatDist) {
        // Hair above the eyes, skin below.
        if (y < headY - headR / 4) return Rgb(70, 40, 30, alpha);
        return Rgb(240, 205, 180, alpha);
    }
    const int band = ((y - top) / 24) % 2;
    return Rgb(band ? 60 : 70, 90, band ? 170 : 180, alpha);
}

uint32_t Curtain(int x, int y, int w, int h) {
    const int v = 128 + 127 * (x + y) / std::max(1, w + h - 2);
    return Rgb(v, v, v);
}

// The choice item's sheet: three 16-pixel parts side by side (left end, middle tile, right end) of a
// dark blue panel with a light rim.
uint32_t Panel(int x, int y, int w, int h) {
    const bool rim = y < 2 || y >= h - 2 || x < 2 || x >= w - 2;
    if (rim) return Rgb(150, 180, 230);
    return Rgb(36, Mix(52, 70, y, h), Mix(104, 130, y, h));
}

}  // namespace

bool PicturePixel(const std::string& style, int x, int y, int w, int h, uint32_t* out) {
    if (w <= 0 || h <= 0) return false;
    if (style == "dawn")
        *out = Dawn(x, y, w, h);
    else if (style == "night")
        *out = Night(x, y, w, h);
    else if (style == "guide")
        *out = Guide(x, y, w, h);
    else if (style == "curtain")
        *out = Curtain(x, y, w, h);
    else if (style == "panel")
        *out = Panel(x, y, w, h);
    else
        return false;
    return true;
}

bool DrawPicture(const std::string& style, int w, int h, ani::Picture& out) {
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!PicturePixel(style, x, y, w, h, &out.pixels[size_t(y) * w + x])) return false;
    return true;
}

bool MaskValue(const std::string& style, int x, int y, int w, int h, uint8_t* out) {
    if (style != "radial" || w <= 0 || h <= 0) return false;
    const int64_t dx = x - w / 2, dy = y - h / 2;
    const int64_t max = ISqrt(int64_t(w / 2) * (w / 2) + int64_t(h / 2) * (h / 2));
    const int64_t d = ISqrt(dx * dx + dy * dy);
    // A swirl: a little of the angle (as the sign of the quadrant and a ramp) moves the order.
    const int64_t swirl =
        ((dx >= 0) == (dy >= 0) ? 1 : -1) * std::min<int64_t>(std::abs(dx), std::abs(dy)) / 16;
    *out = uint8_t(std::clamp<int64_t>(255 - (d + swirl) * 255 / std::max<int64_t>(1, max), 0, 255));
    return true;
}

bool DrawMask(const std::string& style, int w, int h, std::vector<uint8_t>& out) {
    out.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!MaskValue(style, x, y, w, h, &out[size_t(y) * w + x])) return false;
    return true;
}

}  // namespace pictures
