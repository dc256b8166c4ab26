// The same scene through both back-ends: every draw mode of the opaque, alpha and mask blits in their
// 1:1, stretched and quadrilateral forms, of fills and of lines, at every seventeenth level and the
// levels that have shortcuts (or a spread of colours), inside the frame, clipped by its edges, clipped
// by a clip rectangle and off the frame. Every pixel's colour matches the software kernels exactly
// (the back surface has no alpha of its own); a mode that the software draws nothing for leaves the
// frame unchanged on the device too.

#include <algorithm>
#include <cmath>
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

// The levels every mode is drawn at: every seventeenth, those with shortcuts, and beyond both ends.
std::vector<uint32_t> Levels() {
    std::vector<uint32_t> levels;
    for (uint32_t l = 0; l <= 255; l += 17)
        levels.push_back(l);
    for (int l : {1, 16, 128, 240, 256, 300, -5})
        levels.push_back(static_cast<uint32_t>(l));
    return levels;
}

// The colours of the colour modes: each channel through 0 .. 255 in steps of 17, and the shortcuts.
std::vector<uint32_t> Colours() {
    std::vector<uint32_t> colours = {0x00000000u, 0x00FFFFFFu, 0xFF000000u, 0x80FF8040u};
    for (uint32_t i = 0; i < 16; ++i)
        colours.push_back(((17 * i) << 16) | ((255 - 17 * i) << 8) | ((17 * i * 7) & 0xFF));
    return colours;
}

// The levels and colours that have shortcuts, drawn at every place; the others at two.
bool Shortcut(const ModeInfo& m, uint32_t param) {
    if (m.colour) return param == 0x00000000u || param == 0x00FFFFFFu || param == 0x80FF8040u;
    const int l = static_cast<int32_t>(param);
    return l <= 1 || l == 128 || l == 255 || l >= 256;
}

struct Place {
    int x, y;
    bool clip;  // a clip rectangle inside the frame
};
const Place kPlaces[] = {{5, 5, false}, {-7, 40, false}, {50, -3, true}, {100, 100, false}, {20, 10, true}};

// Draws the scene on the background through both back-ends; the first pixel whose colour differs,
// except where skip(x, y) says the pixel is not compared.
template <class Draw, class Skip>
std::string Compare(CSurface* soft, CSurface* gpu, const Picture& background, Draw draw, Skip skip) {
    Put(soft, background);
    Put(gpu, background);
    draw();
    const std::vector<uint32_t> a = Get(soft), b = Get(gpu);
    if (a.size() != b.size()) return "no pixels";
    for (size_t i = 0; i < a.size(); ++i) {
        const int x = int(i % soft->GetWidth()), y = int(i / soft->GetWidth());
        if (ChannelGap(a[i], b[i]) == 0 || skip(x, y)) continue;
        char text[160];
        std::snprintf(text, sizeof text, "pixel (%d, %d): software %08X, device %08X, before %08X", x, y,
                      a[i], b[i], background.pixels[i]);
        return text;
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
        for (uint32_t param : m.colour ? Colours() : Levels()) {
            for (const Place& place : kPlaces) {
                if (!Shortcut(m, param) && &place != &kPlaces[0] && &place != &kPlaces[2]) continue;
                for (int f = OPAQUE; f <= LINE; ++f) {
                    const Family family = static_cast<Family>(f);
                    const uint32_t colour = m.colour ? param : 0x00C08020u;
                    const uint32_t level = m.colour ? 200u : param;
                    for (int flags = 0; flags < (family <= ALPHA ? 2 : 1); ++flags) {
                        const uint32_t mode = m.mode | (flags ? DM_MIRROR | DM_FLIP : 0);
                        if (flags && m.mode == DM_BLUR) continue;  // how a mirrored blur reads is our own
                        // The device inverts along a line as a fill does; the memory surfaces have no
                        // such line.
                        if (family == LINE && m.mode == DM_INVERT) continue;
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
                        const std::string fault = Compare(
                            &soft, back_, background,
                            [&] {
                                draw(&softSource, &soft);
                                draw(&source, back_);
                            },
                            [](int, int) { return false; });
                        ++cases;
                        if (!fault.empty()) {
                            char head[120];
                            std::snprintf(head, sizeof head,
                                          "%s %s%s param %d at (%d, %d)%s: ", kFamilyNames[f], m.name,
                                          flags ? "|MIRROR|FLIP" : "", static_cast<int32_t>(param), place.x,
                                          place.y, place.clip ? " clipped" : "");
                            faults.push_back(head + fault);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 7000);
    std::string all;
    for (size_t i = 0; i < faults.size() && i < 400; ++i)
        all += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases differ:\n" << all;
}

// Where a shape covers a pixel: 1 well inside (its centre at least 1.5 from every edge), -1 well
// outside (2 or more beyond an edge), 0 on the rim, where the edge rules of the two back-ends differ
// by a pixel. Corners go round the shape clockwise on the screen.
int Coverage(const Point corners[4], int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    double least = 1e9;
    for (int i = 0; i < 4; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % 4];
        const double ex = b.x - a.x, ey = b.y - a.y, length = std::sqrt(ex * ex + ey * ey);
        least = std::min(least, (ex * (py - a.y) - ey * (px - a.x)) / length);  // inside is positive
    }
    return least >= 1.5 ? 1 : least <= -2.0 ? -1 : 0;
}

// The stretched and quadrilateral forms of every mode of the opaque, alpha and mask blits, each at
// every level or colour of the sweep: four pictures of one colour each (transparent, opaque, half and
// nearly transparent) over a frame of varied pixels under a clip. The two back-ends sample a stretched
// picture differently (the device filters it), and their edges round differently, so the pictures are
// of one colour and the rims are not compared: everywhere else the colours match exactly.
TEST_F(GlBackEnd, EveryModeMatchesInTheStretchedAndQuadrilateralForms) {
    const Picture background = MakePicture(kWidth, kHeight, 11, true);
    const uint32_t kColours[4] = {0x00000000u, 0xFF3080C0u, 0x80FF4010u, 0x01FFFFFFu};
    CMemorySurface soft, softSources[4];
    CD3DSurface sources[4];
    ASSERT_TRUE(soft.Create(kWidth, kHeight, SK_TEXTURE));
    for (int i = 0; i < 4; ++i) {
        Picture p;
        p.width = p.height = 4;
        p.pixels.assign(16, kColours[i]);
        ASSERT_TRUE(softSources[i].Create(4, 4, SK_TEXTURE));
        ASSERT_TRUE(sources[i].Create(4, 4, SK_TEXTURE));
        Put(&softSources[i], p);
        Put(&sources[i], p);
    }
    const Rect src = {0, 0, 4, 4};
    const Rect clip = {3, 2, 61, 45};
    // Each picture in a quarter of the frame; some cross the clip.
    const int kLeft[4] = {0, 32, 0, 32}, kTop[4] = {0, 0, 24, 24};
    enum Form { STRETCHED, QUADRILATERAL };
    const char* const kFormNames[] = {"stretched", "quadrilateral"};

    int cases = 0;
    std::vector<std::string> faults;
    for (int f = OPAQUE; f <= MASK; ++f) {
        for (int form = STRETCHED; form <= QUADRILATERAL; ++form) {
            for (const ModeInfo& m : kModes) {
                for (uint32_t param : m.colour ? Colours() : Levels()) {
                    Point shapes[4][4];
                    Rect rects[4];
                    for (int i = 0; i < 4; ++i) {
                        const int x = kLeft[i], y = kTop[i];
                        rects[i] = Rect{x + 1, y + 3, x + 27, y + 19};
                        const Point quad[4] = {
                            {x + 5, y + 1}, {x + 29, y + 6}, {x + 24, y + 22}, {x + 1, y + 16}};
                        const Point box[4] = {{rects[i].left, rects[i].top},
                                              {rects[i].right, rects[i].top},
                                              {rects[i].right, rects[i].bottom},
                                              {rects[i].left, rects[i].bottom}};
                        std::copy(form == STRETCHED ? box : quad, (form == STRETCHED ? box : quad) + 4,
                                  shapes[i]);
                    }
                    auto draw = [&](CSurface* const* from, CSurface* to) {
                        to->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
                        for (int i = 0; i < 4; ++i) {
                            if (form == STRETCHED) {
                                if (f == OPAQUE) from[i]->StretchBlt(to, rects[i], src, m.mode, param);
                                if (f == ALPHA) from[i]->StretchAlphaBlt(to, rects[i], src, m.mode, param);
                                if (f == MASK) from[i]->StretchMaskBlt(to, rects[i], src, m.mode, param);
                            } else {
                                if (f == OPAQUE) from[i]->QuadBlt(to, shapes[i], src, m.mode, param);
                                if (f == ALPHA) from[i]->QuadAlphaBlt(to, shapes[i], src, m.mode, param);
                                if (f == MASK) from[i]->QuadMaskBlt(to, shapes[i], src, m.mode, param);
                            }
                        }
                        to->SetClipRectR(nullptr);
                    };
                    CSurface* softFrom[4] = {&softSources[0], &softSources[1], &softSources[2],
                                             &softSources[3]};
                    CSurface* gpuFrom[4] = {&sources[0], &sources[1], &sources[2], &sources[3]};
                    const std::string fault = Compare(
                        &soft, back_, background,
                        [&] {
                            draw(softFrom, &soft);
                            draw(gpuFrom, back_);
                        },
                        [&](int x, int y) {
                            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                                return false;
                            int cover = -1;
                            for (int i = 0; i < 4; ++i)
                                cover = std::max(cover, Coverage(shapes[i], x, y));
                            return cover == 0;
                        });
                    ++cases;
                    if (!fault.empty()) {
                        char head[120];
                        std::snprintf(head, sizeof head, "%s %s %s param %d: ", kFamilyNames[f],
                                      kFormNames[form], m.name, static_cast<int32_t>(param));
                        faults.push_back(head + fault);
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 2000);
    std::string all;
    for (size_t i = 0; i < faults.size() && i < 400; ++i)
        all += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases differ:\n" << all;
}

}  // namespace
