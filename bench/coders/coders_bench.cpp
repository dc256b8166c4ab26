// The storage coders beside zlib doing the same kind of work on the same data in the same run, in MB/s
// of decoded bytes, each printing x_PEER (its time over the peer's): the Huffman coder beside
// Huffman-only deflate (Z_HUFFMAN_ONLY: a prefix code of the bytes, no matches), the LZSS coder beside
// deflate at zlib's default level (a dictionary coder), and each beside level-9 deflate as a second
// row.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "engine/file/huffman.h"
#include "engine/file/slide.h"
#include "engine/file/zlib_coder.h"
#include "tests/support/coder_samples.h"

namespace {

// 0: an 800x600 32-bit picture with gradients and flat areas; 1: a megabyte of text.
const std::vector<uint8_t>& Sample(int64_t which) {
    // Both samples are built on the first call, whichever is asked for, then kept for the whole
    // run, so the benchmarks of one data set share the same bytes. Any number other than 0 gives
    // the text.
    static const std::vector<uint8_t> picture = coder_samples::Picture(800, 600);
    static const std::vector<uint8_t> text = coder_samples::Text(1 << 20, 1);
    return which == 0 ? picture : text;
}

// These words appear in the row labels and also in the peer keys, so a peer and the coder compared
// with it must both get them from here.
const char* SampleName(int64_t which) {
    return which == 0 ? "picture" : "text";
}

// Throughput counts the unpacked size, for encoding as well as decoding, which keeps MB/s
// comparable between rows. The percentage is rounded down: 400000 packed bytes out of 1048576 give
// 38%.
void Label(benchmark::State& state, size_t packed) {
    const size_t size = Sample(state.range(0)).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetLabel(std::string(SampleName(state.range(0))) + ", packed to " +
                   std::to_string(packed * 100 / size) + "%");
}

// The peers' names carry the sample, so that each row finds the peer of its own data.
std::string PeerKey(const char* peer, const benchmark::State& state) {
    // For instance "zlib_level9/text", to which the callers add "/decode" or "/encode".
    return std::string(peer) + "/" + SampleName(state.range(0));
}

// zlib's deflate of the data at a level and strategy.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level, int strategy) {
    // The buffer is sized for the worst case up front, so that a single deflate call with Z_FINISH
    // can take the whole input and end the stream.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    z_stream z = {};
    // Window bits 15 and memory level 8 stay fixed, so the peers differ only in level and
    // strategy.
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Peers: 0 Huffman-only, 1 default level, 2 level 9.
struct ZlibPeer {
    const char* name;
    int level;
    int strategy;
};
// The position in this table is the index that the registrations at the end pass as peer, and the
// names are the strings that RatioTo looks up. Reordering or renaming an entry means changing
// those places too.
const ZlibPeer kPeers[] = {{"zlib_huffman_only", Z_DEFAULT_COMPRESSION, Z_HUFFMAN_ONLY},
                           {"zlib_default", Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY},
                           {"zlib_level9", 9, Z_DEFAULT_STRATEGY}};

void BM_ZlibInflate(benchmark::State& state, int peer) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Packing happens ahead of the clock and the loop, so the passes time decompression alone.
    const std::vector<uint8_t> packed = Deflate(data, kPeers[peer].level, kPeers[peer].strategy);
    CZlib zlib;
    std::vector<uint8_t> out(size);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        zlib.Uncompress(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    // The library may call this function several times while it settles the iteration count;
    // assignment lets the last call's time replace the earlier ones.
    benchpeer::PeerSeconds()[PeerKey(kPeers[peer].name, state) + "/decode"] = clock.SecondsPerPass(state);
    // The comparison stands outside the loop to keep its cost out of the passes, so it sees what
    // the last pass left in the buffer.
    if (out != data) state.SkipWithError("zlib inflate differs");
    Label(state, packed.size());
}

// Each pass pays for the whole Deflate call: allocating the output, setting up the stream and
// tearing it down.
void BM_ZlibDeflate(benchmark::State& state, int peer) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    size_t packed = 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        const std::vector<uint8_t> out = Deflate(data, kPeers[peer].level, kPeers[peer].strategy);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    benchpeer::PeerSeconds()[PeerKey(kPeers[peer].name, state) + "/encode"] = clock.SecondsPerPass(state);
    Label(state, packed);
}

// A ratio above 1 means the coder is slower than the peer: 6 ms against 4 ms prints 1.5. The side
// must be the same suffix that the peer's row stored.
void RatioTo(benchmark::State& state, const benchpeer::PassClock& clock, const char* side,
             std::initializer_list<const char*> peers) {
    for (const char* peer : peers) {
        auto found = benchpeer::PeerSeconds().find(PeerKey(peer, state) + side);
        // A peer has no time here if its row did not run, for example under a benchmark filter.
        // Its counter is then left out, which also avoids a division by zero.
        if (found == benchpeer::PeerSeconds().end() || found->second <= 0) continue;
        state.counters[std::string("x_") + peer] = clock.SecondsPerPass(state) / found->second;
    }
}

void BM_HuffmanDecode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> packed(CHuffman::EncodeCapacity(size));
    // The buffer starts at full capacity and is cut to the length Encode returns, because Decode
    // is given the vector's size as the packed length.
    packed.resize(coder->Encode(packed.data(), static_cast<uint32_t>(packed.size()), data.data(), size));
    std::vector<uint8_t> out(size);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        coder->Decode(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    RatioTo(state, clock, "/decode", {"zlib_huffman_only", "zlib_level9"});
    if (out != data) state.SkipWithError("Huffman decode differs");
    Label(state, packed.size());
}

void BM_HuffmanEncode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto coder = std::make_unique<CHuffman>();
    std::vector<uint8_t> packed(CHuffman::EncodeCapacity(size));
    uint32_t stored = 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        // The buffer keeps its full capacity through all passes, so the packed length is held
        // separately for the label.
        stored = coder->Encode(packed.data(), static_cast<uint32_t>(packed.size()), data.data(), size);
        benchmark::DoNotOptimize(packed.data());
    }
    RatioTo(state, clock, "/encode", {"zlib_huffman_only", "zlib_level9"});
    Label(state, stored);
}

void BM_SlideDecode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    const uint32_t size = static_cast<uint32_t>(data.size());
    // The packed data comes from the free function SlideEncode, while CSlide does the decoding
    // that is timed.
    const std::vector<uint8_t> packed = SlideEncode(data.data(), size);
    auto slide = std::make_unique<CSlide>();
    std::vector<uint8_t> out(size);
    benchpeer::PassClock clock;
    for (auto _ : state) {
        slide->Decode(out.data(), size, packed.data(), static_cast<uint32_t>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    RatioTo(state, clock, "/decode", {"zlib_default", "zlib_level9"});
    if (out != data) state.SkipWithError("LZSS decode differs");
    Label(state, packed.size());
}

void BM_SlideEncode(benchmark::State& state) {
    const std::vector<uint8_t>& data = Sample(state.range(0));
    size_t packed = 0;
    benchpeer::PassClock clock;
    for (auto _ : state) {
        // SlideEncode returns a new vector on each pass, as Deflate does, so both sides include
        // that allocation.
        const std::vector<uint8_t> out = SlideEncode(data.data(), static_cast<uint32_t>(data.size()));
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    RatioTo(state, clock, "/encode", {"zlib_default", "zlib_level9"});
    Label(state, packed);
}

// The peers run first, so that the coders' rows after them print their ratios.
BENCHMARK_CAPTURE(BM_ZlibInflate, huffman_only, 0)->Arg(0)->Arg(1);
// The last macro argument is the index into kPeers; Arg selects the sample, 0 for the picture and
// 1 for the text.
BENCHMARK_CAPTURE(BM_ZlibInflate, default_level, 1)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_ZlibInflate, level9, 2)->Arg(0)->Arg(1);
BENCHMARK(BM_HuffmanDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_SlideDecode)->Arg(0)->Arg(1);
// The deflate rows store the "/encode" times and so must stay ahead of the two encoders below.
BENCHMARK_CAPTURE(BM_ZlibDeflate, huffman_only, 0)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_ZlibDeflate, default_level, 1)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_ZlibDeflate, level9, 2)->Arg(0)->Arg(1);
BENCHMARK(BM_HuffmanEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_SlideEncode)->Arg(0)->Arg(1);

}  // namespace
