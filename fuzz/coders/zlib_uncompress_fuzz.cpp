// CZlib::Uncompress on any stream: never more than the length, and zeros after the bytes produced.
#include <cstdlib>
#include <vector>

#include "engine/file/zlib_coder.h"
#include "fuzz/coders/fuzz_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStream in;
    if (!SplitFuzzInput(data, size, &in)) return 0;
    CZlib zlib;
    std::vector<uint8_t> out(in.length, 0xAA);
    bool ok = false;
    const uint32_t produced = zlib.Uncompress(out.data(), in.length, in.data, in.size, &ok);
    if (produced > in.length) abort();
    for (uint32_t i = produced; i < in.length; i++) {
        if (out[i] != 0) abort();
    }
    return 0;
}
