// The pixel kernels at 800 x 600 beside pixman doing the matching operation on the same data in the
// same run: SRC for the copy, OVER for the alpha copy, OVER of an opaque (x8r8g8b8) source through a
// constant mask for the blend (its source alpha is not read), OVER through a constant mask for the
// alpha blend, ADD for the add, OVER of a translucent solid colour for the fill, and nearest scaling
// (SRC and OVER through a scale transform) for the stretches, on the same rectangles. Each runs with a
// picture-like source (opaque body, transparent surround, soft edge) and with noise alpha, under every
// kernel set the processor runs; ours and pixman's run in the same iterations, each timed on this
// thread's processor time, and the row prints ms, pixman_ms and x_pixman (ours over pixman's). Last,
// one composite "worst frame".

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/draw/kernels.h"
#include "engine/draw/memory_surface.h"

namespace {

const int kW = 800, kH = 600;

// Opaque ellipse with a soft edge of about eight pixels, transparent around it; colours vary.
void FillPicture(CMemorySurface* s, int w, int h, uint32_t seed) {
    s->Create(w, h, SK_TEXTURE);
    std::mt19937 rng(seed);
    const double cx = w / 2.0, cy = h / 2.0, rx = w * 0.42, ry = h * 0.45;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
            double edge = (1.0 - d) * std::min(rx, ry) / 8.0;  // > 1 inside, < 0 outside
            uint32_t a = edge >= 1 ? 255 : edge <= 0 ? 0 : uint32_t(edge * 255);
            uint32_t c = ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (rng() & 0x3F);
            s->SetPixel(x, y, (a << 24) | (a ? c : 0));
        }
}

void FillNoise(CMemorySurface* s, int w, int h, uint32_t seed) {
    s->Create(w, h, SK_TEXTURE);
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; i++)
        s->GetPixels()[i] = rng();
}

struct Data {
    CMemorySurface picture, noise, dest, background;
    Data() {
        FillPicture(&picture, kW, kH, 1);
        FillNoise(&noise, kW, kH, 2);
        FillNoise(&dest, kW, kH, 3);
        FillNoise(&background, kW, kH, 4);
        for (int i = 0; i < kW * kH; i++)
            background.GetPixels()[i] |= 0xFF000000u;
    }
};

Data& D() {
    static Data data;
    return data;
}

pixman_image_t* Wrap(CMemorySurface& s) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.GetWidth(), s.GetHeight(), s.GetPixels(),
                                    s.GetPitch() * 4);
}

// ---- our kernels through the memory surface

enum Op { COPY, ALPHA_COPY, BLEND, ALPHA_BLEND, ADD, FILL, STRETCH_UP, STRETCH_DOWN, ALPHA_STRETCH_UP };
const char* const kOpNames[] = {"copy", "alpha_copy", "blend",        "alpha_blend",     "add",
                                "fill", "stretch_up", "stretch_down", "alpha_stretch_up"};

// The stretches: the middle 534 x 400 of the source over the whole frame (a zoom to 150 %), and the
// whole source into the middle 534 x 400 (a zoom to 67 %).
const Rect kPart{133, 100, 667, 500};
const Rect kAll{0, 0, kW, kH};

void RunOurs(Op op, CMemorySurface& src, CMemorySurface& dst) {
    const Rect all{0, 0, kW, kH};
    switch (op) {
        case COPY:
            src.Blt(&dst, 0, 0, all, DM_COPY, 0);
            break;
        case ALPHA_COPY:
            src.AlphaBlt(&dst, 0, 0, all, DM_COPY, 0);
            break;
        case BLEND:
            src.Blt(&dst, 0, 0, all, DM_BLEND, 160);
            break;
        case ALPHA_BLEND:
            src.AlphaBlt(&dst, 0, 0, all, DM_BLEND, 160);
            break;
        case ADD:
            src.Blt(&dst, 0, 0, all, DM_ADD, 256);
            break;
        case FILL:
            dst.FillRect(0, 0, kW, kH, 0x80102030, DM_BLEND, 160);
            break;
        case STRETCH_UP:
            src.StretchBlt(&dst, kAll, kPart, DM_COPY, 0);
            break;
        case STRETCH_DOWN:
            src.StretchBlt(&dst, kPart, kAll, DM_COPY, 0);
            break;
        case ALPHA_STRETCH_UP:
            src.StretchAlphaBlt(&dst, kAll, kPart, DM_COPY, 0);
            break;
    }
}

// ---- pixman's nearest operation on the same pixels

// A scale transform that samples the source rectangle `from` over the destination rectangle `to`.
void Scale(pixman_image_t* image, const Rect& to, const Rect& from) {
    pixman_transform_t t;
    pixman_transform_init_scale(
        &t, pixman_double_to_fixed(double(from.right - from.left) / (to.right - to.left)),
        pixman_double_to_fixed(double(from.bottom - from.top) / (to.bottom - to.top)));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// pixman's images of the same pixels, and the operation matching ours.
struct PixmanPeer {
    pixman_image_t *src, *opaque, *scaled, *dst, *mask, *fill;
    Op op;

    PixmanPeer(Op op_, bool noise) : op(op_) {
        Data& d = D();
        CMemorySurface& source = noise ? d.noise : d.picture;
        src = Wrap(source);
        // The same pixels as an opaque picture: the blend does not read the source's alpha.
        opaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, source.GetPixels(), source.GetPitch() * 4);
        scaled = Wrap(source);
        const bool up = op != STRETCH_DOWN;
        Scale(scaled, up ? kAll : kPart, up ? kPart : kAll);
        dst = Wrap(d.dest);
        pixman_color_t maskColour = {0, 0, 0, uint16_t(160 * 257)};
        mask = pixman_image_create_solid_fill(&maskColour);
        // The fill's colour at level 160, premultiplied: OVER then leaves 96 / 256 of the destination.
        pixman_color_t fillColour = {uint16_t(0x10 * 160), uint16_t(0x20 * 160), uint16_t(0x30 * 160),
                                     uint16_t(160 * 257)};
        fill = pixman_image_create_solid_fill(&fillColour);
    }
    ~PixmanPeer() {
        for (pixman_image_t* i : {fill, scaled, opaque, mask, dst, src})
            pixman_image_unref(i);
    }
    void Run() const {
        switch (op) {
            case COPY:
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case ALPHA_COPY:
                pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case BLEND:
                pixman_image_composite32(PIXMAN_OP_OVER, opaque, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case ALPHA_BLEND:
                pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case ADD:
                pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case FILL:
                pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
                break;
            case STRETCH_UP:
                pixman_image_composite32(PIXMAN_OP_SRC, scaled, nullptr, dst,
                                         kPart.left * kW / (kPart.right - kPart.left),
                                         kPart.top * kH / (kPart.bottom - kPart.top), 0, 0, 0, 0, kW, kH);
                break;
            case STRETCH_DOWN:
                pixman_image_composite32(PIXMAN_OP_SRC, scaled, nullptr, dst, 0, 0, 0, 0, kPart.left,
                                         kPart.top, kPart.right - kPart.left, kPart.bottom - kPart.top);
                break;
            case ALPHA_STRETCH_UP:
                pixman_image_composite32(PIXMAN_OP_OVER, scaled, nullptr, dst,
                                         kPart.left * kW / (kPart.right - kPart.left),
                                         kPart.top * kH / (kPart.bottom - kPart.top), 0, 0, 0, 0, kW, kH);
                break;
        }
    }
};

// Ours and pixman's in the same iterations, each on this thread's processor time.
void BM_Ours(benchmark::State& state, int set, Op op, bool noise) {
    if (!draw::SelectKernels(set)) {
        state.SkipWithError("kernel set not supported here");
        return;
    }
    Data& d = D();
    CMemorySurface& src = noise ? d.noise : d.picture;
    const PixmanPeer peer(op, noise);
    benchpeer::MeasureBeside(
        state, "pixman", 0, [&] { RunOurs(op, src, d.dest); }, [&] { peer.Run(); });
    state.SetItemsProcessed(state.iterations() * kW * kH);
    draw::SelectDefaultKernels();
}

// ---- the worst frame: a background copy, three alpha-blitted standing pictures, a blended message
// window, 90 glyph-sized alpha blits with eight shadow copies each, a full-screen blend.

struct Frame {
    CMemorySurface stand[3], window, glyph, capture;
    Frame() {
        for (int i = 0; i < 3; i++)
            FillPicture(&stand[i], 360, 600, 10 + i);
        FillPicture(&window, 760, 170, 20);
        FillPicture(&glyph, 24, 24, 30);
        FillNoise(&capture, kW, kH, 40);
    }
};

Frame& F() {
    static Frame frame;
    return frame;
}

void OurFrame(CMemorySurface& back) {
    Frame& f = F();
    D().background.BltAll(&back, 0, 0, DM_COPY, 0);
    for (int i = 0; i < 3; i++)
        f.stand[i].AlphaBltAll(&back, 20 + i * 250, 0, DM_COPY, 0);
    f.window.AlphaBltAll(&back, 20, 420, DM_BLEND, 192);
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int g = 0; g < 90; g++) {
        int x = 40 + (g % 30) * 24, y = 440 + (g / 30) * 36;
        for (const auto& o : kOffsets)
            f.glyph.AlphaBltAll(&back, x + o[0], y + o[1], DM_COLOR, 0x00000000);
        f.glyph.AlphaBltAll(&back, x, y, DM_COPY, 0);
    }
    f.capture.BltAll(&back, 0, 0, DM_BLEND, 96);
}

void PixmanFrame(pixman_image_t* back) {
    Frame& f = F();
    pixman_image_t* bg = Wrap(D().background);
    pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, back, 0, 0, 0, 0, 0, 0, kW, kH);
    for (int i = 0; i < 3; i++) {
        pixman_image_t* s = Wrap(f.stand[i]);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, back, 0, 0, 0, 0, 20 + i * 250, 0, 360, 600);
        pixman_image_unref(s);
    }
    pixman_color_t windowLevel = {0, 0, 0, uint16_t(192 * 257)}, fullLevel = {0, 0, 0, uint16_t(96 * 257)},
                   black = {0, 0, 0, 0xFFFF};
    pixman_image_t* wl = pixman_image_create_solid_fill(&windowLevel);
    pixman_image_t* fl = pixman_image_create_solid_fill(&fullLevel);
    pixman_image_t* shadow = pixman_image_create_solid_fill(&black);
    pixman_image_t* win = Wrap(f.window);
    pixman_image_composite32(PIXMAN_OP_OVER, win, wl, back, 0, 0, 0, 0, 20, 420, 760, 170);
    pixman_image_t* glyph = Wrap(f.glyph);
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int g = 0; g < 90; g++) {
        int x = 40 + (g % 30) * 24, y = 440 + (g / 30) * 36;
        // The shadow: black through the glyph's alpha.
        for (const auto& o : kOffsets)
            pixman_image_composite32(PIXMAN_OP_OVER, shadow, glyph, back, 0, 0, 0, 0, x + o[0], y + o[1], 24,
                                     24);
        pixman_image_composite32(PIXMAN_OP_OVER, glyph, nullptr, back, 0, 0, 0, 0, x, y, 24, 24);
    }
    pixman_image_t* cap = Wrap(f.capture);
    pixman_image_composite32(PIXMAN_OP_OVER, cap, fl, back, 0, 0, 0, 0, 0, 0, kW, kH);
    for (pixman_image_t* i : {bg, wl, fl, shadow, win, glyph, cap})
        pixman_image_unref(i);
}

void BM_WorstFrame(benchmark::State& state, int set) {
    if (!draw::SelectKernels(set)) {
        state.SkipWithError("kernel set not supported here");
        return;
    }
    CMemorySurface back;
    back.Create(kW, kH, SK_RENDERTARGET);
    F();
    benchpeer::PassClock clock;
    for (auto _ : state) {
        OurFrame(back);
        benchmark::ClobberMemory();
    }
    benchpeer::ReportRatio(state, clock, "worst_frame/pixman");
    draw::SelectDefaultKernels();
}

void BM_WorstFramePixman(benchmark::State& state) {
    CMemorySurface back;
    back.Create(kW, kH, SK_RENDERTARGET);
    pixman_image_t* b = Wrap(back);
    F();
    benchpeer::PassClock clock;
    for (auto _ : state) {
        PixmanFrame(b);
        benchmark::ClobberMemory();
    }
    benchpeer::RecordPeer(state, clock, "worst_frame/pixman");
    pixman_image_unref(b);
}

int Register() {
    for (int op = COPY; op <= ALPHA_STRETCH_UP; op++)
        for (int noise = 0; noise < 2; noise++) {
            if ((op == FILL || op == STRETCH_UP || op == STRETCH_DOWN) && noise) continue;
            const std::string what = std::string(kOpNames[op]) + (op == FILL ? ""
                                                                  : noise    ? "/noise"
                                                                             : "/picture");
            for (int set = 0; set < draw::KernelSetCount(); set++)
                benchmark::RegisterBenchmark(
                    ("ours_" + std::string(draw::KernelSetName(set)) + "/" + what).c_str(), BM_Ours, set,
                    Op(op), noise != 0);
        }
    benchmark::RegisterBenchmark("worst_frame/pixman", BM_WorstFramePixman)->Unit(benchmark::kMillisecond);
    for (int set = 0; set < draw::KernelSetCount(); set++)
        benchmark::RegisterBenchmark(("worst_frame/ours_" + std::string(draw::KernelSetName(set))).c_str(),
                                     BM_WorstFrame, set)
            ->Unit(benchmark::kMillisecond);
    return 0;
}

const int kRegistered = Register();

}  // namespace
