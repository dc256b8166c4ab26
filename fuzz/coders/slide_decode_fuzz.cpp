// CSlide::Decode on any stream: never more than the capacity, and zeros after the bytes stored.
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/file/slide.h"
#include "fuzz/coders/fuzz_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStream in;
    if (!SplitFuzzInput(data, size, &in)) return 0;
    auto slide = std::make_unique<CSlide>();
    std::vector<uint8_t> out(in.length, 0xAA);
    const uint32_t stored = slide->Decode(out.data(), in.length, in.data, in.size);
    if (stored > in.length) abort();
    for (uint32_t i = stored; i < in.length; i++) {
        if (out[i] != 0) abort();
    }
    return 0;
}
