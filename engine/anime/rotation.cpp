#include "engine/anime/rotation.h"

#include <cmath>

int32_t g_sinTable[ANGLE_STEPS];
int32_t g_cosTable[ANGLE_STEPS];
int32_t* g_polarRadius = nullptr;
int32_t* g_polarAngle = nullptr;
int g_polarWidth = 0;
int g_polarHeight = 0;

namespace {

// The system's turn, a little short of 2 pi, and the angle units per radian that go with it.
const double kTurn = 6.28318;
const double kUnitsPerRadian = 10430.380520449504;

int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double AngleOf(int i) {
    return i * (1.0 / 65536.0) * kTurn;
}

// A scaled value whose truncation the rounding of a step could change: one this close to an integer
// (or to 0) is computed directly instead.
bool NearInteger(double v) {
    return std::fabs(v - std::nearbyint(v)) < 1e-6;
}

// sin and cos of every angle by turning one step at a time from an exact value at the start of each
// block: the drift over a block stays below 1e-8 of a table unit, so every entry truncates as the
// direct sin and cos would, except near an integer, where the direct value is taken.
void BuildSineCosine() {
    const int kBlock = 256;
    const double stepSin = std::sin(AngleOf(1)), stepCos = std::cos(AngleOf(1));
    for (int start = 0; start < ANGLE_STEPS; start += kBlock) {
        double s = std::sin(AngleOf(start)), c = std::cos(AngleOf(start));
        for (int i = start; i < start + kBlock; i++) {
            const double vs = s * 65536.0, vc = c * 65536.0;
            g_sinTable[i] = static_cast<int32_t>(NearInteger(vs) ? std::sin(AngleOf(i)) * 65536.0 : vs);
            g_cosTable[i] = static_cast<int32_t>(NearInteger(vc) ? std::cos(AngleOf(i)) * 65536.0 : vc);
            const double next = s * stepCos + c * stepSin;
            c = c * stepCos - s * stepSin;
            s = next;
        }
    }
}

}  // namespace

int InitRotationTables(int width, int height) {
    BuildSineCosine();
    FreeRotationTables();
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return 0;
    g_polarWidth = width;
    g_polarHeight = height;
    return 1;
}

int EnsurePolarTables() {
    if (g_polarRadius) return 1;
    const int width = g_polarWidth, height = g_polarHeight;
    if (width < 1 || height < 1) return 0;
    const size_t count = size_t(width) * size_t(height);
    g_polarRadius = new int32_t[count];
    g_polarAngle = new int32_t[count];
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            const int dx = width / 2 - c, dy = height / 2 - r;
            const size_t at = size_t(r) * size_t(width) + size_t(c);
            const int32_t radius = static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy) * dy));
            g_polarRadius[at] = radius << 16;
            const int32_t angle =
                static_cast<int32_t>(std::atan2(double(-dy), double(dx)) * kUnitsPerRadian + 65536.0);
            g_polarAngle[at] = angle % 65536;
        }
    }
    return 1;
}

void FreeRotationTables() {
    delete[] g_polarRadius;
    delete[] g_polarAngle;
    g_polarRadius = nullptr;
    g_polarAngle = nullptr;
    g_polarWidth = 0;
    g_polarHeight = 0;
}

void RotatePoint(Point* out, const Point& in, int angle, int centreX, int centreY) {
    const int64_t dx = int64_t(in.x) - centreX, dy = int64_t(in.y) - centreY;
    const int a = ReduceAngle(angle);
    switch (a) {
        case 0:
            *out = in;
            return;
        case 16384:
            *out = {Clamp32(centreX - dy), Clamp32(centreY + dx)};
            return;
        case 32768:
            *out = {Clamp32(centreX - dx), Clamp32(centreY - dy)};
            return;
        case 49152:
            *out = {Clamp32(centreX + dy), Clamp32(centreY - dx)};
            return;
        default:
            break;
    }
    const int64_t c = g_cosTable[a], s = g_sinTable[a];
    out->x = Clamp32(centreX + ((c * dx - s * dy) >> 16));
    out->y = Clamp32(centreY + ((c * dy + s * dx) >> 16));
}
