// Reading an 800 x 600 background picture (CBitmap::ReadImage from memory, to its bottom-up DIB) beside
// its peer in the same run: the PNG beside libpng's own decoding of the same file to B, G, R rows, the
// JPEG beside libjpeg-turbo's decoding of the same file to B, G, R rows, the BMP beside a plain copy of
// its bytes (a read). Each prints x_PEER, its time over the peer's; for the PNG, goal_x is the ratio
// it should stay under (half of libpng's time).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "bench/peer_ratio.h"
#include "engine/draw/bitmap.h"
#include "engine/file/file.h"
#include "tools/bitmaps/bitmaps.h"

namespace {

const int kW = 800, kH = 600;

// A background: smooth gradients with a soft texture, as a painted or photographed scene (B, G, R).
const std::vector<uint8_t>& Pixels() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kW) * kH * 3);
        std::mt19937 rng(7);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* q = &p[(size_t(y) * kW + x) * 3];
                const int grain = int(rng() % 9) - 4;
                q[0] = uint8_t(std::min(255, std::max(0, 40 + x * 150 / kW + grain)));
                q[1] = uint8_t(std::min(255, std::max(0, 60 + y * 120 / kH + grain)));
                q[2] = uint8_t(std::min(255, std::max(0, 90 + ((x + y) & 63) + grain)));
            }
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> Bytes(const std::string& file) {
    return std::vector<uint8_t>(file.begin(), file.end());
}

std::vector<uint8_t> MakePng() {
    return Bytes(bitmaps::EncodePng(kW, kH, PNG_FORMAT_BGR, Pixels()));
}

std::vector<uint8_t> MakeJpeg() {
    return Bytes(bitmaps::EncodeJpeg(kW, kH, 3, JCS_EXT_BGR, false, 90, Pixels()));
}

std::vector<uint8_t> MakeBmp() {
    const uint32_t stride = kW * 3, image = stride * kH, offset = 14 + 40;
    std::vector<uint8_t> out(offset + image);
    auto le16 = [&](size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
    auto le32 = [&](size_t at, uint32_t v) { le16(at, v & 0xFFFF), le16(at + 2, v >> 16); };
    out[0] = 'B', out[1] = 'M';
    le32(2, uint32_t(out.size()));
    le32(10, offset);
    le32(14, 40);
    le32(18, kW);
    le32(22, kH);
    le16(26, 1);
    le16(28, 24);
    le32(34, image);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&out[offset + size_t(kH - 1 - y) * stride], &Pixels()[size_t(y) * stride], stride);
    return out;
}

enum Kind { PNG, JPEG, BMP };
const char* const kPeerNames[] = {"libpng", "libjpeg_turbo", "plain_read"};

const std::vector<uint8_t>& File(Kind kind) {
    static const std::vector<uint8_t> files[] = {MakePng(), MakeJpeg(), MakeBmp()};
    return files[kind];
}

void BM_Peer(benchmark::State& state, Kind kind) {
    const std::vector<uint8_t>& file = File(kind);
    std::vector<uint8_t> out(size_t(kW) * kH * 3);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        if (kind == PNG) {
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
                state.SkipWithError("libpng cannot read the file");
                return;
            }
            image.format = PNG_FORMAT_BGR;
            // Bottom-up rows, as a DIB holds them.
            if (!png_image_finish_read(&image, nullptr, out.data(), -kW * 3, nullptr)) {
                state.SkipWithError("libpng cannot decode the file");
                return;
            }
        } else if (kind == JPEG) {
            jpeg_decompress_struct d;
            jpeg_error_mgr error;
            d.err = jpeg_std_error(&error);
            jpeg_create_decompress(&d);
            jpeg_mem_src(&d, file.data(), file.size());
            jpeg_read_header(&d, TRUE);
            d.out_color_space = JCS_EXT_BGR;
            jpeg_start_decompress(&d);
            while (d.output_scanline < d.output_height) {
                JSAMPROW row = &out[size_t(kH - 1 - d.output_scanline) * kW * 3];
                jpeg_read_scanlines(&d, &row, 1);
            }
            jpeg_finish_decompress(&d);
            jpeg_destroy_decompress(&d);
        } else {
            std::vector<uint8_t> bytes(file.size());
            std::memcpy(bytes.data(), file.data(), file.size());
            benchmark::DoNotOptimize(bytes.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    benchpeer::RecordPeer(state, clock, kPeerNames[kind]);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_ReadImage(benchmark::State& state, Kind kind) {
    const std::vector<uint8_t>& file = File(kind);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        CFile stream;
        CBitmap bitmap;
        if (!stream.OpenMemory(file.data(), file.size()) || !bitmap.ReadImage(&stream) ||
            bitmap.GetWidth() != kW || bitmap.GetHeight() != kH) {
            state.SkipWithError("the picture does not read");
            return;
        }
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    benchpeer::ReportRatio(state, clock, kPeerNames[kind]);
    if (kind == PNG) state.counters["goal_x"] = 0.5;
}

BENCHMARK_CAPTURE(BM_Peer, png_libpng, PNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadImage, png, PNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, jpeg_libjpeg_turbo, JPEG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadImage, jpeg, JPEG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, bmp_plain_read, BMP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadImage, bmp, BMP)->Unit(benchmark::kMillisecond);

}  // namespace
