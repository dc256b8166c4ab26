// The storage coders beside zlib's inflate of the same data, all in MB/s of decoded bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "engine/file/huffman.h"
#include "engine/file/slide.h"
#include "engine/file/zlib_coder.h"
#include "tests/support/coder_samples.h"

namespace {

// 0: an 800x600 32-bit picture with gradients and flat areas; 1: a megabyte of text.
const std::vector<uint8_t>& Sample(int64_t which) {
    static const std::vector<uint8_t> picture = coder_samples::Picture(800, 600);
    static const std::vector<uint8_t> text = coder_samples::Text(1 << 20, 1);
    return which == 0 ? picture : text;
}

void Label(benchmark::State& state, size_t packed) {
    const size_t size = Sample(state.range(0)).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetLabel(std::string(state.range(0) == 0 ? "picture" : "text") + ", packed to " +
                   std::to_string(packed * 100 / size) + "%");
}

void BM_HuffmanDecode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> packed(CHuffman::EncodeCapacity(size));
    packed.resize(coder->Encode(packed.data(), static_cast<uint32_t>(packed.size()), data.data(), size));
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        coder->Decode(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data) state.SkipWithError("Huffman decode differs");
    Label(state, packed.size());
}

void BM_HuffmanEncode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> packed(CHuffman::EncodeCapacity(size));
    uint32_t stored = 0;
    for (auto _ : state) {
        stored = coder->Encode(packed.data(), static_cast<uint32_t>(packed.size()), data.data(), size);
        benchmark::DoNotOptimize(packed.data());
    }
    Label(state, stored);
}

void BM_SlideDecode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    const std::vector<uint8_t> packed = SlideEncode(data.data(), size);
    auto slide = std::make_unique<CSlide>();
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        slide->Decode(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data) state.SkipWithError("LZSS decode differs");
    Label(state, packed.size());
}

void BM_SlideEncode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    size_t packed = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> out = SlideEncode(data.data(), static_cast<uint32_t>(data.size()));
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, packed);
}

// The peer: zlib's inflate of the same data compressed at level 9, through CZlib.
void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    const std::vector<uint8_t> packed = ZlibCompress(data.data(), size);
    CZlib zlib;
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        zlib.Uncompress(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data) state.SkipWithError("zlib inflate differs");
    Label(state, packed.size());
}

void BM_ZlibCompress(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    size_t packed = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> out = ZlibCompress(data.data(), static_cast<uint32_t>(data.size()));
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, packed);
}

BENCHMARK(BM_HuffmanDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_SlideDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1);
BENCHMARK(BM_HuffmanEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_SlideEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibCompress)->Arg(0)->Arg(1);

}  // namespace
