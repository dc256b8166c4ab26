#include "tools/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/fonts.h"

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

// Whether a point (in half pixels from the centre) lies inside a five-pointed star of outer radius
// outer (in half pixels), its first point straight up: an even-odd test against its ten corners, which
// alternate between the outer radius and 0.382 of it.
bool InStar(int64_t px, int64_t py, int64_t outer) {
    // Cosines and sines in thousandths of the corners' angles, from straight up clockwise by 36 degrees.
    static const int kCos[10] = {0, 588, 951, 951, 588, 0, -588, -951, -951, -588};
    static const int kSin[10] = {-1000, -809, -309, 309, 809, 1000, 809, 309, -309, -809};
    int64_t cx[10], cy[10];
    for (int k = 0; k < 10; ++k) {
        const int64_t r = k % 2 ? outer * 382 / 1000 : outer;
        cx[k] = r * kCos[k] / 1000;
        cy[k] = r * kSin[k] / 1000;
    }
    bool inside = false;
    for (int k = 0, j = 9; k < 10; j = k++) {
        if ((cy[k] > py) == (cy[j] > py)) continue;
        // The edge crosses the point's row: left or right of the point.
        const int64_t t = (cx[j] - cx[k]) * (py - cy[k]) - (px - cx[k]) * (cy[j] - cy[k]);
        if ((cy[j] > cy[k]) == (t > 0)) inside = !inside;
    }
    return inside;
}

// A gold five-pointed star with an orange rim, centred in the picture, on transparency (its edge is
// hard, so that a BMP of it, where pure black is transparent, has the same outline).
uint32_t Star(int x, int y, int w, int h) {
    const int64_t outer = 2 * (std::min(w, h) / 2 - 1);
    if (outer <= 0) return 0;
    // The points reach 0.809 of the radius downward: the star is lowered to sit in the middle.
    const int64_t px = 2 * x + 1 - w, py = 2 * y + 1 - h - outer * 95 / 1000;
    if (!InStar(px, py, outer)) return 0;
    if (!InStar(px, py, outer - 6)) return Rgb(230, 130, 20);
    const int64_t d = ISqrt(px * px + py * py);
    const int t = int(std::min<int64_t>(d, outer));
    return Rgb(255, Mix(250, 200, t, int(outer)), Mix(190, 50, t, int(outer)));
}

// The message window's icons, in square cells a third of the picture's height high, each a light mark
// with a dark outline on transparency: rows 0 and 1 the waiting mark (a triangle pointing down, the
// same for a new text and for one read before), row 2 the pause mark (a dot).
uint32_t MessageIcons(int x, int y, int w, int h) {
    const int side = std::min(w, h / 3);
    if (side < 8 || x >= side || y >= 3 * side) return 0;
    const int row = y / side;
    const int64_t px = 2 * x + 1, py = 2 * (y % side) + 1;  // half pixels in the cell
    const int64_t s = 2 * side;
    const uint32_t light = Rgb(255, 235, 150), outline = Rgb(20, 30, 60);
    if (row <= 1) {
        const int64_t top = s / 4, bottom = s * 3 / 4, centre = s / 2, half = s * 5 / 16;
        // The triangle: its half width shrinks from the top edge to the tip.
        auto inside = [&](int64_t qx, int64_t qy) {
            if (qy < top || qy > bottom) return false;
            return std::abs(qx - centre) <= half * (bottom - qy) / (bottom - top);
        };
        if (inside(px, py)) return light;
        // The outline: the pixels next to the triangle.
        for (int dy = -2; dy <= 2; dy += 2)
            for (int dx = -2; dx <= 2; dx += 2)
                if (inside(px + dx, py + dy)) return outline;
        return 0;
    }
    const int64_t dx = px - s / 2, dy = py - s / 2, d2 = dx * dx + dy * dy;
    if (d2 <= (s / 5) * (s / 5)) return light;
    if (d2 <= (s / 5 + 3) * (s / 5 + 3)) return outline;
    return 0;
}

// Mouse pointers in square cells as high as the picture, side by side: an arrow whose tip is the
// cell's top left pixel (the hot spot), light with a dark outline, white in the first cell and gold in
// the next, on transparency with a hard edge (a BMP of it keeps the outline).
uint32_t Pointer(int x, int y, int w, int h) {
    const int side = h;
    if (side < 8 || x >= w / side * side) return 0;
    const int cell = x / side;
    const int cx = x % side;
    // The arrow: a wedge from the tip down to three quarters of the cell, then a stem to the bottom.
    auto inside = [&](int qx, int qy) {
        if (qx < 0 || qy < 0 || qy >= side) return false;
        const int head = side * 3 / 4;
        if (qy < head) return qx <= qy * 2 / 3;
        return qx >= qy - head && qx <= qy - head + side / 4;
    };
    const uint32_t fill = cell == 0 ? Rgb(255, 255, 255) : Rgb(255, 215, 90);
    const uint32_t outline = Rgb(25, 25, 35);
    if (!inside(cx, y)) return 0;
    // The rim: a pixel of the arrow beside one outside it, or on the cell's top or left edge.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!inside(cx + dx, y + dy) && cx + dx >= 0 && y + dy >= 0) return outline;
    return cx == 0 || y == 0 ? outline : fill;
}

// Sparkles in square cells as high as the picture, side by side: four thin pointed arms around a
// white core, the arms shorter in each next cell (the pulse of an animation), on transparency with a
// hard edge (a BMP of it keeps the outline).
uint32_t Spark(int x, int y, int w, int h) {
    const int side = h;
    if (side < 4 || x >= w / side * side) return 0;
    const int cell = x / side, cells = w / side;
    const int64_t s = 2 * side;
    const int64_t dx = std::abs(2 * (x % side) + 1 - side), dy = std::abs(2 * y + 1 - side);
    const int64_t arm = (s / 2 - 3) * (cells + 1 - cell) / (cells + 1);
    if (dx + dy <= s / 6) return Rgb(255, 255, 235);
    if (std::max(dx, dy) <= arm && dx * dy <= arm) return Rgb(255, 225, 130);
    return 0;
}

// The bars' strip: dark blue, with a light rim along its top two rows.
uint32_t Bar(int x, int y, int w, int h) {
    if (y < 2) return Rgb(130, 160, 220);
    return Rgb(18, 28 + y * 20 / h, 60 + y * 30 / h);
}

// A menu's title strip: dark navy, lighter toward its bottom, with a light rim along its bottom two
// rows.
uint32_t TitleStrip(int x, int y, int w, int h) {
    if (y >= h - 2) return Rgb(130, 160, 220);
    return Rgb(14, 22 + y * 16 / h, 52 + y * 30 / h - x * 12 / w);
}

// The glyph of a bar button, light on the button's face; u, v run over the cell's inner square
// 0 .. 63 (its centre 32, 32).
bool BarGlyph(int cell, int u, int v) {
    const int du = std::abs(u - 32), dv = std::abs(v - 32);
    const auto right = [&](int at) { return u >= at && u < at + 20 && dv <= (at + 20 - u) * 3 / 5; };
    const auto left = [&](int at) { return u >= at && u < at + 20 && dv <= (u - at) * 3 / 5; };
    switch (cell) {
        case 0:  // pinned: a disc
            return du * du + dv * dv <= 14 * 14;
        case 1:  // not pinned: a ring
            return du * du + dv * dv <= 14 * 14 && du * du + dv * dv >= 9 * 9;
        case 2:  // hide the window: a window's outline
            return du <= 20 && dv <= 14 && (du >= 17 || dv >= 11);
        case 3:  // the voice: a speaker
            return (u >= 14 && u < 24 && dv <= 6) || (u >= 24 && u < 36 && dv <= (u - 18));
        case 4:  // back to the choice: a triangle pointing left
            return left(20);
        case 5:  // the backlog: three lines
            return du <= 18 && (dv <= 2 || std::abs(dv - 10) <= 2);
        case 6:  // auto: a triangle pointing right
            return right(24);
        case 7:  // skip: two triangles
            return right(14) || right(32);
        case 8:  // on to the next choice: a triangle and a bar
            return right(16) || (u >= 40 && u < 46 && dv <= 12);
        case 9:  // save: an arrow down onto a line
            return (du <= 4 && v >= 14 && v < 36) || (v >= 30 && v < 44 && du <= (44 - v)) ||
                   (v >= 48 && v < 52 && du <= 16);
        case 10:  // load: an arrow up from a line
            return (du <= 4 && v >= 28 && v < 50) || (v >= 18 && v < 32 && du <= (v - 18)) ||
                   (v >= 12 && v < 16 && du <= 16);
        case 11:  // the settings: a cross
            return (du <= 4 && dv <= 18) || (dv <= 4 && du <= 18);
        case 12:  // the title: a house
            return (v >= 32 && v < 50 && du <= 13) || (v >= 14 && v < 32 && du <= (v - 14));
        case 13:  // quit: a diagonal cross
            return du <= 16 && dv <= 16 && std::abs(du - dv) <= 4;
        case 14:  // close: an arrow back
            return (dv <= 3 && u >= 18 && u < 48) || (u >= 14 && u < 28 && dv <= (u - 14));
        case 15:  // the previous track: a bar and a triangle pointing left
            return left(24) || (u >= 16 && u < 22 && dv <= 12);
        case 16:  // play: a triangle pointing right
            return right(22);
        case 17:  // the next track: a triangle pointing right and a bar
            return right(20) || (u >= 42 && u < 48 && dv <= 12);
        case 18:  // stop: a square
            return du <= 11 && dv <= 11;
        case 19:  // the picture gallery: a frame with a hill
            return du <= 18 && dv <= 13 && (du >= 15 || dv >= 10 || (v > 32 && du + (44 - v) <= 12));
        case 20:  // the music gallery: a note
            return (u >= 34 && u < 38 && v >= 14 && v < 44) || (u >= 38 && u < 46 && v >= 14 && v < 19) ||
                   ((u - 29) * (u - 29) + (v - 44) * (v - 44) <= 7 * 7);
        case 21:  // the scene gallery: a clapperboard
            return (du <= 17 && v >= 26 && v < 48 && (du >= 14 || v >= 44 || v < 30)) ||
                   (du <= 17 && v >= 16 && v < 22 && (u / 6) % 2 == 0);
        default:  // the event gallery: a star of four points
            return du + dv * 3 <= 20 || dv + du * 3 <= 20;
    }
}

// Bar buttons in square cells as high as the picture: an opaque rounded face with a light rim and
// one glyph a cell (the cell's index above), so that every pixel of a cell can be hit.
uint32_t BarButtons(int x, int y, int w, int h) {
    const int side = h;
    if (side < 8 || x >= w / side * side) return 0;
    const int cell = x / side, cx = x % side;
    const int corner = side / 6;
    const int ex = std::max(0, std::max(corner - cx, cx - (side - 1 - corner)));
    const int ey = std::max(0, std::max(corner - y, y - (side - 1 - corner)));
    if (ex * ex + ey * ey > corner * corner) return 0;
    if (cx < 2 || y < 2 || cx >= side - 2 || y >= side - 2) return Rgb(150, 180, 235);
    if (BarGlyph(cell, cx * 64 / side, y * 64 / side)) return Rgb(240, 240, 250);
    return Rgb(40, 60 + y * 30 / side, 115);
}

// Whether a point lies inside a w x h box whose corners are rounded by r.
bool InRounded(int x, int y, int w, int h, int r) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const int ex = std::max(0, std::max(r - x, x - (w - 1 - r)));
    const int ey = std::max(0, std::max(r - y, y - (h - 1 - r)));
    return ex * ex + ey * ey <= r * r;
}

// A button's face in a cell: rounded, a light rim, a dark blue middle; 0 outside it.
uint32_t Face(int x, int y, int w, int h) {
    const int r = std::max(2, std::min(w, h) / 6);
    if (!InRounded(x, y, w, h, r)) return 0;
    if (!InRounded(x - 2, y - 2, w - 4, h - 4, std::max(1, r - 2))) return Rgb(150, 180, 235);
    return Rgb(40, 60 + y * 30 / std::max(1, h), 115);
}

// The save bar's arrow buttons, cells half the picture wide: 0 an arrow up, 1 an arrow down, each a
// light triangle on a button's face.
uint32_t ArrowButtons(int x, int y, int w, int h) {
    const int cw = w / 2;
    if (cw < 8 || x >= 2 * cw) return 0;
    const int cell = x / cw, cx = x % cw;
    const uint32_t face = Face(cx, y, cw, h);
    if (!face) return 0;
    // The triangle: its point a third of the way down (up arrow) or up (down arrow).
    const int v = cell == 0 ? y : h - 1 - y;
    const int top = h / 4, bottom = h * 3 / 4, half = std::abs(2 * cx + 1 - cw);
    if (v >= top && v < bottom && half <= (v - top) * 2 * (cw / 3) / std::max(1, bottom - top))
        return Rgb(240, 240, 250);
    return face;
}

// The save bar's column: dark blue with a light rim along its left edge.
uint32_t BarColumn(int x, int y, int w, int h) {
    if (x < 2) return Rgb(130, 160, 220);
    return Rgb(18, 28 + x * 20 / w, 60 + y * 20 / std::max(1, h));
}

// The scroll bar's pieces, in one sheet 30 pixels high: x 0..49 the track (a column whose right 30
// pixels are a sunken groove), in three rows of 10 (top cap, middle, bottom cap); x 50..79 the thumb
// (a light raised bar with grip lines), in the same three rows; x 80..119 the highlight of an arrow
// button (a light rounded box, drawn blended).
uint32_t ScrollBarPieces(int x, int y, int w, int h) {
    if (h != 30 || w < 120) return 0;
    const int row = y / 10, v = y % 10;
    if (x < 50) {
        if (x < 2) return Rgb(130, 160, 220);
        if (x < 20) return Rgb(18, 28 + x, 66);
        // The groove, rounded at its ends.
        const int gx = x - 20, gy = row == 0 ? v : row == 2 ? 9 - v : 5;
        const bool cap = row != 1 && gy < 4 && std::abs(2 * gx - 29) > 29 - 2 * (4 - gy) * 3;
        if (cap) return Rgb(18, 44, 66);
        const bool rim = gx < 2 || gx >= 28 || (row == 0 && v < 2) || (row == 2 && v >= 8);
        return rim ? Rgb(70, 95, 150) : Rgb(8, 14, 34);
    }
    if (x < 80) {
        const int tx = x - 50, ty = row == 0 ? v : row == 2 ? 9 - v : 5;
        if (tx < 2 || tx >= 28) return 0;
        if (row != 1 && ty < 2) return ty == 1 && tx >= 4 && tx < 26 ? Rgb(150, 180, 235) : 0;
        const bool rim = tx < 4 || tx >= 26 || (row != 1 && ty < 3);
        if (rim) return Rgb(150, 180, 235);
        if (row == 1 && v % 5 == 2 && tx >= 9 && tx < 21) return Rgb(60, 85, 140);  // grip lines
        return Rgb(90, 120, 190);
    }
    if (x < 120) return InRounded(x - 80, y, 40, 30, 5) ? Rgb(210, 225, 255) : 0;
    return 0;
}

// The settings' radio buttons, square cells as high as the picture: 0 chosen (a light ring round a
// gold dot), 1 not chosen (the ring alone).
uint32_t Radio(int x, int y, int w, int h) {
    const int side = h;
    if (side < 8 || x >= w / side * side) return 0;
    const int cell = x / side, cx = x % side;
    const int64_t dx = 2 * cx + 1 - side, dy = 2 * y + 1 - side, d2 = dx * dx + dy * dy;
    const int64_t r = side - 1;
    if (d2 > r * r) return 0;
    if (d2 > (r - 4) * (r - 4)) return Rgb(150, 180, 235);
    if (cell == 0 && d2 <= (r / 2) * (r / 2)) return Rgb(255, 210, 90);
    return Rgb(16, 24, 54);
}

// The settings' slider pieces, as high as the picture: x 0..15 the knob (a light upright bar with a
// groove down its middle), x 16..27 and 28..39 the arrows of a slider that the keys move (pointing
// left and right), on transparency.
uint32_t SliderPieces(int x, int y, int w, int h) {
    if (w < 40 || h < 12) return 0;
    if (x < 16) {
        if (!InRounded(x, y, 16, h, 4)) return 0;
        if (x < 2 || x >= 14 || y < 2 || y >= h - 2) return Rgb(40, 60, 110);
        if (x == 7 || x == 8) return Rgb(150, 170, 215);
        return Rgb(235, 240, 250);
    }
    if (x >= 40) return 0;
    const int ax = x < 28 ? x - 16 : 39 - x;  // 0 at the point
    const int dy = std::abs(2 * y + 1 - h);
    return dy <= ax * 2 && ax < 10 ? Rgb(255, 220, 120) : 0;
}

// The settings' small buttons, cells a third of the picture wide: 0 a triangle pointing left (the
// previous one), 1 pointing right (the next one), 2 a key cap (assign a key or a button), each on a
// button's face.
uint32_t ConfigButtons(int x, int y, int w, int h) {
    const int cw = w / 3;
    if (cw < 8 || x >= 3 * cw) return 0;
    const int cell = x / cw, cx = x % cw;
    const uint32_t face = Face(cx, y, cw, h);
    if (!face) return 0;
    const uint32_t mark = Rgb(240, 240, 250);
    const int dy = std::abs(2 * y + 1 - h);
    if (cell < 2) {
        const int ax = (cell == 0 ? cx : cw - 1 - cx) - cw * 3 / 10;  // 0 at the point
        return ax >= 0 && ax < cw * 2 / 5 && dy <= ax * 2 ? mark : face;
    }
    // A key cap: a light outline with a shorter bar inside.
    const int kx = cx - cw / 4, ky = y - h / 4, kw = cw / 2, kh = h / 2;
    if (kx < 0 || ky < 0 || kx >= kw || ky >= kh) return face;
    if (kx < 2 || ky < 2 || kx >= kw - 2 || ky >= kh - 2) return mark;
    return ky == kh - 5 && kx >= 4 && kx < kw - 4 ? mark : face;
}

// The exit picture: a dusk panel with a pale crescent and a light rim.
uint32_t Exit(int x, int y, int w, int h) {
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 190, 230);
    const int cx = w / 5, cy = h / 2, r = h / 3;
    const int64_t d1 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
    const int64_t d2 =
        int64_t(x - cx - r / 2) * (x - cx - r / 2) + int64_t(y - cy + r / 4) * (y - cy + r / 4);
    if (d1 < int64_t(r) * r && d2 >= int64_t(r) * r) return Rgb(250, 240, 200);
    return Rgb(Mix(60, 20, y, h), Mix(40, 20, y, h), Mix(110, 60, y, h));
}

// The help chip's frame: a light rim round a dark navy middle, the same in every row and column inside
// the rim, so that the edges and the middle repeat without seams.
uint32_t Chip(int x, int y, int w, int h) {
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(150, 180, 235);
    return Rgb(12, 20, 52);
}

// The seven segments of a digit cell (a top, b top right, c bottom right, d bottom, e bottom left,
// f top left, g middle) lit for each digit, and for the auto slots' mark, an "A".
const uint8_t kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x77};

bool OnSegment(int segments, int x, int y, int w, int h) {
    const int t = std::max(1, w / 5), mid = h / 2;
    const bool left = x < t, right = x >= w - t, top = y < t, bottom = y >= h - t;
    const bool middle = y >= mid - t / 2 && y < mid - t / 2 + t;
    const bool upper = y < mid, lower = y >= mid;
    return ((segments & 0x01) && top) || ((segments & 0x02) && right && upper) ||
           ((segments & 0x04) && right && lower) || ((segments & 0x08) && bottom) ||
           ((segments & 0x10) && left && lower) || ((segments & 0x20) && left && upper) ||
           ((segments & 0x40) && middle);
}

// Digits of seven segments in cells a tenth of the width and a third of the height wide and high:
// row 0 the ten digits in white, row 1 in gold, row 2 the mark of the auto slots in its first cell.
uint32_t Digits(int x, int y, int w, int h) {
    const int cw = w / 10, ch = h / 3;
    if (cw < 4 || ch < 6 || x >= 10 * cw || y >= 3 * ch) return 0;
    const int cell = x / cw, row = y / ch;
    const int px = x % cw - 1, py = y % ch - 1, iw = cw - 2, ih = ch - 2;  // a pixel of margin
    if (px < 0 || py < 0 || px >= iw || py >= ih) return 0;
    if (row == 2 && cell != 0) return 0;
    const int segments = kSegments[row == 2 ? 10 : cell];
    if (!OnSegment(segments, px, py, iw, ih)) return 0;
    return row == 0 ? Rgb(240, 245, 255) : Rgb(255, 210, 90);
}

// The confirmation window's buttons, square cells as high as the picture, each a framed box: cell 0
// yes (a light ring), 1 no (a cross), 2 the switch-off box empty, 3 the box ticked.
uint32_t CheckButtons(int x, int y, int w, int h) {
    const int side = h;
    if (side < 8 || x >= w / side * side) return 0;
    const int cell = x / side, cx = x % side;
    const uint32_t frame = Rgb(150, 180, 230), fill = Rgb(30, 45, 90), mark = Rgb(255, 240, 200);
    if (cx < 2 || y < 2 || cx >= side - 2 || y >= side - 2) return frame;
    const int64_t dx = 2 * cx + 1 - side, dy = 2 * y + 1 - side;  // half pixels from the centre
    const int64_t r = side - 8;
    switch (cell) {
        case 0: {
            const int64_t d2 = dx * dx + dy * dy;
            return d2 <= r * r && d2 >= (r - 6) * (r - 6) ? mark : fill;
        }
        case 1:
            return (std::abs(dx - dy) <= 3 || std::abs(dx + dy) <= 3) && std::abs(dx) <= r ? mark : fill;
        case 3:
            // A tick: a short stroke down to the right, then a long one up.
            if (dx < 0 && std::abs(dy - dx - r / 3) <= 3 && dx >= -r) return mark;
            if (dx >= 0 && std::abs(dy + dx - r / 3) <= 3 && dx <= r) return mark;
            return fill;
        default:
            return fill;
    }
}

// The backlog's sheet, in bands from the top: the entries' top edge (two rows of a light line), the
// tile that darkens the scene behind the entries (black at about half strength), the entries' bottom
// edge (two rows), and the voice mark below: a gold note in a square cell at the left, as high as the
// rest of the picture, on transparency.
uint32_t Backlog(int x, int y, int w, int h) {
    enum { EDGE = 2, TILE = 8 };
    const uint32_t edge = Rgb(150, 180, 230, 200);
    if (y < EDGE || (y >= EDGE + TILE && y < 2 * EDGE + TILE)) return edge;
    if (y < EDGE + TILE) return Rgb(0, 0, 0, 144);
    const int side = h - (2 * EDGE + TILE), my = y - (2 * EDGE + TILE);
    if (side < 8 || x >= side || x >= w) return 0;
    // The note: a round head low at the left and its stem up its right side.
    const int64_t px = 2 * x + 1, py = 2 * my + 1, s = 2 * side;
    const int64_t hx = px - s * 3 / 8, hy = py - s * 5 / 8, r = s / 5;
    const uint32_t gold = Rgb(255, 220, 120), outline = Rgb(20, 30, 60);
    const bool head = hx * hx + hy * hy <= r * r;
    const bool stem = px >= s * 3 / 8 + r - 3 && px <= s * 3 / 8 + r + 1 && py >= s / 8 && py <= s * 5 / 8;
    if (head || stem) return gold;
    const bool near =
        hx * hx + hy * hy <= (r + 3) * (r + 3) ||
        (px >= s * 3 / 8 + r - 6 && px <= s * 3 / 8 + r + 4 && py >= s / 8 - 3 && py <= s * 5 / 8);
    return near ? outline : 0;
}

// A raised (or, sunken, pressed-in) box of the desktop's grey: a light edge at its top and left, a
// dark one at its bottom and right. 0 outside it.
uint32_t Bevel(int x, int y, int left, int top, int right, int bottom, bool sunken) {
    if (x < left || x >= right || y < top || y >= bottom) return 0;
    const uint32_t light = Rgb(255, 255, 255), dark = Rgb(128, 128, 128);
    if (x == left || y == top) return sunken ? dark : light;
    if (x == right - 1 || y == bottom - 1) return sunken ? light : dark;
    return Rgb(212, 208, 200);
}

// A line of the memo's made-up words (line 0.., from x 6): whether the pixel x of the line's letter
// band is ink. Word and line lengths come from a hash, so that the lines look written, not drawn.
bool MemoInk(int line, int x, int w) {
    const int end = std::min(w - 40, 260 + int(Hash(uint32_t(line) * 7919u + 1) % 420u));
    for (int word = 0, at = 6; at < end; ++word) {
        const int length = 10 + int(Hash(uint32_t(line) * 131u + uint32_t(word) * 17u + 3) % 46u);
        if (x >= at && x < std::min(at + length, end)) return true;
        at += length + 6;
    }
    return false;
}

// The boss screen: a memo window filling a plain desktop, with a title bar, a menu bar, a white page
// whose first line begins at x 3 from y 41 (where the player blinks its caret), a scroll bar, and the
// desktop's task bar along the bottom. No pixel is pure black, which a BMP would make transparent.
uint32_t Desktop(int x, int y, int w, int h) {
    const uint32_t grey = Rgb(212, 208, 200), ink = Rgb(40, 40, 48);
    // The task bar: a light line on top, a start button at the left, the clock's sunken box at the right.
    if (y >= h - 30) {
        if (y == h - 30) return Rgb(255, 255, 255);
        if (const uint32_t start = Bevel(x, y, 2, h - 27, 58, h - 4, false)) {
            if (x >= 8 && x < 20 && y >= h - 21 && y < h - 10) return Rgb(60, 150, 80);
            if (x >= 24 && x < 50 && y >= h - 18 && y < h - 13) return ink;
            return start;
        }
        if (const uint32_t clock = Bevel(x, y, w - 66, h - 27, w - 3, h - 4, true)) {
            if (x >= w - 52 && x < w - 17 && y >= h - 18 && y < h - 13) return ink;
            return clock;
        }
        return grey;
    }
    // The title bar: a blue band with the memo's icon at the left and its three buttons at the right.
    if (y < 22) {
        if (x >= 4 && x < 17 && y >= 4 && y < 18)
            return x >= 13 && y < 8 ? Rgb(120, 160, 220) : Rgb(250, 250, 250);
        if (x >= 22 && x < 110 && y >= 8 && y < 14) return Rgb(240, 240, 250);
        for (int button = 0; button < 3; ++button) {
            const int left = w - 56 + button * 18;
            const uint32_t face = Bevel(x, y, left, 4, left + 16, 18, false);
            if (!face) continue;
            const int u = x - left, v = y - 4;
            const bool glyph =
                button == 0 ? v >= 9 && v < 11 && u >= 4 && u < 11
                : button == 1
                    ? u >= 4 && u < 12 && v >= 3 && v < 11 && (u == 4 || u == 11 || v <= 4 || v == 10)
                    : u >= 4 && u < 12 && v >= 3 && v < 11 && (u - 4 == v - 3 || u - 4 == 10 - v);
            return glyph ? ink : face;
        }
        return Rgb(Mix(10, 110, x, w), Mix(36, 150, x, w), Mix(106, 210, x, w));
    }
    // The menu bar: four menus' names, and a dark line under it.
    if (y < 40) {
        if (y == 39) return Rgb(128, 128, 128);
        static const int menus[4][2] = {{8, 30}, {42, 64}, {76, 96}, {108, 130}};
        for (const auto& m : menus)
            if (x >= m[0] && x < m[1] && y >= 27 && y < 33) return ink;
        return grey;
    }
    // The scroll bar at the right: its two arrow buttons and its thumb at the top of the track.
    if (x >= w - 17) {
        const int bottom = h - 30;
        if (const uint32_t up = Bevel(x, y, w - 17, 40, w, 57, false)) {
            const int u = x - (w - 9), v = y - 46;
            return v >= 0 && v < 4 && std::abs(u) <= v ? ink : up;
        }
        if (const uint32_t down = Bevel(x, y, w - 17, bottom - 17, w, bottom, false)) {
            const int u = x - (w - 9), v = bottom - 11 - y;
            return v >= 0 && v < 4 && std::abs(u) <= v ? ink : down;
        }
        if (const uint32_t thumb = Bevel(x, y, w - 17, 57, w, 120, false)) return thumb;
        return (x + y) % 2 ? Rgb(236, 233, 216) : Rgb(250, 250, 250);
    }
    // The page: lines of 18 pixels from y 41, the first few written, letters in their middle band.
    const int line = (y - 41) / 18, row = (y - 41) % 18;
    if (y >= 41 && line < 7 && row >= 5 && row < 13 && MemoInk(line, x, w)) return ink;
    return Rgb(255, 255, 255);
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
    else if (style == "star")
        *out = Star(x, y, w, h);
    else if (style == "spark")
        *out = Spark(x, y, w, h);
    else if (style == "message-icons")
        *out = MessageIcons(x, y, w, h);
    else if (style == "pointer")
        *out = Pointer(x, y, w, h);
    else if (style == "bar")
        *out = Bar(x, y, w, h);
    else if (style == "arrow-buttons")
        *out = ArrowButtons(x, y, w, h);
    else if (style == "bar-column")
        *out = BarColumn(x, y, w, h);
    else if (style == "scroll-bar")
        *out = ScrollBarPieces(x, y, w, h);
    else if (style == "radio")
        *out = Radio(x, y, w, h);
    else if (style == "slider")
        *out = SliderPieces(x, y, w, h);
    else if (style == "config-buttons")
        *out = ConfigButtons(x, y, w, h);
    else if (style == "title-strip")
        *out = TitleStrip(x, y, w, h);
    else if (style == "bar-buttons")
        *out = BarButtons(x, y, w, h);
    else if (style == "exit")
        *out = Exit(x, y, w, h);
    else if (style == "chip")
        *out = Chip(x, y, w, h);
    else if (style == "digits")
        *out = Digits(x, y, w, h);
    else if (style == "check-buttons")
        *out = CheckButtons(x, y, w, h);
    else if (style == "backlog")
        *out = Backlog(x, y, w, h);
    else if (style == "clear")
        *out = 0;
    else if (style == "desktop")
        *out = Desktop(x, y, w, h);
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

namespace {

// The code points of a UTF-8 text; false on a malformed, overlong or surrogate sequence.
bool DecodeUtf8(const std::string& text, std::vector<unsigned long>& out) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > text.size()) return false;
        unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2) return false;
            code = code << 6 | (next & 0x3F);
        }
        static const unsigned long kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.push_back(code);
        i += length;
    }
    return true;
}

}  // namespace

bool DrawText(const TextLine& line, ani::Picture& picture, std::string* error) {
    std::vector<unsigned long> codes;
    if (!DecodeUtf8(line.text, codes) || codes.empty()) {
        *error = "the text is not a UTF-8 line";
        return false;
    }
    platform::GlyphFont* font =
        platform::GetGlyphFont(line.faceName.c_str(), line.language.c_str(), line.cellHeight, 0, 400);
    if (!font) {
        *error = "no face of the language " + line.language + " at that size";
        return false;
    }
    std::vector<platform::GlyphImage> glyphs(codes.size());
    int width = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (!platform::RenderGlyph(font, codes[i], &glyphs[i])) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04lX", codes[i]);
            *error = std::string("the face cannot draw ") + code;
            return false;
        }
        width += glyphs[i].advance;
    }
    const int left = line.fromLeft ? line.centreX : line.centreX - width / 2;
    if (left < 0 || left + width > picture.width || line.top < 0 ||
        line.top + platform::GlyphFontHeight(font) > picture.height) {
        *error = "the text (" + std::to_string(width) + " pixels wide) does not fit inside the picture";
        return false;
    }
    const int baseline = line.top + platform::GlyphFontAscent(font);
    int pen = left;
    for (const platform::GlyphImage& g : glyphs) {
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const int level = g.levels[size_t(gy) * g.width + gx];
                const int x = pen + g.originX + gx, y = baseline - g.originY + gy;
                if (level == 0 || x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                uint32_t& p = picture.pixels[size_t(y) * picture.width + x];
                uint32_t blended = p & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int under = int(p >> shift & 0xFF), over = int(line.colour >> shift & 0xFF);
                    blended |= uint32_t(under + (over - under) * level / 64) << shift;
                }
                p = blended;
            }
        pen += g.advance;
    }
    return true;
}

}  // namespace pictures

namespace pictures {

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

bool Integer(const std::string& text, int least, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end || v < least || v > 4096) return false;
    *out = int(v);
    return true;
}

}  // namespace

bool ParseCaptioned(const std::string& source, const std::string& language, std::vector<Captioned>& out,
                    std::string* error) {
    std::string face;
    size_t start = 0;
    for (int number = 1; start < source.size(); ++number) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Fields(line);
        const auto fail = [&](const std::string& reason) {
            *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        const std::string& word = f[0];
        if (word == "font") {
            if (f.size() != 2 || f[1].empty()) return fail("font FACE");
            face = f[1];
        } else if (word == "picture") {
            Captioned picture;
            if ((f.size() != 5 && f.size() != 6) || f[1].empty() || !Integer(f[3], 1, &picture.width) ||
                !Integer(f[4], 1, &picture.height) || (f.size() == 6 && !Integer(f[5], 1, &picture.rows)))
                return fail("picture NAME STYLE WIDTH HEIGHT [ROWS]");
            if (picture.height % picture.rows != 0) return fail("the height is not a whole number of rows");
            picture.name = f[1];
            picture.style = f[2];
            out.push_back(picture);
        } else if (word == "centre" || word == "left") {
            TextLine text;
            if (f.size() != 6 || !Integer(f[1], 1, &text.cellHeight) || f[2].size() != 6 ||
                f[2].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
                !Integer(f[3], 0, &text.centreX) || !Integer(f[4], 0, &text.top) || f[5].empty())
                return fail(word + " SIZE RRGGBB X Y TEXT");
            if (out.empty()) return fail("a line before the first picture");
            if (face.empty()) return fail("a line before the first font");
            text.colour = uint32_t(std::strtoul(f[2].c_str(), nullptr, 16));
            text.faceName = face;
            text.language = language;
            text.text = f[5];
            text.fromLeft = word == "left";
            out.back().lines.push_back(text);
        } else if (word == "groove") {
            Captioned::Groove groove;
            if (f.size() != 4 || !Integer(f[1], 0, &groove.x) || !Integer(f[2], 2, &groove.y) ||
                !Integer(f[3], 1, &groove.width))
                return fail("groove X Y WIDTH");
            if (out.empty()) return fail("a groove before the first picture");
            out.back().grooves.push_back(groove);
        } else {
            return fail("unknown word " + word);
        }
    }
    return true;
}

bool DrawCaptioned(const Captioned& picture, ani::Picture& out, std::string* error) {
    const int band = picture.height / picture.rows;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!PicturePixel(picture.style, x, y % band, picture.width, band,
                              &out.pixels[size_t(y) * picture.width + x])) {
                *error = "unknown picture style " + picture.style;
                return false;
            }
    // A track sunk into the picture: a dark line with a light rim below it, the knob's row its middle.
    for (const Captioned::Groove& g : picture.grooves) {
        if (g.x + g.width >= picture.width || g.y + 2 > picture.height) {
            *error = picture.name + ": a groove does not fit inside the picture";
            return false;
        }
        for (int x = g.x; x <= g.x + g.width; ++x) {
            out.pixels[size_t(g.y - 2) * picture.width + x] = Rgb(8, 12, 30);
            out.pixels[size_t(g.y - 1) * picture.width + x] = Rgb(16, 24, 54);
            out.pixels[size_t(g.y) * picture.width + x] = Rgb(16, 24, 54);
            out.pixels[size_t(g.y + 1) * picture.width + x] = Rgb(120, 150, 210);
        }
    }
    for (const TextLine& line : picture.lines) {
        std::string reason;
        if (!DrawText(line, out, &reason)) {
            *error = picture.name + ": " + reason + " (" + line.text + ")";
            return false;
        }
    }
    return true;
}

}  // namespace pictures
