// The same scene through both back-ends: every draw mode of the opaque, alpha and mask quads, of fills
// and of lines, at the levels and colours that have shortcuts, inside the frame, clipped by its edges,
// clipped by a clip rectangle and off the frame. Where the device draws a mode, every pixel matches the
// software kernels: exactly for the alpha and mask quads that weigh the pixel under them, within 1 per
// colour channel elsewhere (the back surface has no alpha of its own); where it draws nothing, the
// frame is unchanged.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "tests/engine/draw/gl/gl_fixture.h"

namespace {

using gltest::GlBackEnd;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Varied pixels: every channel value spread over 0 .. 255, with alpha 0, 255 and between.
Picture MakePicture(int width, int height, uint32_t seed, bool opaque) {
    Picture p;
    p.width = width;
    p.height = height;
    uint32_t state = seed;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        uint32_t rgb = (state >> 8) & 0xFFFFFFu;
        uint32_t alpha = (state >> 3) & 0xFFu;
        if (i % 5 == 0) alpha = 0;
        if (i % 5 == 1) alpha = 255;
        if (i % 7 == 0) rgb = 0xFFFFFF;
        if (i % 11 == 0) rgb = 0;
        p.pixels.push_back(((opaque ? 255u : alpha) << 24) | rgb);
    }
    return p;
}

void Put(CSurface* s, const Picture& p) {
    ASSERT_TRUE(s->Lock());
    const int stride = s->GetBufferWidth();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            s->GetPixels()[y * stride + x] = p.pixels[y * p.width + x];
    s->Unlock();
}

std::vector<uint32_t> Get(CSurface* s) {
    std::vector<uint32_t> out;
    if (!s->Lock()) return out;
    const int stride = s->GetBufferWidth();
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            out.push_back(s->GetPixels()[y * stride + x]);
    s->Unlock();
    return out;
}

int ChannelGap(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

enum Family { OPAQUE, ALPHA, MASK, FILL, LINE };
const char* const kFamilyNames[] = {"opaque", "alpha", "mask", "fill", "line"};

struct ModeInfo {
    uint32_t mode;
    const char* name;
    bool colour;  // takes a colour, not a level
};
const ModeInfo kModes[] = {
    {DM_COPY, "COPY", false},
    {DM_COLOR, "COLOR", true},
    {DM_GRAY, "GRAY", false},
    {DM_HALFCOLOR, "HALFCOLOR", true},
    {DM_DITHER, "DITHER", false},
    {DM_DARKEN, "DARKEN", false},
    {DM_LIGHTEN, "LIGHTEN", false},
    {DM_HALF, "HALF", false},
    {DM_BLEND, "BLEND", false},
    {DM_ADD, "ADD", false},
    {DM_SUB, "SUB", false},
    {DM_MULCOLOR, "MULCOLOR", true},
    {DM_SCREENCOLOR, "SCREENCOLOR", true},
    {DM_GRAYCOLOR, "GRAYCOLOR", true},
    {DM_ADDCOLOR, "ADDCOLOR", true},
    {DM_SUBCOLOR, "SUBCOLOR", true},
    {DM_INVERT, "INVERT", false},
    {DM_BLUR, "BLUR", false},
    {DM_SHADOW, "SHADOW", false},
};
static_assert(sizeof(kModes) / sizeof(kModes[0]) == 19, "every draw mode");

// Whether the device draws a mode in a family (else it leaves the frame as it was).
bool DeviceDraws(Family family, uint32_t mode) {
    switch (family) {
        case OPAQUE:
            return mode != DM_GRAY && mode != DM_DITHER && mode != DM_GRAYCOLOR && mode != DM_ADDCOLOR &&
                   mode != DM_SUBCOLOR && mode != DM_SHADOW;
        case ALPHA:
            return mode != DM_GRAY && mode != DM_DITHER && mode != DM_GRAYCOLOR && mode != DM_SUBCOLOR &&
                   mode != DM_INVERT && mode != DM_BLUR;
        case MASK:
            return mode == DM_DARKEN || mode == DM_LIGHTEN || mode == DM_BLEND;
        case FILL:
            return mode == DM_COPY || mode == DM_HALF || mode == DM_BLEND || mode == DM_ADD ||
                   mode == DM_SUB || mode == DM_INVERT;
        case LINE:  // inverted lines: below, the memory surfaces have no such line
            return mode == DM_COPY || mode == DM_HALF || mode == DM_BLEND || mode == DM_ADD || mode == DM_SUB;
    }
    return false;
}

struct Place {
    int x, y;
    bool clip;  // a clip rectangle inside the frame
};
const Place kPlaces[] = {{5, 5, false}, {-7, 40, false}, {50, -3, true}, {100, 100, false}, {20, 10, true}};

template <class Draw>
std::string Compare(CSurface* soft, CSurface* gpu, const Picture& background, bool drawn, int tolerance,
                    Draw draw) {
    Put(soft, background);
    Put(gpu, background);
    draw();
    const std::vector<uint32_t> a = Get(soft), b = Get(gpu);
    if (a.size() != b.size()) return "no pixels";
    for (size_t i = 0; i < a.size(); ++i) {
        const uint32_t expected = drawn ? a[i] : background.pixels[i];
        if (ChannelGap(expected, b[i]) > (drawn ? tolerance : 0)) {
            char text[160];
            std::snprintf(text, sizeof text, "pixel (%d, %d): software %08X, device %08X, before %08X",
                          int(i % soft->GetWidth()), int(i / soft->GetWidth()), a[i], b[i],
                          background.pixels[i]);
            return text;
        }
    }
    return "";
}

TEST_F(GlBackEnd, EveryModeMatchesTheSoftwareKernels) {
    const int kSide = 20;
    const Picture background = MakePicture(kWidth, kHeight, 7, true);
    const Picture picture = MakePicture(kSide, kSide - 4, 99, false);
    CMemorySurface soft, softSource;
    ASSERT_TRUE(soft.Create(kWidth, kHeight, SK_TEXTURE));
    ASSERT_TRUE(softSource.Create(picture.width, picture.height, SK_TEXTURE));
    Put(&softSource, picture);
    CD3DSurface source;
    ASSERT_TRUE(source.Create(picture.width, picture.height, SK_TEXTURE));
    Put(&source, picture);
    const Rect whole = {0, 0, picture.width, picture.height};
    const Rect part = {3, 2, 17, 15};

    int cases = 0;
    std::vector<std::string> faults;
    for (const ModeInfo& m : kModes) {
        std::vector<uint32_t> params = {0, 1, 128, 255, 256};
        if (m.colour) params = {0x00000000u, 0x00FF8040u, 0x00FFFFFFu, 0x00204080u};
        for (uint32_t param : params) {
            for (const Place& place : kPlaces) {
                for (int f = OPAQUE; f <= LINE; ++f) {
                    const Family family = static_cast<Family>(f);
                    const uint32_t colour = m.colour ? param : 0x00C08020u;
                    const uint32_t level = m.colour ? 200u : param;
                    for (int flags = 0; flags < (family <= ALPHA ? 2 : 1); ++flags) {
                        const uint32_t mode = m.mode | (flags ? DM_MIRROR | DM_FLIP : 0);
                        if (flags && m.mode == DM_BLUR) continue;  // how a mirrored blur reads is our own
                        const Rect& src = flags ? part : whole;
                        auto draw = [&](CSurface* from, CSurface* to) {
                            if (place.clip)
                                to->SetClipRect(8, 4, 56, 40);
                            else
                                to->SetClipRectR(nullptr);
                            switch (family) {
                                case OPAQUE:
                                    from->Blt(to, place.x, place.y, src, mode, m.colour ? colour : level);
                                    break;
                                case ALPHA:
                                    from->AlphaBlt(to, place.x, place.y, src, mode,
                                                   m.colour ? colour : level);
                                    break;
                                case MASK:
                                    from->MaskBlt(to, place.x, place.y, src, mode, level);
                                    break;
                                case FILL:
                                    to->FillRect(place.x, place.y, place.x + 30, place.y + 20, colour, mode,
                                                 level);
                                    break;
                                case LINE:
                                    to->HLine(place.x - 3, place.x + 40, place.y + 2, colour, mode, level);
                                    to->VLine(place.x + 4, place.y + 4, place.y + 30, colour, mode, level);
                                    to->FrameRect(place.x + 8, place.y + 6, place.x + 20, place.y + 16,
                                                  colour, mode, level);
                                    break;
                            }
                            to->SetClipRectR(nullptr);
                        };
                        if (family == LINE && m.mode == DM_INVERT) continue;
                        const bool drawn = DeviceDraws(family, m.mode);
                        // The alpha and mask quads that weigh the pixel under them compute the
                        // kernels' formulas and match exactly; the passes of fixed blending round
                        // where the kernels floor, by at most 1.
                        const bool exact = (family == ALPHA && m.mode != DM_HALF && m.mode != DM_ADD &&
                                            m.mode != DM_SUB && m.mode != DM_ADDCOLOR) ||
                                           family == MASK;
                        const int tolerance = exact ? 0 : 1;
                        const std::string fault = Compare(&soft, back_, background, drawn, tolerance, [&] {
                            draw(&softSource, &soft);
                            draw(&source, back_);
                        });
                        ++cases;
                        if (!fault.empty()) {
                            char head[120];
                            std::snprintf(head, sizeof head,
                                          "%s %s%s param %u at (%d, %d)%s: ", kFamilyNames[f], m.name,
                                          flags ? "|MIRROR|FLIP" : "", param, place.x, place.y,
                                          place.clip ? " clipped" : "");
                            faults.push_back(head + fault);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 1000);
    std::string all;
    for (size_t i = 0; i < faults.size() && i < 4000; ++i)
        all += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases differ:\n" << all;
}

}  // namespace
